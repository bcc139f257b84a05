// The menu's transfers one at a time, the texts a progress window shows of
// them, and the jacket picture's kept proportions.
#include "ampconf/amp_down_data.h"
#include "scratch_dir.h"
#include "transfer/jacket_size.h"
#include "transfer/progress_view.h"
#include "transfer/transfer_runner.h"
#include "transfer_fakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace varnel;
using namespace varnel::test;

namespace {

// A record whose image is the header and a little of the first background.
std::unique_ptr<AmpSettingRecord> SmallRecord() {
    auto r = std::make_unique<AmpSettingRecord>();
    // All three background choices name background 0, and the accent and meter bar sizes are zero,
    // which keeps the image short.
    r->startupBackground = r->operationBackground = r->changeBackground = 0;
    r->accentWidth = r->accentHeight = 0;
    r->meterBarHWidth = r->meterBarHHeight = r->meterBarVWidth = r->meterBarVHeight = 0;
    return r;
}

// The order of the members matters: the image is made from *record and the runner from the sender
// and listener, so each stands after what it needs.
struct Rig {
    std::unique_ptr<AmpSettingRecord> record = SmallRecord();
    std::unique_ptr<AmpDownData> image = std::make_unique<AmpDownData>(*record);
    RecordingSender sender;
    RecordingListener listener;
    TransferRunner runner{sender, listener};
    int64_t nowMs = 1000;

    static DownloadOptions Options(bool verify) { return QuietDownload(verify); }
    // Acknowledges every 'D' sent since the last call, as the amplifier would.
    void AcknowledgeBlocks(std::size_t& seen) {
        // The caller keeps seen between calls, so no 'D' is acknowledged twice. The size is read
        // on each pass: a block the runner sends on getting an ack is acknowledged in this same
        // call. Frames other than 'D' are passed over and not looked at again.
        for (; seen < sender.frames.size(); ++seen)
            if (sender.frames[seen][1] == cmd::WriteBlock) {
                const uint8_t ack[] = {3, cmd::WriteBlockAck, 0};
                runner.OnFrame(ack, sizeof ack, ++nowMs);
            }
    }
};

} // namespace

