// The firmware update and the flash erase on a recording sender: the frames,
// the monitor lines, the result codes and the time limits, with the time
// moved by hand.
#include "scratch_dir.h"
#include "transfer/firmware_update.h"
#include "transfer_fakes.h"

#include <gtest/gtest.h>

using namespace varnel;
using namespace varnel::test;

namespace {

using Frame = std::vector<uint8_t>;

// The answer to a finished erase and to a written block alike. The first byte is the frame's
// length, here 3.
const Frame kDone{3, cmd::FlashDone, 0};

// Sized to the shortest error frame the updater accepts.
Frame ErrorFrame(uint8_t code) {
    Frame f(kFlashErrorFrameMinLength);
    BuildFlashErrorFrame(f.data(), code);
    return f;
}

// The smallest useful image. Its checksum makes the record's bytes add up to zero: 04 + 01 + 02 +
// 03 + 04 is 0x0E, and 0x100 - 0x0E is 0xF2. The image still spans all eight sectors, so an update
// writes 4096 blocks.
FirmwareImage FourBytes() {
    const std::string text = ":0400000001020304F2\n:00000001FF\n";
    ResultOf<FirmwareImage> r = ParseMcs(text.data(), text.size(), 8 * kFlashSectorBytes, "fw");
    EXPECT_TRUE(r) << r.Message();
    return std::move(*r);
}

// An updater on recording fakes with a clock set by hand. Tests start a job, call Advance to send
// the erase, then hand in answers; each answer makes the updater send its next frame at once.
struct Rig {
    RecordingSender sender;
    RecordingListener listener;
    FirmwareUpdate firmware{sender, listener};
    int64_t nowMs = 500;

    // Each frame arrives one millisecond after the last, far inside the time limits.
    void Hand(const Frame& f) { firmware.OnFrame(f.data(), f.size(), ++nowMs); }
};

} // namespace

TEST(FirmwareUpdate, ErasesThenWritesEveryBlockAndWaitsForTheLastAnswer) {
    Rig rig;
    ASSERT_TRUE(rig.firmware.StartUpdate(FourBytes(), "fw.mcs", rig.nowMs));
    EXPECT_EQ(rig.firmware.Phase(), TransferPhase::Checking);
    EXPECT_TRUE(rig.firmware.CanCancel());
    EXPECT_TRUE(rig.sender.frames.empty()) << "the erase waits for the first Advance";

    rig.firmware.Advance(rig.nowMs);
    // One Advance sends both the opening 'N' frame and the erase, in that order.
    ASSERT_EQ(rig.sender.frames.size(), 2u);
    EXPECT_EQ(rig.sender.frames[0], (Frame{3, 'N', 1}));
    // The four bytes after 'I', read high byte first, make 0x080000, or 524288: the image size
    // that the end message gives too.
    EXPECT_EQ(rig.sender.frames[1], (Frame{10, 'I', 0x00, 0x08, 0x00, 0x00, 8, 0, 0, 0}));
    EXPECT_EQ(rig.firmware.Phase(), TransferPhase::Erasing);
    // Once the erase is out the old contents are being lost, so the update can no longer be called
    // off.
    EXPECT_FALSE(rig.firmware.CanCancel());
    EXPECT_FALSE(rig.firmware.Cancel(rig.nowMs));

    rig.Hand(kDone);
    EXPECT_EQ(rig.firmware.Phase(), TransferPhase::Writing);
    // One block is outstanding at a time, and its address is the block number times 128, ending at
    // 4095 * 128 = 0x07FF80.
    for (uint32_t block = 0; block < 4096; ++block) {
        // Used only before Hand, which may add a frame and leave this reference dangling.
        const Frame& t = rig.sender.frames.back();
        ASSERT_EQ(t[1], cmd::FirmwareBlock);
        ASSERT_EQ(GetU32(t.data() + 2), block * 128);
        // Also covers the last block: having sent it isn't enough, its answer must come first.
        ASSERT_TRUE(rig.firmware.Active()) << "ended before the answer to block " << block;
        rig.Hand(kDone);
    }
    EXPECT_FALSE(rig.firmware.Active());
    const Frame first = rig.sender.With(cmd::FirmwareBlock).front();
    // Data starts at byte 6, after length, command and four address bytes. What the file leaves
    // open is sent as 0xFF, the erased state.
    EXPECT_EQ((Frame(first.begin() + 6, first.begin() + 12)), (Frame{1, 2, 3, 4, 0xFF, 0xFF}));
    EXPECT_EQ(rig.sender.With(cmd::FirmwareBlock).size(), 4096u);
    // The closing 'N' frame follows the last answer, so nothing is sent after it.
    EXPECT_EQ(rig.sender.frames.back(), (Frame{3, 'N', 0}));

    const TransferEnd& end = rig.firmware.End();
    EXPECT_TRUE(end.Ok());
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.blocks, 4096u);
    EXPECT_NE(end.message.find("4096 blocks (524288 bytes)"), std::string::npos) << end.message;
    // The marks are spread over the whole update, about one for every 41 blocks, not one per
    // block.
    EXPECT_EQ(rig.listener.marks, std::string(99, '*'));
    const std::vector<std::string> lines = {"M:FPGA firmware download start:fw.mcs",
                                            "M:SPI Flash Erase:Start", "M:SPI Flash has erased.",
                                            "M:FPGA firmware download Finished. (0)"};
    EXPECT_EQ(rig.listener.lines, lines);
}

