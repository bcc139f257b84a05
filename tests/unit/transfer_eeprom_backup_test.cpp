// The EEPROM backup on a recording sender with a stand-in amplifier, the
// range its header names, and the files of backups and restores.
#include "ampconf/amp_down_data.h"
#include "scoped_env.h"
#include "scratch_dir.h"
#include "transfer/eeprom_backup.h"
#include "transfer_fakes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace varnel;
using namespace varnel::test;

namespace {

using Frame = std::vector<uint8_t>;

// A backup wired to recording fakes, with a byte image to answer reads from and a clock that moves
// only when told. The backup holds on to the sender and listener, so it is declared after them:
// built last, destroyed first.
struct Rig {
    RecordingSender sender;
    RecordingListener listener;
    EepromBackup backup{sender, listener};
    std::vector<uint8_t> eeprom = std::vector<uint8_t>(kRestoreMaxBytes);
    // Index of the first sent frame not yet looked at. It outlives a Run, so a second backup on
    // the same rig is answered from its own first read on.
    std::size_t seen = 0;
    int64_t nowMs = 1000;

    explicit Rig(uint8_t fitted) {
        // The term i >> 9 shifts the pattern by one every 512 bytes: the formula gives 0 at offset
        // 0 and 1 at 0x200, though i * 13 alone would wrap to 0 at both.
        for (std::size_t i = 0; i < eeprom.size(); ++i)
            eeprom[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
        // Set after the fill, which would otherwise overwrite it.
        eeprom[image_address::kEepromsFitted] = fitted;
    }

    // Answers every read sent, in order, unless `answer` says no; with
    // nothing to hand in, time jumps to the deadline.
    void Run(const std::function<bool(uint32_t address)>& answer = {}) {
        // Each pass answers what has been sent so far. A pass that answers nothing moves the clock
        // instead, so the loop ends once the backup finishes, is cancelled or runs out of tries.
        while (backup.Active()) {
            bool any = false;
            // The size is read afresh on each turn, because an answer can make the backup send its
            // next read, which is then answered in the same pass.
            for (; seen < sender.frames.size(); ++seen) {
                const Frame& f = sender.frames[seen];
                // Copied out before OnFrame runs: the call may add to the frames that f refers
                // into.
                const uint32_t a = RecordingSender::AddressOf(f);
                // A refused read is passed over for good, as seen moves on. A retry is a new
                // frame, and answer is asked about it again. An empty answer accepts every read.
                if (f[1] != cmd::ReadBlock || (answer && !answer(a)))
                    continue;
                Frame u(6 + kBlockSize);
                // Takes a whole block starting at a, even when the backup wants fewer bytes of it,
                // so a plus the block size must stay inside the image.
                BuildReadBlockAnswer(u.data(), a, eeprom.data() + a);
                backup.OnFrame(u.data(), u.size(), ++nowMs);
                any = true;
            }
            if (!any && backup.Active()) {
                // The max keeps time from running backwards when the deadline has already passed.
                nowMs = std::max(nowMs, backup.NextDeadlineMs());
                backup.Advance(nowMs);
            }
        }
    }
    // Keeps repeated addresses, so a test can count how often a block was asked for.
    std::vector<uint32_t> Reads() const {
        std::vector<uint32_t> out;
        for (const Frame& f : sender.With(cmd::ReadBlock))
            out.push_back(RecordingSender::AddressOf(f));
        return out;
    }
};

} // namespace

TEST(BackupRange, TakesTheFittedEepromsFromTheHeaderByte) {
    struct Case {
        const char* what;
        uint8_t fitted;
        uint32_t bytes;
        // True when the byte names a known fitting; false when the range is a fallback, which then
        // needs a note.
        bool fromHeader;
    };
    // In these cases bits 0 and 1 carry the first EEPROM's code and bits 2 and 3 the second's: 2
    // for an AT24C1024, 3 for a 24FC1025. So 0x0B, binary 1011, is a 24FC1025 followed by an
    // AT24C1024, and 0x1A fails for its bit 4 although its low half is a valid pair.
    const Case cases[] = {
        {"one AT24C1024", 0x02, 0x20000, true},
        {"one 24FC1025", 0x03, 0x20000, true},
        {"two AT24C1024", 0x0A, 0x40000, true},
        {"24FC1025 then AT24C1024", 0x0B, 0x40000, true},
        {"AT24C1024 then 24FC1025", 0x0E, 0x40000, true},
        // Never configured, or a byte this program never writes: the first
        // EEPROM, which every amplifier has, and no more.
        {"erased", 0xFF, 0x20000, false},
        {"zero: no EEPROM at all", 0x00, 0x20000, false},
        {"code 1", 0x01, 0x20000, false},
        {"a second without a first", 0x08, 0x20000, false},
        {"a top bit set beside two EEPROMs", 0x1A, 0x20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BackupRange r = BackupRangeOf(c.fitted);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.fromHeader, c.fromHeader);
        EXPECT_EQ(r.note.empty(), c.fromHeader) << "only a guess explains itself: " << r.note;
    }
    EXPECT_NE(BackupRangeOf(0xFF).note.find("0xFF, as in an amplifier never configured"),
              std::string::npos);
}

TEST(EepromBackup, ReadsTheHeaderThenTheRangeItNamesAndNeverTheNFlag) {
    struct Case {
        const char* what;
        uint8_t fitted;
        // Zero leaves the range to the header; another value is taken as the byte count.
        uint32_t length;
        uint32_t expected;
        const char* says;
    };
    const Case cases[] = {
        {"one EEPROM", 0x02, 0, 0x20000, "Backed up 131072 bytes (one EEPROM)."},
        {"two EEPROMs", 0x0E, 0, 0x40000, "Backed up 262144 bytes (two EEPROMs)."},
        {"erased header", 0xFF, 0, 0x20000, "Backed up 131072 bytes (the first EEPROM only). "},
        {"a length asked for, not whole blocks", 0x0E, 1000, 1000,
         "Backed up 1000 bytes (the length asked for)."},
        {"less than a block", 0x02, 5, 5, "Backed up 5 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.fitted);
        ASSERT_TRUE(rig.backup.Start(c.length, rig.nowMs));
        EXPECT_EQ(rig.backup.Phase(), TransferPhase::BackingUp);
        // Without a length the range depends on a byte inside the first block, so nothing past
        // that block can be requested until it is answered.
        if (c.length == 0) {
            EXPECT_EQ(rig.Reads(), std::vector<uint32_t>{0}) << "the header alone first";
        }
        rig.Run();
        ASSERT_TRUE(rig.backup.End().Ok()) << rig.backup.End().message;
        // rfind with position 0 can match only at the start, so this is a prefix test; the erased
        // header's message goes on after it.
        EXPECT_EQ(rig.backup.End().message.rfind(c.says, 0), 0u) << rig.backup.End().message;
        // Must hold before the comparison below, which runs over the backup's length and would
        // pass on an empty result.
        ASSERT_EQ(rig.backup.Bytes().size(), c.expected);
        EXPECT_TRUE(
            std::equal(rig.backup.Bytes().begin(), rig.backup.Bytes().end(), rig.eeprom.begin()));
        // Every block read once: the header is not read a second time.
        const std::vector<uint32_t> reads = rig.Reads();
        // Rounds up to whole blocks: 1000 bytes take (1000 + 127) / 128 = 8 reads, 5 bytes take
        // one.
        EXPECT_EQ(reads.size(), (c.expected + kBlockSize - 1) / kBlockSize);
        EXPECT_EQ(std::count(reads.begin(), reads.end(), 0u), 1);
        EXPECT_TRUE(rig.sender.With(cmd::NFlag).empty());
        const TransferProgress& last = rig.listener.progress.back();
        EXPECT_EQ(last.done, last.total);
        // Counts the bytes asked for, not those read: 5 for the short case, though a full block
        // came in.
        EXPECT_EQ(last.bytesDone, c.expected);
    }
}

TEST(EepromBackup, EndsWithoutBytesWhenTheReadsStopOrItIsCancelled) {
    struct Case {
        const char* what;
        // Drives an already started backup to its end in the way the case describes.
        std::function<void(Rig&)> run;
        TransferStatus status;
        const char* says;
    };
    // 0x1F000 lies inside the 0x20000 bytes that 0x02 stands for, so that case fails after many
    // good blocks, while the second fails before the range is known.
    const Case cases[] = {
        {"a block never answered",
         [](Rig& rig) { rig.Run([](uint32_t a) { return a != 0x1F000; }); }, TransferStatus::Failed,
         "did not answer the read of 0x01F000 after 3 tries"},
        {"the header never answered", [](Rig& rig) { rig.Run([](uint32_t) { return false; }); },
         TransferStatus::Failed, "did not answer the read of 0x000000"},
        {"cancelled half-way",
         [](Rig& rig) {
             // The cancel comes from inside Run, while a read is waiting for its answer.
             rig.Run([&](uint32_t a) {
                 if (a == 0x10000) {
                     EXPECT_TRUE(rig.backup.Cancel(rig.nowMs));
                 }
                 // True until the cancel. After it, this read and those sent later go unanswered,
                 // so no frame reaches a backup that has ended.
                 return rig.backup.Active();
             });
         },
         TransferStatus::Cancelled, "Backup cancelled at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(0x02);
        // A backup that succeeded before must not leave its bytes behind.
        ASSERT_TRUE(rig.backup.Start(256, rig.nowMs));
        rig.Run();
        ASSERT_EQ(rig.backup.Bytes().size(), 256u);
        ASSERT_TRUE(rig.backup.Start(0, rig.nowMs));
        c.run(rig);
        EXPECT_FALSE(rig.backup.Active());
        EXPECT_EQ(rig.backup.End().status, c.status);
        EXPECT_NE(rig.backup.End().message.find(c.says), std::string::npos)
            << rig.backup.End().message;
        // Holds for the 256 bytes of the earlier backup as well as for blocks read before the
        // failure.
        EXPECT_TRUE(rig.backup.Bytes().empty());
        EXPECT_TRUE(rig.sender.With(cmd::NFlag).empty());
    }
}

TEST(EepromBackup, RefusesWithoutSendingAnything) {
    Rig rig(0x02);
    // One byte over the limit, with the port open, so only the length can be the reason.
    EXPECT_FALSE(rig.backup.Start(kRestoreMaxBytes + 1, rig.nowMs));
    EXPECT_NE(rig.backup.End().message.find("at most the two EEPROMs' 262144 bytes"),
              std::string::npos);
    rig.sender.open = false;
    EXPECT_FALSE(rig.backup.Start(0, rig.nowMs));
    EXPECT_EQ(rig.backup.End().caption, kNotConnectedCaption);
    EXPECT_TRUE(rig.sender.frames.empty());
    // A refused start is told through the return value and End(); the listener hears of an end
    // only for a backup that began.
    EXPECT_TRUE(rig.listener.ends.empty());
}

TEST(BackupFiles, FolderFollowsXdgDataHomeThenHome) {
    struct Case {
        const char* what;
        const char* xdg;
        const char* home;
        const char* folder; // empty: a failure
    };
    // An empty XDG_DATA_HOME counts as unset and falls through to HOME, which needs the longer
    // .local/share path.
    const Case cases[] = {
        {"XDG_DATA_HOME", "/data", "/home/u", "/data/varnel/backups"},
        {"HOME when XDG_DATA_HOME is empty", "", "/home/u", "/home/u/.local/share/varnel/backups"},
        {"neither", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        const ResultOf<std::string> folder = BackupFolder();
        if (*c.folder == '\0') {
            ASSERT_FALSE(folder);
            EXPECT_NE(folder.Message().find("set HOME or XDG_DATA_HOME"), std::string::npos);
        } else {
            ASSERT_TRUE(folder) << folder.Message();
            EXPECT_EQ(*folder, c.folder);
        }
    }
}

TEST(BackupFiles, NameCarriesTheLocalDateAndTime) {
    {
        // POSIX counts offsets westward, so JST-9 means nine hours ahead of UTC. The inner block
        // ends the override before the second tzset.
        ScopedEnv tz("TZ", "JST-9");
        // Makes the C library take up the changed TZ; local time could otherwise still use the
        // earlier zone.
        tzset();
        // 2024-02-29 23:59:58 UTC is 08:59:58 on 1 March in Tokyo.
        EXPECT_EQ(BackupFileName(1709251198), "varnel-eeprom-20240301-085958.bin");
    }
    // Reads TZ again once the override is gone, so later tests don't inherit Tokyo time.
    tzset();
}

TEST(BackupFiles, WriteCreatesTheFolderAndAFailureNamesThePath) {
    ScratchDir dir;
    // The zero in the middle would cut the file short if it were written as a C string.
    const std::vector<uint8_t> bytes{1, 2, 3, 0, 255};
    const std::string nested = dir.File("a/b/backup.bin");
    ASSERT_TRUE(WriteBackupFile(nested, bytes));
    // The explicit length 5 keeps the embedded zero in the expected string.
    EXPECT_EQ(dir.Read("a/b/backup.bin"), std::string("\x01\x02\x03\x00\xFF", 5));

    // A plain file where a folder is needed makes the write fail whatever the user's permissions
    // are.
    dir.Write("file", "x");
    const Result blocked = WriteBackupFile(dir.File("file/backup.bin"), bytes);
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.Message().find(dir.File("file")), std::string::npos) << blocked.Message();
}

TEST(BackupFiles, ARestoreImageMustBeWholeBlocksWithinBothEeproms) {
    ScratchDir dir;
    struct Case {
        const char* what;
        std::size_t size;
        const char* says; // empty: accepted
    };
    // The sizes sit around both rules: 129 and 0x1FFFF are within the limit but not whole blocks,
    // while 262272 is exactly 2049 blocks and fails on size alone.
    const Case cases[] = {
        {"empty", 0, "the file is empty (0 bytes)"},
        {"a block and a byte", 129, "holds 129 bytes, which is not a whole number of 128-byte"},
        {"a byte short of one EEPROM", 0x1FFFF, "holds 131071 bytes"},
        {"a block more than both", kRestoreMaxBytes + 128, "holds 262272 bytes, more than the"},
        {"far more than both", 4 * kRestoreMaxBytes, "holds 1048576 bytes"},
        {"one block", 128, ""},
        {"both EEPROMs", kRestoreMaxBytes, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string contents(c.size, '\0');
        // Multiplying by 7 runs through all 256 byte values, zeros and line ends included, so a
        // text-mode read would show.
        for (std::size_t i = 0; i < c.size; ++i)
            contents[i] = static_cast<char>(i * 7);
        dir.Write("image.bin", contents);
        const auto image = ReadRestoreImage(dir.File("image.bin"));
        if (*c.says == '\0') {
            ASSERT_TRUE(image) << image.Message();
            EXPECT_EQ(std::string(image->begin(), image->end()), contents);
            continue;
        }
        ASSERT_FALSE(image);
        EXPECT_NE(image.Message().find(dir.File("image.bin")), std::string::npos)
            << image.Message();
        EXPECT_NE(image.Message().find(c.says), std::string::npos) << image.Message();
    }
    // A folder is tried as well as an absent file, since on some systems it can be opened and
    // fails only when read.
    for (const std::string& path : {dir.File("missing.bin"), dir.Path()}) {
        SCOPED_TRACE(path);
        const auto image = ReadRestoreImage(path);
        ASSERT_FALSE(image);
        EXPECT_NE(image.Message().find(path), std::string::npos) << image.Message();
    }
}