TEST(TransferRunner, AnotherKindIsRefusedWhileOneRunsAndNamesIt) {
    Rig rig;
    ASSERT_TRUE(rig.runner.StartDownload(*rig.image, rig.Options(true), rig.nowMs));
    ASSERT_EQ(rig.runner.Running(), TransferKind::Download);
    const std::size_t sent = rig.sender.frames.size();

    struct Case {
        const char* what;
        std::function<Result()> start;
    };
    // The firmware file does not exist and the restore's bytes are all zero, yet both must be
    // refused for the running download: that check comes before the file or the bytes are looked
    // at.
    const Case cases[] = {
        {"verify", [&] { return rig.runner.StartVerify(*rig.image, rig.nowMs); }},
        {"read-back", [&] { return rig.runner.StartReadBack(0, 1024, rig.nowMs); }},
        {"erase", [&] { return rig.runner.StartErase(rig.nowMs); }},
        {"firmware", [&] { return rig.runner.StartFirmware("/nonexistent.mcs", rig.nowMs); }},
        {"backup", [&] { return rig.runner.StartBackup(0, rig.nowMs); }},
        {"restore",
         [&] {
             return rig.runner.StartRestore(std::vector<uint8_t>(1024), rig.Options(false),
                                            rig.nowMs);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = c.start();
        EXPECT_FALSE(r);
        EXPECT_EQ(rig.runner.Refusal().status, TransferStatus::Refused);
        EXPECT_NE(rig.runner.Refusal().message.find("Amp Configuration is still running"),
                  std::string::npos)
            << rig.runner.Refusal().message;
        EXPECT_EQ(rig.sender.frames.size(), sent) << "a refusal sends nothing";
        EXPECT_EQ(rig.runner.Running(), TransferKind::Download);
    }
}

TEST(TransferRunner, TheSameKindStartsOverAndAnEndedOneLetsAnotherStart) {
    Rig rig;
    ASSERT_TRUE(rig.runner.StartDownload(*rig.image, rig.Options(false), rig.nowMs));
    std::size_t seen = 0;
    rig.AcknowledgeBlocks(seen);
    ASSERT_TRUE(rig.runner.StartDownload(*rig.image, rig.Options(false), rig.nowMs))
        << "chosen again, the download starts over from address 0";
    EXPECT_EQ(RecordingSender::AddressOf(rig.sender.With(cmd::WriteBlock).back()), 0u);

    // Cancel is accepted but the transfer does not end at once: a block is still out, and only its
    // acknowledgement brings Running to None. Until then the read-back would be refused.
    ASSERT_TRUE(rig.runner.Cancel(rig.nowMs));
    rig.AcknowledgeBlocks(seen); // the block on its way: then it stops
    ASSERT_EQ(rig.runner.Running(), TransferKind::None);
    EXPECT_TRUE(rig.runner.StartReadBack(0, 1024, rig.nowMs)) << rig.runner.Refusal().message;
    EXPECT_EQ(rig.runner.Running(), TransferKind::ReadBack);
    EXPECT_FALSE(rig.runner.HoldsLink());
}

// The restore runs on the download's machinery and the backup reads as the
// read-back does: each gets its own frames and keeps the others out.
TEST(TransferRunner, BackupAndRestoreRunOneAtATimeAndTakeTheirOwnAnswers) {
    Rig rig;
    DownloadOptions restore = rig.Options(false);
    restore.forceRestore = true; // bytes, not a configuration
    restore.checkFitted = false; // nothing here answers the header's read
    // 512 bytes are four blocks of 128, hence the four 'D' frames counted below.
    ASSERT_TRUE(rig.runner.StartRestore(std::vector<uint8_t>(512, 0x5A), restore, rig.nowMs));
    EXPECT_EQ(rig.runner.Running(), TransferKind::Restore);
    EXPECT_TRUE(rig.runner.CanCancel());
    EXPECT_FALSE(rig.runner.StartBackup(0, rig.nowMs));
    EXPECT_EQ(rig.runner.Refusal().message,
              "Restore Amp Configuration is still running. Wait for it to end, or cancel it, "
              "before starting Back Up Amp Configuration.");
    EXPECT_FALSE(rig.runner.StartDownload(*rig.image, rig.Options(false), rig.nowMs));
    std::size_t seen = 0;
    rig.AcknowledgeBlocks(seen); // one block out at a time
    rig.AcknowledgeBlocks(seen);
    rig.AcknowledgeBlocks(seen);
    rig.AcknowledgeBlocks(seen);
    ASSERT_EQ(rig.runner.Running(), TransferKind::None) << rig.runner.Download().End().message;
    // The restore's end is read through Download(), the object that runs it.
    EXPECT_TRUE(rig.runner.Download().End().Ok());
    EXPECT_EQ(rig.sender.With(cmd::WriteBlock).size(), 4u);

    ASSERT_TRUE(rig.runner.StartBackup(300, rig.nowMs)) << rig.runner.Refusal().message;
    EXPECT_EQ(rig.runner.Running(), TransferKind::Backup);
    EXPECT_FALSE(rig.runner.StartRestore(std::vector<uint8_t>(128), rig.Options(false), 0));
    // 300 bytes need three blocks, fewer than the four that may be out, so every read is already
    // sent when this loop starts and one pass answers them all. The answers carry 384 bytes;
    // Bytes() gives back the 300 asked for.
    for (const std::vector<uint8_t>& read : rig.sender.With(cmd::ReadBlock)) {
        std::vector<uint8_t> block(kBlockSize, 0x5A), answer(6 + kBlockSize);
        BuildReadBlockAnswer(answer.data(), RecordingSender::AddressOf(read), block.data());
        rig.runner.OnFrame(answer.data(), answer.size(), ++rig.nowMs);
    }
    ASSERT_EQ(rig.runner.Running(), TransferKind::None);
    EXPECT_EQ(rig.runner.Backup().Bytes(), std::vector<uint8_t>(300, 0x5A));
    EXPECT_STREQ(TransferTitle(TransferKind::Backup), "Back Up Amp Configuration");
}

// StartErase only prepares the erase; the first Advance sends it, and until then it can be
// cancelled. The link is held from the start until the flash-done frame, and a meter frame in
// between does not release it.
TEST(TransferRunner, OnlyAFirmwareCommandHoldsTheLinkAndOnlyUntilItEnds) {
    Rig rig;
    ASSERT_TRUE(rig.runner.StartErase(rig.nowMs));
    EXPECT_TRUE(rig.runner.HoldsLink());
    EXPECT_TRUE(rig.runner.CanCancel()) << "until the erase goes out";
    rig.runner.Advance(rig.nowMs);
    ASSERT_EQ(rig.sender.With(cmd::Erase).size(), 1u);
    EXPECT_FALSE(rig.runner.CanCancel());
    EXPECT_FALSE(rig.runner.Cancel(rig.nowMs));

    const uint8_t meter[18] = {18, cmd::Meter};
    rig.runner.OnFrame(meter, sizeof meter, rig.nowMs);
    EXPECT_TRUE(rig.runner.HoldsLink()) << "a meter frame is no answer";
    const uint8_t done[] = {3, cmd::FlashDone, 0};
    rig.runner.OnFrame(done, sizeof done, rig.nowMs + 5);
    EXPECT_FALSE(rig.runner.HoldsLink());
    ASSERT_EQ(rig.listener.ends.size(), 1u);
    EXPECT_TRUE(rig.listener.ends[0].Ok());
}

// Both rounds start with the verify asked for; only the switch made while running differs. Nothing
// answers the reads, so with the verify on the runner stays in it and still reports Download,
// while without it the last acknowledgement ends the run.
TEST(TransferRunner, VerifyAfterCanBeTurnedOffWhileTheDownloadRuns) {
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "left on" : "turned off");
        Rig rig;
        ASSERT_TRUE(rig.runner.StartDownload(*rig.image, rig.Options(true), rig.nowMs));
        rig.runner.SetVerifyAfter(verify);
        std::size_t seen = 0;
        rig.AcknowledgeBlocks(seen);
        EXPECT_EQ(rig.sender.With(cmd::ReadBlock).empty(), !verify);
        EXPECT_EQ(rig.runner.Running(), verify ? TransferKind::Download : TransferKind::None);
    }
}