TEST(FirmwareUpdate, EndsWithTheCodeOrTheSilenceWhereItHappens) {
    struct Case {
        const char* what;
        bool eraseOnly;
        // Counts answers to blocks, not the one to the erase: 0 would mean the erase was answered
        // and the first block was not.
        int blocksAnswered; // -1: the erase is not answered
        Frame answer;       // empty: silence
        int code;
        // Zero where an error frame ends the job, as no waiting is involved.
        int64_t afterMs; // from the frame the silence follows
        const char* says;
    };
    // Ten answered blocks put the failure on the eleventh, at 10 * 128 = 0x000500. Silence gives
    // -2 during an update and -3 for an erase alone. An error frame with code 0 shares its code
    // with success, so only the status tells them apart.
    const Case cases[] = {
        {"erase error 5", false, -1, ErrorFrame(5), 5, 0,
         "The flash erase failed: the amplifier answered with error code 5; nothing was written."},
        {"block error 7", false, 10, ErrorFrame(7), 7, 0,
         "failed at offset 0x000500 (block 11 of 4096): the amplifier answered with error code 7"},
        {"error code 0 is still an error", false, 3, ErrorFrame(0), 0, 0, "error code 0"},
        {"erase silent",
         false,
         -1,
         {},
         -2,
         80000,
         "did not answer the flash erase within 80 s (-2); nothing was written."},
        {"block silent",
         false,
         4095,
         {},
         -2,
         4000,
         "did not answer the firmware block at offset 0x07FF80 (block 4096 of 4096) within 4 s "
         "(-2)"},
        {"erase only, error 5", true, -1, ErrorFrame(5), 5, 0,
         "The flash erase failed: the amplifier answered with error code 5."},
        {"erase only, silent",
         true,
         -1,
         {},
         -3,
         80000,
         "did not answer the flash erase within 80 s (-3)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        if (c.eraseOnly)
            ASSERT_TRUE(rig.firmware.StartErase(rig.nowMs));
        else
            ASSERT_TRUE(rig.firmware.StartUpdate(FourBytes(), "fw.mcs", rig.nowMs));
        rig.firmware.Advance(rig.nowMs);
        // The first answer is for the erase, and each further one completes a block and brings out
        // the next.
        if (c.blocksAnswered >= 0) {
            rig.Hand(kDone);
            for (int i = 0; i < c.blocksAnswered; ++i)
                rig.Hand(kDone);
        }
        if (!c.answer.empty()) {
            rig.Hand(c.answer);
        } else {
            // The awaited frame went out at this moment, either in the Advance above or in reply
            // to the last frame handed in.
            const int64_t from = rig.nowMs;
            // The limit is checked from both sides: one millisecond short still waits, the exact
            // time ends it.
            rig.firmware.Advance(from + c.afterMs - 1);
            EXPECT_TRUE(rig.firmware.Active()) << "gave up before its time";
            rig.firmware.Advance(from + c.afterMs);
        }
        ASSERT_FALSE(rig.firmware.Active());
        const TransferEnd& end = rig.firmware.End();
        EXPECT_EQ(end.status, TransferStatus::Failed);
        EXPECT_EQ(end.code, c.code);
        EXPECT_NE(end.message.find(c.says), std::string::npos) << end.message;
        EXPECT_TRUE(rig.listener.Logged(end.message));
        if (c.eraseOnly) {
            // An erase alone is not wrapped in 'N' frames.
            EXPECT_TRUE(rig.sender.With('N').empty());
        } else {
            // A failed update still sends the closing 'N' frame, undoing the one it opened with.
            EXPECT_EQ(rig.sender.frames.back(), (Frame{3, 'N', 0}));
            EXPECT_TRUE(rig.listener.Logged("FPGA firmware download Finished. (" +
                                            std::to_string(c.code) + ")"));
        }
        const std::size_t blocks = rig.sender.With(cmd::FirmwareBlock).size();
        // The answered blocks plus the one that failed, so -1 gives none at all. It also shows
        // that a silent block is not sent again.
        EXPECT_EQ(blocks, std::size_t(c.blocksAnswered + 1));
    }
}

TEST(FirmwareUpdate, EraseOnlySendsTheEraseAndReportsIt) {
    Rig rig;
    ASSERT_TRUE(rig.firmware.StartErase(rig.nowMs));
    rig.firmware.Advance(rig.nowMs);
    ASSERT_EQ(rig.sender.frames.size(), 1u);
    // Unlike the erase of an update, the four bytes after 'I' are zero and the byte after the 8 is
    // 1.
    EXPECT_EQ(rig.sender.frames[0], (Frame{10, 'I', 0, 0, 0, 0, 8, 1, 0, 0}));
    // Its command byte is 0, so it matches neither answer. Other traffic may arrive during an
    // erase and must not end it.
    const Frame meter(18, 0);
    rig.Hand(meter);
    EXPECT_TRUE(rig.firmware.Active()) << "a meter frame is not the answer";
    rig.Hand(kDone);
    EXPECT_TRUE(rig.firmware.End().Ok());
    EXPECT_EQ(rig.listener.lines, (std::vector<std::string>{"M:Erase FPGA Flash Memory",
                                                            "M:FPGA Flash Memory Erased."}));
}

TEST(FirmwareUpdate, CancelIsAllowedOnlyBeforeTheErase) {
    Rig rig;
    ASSERT_TRUE(rig.firmware.StartUpdate(FourBytes(), "fw.mcs", rig.nowMs));
    ASSERT_TRUE(rig.firmware.Cancel(rig.nowMs));
    EXPECT_EQ(rig.firmware.End().status, TransferStatus::Cancelled);
    // The cancelled start must not linger and send its erase at the next Advance.
    rig.firmware.Advance(rig.nowMs + 10);
    EXPECT_TRUE(rig.sender.frames.empty());

    // The same object takes a new job after a cancel.
    ASSERT_TRUE(rig.firmware.StartUpdate(FourBytes(), "fw.mcs", rig.nowMs));
    rig.firmware.Advance(rig.nowMs);
    const Result refused = rig.firmware.Cancel(rig.nowMs);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Message().find("written to the end"), std::string::npos);
    EXPECT_TRUE(rig.firmware.Active());
    // Nor may another command start over it.
    const std::size_t sent = rig.sender.frames.size();
    EXPECT_FALSE(rig.firmware.StartErase(rig.nowMs));
    EXPECT_FALSE(rig.firmware.StartUpdate(FourBytes(), "other.mcs", rig.nowMs));
    rig.firmware.Advance(rig.nowMs + 1);
    EXPECT_EQ(rig.sender.frames.size(), sent);
    EXPECT_EQ(rig.firmware.Phase(), TransferPhase::Erasing);
}