TEST(ProgressView, ShowsCountsRateAndTimeLeftOfEachPhase) {
    struct Case {
        const char* what;
        TransferProgress p;
        ProgressView want;
    };
    // Rate and time left come from the bytes and the elapsed milliseconds. 51200 bytes in 5 s are
    // 10240 a second, 10.0 KiB/s, and the other 51200 take 5 s. For the firmware, 153600 in 120 s
    // are 1280 a second; the 370688 left need 289.6 s, shown as 4 min 50 s, and 29.3 percent is
    // cut to 29. With no time elapsed both show a dash. The erase's 12 s are the 11500 ms given to
    // ViewOf, rounded up.
    const Case cases[] = {
        {"download half way at 10 KiB/s",
         {TransferPhase::Downloading, 400, 800, 51200, 102400, 5000, true},
         {"Downloading", "400 of 800", "51200 of 102400", "10.0 KiB/s", "5 s", 50, false}},
        {"nothing measured yet",
         {TransferPhase::Verifying, 0, 964, 0, 123392, 0, true},
         {"Verifying", "0 of 964", "0 of 123392", "-", "-", 0, false}},
        {"firmware blocks name their count in the phase",
         {TransferPhase::Writing, 1200, 4096, 153600, 524288, 120000, false},
         {"Writing 1200 of 4096", "1200 of 4096", "153600 of 524288", "1.2 KiB/s", "4 min 50 s", 29,
          false}},
        {"the erase has no count: the gauge pulses",
         {TransferPhase::Erasing, 0, 4096, 0, 524288, 0, false},
         {"Erasing the flash (12 s)", "", "", "-", "-", 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgressView v = ViewOf(c.p, 11500);
        EXPECT_EQ(v.phase, c.want.phase);
        EXPECT_EQ(v.blocks, c.want.blocks);
        EXPECT_EQ(v.bytes, c.want.bytes);
        EXPECT_EQ(v.rate, c.want.rate);
        EXPECT_EQ(v.timeLeft, c.want.timeLeft);
        EXPECT_EQ(v.percent, c.want.percent);
        EXPECT_EQ(v.pulse, c.want.pulse);
    }
}

// One millisecond over a whole second counts as another: 59001 ms are 60 s, written as 1 min 00 s.
// From a minute on the seconds have two digits, so 125 s read 2 min 05 s.
TEST(ProgressView, DurationsRoundUpToWholeSeconds) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0 s"}, {1, "1 s"}, {59000, "59 s"}, {59001, "1 min 00 s"}, {125000, "2 min 05 s"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(DurationText(ms), text) << ms;
}

TEST(JacketSize, TheOtherSideKeepsTheProportionsWithinTheDisplay) {
    struct Case {
        const char* what;
        int changed, changedOriginal, otherOriginal, otherMax;
        std::optional<int> want;
    };
    // The result is changed * otherOriginal / changedOriginal in whole numbers, then held to the
    // limits: 101 * 240 / 320 is 75.75 and gives 75; 160 * 400 / 100 is 640 and is cut to 128; 8 *
    // 100 / 400 is 2 and is raised to 8. Original sides of 0 give no value, since there is nothing
    // to divide by.
    const Case cases[] = {
        {"320 x 240 at width 100", 100, 320, 240, kJacketMaxHeight, 75},
        {"the same at height 60", 60, 240, 320, kJacketMaxWidth, 80},
        {"cut, not rounded", 101, 320, 240, kJacketMaxHeight, 75},
        {"no picture loaded", 100, 0, 0, kJacketMaxHeight, std::nullopt},
        {"a tall picture held to the display", 160, 100, 400, kJacketMaxHeight, 128},
        {"a flat one held to the smallest side", 8, 400, 100, kJacketMaxHeight, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RatioSide(c.changed, c.changedOriginal, c.otherOriginal, c.otherMax), c.want);
    }
}

// Chosen again while it runs, a flash command would start over with an
// erase under the write: it is refused, and the one running goes on.
TEST(TransferRunner, AFlashCommandChosenAgainWhileItRunsIsRefused) {
    Rig rig;
    ASSERT_TRUE(rig.runner.StartErase(rig.nowMs));
    rig.runner.Advance(rig.nowMs);
    const std::size_t sent = rig.sender.frames.size();
    // Unlike a download, which starts over when chosen again, the erase is refused by its own
    // kind, so the message names the erase itself.
    const Result again = rig.runner.StartErase(rig.nowMs);
    EXPECT_FALSE(again);
    EXPECT_NE(rig.runner.Refusal().message.find("Erase FPGA ROM is still running"),
              std::string::npos)
        << rig.runner.Refusal().message;
    EXPECT_EQ(rig.sender.frames.size(), sent) << "a refusal sends nothing";
    EXPECT_EQ(rig.runner.Running(), TransferKind::Erase);
}

TEST(TransferEndLine, OneLineNamingTheTransferAndHowItEnded) {
    const auto end = [](TransferStatus status, bool verified, const char* message) {
        TransferEnd e;
        e.status = status;
        e.verified = verified;
        e.message = message;
        return e;
    };
    // The line is the transfer's title in capitals, a colon, the word for the status and the
    // message. A verified success says VERIFIED in place of DONE. Line breaks and the spaces
    // around them become one space, a trailing break is dropped, and an empty message leaves no
    // space after the word.
    const struct {
        TransferKind kind;
        TransferEnd end;
        const char* line;
    } cases[] = {
        {TransferKind::Download, end(TransferStatus::Succeeded, true, "2048 blocks."),
         "AMP CONFIGURATION:VERIFIED 2048 blocks."},
        {TransferKind::Download, end(TransferStatus::Succeeded, false, ""),
         "AMP CONFIGURATION:DONE"},
        {TransferKind::Verify,
         end(TransferStatus::Failed, false,
             "Verify failed at 0x0001A2:\n\n  the amplifier holds 0x4D"),
         "VERIFY AMP CONFIGURATION:FAILED Verify failed at 0x0001A2: the amplifier holds 0x4D"},
        {TransferKind::Backup, end(TransferStatus::Cancelled, false, "Stopped.\n"),
         "BACK UP AMP CONFIGURATION:CANCELLED Stopped."},
        {TransferKind::Firmware, end(TransferStatus::Refused, false, "No file."),
         "FPGA UPDATE:REFUSED No file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferEndLine(c.kind, c.end), c.line);
}

namespace {

// Hears where the backup's file was written, and what had gone out by then.
class BackupListener : public RecordingListener {
public:
    // Keeps a reference, so the sender must outlive the listener; BackupRig declares the sender
    // first, which destroys it last of the two.
    explicit BackupListener(const RecordingSender& sender) : sender(sender) {}
    void BackupWritten(const std::string& path) override {
        writtenPath = path;
        // Counted at the moment of the call: frames sent after the file was written do not enter,
        // so 0 proves the file came before the first 'N' or 'D'.
        writesBefore = sender.With(cmd::WriteBlock).size() + sender.With(cmd::NFlag).size();
    }
    const RecordingSender& sender;
    std::string writtenPath;
    // Starts at a value no count reaches, so a test expecting 0 fails if BackupWritten is never
    // called.
    std::size_t writesBefore = SIZE_MAX;
};

// An amplifier with one EEPROM fitted that answers 'U' with its bytes and
// 'D' with 'd', unless it is silent.
struct BackupRig {
    std::unique_ptr<AmpSettingRecord> record = SmallRecord();
    std::unique_ptr<AmpDownData> image = std::make_unique<AmpDownData>(*record);
    RecordingSender sender;
    BackupListener listener{sender};
    TransferRunner runner{sender, listener};
    std::vector<uint8_t> eeprom = std::vector<uint8_t>(0x40000);
    bool silent = false;
    std::size_t seen = 0;
    int64_t nowMs = 1000;

    BackupRig() {
        // i >> 8 changes every 256 bytes: without it the pattern i * 7 would repeat there, and a
        // block taken from 0x100 instead of 0x000 would look the same. With it, byte 0x000 is 0
        // and byte 0x100 is 1.
        for (std::size_t i = 0; i < eeprom.size(); ++i)
            eeprom[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        // Set after the pattern, which would overwrite it. The backup finds its range from this
        // header byte: 0x02 stands for one EEPROM, so 131072 of the 262144 bytes are kept.
        eeprom[image_address::kEepromsFitted] = 0x02;
    }
    // Plays the amplifier until the runner is idle. Each round answers the frames not yet seen;
    // only a round that answered nothing moves the clock to the next deadline. A written block is
    // acknowledged but not stored, so eeprom keeps the bytes the backup must match. The limit on
    // rounds stops a run that would never finish.
    void Run() {
        for (int rounds = 0; rounds < 100000 && runner.Active(); ++rounds) {
            bool any = false;
            for (; !silent && seen < sender.frames.size(); ++seen) {
                // A copy: OnFrame can make the runner send, and growing sender.frames could leave
                // a reference into it dangling.
                const std::vector<uint8_t> f = sender.frames[seen];
                if (f[1] == cmd::ReadBlock) {
                    const uint32_t a = RecordingSender::AddressOf(f);
                    std::vector<uint8_t> u(6 + kBlockSize);
                    BuildReadBlockAnswer(u.data(), a, eeprom.data() + a);
                    runner.OnFrame(u.data(), u.size(), ++nowMs);
                    any = true;
                } else if (f[1] == cmd::WriteBlock) {
                    const uint8_t ack[] = {3, cmd::WriteBlockAck, 0};
                    runner.OnFrame(ack, sizeof ack, ++nowMs);
                    any = true;
                }
            }
            if (!any && runner.Active()) {
                // At least one millisecond on, even when the deadline has passed, so the clock
                // never stands still.
                nowMs = std::max(nowMs + 1, runner.NextDeadlineMs());
                runner.Advance(nowMs);
            }
        }
    }
    DownloadOptions Options(const std::string& path) const {
        DownloadOptions o = QuietDownload(false);
        o.backupFirst = true;
        o.backupPath = path;
        return o;
    }
};

} // namespace

// One run: the fitted range read and its file written before 'N' 0 and the
// first block, then the download; the window and varnelctl only start it.
TEST(TransferRunner, ADownloadThatBacksUpFirstWritesTheFileBeforeAnyWrite) {
    ScratchDir dir;
    BackupRig rig;
    const std::string path = dir.File("before.bin");
    ASSERT_TRUE(rig.runner.StartDownload(*rig.image, rig.Options(path), rig.nowMs));
    // Running names the whole run, backup included; BackingUp tells which stage it is in.
    EXPECT_EQ(rig.runner.Running(), TransferKind::Download);
    EXPECT_TRUE(rig.runner.BackingUp());
    rig.Run();
    ASSERT_EQ(rig.listener.ends.size(), 1u) << "one start, one end";
    EXPECT_TRUE(rig.listener.ends[0].Ok()) << rig.listener.ends[0].message;
    EXPECT_EQ(rig.listener.writtenPath, path);
    EXPECT_EQ(rig.listener.writesBefore, 0u) << "no 'N' and no 'D' before the file";
    EXPECT_EQ(rig.runner.BackupPath(), path);
    const std::string kept = dir.Read("before.bin");
    ASSERT_EQ(kept.size(), kOneEepromBytes) << "the header names one EEPROM";
    // The cast matters where char is signed: a file byte 0x80 would be -128 and never equal 128.
    // The second range is given no end, so the size check above must come first: kept must not be
    // longer than eeprom.
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), rig.eeprom.begin(), [](char a, uint8_t b) {
        return uint8_t(a) == b;
    })) << "the file holds the amplifier as it was";
    EXPECT_EQ(rig.sender.With(cmd::WriteBlock).size(), rig.runner.Download().BlockCount());
    EXPECT_TRUE(rig.listener.Logged("BACKUP:WRITTEN " + path));
}

TEST(TransferRunner, ABackupThatFailsOrCannotBeKeptEndsTheRunWithNothingWritten) {
    struct Case {
        const char* what;
        bool silent;
        bool cancel;
        bool badPath;
        TransferStatus status;
        const char* says;
    };
    const Case cases[] = {
        {"the amplifier does not answer", true, false, false, TransferStatus::Failed,
         "The backup failed: The amplifier did not answer the read of 0x000000 after 3 tries; "
         "nothing was backed up.\nNothing was written to the amplifier"},
        {"cancelled", false, true, false, TransferStatus::Cancelled,
         "The backup was cancelled.\nNothing was written to the amplifier"},
        {"its file cannot be written", false, false, true, TransferStatus::Failed,
         "The backup could not be written: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.Write("plain", "a file, not a folder");
        BackupRig rig;
        rig.silent = c.silent;
        // plain is a file, so nothing can be created below plain/, whatever rights the test runs
        // with.
        const std::string path = c.badPath ? dir.File("plain/backup.bin") : dir.File("b.bin");
        ASSERT_TRUE(rig.runner.StartDownload(*rig.image, rig.Options(path), rig.nowMs));
        if (c.cancel) {
            ASSERT_TRUE(rig.runner.Cancel(rig.nowMs));
        }
        rig.Run();
        ASSERT_EQ(rig.listener.ends.size(), 1u);
        const TransferEnd& end = rig.listener.ends[0];
        EXPECT_EQ(end.status, c.status) << end.message;
        // The status tells a cancel from a failure, while the reason is Backup in all three cases:
        // it marks a run that stopped before the download itself wrote anything.
        EXPECT_EQ(end.reason, EndReason::Backup);
        EXPECT_EQ(end.caption, "Amp Configuration");
        EXPECT_EQ(end.message.rfind(c.says, 0), 0u) << end.message;
        EXPECT_TRUE(rig.sender.With(cmd::WriteBlock).empty());
        EXPECT_TRUE(rig.sender.With(cmd::NFlag).empty());
        EXPECT_FALSE(dir.Exists("b.bin"));
        EXPECT_TRUE(rig.runner.BackupPath().empty());
        EXPECT_TRUE(rig.listener.Logged("BACKUP:STOPPED, NOTHING WRITTEN TO THE AMPLIFIER"));
    }
}

// An image the download refuses is refused before the backup, not after it.
TEST(TransferRunner, AnImageTheDownloadRefusesIsRefusedBeforeItsBackup) {
    BackupRig rig;
    // The image was made from the record before this change and sees it all the same, so the
    // record is read again when the download starts.
    rig.record->eeprom1Type = 0; // no EEPROM chosen
    EXPECT_FALSE(
        rig.runner.StartDownload(*rig.image, rig.Options("/nonexistent/b.bin"), rig.nowMs));
    EXPECT_EQ(rig.runner.Refusal().caption, "EEPROM not found");
    // Not even the backup's first read went out: the check on the image comes ahead of it.
    EXPECT_TRUE(rig.sender.frames.empty());
    EXPECT_EQ(rig.runner.Running(), TransferKind::None);
}