TEST(FirmwareUpdate, ABadOrMissingFileOrAClosedPortSendsNothing) {
    ScratchDir dir;
    dir.Write("bad.mcs", ":0400000001020304F2\n:0400000001020304F3\n:00000001FF\n");
    struct Case {
        const char* what;
        std::string path;
        bool open;
        const char* caption;
        std::string says;
    };
    // The closed-port case reuses the damaged file: its caption shows that the port is reported
    // ahead of anything wrong with the file.
    const Case cases[] = {
        {"bad checksum", dir.File("bad.mcs"), true, "FPGA Update",
         dir.File("bad.mcs") + ", line 2: the checksum is 0xF3"},
        {"missing", dir.File("none.mcs"), true, "FPGA Update", "File not found:"},
        {"port closed", dir.File("bad.mcs"), false, "Not Connected to Varnel.",
         "Please connect to Varnel."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.sender.open = c.open;
        const Result r = rig.firmware.StartUpdate(c.path, rig.nowMs);
        EXPECT_FALSE(r);
        EXPECT_NE(r.Message().find(c.says), std::string::npos) << r.Message();
        EXPECT_EQ(rig.firmware.End().caption, c.caption);
        EXPECT_FALSE(rig.firmware.Active());
        // An accepted start sends on the first Advance, so only after this call does an empty
        // frame list prove the refusal.
        rig.firmware.Advance(rig.nowMs + 100);
        EXPECT_TRUE(rig.sender.frames.empty());
        if (c.open) {
            EXPECT_TRUE(rig.listener.Logged(c.says)) << "the monitor names it too";
        }
    }
}

TEST(FirmwareUpdate, ACutShortErrorFrameIsNotTrusted) {
    Rig rig;
    ASSERT_TRUE(rig.firmware.StartErase(rig.nowMs));
    rig.firmware.Advance(rig.nowMs);
    // The length byte matches the four bytes, but the frame is shorter than an error frame must
    // be. It is counted as ignored and the erase goes on waiting, so no code is read from it.
    rig.Hand(Frame{4, cmd::FlashError, 0, 0});
    EXPECT_TRUE(rig.firmware.Active());
    EXPECT_EQ(rig.firmware.IgnoredFrames(), 1u);
}
