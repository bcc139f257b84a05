// The configuration download and verify against a small stand-in amplifier
// that answers what the recording sender collected, so every lost, late or
// wrong answer can be placed exactly.
#include "ampconf/amp_down_data.h"
#include "common/byte_order.h"
#include "common/hex.h"
#include "record_fixtures.h"
#include "scratch_dir.h"
#include "transfer/config_download.h"
#include "transfer/eeprom_backup.h"
#include "transfer_fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace varnel;
using namespace varnel::test;

namespace {

using Frame = std::vector<uint8_t>;

// Stores 'D' blocks and answers 'D' with 'd' and 'U' with 'u', in order.
struct FakeAmp {
    // Both EEPROMs in one array of 262144 bytes. It starts at 0xFF, so the fitted-EEPROM byte of
    // its header names no fitting until a test sets it or an image is written.
    std::vector<uint8_t> eeprom = std::vector<uint8_t>(0x40000, 0xFF);
    // Index of the first sent frame not yet looked at. It outlives each call to Answer, so a frame
    // is answered once; calling Answer and discarding the result plays an amplifier that took the
    // blocks while its answers got lost.
    std::size_t seen = 0;
    int32_t faultAddress = -1; // stores bit 0 inverted here
    int32_t silentAt = -1;     // stores, but never answers, a block here
    bool shortReads = false;   // answers 'U' with the address echo alone
    int32_t damagedOnce = -1;  // the first answer holding this address has bit 3 flipped

    // Walks the frames sent since the last call, applies the writes to the array at once and
    // returns the answers in the same order. Other kinds, such as 'N' and '2', are passed over
    // without an answer. The faults are looked up here, so a test may set them after Start as long
    // as the frame has not been walked yet.
    std::vector<Frame> Answer(const RecordingSender& sender) {
        std::vector<Frame> out;
        for (; seen < sender.frames.size(); ++seen) {
            const Frame& f = sender.frames[seen];
            if (f[1] == cmd::WriteBlock) {
                const uint32_t a = RecordingSender::AddressOf(f);
                // The data starts at byte 6 of the frame. The index wraps at the end of the array,
                // so a block past 0x3FFFF lands at the start.
                for (uint32_t i = 0; i < kBlockSize; ++i) {
                    uint8_t v = f[6 + i];
                    // The fault is applied at each write, so sending the block again does not cure
                    // it.
                    if (int32_t(a + i) == faultAddress)
                        v ^= 1;
                    eeprom[(a + i) % eeprom.size()] = v;
                }
                // The block is in the array already; only its 'd' is withheld, so a resend writes
                // the same bytes a second time.
                if (int32_t(a) != silentAt)
                    out.push_back({3, cmd::WriteBlockAck, 0});
            } else if (f[1] == cmd::ReadBlock) {
                const uint32_t a = RecordingSender::AddressOf(f);
                // The read of a silent block gets no answer either, so neither a 'd' nor a 'u' can
                // confirm it. The loop still counts the frame as seen.
                if (int32_t(a) == silentAt)
                    continue;
                Frame u(6 + kBlockSize);
                // Reads straight from the array without wrapping, so the address may be 0x3FF80 at
                // most.
                BuildReadBlockAnswer(u.data(), a, eeprom.data() + a);
                // Damages the answer and not the stored byte. For 0x1A2F3 the block starts at
                // 0x1A280, so byte 6 + 0x73 of the answer is changed. Going back to -1, which lies
                // in no block, lets the second reading come through whole.
                if (damagedOnce >= int32_t(a) && damagedOnce < int32_t(a + kBlockSize)) {
                    u[6 + (damagedOnce - a)] ^= 0x08;
                    damagedOnce = -1;
                }
                // The first byte of a frame is its length, so it has to shrink with the frame;
                // otherwise this would be a frame cut off on the line and not a complete short
                // answer.
                if (shortReads) {
                    u.resize(6);
                    u[0] = 6;
                }
                out.push_back(u);
            }
        }
        return out;
    }
};

// A record whose image is the header and the three backgrounds only:
// 512 + 3 x 40960 bytes, 964 blocks.
std::unique_ptr<AmpSettingRecord> BackgroundsOnly() {
    auto r = std::make_unique<AmpSettingRecord>();
    KeepOnlyBackgrounds(*r, 7);
    return r;
}

// One transfer set up against the fake amplifier. Members are built in the order written, which
// matters: the image needs the record, and the runs need the sender and the listener. Frames go
// from the run into the sender, from there through FakeAmp::Answer, and the answers come back in
// by OnFrame.
struct Rig {
    std::unique_ptr<AmpSettingRecord> record = BackgroundsOnly();
    std::unique_ptr<AmpDownData> image = std::make_unique<AmpDownData>(*record);
    RecordingSender sender;
    RecordingListener listener;
    ConfigDownload download{sender, listener};
    ConfigVerify verify{sender, listener};
    // What Run drives: the download, or the verify on its own.
    PacedRun* run = &download;
    FakeAmp amp;
    // Moved on by hand; no test waits in real time.
    int64_t nowMs = 1000;

    // run has to point at the verify before Run is called, or Run would drive the idle download. A
    // failed assertion leaves only this helper, and the calling test goes on.
    void StartVerify() {
        run = &verify;
        ASSERT_TRUE(verify.Start(*image, nowMs));
    }

    static DownloadOptions Options(bool verify) { return QuietDownload(verify); }
    // Answers everything until the transfer ends, letting `keep` drop or
    // hold back answers; with nothing to hand in, time jumps to the deadline.
    void Run(const std::function<bool(const Frame&)>& keep = {}, int rounds = 100000) {
        // rounds bounds a transfer that never ends, and a small value stops one midway to look at
        // it. A round in which keep drops the whole batch counts as silence, so time goes to the
        // deadline in that same round.
        while (run->Active() && rounds-- > 0) {
            bool any = false;
            for (const Frame& a : amp.Answer(sender)) {
                // Answer has already passed this frame by, so a dropped answer is lost for good
                // unless the run asks again.
                if (keep && !keep(a))
                    continue;
                any = true;
                nowMs += 1;
                run->OnFrame(a.data(), a.size(), nowMs);
            }
            if (!any && run->Active()) {
                // The deadline may already lie behind the clock, which moves on with each answer;
                // max keeps time from running backwards.
                nowMs = std::max(nowMs, run->NextDeadlineMs());
                run->Advance(nowMs);
            }
        }
    }
    // Addresses in the order sent, repeats included, so a resent block appears twice.
    std::vector<uint32_t> WriteAddresses() const {
        std::vector<uint32_t> out;
        for (const Frame& f : sender.With(cmd::WriteBlock))
            out.push_back(RecordingSender::AddressOf(f));
        return out;
    }
    // Hands in a 'd' directly, past the fake amplifier, which stores the blocks only when Answer
    // next walks the sent frames. The frame holds no address, so nothing in it tells which block
    // it belongs to.
    void Ack() {
        const Frame d{3, cmd::WriteBlockAck, 0};
        download.OnFrame(d.data(), d.size(), ++nowMs);
    }
    // Runs with the first 'd' of `block` lost, so that block is sent again
    // and confirmed by reading it back.
    void RunLosingTheAckOf(uint32_t block) {
        // Counts the 'd' frames only, from zero: with block 3 the first three pass, the fourth is
        // dropped, and the later one for the resent block passes again.
        uint32_t acks = 0;
        Run([&](const Frame& a) { return a[1] != cmd::WriteBlockAck || acks++ != block; });
    }
    // The arguments of the 'N' frames sent, in order.
    std::vector<int> NFlags() const {
        std::vector<int> out;
        for (const Frame& f : sender.With(cmd::NFlag))
            out.push_back(f[2]);
        return out;
    }
};

// Compares the first bytes only; both arrays must be at least that long.
bool ImageMatches(const AmpDownData& image, const std::vector<uint8_t>& eeprom, uint32_t bytes) {
    return std::equal(image.imageBytes.begin(), image.imageBytes.begin() + bytes, eeprom.begin());
}

} // namespace

// Start itself sends two frames, 'N' 0 and the block at address 0, and from then on each 'd'
// releases one more block.
TEST(ConfigDownload, SendsEachBlockOnlyAfterTheOneBeforeIsAcknowledged) {
    Rig rig;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
    // The block counts and addresses below rest on this size: 123392 bytes are 964 blocks of 128.
    ASSERT_EQ(rig.image->imageEnd, 512u + 3 * 40960u);
    EXPECT_EQ(rig.download.BlockCount(), 964u);
    ASSERT_EQ(rig.sender.frames.size(), 2u);
    EXPECT_EQ(rig.sender.frames[0], (Frame{3, 'N', 0}));
    EXPECT_EQ(rig.WriteAddresses(), (std::vector<uint32_t>{0}));

    // Nothing more goes out until the 'd' comes, however often time passes.
    rig.download.Advance(rig.nowMs + 100);
    EXPECT_EQ(rig.sender.frames.size(), 2u);
    rig.Ack();
    EXPECT_EQ(rig.WriteAddresses(), (std::vector<uint32_t>{0, 128}));

    rig.Run();
    const std::vector<uint32_t> addresses = rig.WriteAddresses();
    ASSERT_EQ(addresses.size(), 964u);
    for (uint32_t i = 0; i < addresses.size(); ++i)
        ASSERT_EQ(addresses[i], i * 128) << "block " << i;
    // Once the last block is acknowledged a '2' frame goes out and then 'N' 1, in that order and
    // as the very last frames.
    const std::size_t n = rig.sender.frames.size();
    EXPECT_EQ(rig.sender.frames[n - 2], (Frame{3, '2', 1}));
    EXPECT_EQ(rig.sender.frames[n - 1], (Frame{3, 'N', 1}));
    // The listener is told of each frame sent, the closing two included.
    EXPECT_EQ(rig.listener.framesLogged, static_cast<int>(n));

    ASSERT_EQ(rig.listener.ends.size(), 1u);
    const TransferEnd& end = rig.listener.ends[0];
    EXPECT_TRUE(end.Ok());
    EXPECT_EQ(end.blocks, 964u);
    EXPECT_EQ(end.bytes, 123392u);
    EXPECT_NE(end.message.find("964 blocks (123392 bytes) in "), std::string::npos) << end.message;
    EXPECT_TRUE(ImageMatches(*rig.image, rig.amp.eeprom, 123392));
    EXPECT_TRUE(rig.listener.Logged("Configuration download finished: 964 blocks"));
}

// A refusal has to come before the first frame, since 'N' 0 alone would already mark the amplifier
// as being configured.
TEST(ConfigDownload, RefusesWhatCannotBeSentWithoutSendingAnything) {
    struct Case {
        const char* what;
        std::function<void(AmpSettingRecord&, RecordingSender&)> set;
        const char* caption;
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {"no EEPROM chosen",
         [](AmpSettingRecord& r, RecordingSender&) {
             // A second EEPROM without a first counts as none.
             r.eeprom1Type = 0;
             r.eeprom2Type = 2;
         },
         "EEPROM not found",
         {"Your Varnel has no EEPROM.\nPlease choose EEPROM type, and try again later."}},
        {"pictures past the first EEPROM",
         [](AmpSettingRecord& r, RecordingSender&) {
             // 252352 bytes would fit the 262144 of two EEPROMs, so the message points to the
             // second one on the Hardware page.
             for (GlyphSize& g : r.glyphSizes)
                 g = {kSmallGlyphMaxWidth, kSmallGlyphMaxHeight, kLargeGlyphMaxSide,
                      kLargeGlyphMaxSide};
         },
         "Configuration too large",
         {"needs 252352 bytes", "holds 131072 bytes", "EEPROM (0x20000 - 0x3FFFF)", "Hardware page",
          "Nothing was sent"}},
        {"pictures past both EEPROMs",
         [](AmpSettingRecord& r, RecordingSender&) {
             // With the second EEPROM chosen and the icons at full size too, 313792 bytes exceed
             // both together, and smaller pictures are the advice left.
             r.eeprom2Type = 1;
             for (GlyphSize& g : r.glyphSizes)
                 g = {kSmallGlyphMaxWidth, kSmallGlyphMaxHeight, kLargeGlyphMaxSide,
                      kLargeGlyphMaxSide};
             for (IconSize& s : r.iconSizes)
                 s = {kIconMaxWidth, kIconMaxHeight};
         },
         "Configuration too large",
         {"needs 313792 bytes", "EEPROMs hold 262144 bytes", "Use smaller pictures"}},
        {"port closed",
         [](AmpSettingRecord&, RecordingSender& s) { s.open = false; },
         "Not Connected to Varnel.",
         {"Please connect to Varnel."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // The image object was made from the record before this change. The sizes in the refusals
        // show that Start looks at the record as it is now.
        c.set(*rig.record, rig.sender);
        const Result r = rig.download.Start(*rig.image, rig.Options(true), rig.nowMs);
        EXPECT_FALSE(r);
        EXPECT_TRUE(rig.sender.frames.empty());
        EXPECT_FALSE(rig.download.Active());
        EXPECT_TRUE(rig.listener.ends.empty()) << "a refusal is returned, not reported";
        // End describes the refusal even though the listener is told of no end.
        EXPECT_EQ(rig.download.End().status, TransferStatus::Refused);
        EXPECT_EQ(rig.download.End().caption, c.caption);
        for (const char* part : c.says)
            EXPECT_NE(r.Message().find(part), std::string::npos) << r.Message();
    }
}

// A 'd' outside a run must not release a block, neither before the first Start nor after the end,
// and a finished run must not report its end twice.
TEST(ConfigDownload, AStrayAcknowledgementSendsNothing) {
    Rig rig;
    rig.Ack(); // never started
    EXPECT_TRUE(rig.sender.frames.empty());

    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
    rig.Run();
    const std::size_t sent = rig.sender.frames.size();
    rig.Ack(); // finished
    EXPECT_EQ(rig.sender.frames.size(), sent);
    EXPECT_EQ(rig.listener.ends.size(), 1u);
}

TEST(ConfigDownload, LateAcknowledgementNeverSkipsABlock) {
    Rig rig;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
    // Five acknowledgements cover blocks 0 to 4, which leaves block 5, at 0x280, waiting for its
    // own.
    for (int i = 0; i < 5; ++i)
        rig.Ack();
    ASSERT_EQ(rig.WriteAddresses().back(), 5u * 128);
    rig.amp.Answer(rig.sender); // the amplifier took blocks 0 to 5; block 5's 'd' is late

    const int64_t sentAt = rig.nowMs;
    // The wait ends exactly at the timeout: one millisecond earlier nothing is sent, and at the
    // timeout itself the block goes out again.
    rig.download.Advance(sentAt + rig.download.AckTimeoutMs() - 1);
    EXPECT_EQ(rig.WriteAddresses().size(), 6u) << "resent before its time";
    rig.nowMs = sentAt + rig.download.AckTimeoutMs();
    rig.download.Advance(rig.nowMs);
    // The same block again, and a read of it to tell which 'd' is which.
    const std::size_t n = rig.sender.frames.size();
    ASSERT_GE(n, 2u);
    EXPECT_EQ(rig.sender.frames[n - 2][1], cmd::WriteBlock);
    EXPECT_EQ(RecordingSender::AddressOf(rig.sender.frames[n - 2]), 5u * 128);
    EXPECT_EQ(rig.sender.frames[n - 1], (Frame{6, 'U', 0, 0, 0x02, 0x80}));

    // Taking both 'd' frames would acknowledge block 5 and then block 6 before the amplifier had
    // it. After a resend both are ignored, and only the answer to the read counts.
    rig.Ack(); // the late one
    rig.Ack(); // the resent block's
    EXPECT_EQ(rig.sender.frames.size(), n) << "an acknowledgement moved the download on";
    EXPECT_EQ(rig.download.IgnoredFrames(), 2u);

    rig.amp.seen = n - 2; // the amplifier now takes the resent block and the read
    std::vector<Frame> answers = rig.amp.Answer(rig.sender);
    ASSERT_EQ(answers.size(), 2u);
    // The 'd' in answers[0] is not handed in; the 'u' alone, with the right bytes in it, releases
    // block 6 at 0x300.
    rig.download.OnFrame(answers[1].data(), answers[1].size(), ++rig.nowMs);
    EXPECT_EQ(rig.WriteAddresses().back(), 6u * 128);

    rig.Run();
    EXPECT_TRUE(rig.download.End().Ok()) << rig.download.End().message;
    EXPECT_EQ(rig.download.Resends(), 1u);
    EXPECT_TRUE(ImageMatches(*rig.image, rig.amp.eeprom, 123392));
    EXPECT_TRUE(rig.listener.Logged("Block at 0x000280: no acknowledgement; sending it again"));
}

TEST(ConfigDownload, AReadBackThatDiffersSendsTheBlockAgainUntilTheTriesRunOut) {
    Rig rig;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
    // The bad cell lies in block 0 and spoils each new write of it, so trying again never helps.
    rig.amp.faultAddress = 0x10;
    // Block 0's 'd' is lost: the resend is confirmed by a read, which shows
    // the bad cell; the block goes out again until the tries run out.
    bool dropFirst = true;
    rig.Run([&](const Frame& a) {
        if (a[1] == cmd::WriteBlockAck && dropFirst) {
            dropFirst = false;
            return false;
        }
        return true;
    });
    const TransferEnd& end = rig.download.End();
    EXPECT_EQ(end.status, TransferStatus::Failed);
    EXPECT_NE(end.message.find("block at 0x000000 (block 1 of 964) after 3 tries"),
              std::string::npos)
        << end.message;
    EXPECT_NE(end.message.find("at 0x000010"), std::string::npos) << end.message;
    // Three writes of block 0: the one whose 'd' was lost, the resend that read back wrong, and
    // the last try, which read back wrong as well. No later block went out.
    EXPECT_EQ(rig.WriteAddresses(), (std::vector<uint32_t>{0, 0, 0}));
}

TEST(ConfigDownload, StopsAfterThreeTriesAndSaysWhere) {
    Rig rig;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
    // Block 7 is at 0x380. It is stored, but neither its 'd' nor an answer to its read-back comes.
    rig.amp.silentAt = 7 * 128;
    rig.Run();
    const TransferEnd& end = rig.download.End();
    EXPECT_EQ(end.status, TransferStatus::Failed);
    EXPECT_EQ(end.address, 7u * 128);
    // This counts the confirmed blocks, 0 to 6, while the message counts from one and calls the
    // failing block number 8.
    EXPECT_EQ(end.blocks, 7u);
    EXPECT_NE(end.message.find("0x000380 (block 8 of 964) after 3 tries"), std::string::npos)
        << end.message;
    EXPECT_TRUE(rig.sender.With('2').empty()) << "closing frames after a failure";

    // Block 7's acknowledgements may yet come: the next run reads its first
    // block back rather than trust a 'd'.
    rig.amp.silentAt = -1;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
    const std::size_t n = rig.sender.frames.size();
    EXPECT_EQ(rig.sender.frames[n - 1], (Frame{6, 'U', 0, 0, 0, 0}));
    // This could be an old 'd' of block 7, so it must not move the new run on; the read of block 0
    // decides.
    rig.Ack();
    EXPECT_EQ(rig.sender.frames.size(), n);
    rig.Run();
    EXPECT_TRUE(rig.download.End().Ok()) << rig.download.End().message;
}

TEST(ConfigDownload, TimeOutFollowsTheLineSpeedAndTheDeviceWriteTime) {
    struct Case {
        unsigned baud;
        int writeMs;
        int64_t timeoutMs;
    };
    // The wait is four times one exchange: 137 bytes (134 out, 3 back) at ten bits each, rounded
    // up to whole milliseconds, plus the device's write time, and never below 300 ms. At 9600 baud
    // that is 4 x 153 = 612 ms; at 115200 baud with a 100 ms write it is 4 x 112 = 448 ms.
    const Case cases[] = {
        {115200, 10, 300},          // 4 x (12 + 10) is below the floor
        {9600, 10, 4 * (143 + 10)}, // 137 bytes take 142.7 ms
        {2400, 10, 4 * (571 + 10)},
        {115200, 100, 4 * (12 + 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, " + std::to_string(c.writeMs) + " ms");
        Rig rig;
        rig.sender.baud = c.baud;
        DownloadOptions o = rig.Options(false);
        o.deviceWriteMs = c.writeMs;
        ASSERT_TRUE(rig.download.Start(*rig.image, o, rig.nowMs));
        EXPECT_EQ(rig.download.AckTimeoutMs(), c.timeoutMs);
        // The deadline counts from the time given to Start, because the first block goes out with
        // it.
        EXPECT_EQ(rig.download.NextDeadlineMs(), rig.nowMs + c.timeoutMs);
    }
}

TEST(ConfigDownload, CancelStopsAfterTheBlockOnItsWay) {
    Rig rig;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(true), rig.nowMs));
    // Confirms blocks 0 to 9, so the eleventh block, at 0x500, is on its way.
    for (int i = 0; i < 10; ++i)
        rig.Ack();
    // Cancel succeeds at once while the run stays active: a block already sent cannot be taken
    // back, and its 'd' settles whether it was written.
    ASSERT_TRUE(rig.download.Cancel(rig.nowMs));
    EXPECT_TRUE(rig.download.Active()) << "block 11 is still on its way";
    const std::size_t sent = rig.sender.frames.size();
    rig.Ack();
    // No block more: only the N flag set back.
    EXPECT_EQ(rig.sender.frames.size(), sent + 1);
    // The options asked for a verify, yet none of its reads goes out after a cancel.
    EXPECT_EQ(rig.sender.frames.back(), (Frame{3, 'N', 1}));
    EXPECT_FALSE(rig.download.Active());
    const TransferEnd& end = rig.download.End();
    EXPECT_EQ(end.status, TransferStatus::Cancelled);
    // Eleven blocks of 128 bytes make 0x580 bytes, so 0x57F is the last address written.
    EXPECT_EQ(end.blocks, 11u);
    EXPECT_NE(end.message.find("after block 11 of 964: 0x000000 to 0x00057F are written"),
              std::string::npos)
        << end.message;
}

TEST(ConfigDownload, StartingAgainRebuildsAndStartsOverFromAddressZero) {
    Rig rig;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
    for (int i = 0; i < 20; ++i)
        rig.Ack();
    rig.amp.Answer(rig.sender); // block 20 reached the amplifier; its 'd' is on the way
    // The blocks written so far hold the old pictures, so the second run has to begin again at
    // address 0 and not go on at block 21.
    FillEveryPicture(*rig.record, 99);
    // Start is accepted while a run is still active and replaces it.
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(true), rig.nowMs));
    const std::size_t n = rig.sender.frames.size();
    EXPECT_EQ(rig.sender.frames[n - 3], (Frame{3, 'N', 0}));
    EXPECT_EQ(RecordingSender::AddressOf(rig.sender.frames[n - 2]), 0u);
    EXPECT_EQ(rig.sender.frames[n - 1][1], cmd::ReadBlock) << "block 0 must be confirmed";
    // If this counted, block 0 of the new run would pass as written on the strength of the old
    // block 20.
    rig.Ack(); // the old run's
    EXPECT_EQ(rig.sender.frames.size(), n);

    rig.Run();
    EXPECT_TRUE(rig.download.End().Ok()) << rig.download.End().message;
    EXPECT_TRUE(rig.download.End().verified);
    EXPECT_TRUE(ImageMatches(*rig.image, rig.amp.eeprom, 123392));
}

TEST(ConfigDownload, VerifyNamesTheFirstDifferingAddressWithBothBytes) {
    Rig rig;
    // The block with this cell is written and acknowledged as usual, so it takes the verify to
    // find the difference.
    rig.amp.faultAddress = 0x1A2F3;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(true), rig.nowMs));
    rig.Run();
    const TransferEnd& end = rig.download.End();
    ASSERT_EQ(end.status, TransferStatus::Failed);
    EXPECT_EQ(end.caption, "Verify Amp Configuration");
    EXPECT_EQ(end.address, 0x1A2F3u);
    // The cell holds this byte with bit 0 inverted, hence want ^ 1 below. The position follows
    // from the address: past the 512-byte header and two backgrounds, 0x1A2F3 is byte 24819 of the
    // third, which at two bytes a dot and 160 dots a row is dot 12409, that is 77 x 160 + 89.
    const uint8_t want = rig.image->imageBytes[0x1A2F3];
    // The address is named by what lives there: a dot of the third background.
    const std::string expected = "Verify failed at 0x01A2F3 (volume change display background, "
                                 "row 77, column 89): the amplifier holds 0x" +
                                 HexDigits(want ^ 1, 2) + ", the configuration has 0x" +
                                 HexDigits(want, 2) + ".";
    EXPECT_EQ(end.message, expected);
    // Reading stopped at the group that differed, read twice.
    const std::vector<Frame> reads = rig.sender.With(cmd::ReadBlock);
    // Blocks are read four at a time, so 0x1A200 to 0x1A380 form one group, with the bad byte in
    // its second block at 0x1A280.
    EXPECT_EQ(RecordingSender::AddressOf(reads.back()), 0x1A380u);
    EXPECT_EQ(
        std::count_if(reads.begin(), reads.end(),
                      [](const Frame& f) { return RecordingSender::AddressOf(f) == 0x1A280; }),
        2);
}

// The link carries no checksum: one answer damaged on its way is read
// again, and only a difference the second reading confirms fails the verify.
TEST(ConfigDownload, AVerifyAnswerDamagedOnItsWayIsReadAgainNotReported) {
    Rig rig;
    // One answer has the bit flipped while the EEPROM holds the right byte, so the second reading
    // agrees with the image.
    rig.amp.damagedOnce = 0x1A2F3;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(true), rig.nowMs));
    rig.Run();
    const TransferEnd& end = rig.download.End();
    EXPECT_TRUE(end.Ok()) << end.message;
    EXPECT_TRUE(end.verified);
    // The text is matched only up to the value. Its presence shows that the difference was noticed
    // and led to the second reading.
    EXPECT_TRUE(rig.listener.Logged("Verify: 0x01A2F3 read back as 0x"));
    EXPECT_TRUE(ImageMatches(*rig.image, rig.amp.eeprom, 964 * kBlockSize));
}

TEST(ConfigVerify, TakesOnlyWholeAnswersToItsOwnRequests) {
    Rig rig;
    rig.amp.eeprom.assign(rig.amp.eeprom.size(), 0);
    // The image has to be built before its bytes can be copied into the amplifier, as no download
    // has run here to build it.
    rig.image->BuildImage();
    std::copy(rig.image->imageBytes.begin(), rig.image->imageBytes.end(), rig.amp.eeprom.begin());
    rig.StartVerify();
    // The first group asks for 0x0, 0x80, 0x100 and 0x180 together; 0x200 belongs to the next one.
    ASSERT_EQ(rig.sender.With(cmd::ReadBlock).size(), 4u);

    // Data that differs from the image, so accepting one of the answers below would upset the
    // verify.
    std::vector<uint8_t> wrong(kBlockSize, 0xEE);
    Frame u(6 + kBlockSize);
    // Builds a whole answer and hands in its first count bytes, so a count below 134 plays a frame
    // cut short.
    auto hand = [&](uint32_t address, std::size_t count) {
        BuildReadBlockAnswer(u.data(), address, wrong.data());
        rig.verify.OnFrame(u.data(), count, ++rig.nowMs);
    };
    hand(0x200, u.size()); // not asked for yet
    hand(0x40, u.size());  // not a block start
    hand(0x0, 100);        // cut short
    EXPECT_EQ(rig.verify.IgnoredFrames(), 3u);
    rig.amp.seen = 0;
    rig.Run();
    EXPECT_TRUE(rig.verify.End().Ok()) << rig.verify.End().message;
    EXPECT_EQ(rig.verify.End().message,
              "Verified 964 blocks (123392 bytes): the amplifier holds this configuration.");
    // A verify on its own must leave the EEPROM alone, whatever answers it was given.
    EXPECT_TRUE(rig.sender.With(cmd::WriteBlock).empty());
}

TEST(ConfigDownload, LostLinkFailsAndSaysWhere) {
    Rig rig;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
    for (int i = 0; i < 3; ++i)
        rig.Ack();
    // Block 3 is on its way at this point. Its 'd' is still taken, and sending block 4, at 0x200,
    // is what fails.
    rig.sender.failWrites = true;
    rig.Ack();
    EXPECT_FALSE(rig.download.Active());
    const TransferEnd& end = rig.download.End();
    EXPECT_EQ(end.status, TransferStatus::Failed);
    EXPECT_NE(end.message.find("lost at 0x000200 (write failed)"), std::string::npos)
        << end.message;
    // The closing 'N' 1 needs the same broken link, so the message has to tell the user that the
    // flag may have stayed at 0.
    EXPECT_NE(end.message.find("The closing 'N' 1 could not be sent, so the amplifier's N flag "
                               "may still read 0."),
              std::string::npos)
        << end.message;
}

// 'N' 0 marks the amplifier as being configured; however the download ends,
// 'N' 1 follows once, after the last block of the run. A verify on its own
// leaves the flag alone.
TEST(ConfigDownload, EveryEndOfADownloadSetsTheNFlagBack) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> run;
        TransferStatus status;
        const char* says;
        // Arguments of the 'N' frames expected over the whole run; empty when none may be sent.
        std::vector<int> flags;
    };
    auto download = [](Rig& rig, bool verify) {
        ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(verify), rig.nowMs));
    };
    const Case cases[] = {
        {"every block written",
         [&](Rig& rig) {
             download(rig, false);
             rig.Run();
         },
         TransferStatus::Succeeded,
         "Downloaded 964 blocks",
         {0, 1}},
        {"written and verified",
         [&](Rig& rig) {
             download(rig, true);
             rig.Run();
         },
         TransferStatus::Succeeded,
         "and verified them",
         {0, 1}},
        {"a verify that differs",
         [&](Rig& rig) {
             rig.amp.faultAddress = 0x1A2F3;
             download(rig, true);
             rig.Run();
         },
         TransferStatus::Failed,
         "Verify failed at 0x01A2F3",
         {0, 1}},
        {"a block never acknowledged",
         [&](Rig& rig) {
             rig.amp.silentAt = 7 * 128;
             download(rig, true);
             rig.Run();
         },
         TransferStatus::Failed,
         "block at 0x000380 (block 8 of 964) after 3 tries",
         {0, 1}},
        {"a resent block that keeps reading back wrong",
         [&](Rig& rig) {
             rig.amp.faultAddress = 0x10;
             download(rig, false);
             // Block 0 is read back only after its 'd' is lost, which is what brings the bad cell
             // to light without a verify.
             rig.RunLosingTheAckOf(0);
         },
         TransferStatus::Failed,
         "read back",
         {0, 1}},
        {"cancelled, after the block on its way",
         [&](Rig& rig) {
             download(rig, true);
             for (int i = 0; i < 10; ++i)
                 rig.Ack();
             ASSERT_TRUE(rig.download.Cancel(rig.nowMs));
             rig.Ack();
         },
         TransferStatus::Cancelled,
         "Download cancelled after block 11 of 964",
         {0, 1}},
        {"cancelled again before the block on its way is acknowledged",
         [&](Rig& rig) {
             download(rig, true);
             for (int i = 0; i < 10; ++i)
                 rig.Ack();
             // The first cancel waits for the block on its way, the second gives up on it. Ten
             // blocks are confirmed, so 0x4FF is the last address known to be written, and the
             // block at 0x500 is reported as uncertain.
             ASSERT_TRUE(rig.download.Cancel(rig.nowMs));
             ASSERT_TRUE(rig.download.Cancel(rig.nowMs));
         },
         TransferStatus::Cancelled,
         "Download cancelled at once at block 11 of 964: 0x000000 to 0x0004FF are written, the "
         "block at 0x000500 may or may not be",
         {0, 1}},
        {"a verify on its own",
         [&](Rig& rig) {
             // The amplifier is given the image directly, so the verify can succeed without a
             // single write.
             rig.image->BuildImage();
             std::copy(rig.image->imageBytes.begin(), rig.image->imageBytes.end(),
                       rig.amp.eeprom.begin());
             rig.StartVerify();
             rig.Run();
         },
         TransferStatus::Succeeded,
         "Verified 964 blocks",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        c.run(rig);
        ASSERT_FALSE(rig.run->Active());
        // However the run came to its end, the listener hears of it exactly once.
        ASSERT_EQ(rig.listener.ends.size(), 1u);
        const TransferEnd& end = rig.listener.ends[0];
        EXPECT_EQ(end.status, c.status) << end.message;
        EXPECT_NE(end.message.find(c.says), std::string::npos) << end.message;
        EXPECT_EQ(rig.NFlags(), c.flags);
        // A verify on its own sends neither 'N' nor blocks, so there is no order to check.
        if (c.flags.empty())
            continue;
        const std::vector<Frame>& sent = rig.sender.frames;
        const auto raised = std::find(sent.begin(), sent.end(), Frame{3, 'N', 1});
        // Searching backwards and taking base() gives the position just past the last block, so an
        // 'N' 1 at or after it follows the whole run of blocks, resends included. The flags were
        // compared above, so the first 'N' 1 found is also the only one.
        const auto lastBlock = std::find_if(sent.rbegin(), sent.rend(), [](const Frame& f) {
                                   return f[1] == cmd::WriteBlock;
                               }).base();
        EXPECT_TRUE(raised >= lastBlock) << "'N' 1 before the last block of the run";
    }
}

// The bytes of a 'u' answer are read after its address echo; an amplifier
// whose answers end at the echo has none to compare. The verify says so at
// its first group, instead of waiting out its tries on every read.
TEST(ConfigDownload, ReadAnswersWithoutDataEndTheVerifyWithThatReason) {
    struct Case {
        const char* what;
        bool download;
        const char* says;
    };
    const Case cases[] = {
        {"verify after the download", true,
         ", so the download could not be verified. All 964 blocks were written and each was "
         "acknowledged; on this amplifier, download without verify."},
        {"verify on its own", false,
         ", so the configuration could not be verified. Nothing in the amplifier was changed; "
         "to be sure it holds this configuration, download it again without verify."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // Writes are stored and acknowledged as usual; it is the reads that come back with nothing
        // but the address.
        rig.amp.shortReads = true;
        if (c.download)
            ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(true), rig.nowMs));
        else
            rig.StartVerify();
        rig.Run();
        const TransferEnd& end = rig.run->End();
        EXPECT_EQ(end.status, TransferStatus::Failed);
        EXPECT_FALSE(end.verified);
        EXPECT_EQ(end.caption, "Verify Amp Configuration");
        EXPECT_EQ(end.message, std::string(kReadAnswersCarryNoData) + c.says);
        // The four reads of one group are enough to decide, so the verify neither asks again nor
        // waits for a timeout.
        EXPECT_EQ(rig.sender.With(cmd::ReadBlock).size(), 4u) << "the first group, asked once";
        if (c.download) {
            // The verify failing says nothing against the download: the blocks did arrive.
            EXPECT_TRUE(ImageMatches(*rig.image, rig.amp.eeprom, 123392));
        }
    }
}

// A block sent again is confirmed by reading it back; an answer that names
// the block but carries no data is read again (one short frame may be
// damage on the line), and a second such answer ends the download there,
// saying why.
TEST(ConfigDownload, AConfirmingReadWithoutDataStopsTheDownloadAndSaysWhy) {
    Rig rig;
    rig.amp.shortReads = true;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(true), rig.nowMs));
    // Losing the 'd' of block 5 is what makes the download read at all. Blocks acknowledged in
    // time are not read back, so the short answers do no harm before that.
    rig.RunLosingTheAckOf(5);
    const TransferEnd& end = rig.download.End();
    EXPECT_EQ(end.status, TransferStatus::Failed);
    EXPECT_EQ(end.caption, "Amp Configuration");
    EXPECT_EQ(end.address, 5u * 128);
    EXPECT_EQ(end.blocks, 5u);
    EXPECT_EQ(end.message.rfind(std::string(kReadAnswersCarryNoData) +
                                    ", so the block at 0x000280 (block 6 of 964) could not be "
                                    "confirmed by reading it back",
                                0),
              0u)
        << end.message;
    EXPECT_NE(end.message.find("the blocks before it are written"), std::string::npos);
    // Blocks 0 to 5 and one resend make seven writes. An answer without data costs another read,
    // not another write.
    EXPECT_EQ(rig.WriteAddresses().size(), 7u) << "block 5 sent twice, not a third time";
    EXPECT_EQ(rig.download.Resends(), 1u);
    EXPECT_EQ(rig.sender.With(cmd::ReadBlock).size(), 2u) << "block 5 read twice";
}

// One confirming answer cut short on the line is read again, not the end.
TEST(ConfigDownload, AConfirmingAnswerCutShortOnceIsReadAgain) {
    Rig rig;
    ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
    uint32_t acks = 0;
    bool cut = false;
    rig.Run([&](const Frame& a) {
        // Lets five 'd' frames pass and drops the sixth, that of block 5, so this block is resent
        // and read back.
        if (a[1] == cmd::WriteBlockAck)
            return acks++ != 5;
        // Swaps the whole answer for its first six bytes, with the length byte set to match, and
        // returns false so that Run does not hand in the whole one as well.
        if (a[1] == cmd::ReadBlockAnswer && !cut) {
            cut = true;
            Frame shortened(a.begin(), a.begin() + 6);
            shortened[0] = 6;
            rig.download.OnFrame(shortened.data(), shortened.size(), ++rig.nowMs);
            return false;
        }
        return true;
    });
    // Without this check the test could also pass on a run in which no read-back took place.
    EXPECT_TRUE(cut);
    EXPECT_TRUE(rig.download.End().Ok()) << rig.download.End().message;
    EXPECT_TRUE(rig.listener.Logged("the answer to its read-back came without data; reading it "
                                    "again"));
    EXPECT_TRUE(ImageMatches(*rig.image, rig.amp.eeprom, 123392));
}

// A verify run again reads every block again.
TEST(ConfigVerify, RunAgainAsksForEveryBlockAgain) {
    Rig rig;
    rig.image->BuildImage();
    std::copy(rig.image->imageBytes.begin(), rig.image->imageBytes.end(), rig.amp.eeprom.begin());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        rig.StartVerify();
        rig.Run();
        EXPECT_TRUE(rig.verify.End().Ok()) << rig.verify.End().message;
        // The sender keeps the frames of both runs: 964 reads after the first and 1928 after the
        // second. A block skipped because the first run had already matched it would show here.
        EXPECT_EQ(rig.sender.With(cmd::ReadBlock).size(), run * 964u);
    }
}

TEST(ConfigDownload, WritesTheDumpOfTheImageBeforeSending) {
    ScratchDir dir;
    Rig rig;
    DownloadOptions o = rig.Options(false);
    o.dumpPath = dir.File("romDump.txt");
    ASSERT_TRUE(rig.download.Start(*rig.image, o, rig.nowMs));
    // Read before a single answer is handed in, so the dump has to be in the file by the time
    // Start returns.
    const std::string dump = dir.Read("romDump.txt");
    // Checks just the beginning: a line break, the start of the line for address 0, and the first
    // byte of the image in hex.
    EXPECT_EQ(dump.rfind("\n0:000:00 000000  " + HexDigits(rig.image->imageBytes[0], 2), 0), 0u);
}

TEST(TransferProgress, DescribesCountBytesRateAndTimeLeft) {
    TransferProgress p;
    p.phase = TransferPhase::Downloading;
    p.done = 412;
    p.total = 964;
    p.bytesDone = 412 * 128;
    p.bytesTotal = 964 * 128;
    p.phaseElapsedMs = 4000;
    // 52736 bytes are 51.5 KiB, which in 4 s gives 12.875 KiB/s, shown as 12.9. The 70656 bytes
    // left take about 5.4 s at that rate, rounded up to 6.
    EXPECT_EQ(DescribeProgress(p),
              "Downloading: block 412 of 964, 52736 of 123392 bytes, 12.9 KiB/s, 6 s left");
    // With no time passed there is no rate to work out, so both the speed and the time left are
    // dropped from the text.
    p.phaseElapsedMs = 0;
    EXPECT_EQ(DescribeProgress(p), "Downloading: block 412 of 964, 52736 of 123392 bytes");
}

namespace {

// Bytes no built image would hold: a restore must send them as they are.
// A backup of `size` bytes whose header is a configuration's: the fitted
// EEPROMs its size needs, and pictures to its end (at least the header).
std::vector<uint8_t> BackupBytes(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    // i * 31 repeats after 256 bytes; adding i >> 8 raises each next stretch by one, so a block
    // that lands 256 bytes off is noticed.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    // A shorter backup has no room for these fields and stays a bare pattern, which serves the
    // tests of refused sizes.
    if (size >= kImageHeaderSize) {
        // 0x0A names two EEPROMs and 0x02 one; more than 131072 bytes need the second. With the
        // wrong one, a large backup's end address would lie outside its EEPROMs and the header
        // would be refused.
        bytes[image_address::kEepromsFitted] = size > kOneEepromBytes ? 0x0A : 0x02;
        WriteBe32(bytes.data() + image_address::kEndAddress, static_cast<uint32_t>(size));
    }
    return bytes;
}

} // namespace

// A restore runs the download's own steps on a backup's bytes: each block
// acknowledged, a lost 'd' resent and confirmed, 'N' 0 first and 'N' 1 at
// every end, the verify comparing with the backup.
TEST(ConfigDownload, RestoreWritesABackupAsADownloadWritesItsImage) {
    // 40 blocks are 5120 bytes, 0x0000 to 0x13FF, so one EEPROM is enough and the amplifier's
    // unset header does not stop the restore.
    const std::vector<uint8_t> backup = BackupBytes(40 * kBlockSize);
    struct Case {
        const char* what;
        // Called once the header check is over and the first block has been sent.
        std::function<void(Rig&)> run;
        TransferStatus status;
        const char* says;
        uint32_t resends;
    };
    const Case cases[] = {
        {"written and verified", [](Rig& rig) { rig.Run(); }, TransferStatus::Succeeded,
         "Restored 40 blocks (5120 bytes) in ", 0},
        {"an acknowledgement lost", [](Rig& rig) { rig.RunLosingTheAckOf(3); },
         TransferStatus::Succeeded, " and verified them in ", 1},
        {"a cell that keeps another value",
         [](Rig& rig) {
             rig.amp.faultAddress = 0x345;
             rig.Run();
         },
         TransferStatus::Failed, "Verify failed at 0x000345 (", 0},
        {"cancelled after the block on its way",
         [](Rig& rig) {
             // Confirms blocks 0 to 4. The sixth block is then on its way, and with it 0x300 bytes
             // are written, up to 0x2FF.
             for (int i = 0; i < 5; ++i)
                 rig.Ack();
             ASSERT_TRUE(rig.download.Cancel(rig.nowMs));
             rig.Ack();
         },
         TransferStatus::Cancelled,
         "Restore cancelled after block 6 of 40: 0x000000 to 0x0002FF are written, the rest is "
         "not. Restore the backup again to complete it.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_TRUE(rig.download.StartRestore(backup, rig.Options(true), rig.nowMs));
        // A restore reads the amplifier's header first; 'N' 0 and the first block wait for that
        // answer.
        EXPECT_EQ(rig.download.Phase(), TransferPhase::Checking);
        // Answer runs once here and returns just the header's 'u'. Taking it sends the first
        // block, whose answer is left to the row's run, so the 'd' frames counted there start at
        // block 0.
        for (const Frame& header : rig.amp.Answer(rig.sender))
            rig.download.OnFrame(header.data(), header.size(), ++rig.nowMs);
        EXPECT_EQ(rig.download.Phase(), TransferPhase::Restoring);
        c.run(rig);
        ASSERT_FALSE(rig.download.Active());
        const TransferEnd& end = rig.download.End();
        EXPECT_EQ(end.status, c.status) << end.message;
        EXPECT_NE(end.message.find(c.says), std::string::npos) << end.message;
        EXPECT_EQ(rig.download.Resends(), c.resends);
        EXPECT_EQ(rig.NFlags(), (std::vector<int>{0, 1}));
        if (end.Ok()) {
            EXPECT_TRUE(std::equal(backup.begin(), backup.end(), rig.amp.eeprom.begin()));
        }
        // The failing row has its bad cell at 0x345, so the message must quote the backup's byte
        // from there, and call it the backup's, not the configuration's.
        if (c.status == TransferStatus::Failed) {
            EXPECT_NE(end.message.find(", the backup has 0x" + HexDigits(backup[0x345], 2)),
                      std::string::npos)
                << end.message;
        }
    }
}

TEST(ConfigDownload, RestoreRefusesWhatCannotBeRestoredWithoutSendingAnything) {
    struct Case {
        const char* what;
        std::size_t size;
        bool open;
        const char* says;
    };
    // 385 bytes are three blocks and one byte, and 262272 are one block more than both EEPROMs
    // hold. 385 is also too short for a header, but the refusal names the broken block.
    const Case cases[] = {
        {"nothing", 0, true, "The image to restore is empty"},
        {"part of a block", 3 * kBlockSize + 1, true,
         "holds 385 bytes, which is not a whole number of 128-byte blocks"},
        {"more than both EEPROMs", kRestoreMaxBytes + kBlockSize, true,
         "holds 262272 bytes, more than the 262144"},
        {"port closed", 40 * kBlockSize, false, "Please connect to Varnel."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.sender.open = c.open;
        const Result r = rig.download.StartRestore(BackupBytes(c.size), rig.Options(true), 0);
        EXPECT_FALSE(r);
        EXPECT_NE(r.Message().find(c.says), std::string::npos) << r.Message();
        EXPECT_TRUE(rig.sender.frames.empty());
        EXPECT_FALSE(rig.download.Active());
        EXPECT_TRUE(rig.listener.ends.empty());
    }
    // The largest restore is both EEPROMs whole, to an amplifier that has both.
    Rig rig;
    // Left at 0xFF, this byte would name no second EEPROM, and a backup of this size would be
    // turned down after the header check.
    rig.amp.eeprom[image_address::kEepromsFitted] = 0x0A;
    ASSERT_TRUE(rig.download.StartRestore(BackupBytes(kRestoreMaxBytes), rig.Options(false), 0));
    rig.Run();
    EXPECT_TRUE(rig.download.End().Ok()) << rig.download.End().message;
    // 262144 bytes in blocks of 128.
    EXPECT_EQ(rig.download.BlocksAcknowledged(), 2048u);
}

// A file that is no configuration backup (a read-back of another range,
// anything else) is refused before the link is touched, unless forced.
TEST(RestoreHeader, AFileWhoseHeaderIsNoConfigurationsIsRefusedUnlessForced) {
    const std::vector<uint8_t> good = BackupBytes(40 * kBlockSize);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* problem; // empty: plausible
    };
    // For one EEPROM the end address may run from 0x200, where the header ends, to 0x20000; 100
    // (0x64) and 0x20001 fall on either side of that. 0x2000 is within these limits but beyond the
    // 0x1400 bytes the file holds.
    const Case cases[] = {
        {"a configuration's header", [](std::vector<uint8_t>&) {}, ""},
        {"shorter than a header", [](std::vector<uint8_t>& b) { b.resize(3 * kBlockSize); },
         "it holds 384 bytes, less than the 512 of a configuration's header"},
        {"never configured (0xFF)",
         [](std::vector<uint8_t>& b) { b[image_address::kEepromsFitted] = 0xFF; },
         "fitted-EEPROM byte (at 0x00001E) is 0xFF, which names no EEPROM fitting"},
        {"a second EEPROM without a first",
         [](std::vector<uint8_t>& b) { b[image_address::kEepromsFitted] = 0x08; },
         "is 0x08, which names no EEPROM fitting"},
        {"end address inside the header",
         [](std::vector<uint8_t>& b) { WriteBe32(b.data() + image_address::kEndAddress, 100); },
         "end address (at 0x0001DC) is 0x000064, outside 0x000200 to 0x020000 for one EEPROM"},
        {"end address past one EEPROM",
         [](std::vector<uint8_t>& b) { WriteBe32(b.data() + image_address::kEndAddress, 0x20001); },
         "is 0x020001, outside"},
        {"the file ends before its pictures do",
         [](std::vector<uint8_t>& b) { WriteBe32(b.data() + image_address::kEndAddress, 0x2000); },
         "it ends at 0x001400, before the end address its header names (0x002000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        const std::string problem = RestoreHeaderProblem(bytes).english;
        // No problem text means the header is plausible, so there is no refusal to look at in this
        // row.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
            continue;
        }
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        Rig rig;
        const Result refused = rig.download.StartRestore(bytes, rig.Options(true), rig.nowMs);
        EXPECT_FALSE(refused);
        // The refusal carries the problem text word for word, so both can be checked from one
        // table.
        EXPECT_NE(refused.Message().find("is not a configuration backup: " + problem),
                  std::string::npos)
            << refused.Message();
        EXPECT_TRUE(rig.sender.frames.empty());
        DownloadOptions forced = rig.Options(true);
        // Forcing sets aside the verdict on the header, not the steps of the transfer: the odd
        // bytes are written and verified as others are. The same rig can be used again, because
        // the refusal sent nothing and left no run active.
        forced.forceRestore = true;
        ASSERT_TRUE(rig.download.StartRestore(bytes, forced, rig.nowMs));
        rig.Run();
        EXPECT_TRUE(rig.download.End().Ok()) << rig.download.End().message;
    }
}

// Before its first block a restore reads the amplifier's header: a backup
// longer than the EEPROMs it names is refused with both sizes and nothing
// written, since the second half would wrap onto the first EEPROM.
TEST(ConfigDownload, ARestoreLongerThanTheAmplifiersEepromsWritesNothing) {
    struct Case {
        const char* what;
        // Put into the fake amplifier's header before the start: 0x02 is one EEPROM, 0x0A is two,
        // and 0xFF names none.
        uint8_t ampFitted;
        bool shortReads;
        std::size_t bytes;
        const char* says; // empty: restored
    };
    // An amplifier that does not clearly name a second EEPROM is not trusted to have one, whether
    // its header was never written or cannot be read. A backup that fits the first EEPROM is not
    // held up.
    const Case cases[] = {
        {"two EEPROMs' backup, one fitted", 0x02, false, kRestoreMaxBytes,
         "The backup holds 262144 bytes, but the amplifier's header says it has one EEPROM "
         "(131072 bytes)."},
        {"two EEPROMs' backup, never configured", 0xFF, false, kRestoreMaxBytes,
         "but the amplifier's header names no second EEPROM, so only the first EEPROM's 131072 "
         "bytes are sure to be there."},
        {"two EEPROMs' backup, header unreadable", 0x0A, true, kRestoreMaxBytes,
         "names no second EEPROM"},
        {"one EEPROM's backup, one fitted", 0x02, false, kOneEepromBytes, ""},
        {"two EEPROMs' backup, two fitted", 0x0A, false, kRestoreMaxBytes, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.amp.eeprom[image_address::kEepromsFitted] = c.ampFitted;
        rig.amp.shortReads = c.shortReads;
        const std::vector<uint8_t> backup = BackupBytes(c.bytes);
        ASSERT_TRUE(rig.download.StartRestore(backup, rig.Options(false), rig.nowMs));
        EXPECT_EQ(rig.download.Phase(), TransferPhase::Checking);
        ASSERT_EQ(rig.sender.frames.size(), 1u) << "the header's read, and nothing else";
        EXPECT_EQ(rig.sender.frames[0], (Frame{6, cmd::ReadBlock, 0, 0, 0, 0}));
        rig.Run();
        const TransferEnd& end = rig.download.End();
        if (*c.says == '\0') {
            EXPECT_TRUE(end.Ok()) << end.message;
            // 1024 blocks for one EEPROM and 2048 for two, each written once.
            EXPECT_EQ(rig.WriteAddresses().size(), c.bytes / kBlockSize);
            continue;
        }
        // The start itself had succeeded, so this comes as the end of a run and not as a returned
        // refusal.
        EXPECT_EQ(end.status, TransferStatus::Failed);
        EXPECT_NE(end.message.find(c.says), std::string::npos) << end.message;
        EXPECT_NE(end.message.find("Nothing was written."), std::string::npos) << end.message;
        EXPECT_TRUE(rig.WriteAddresses().empty());
        EXPECT_TRUE(rig.NFlags().empty()) << "the N flag was never touched";
    }
}

// A download for two EEPROMs to an amplifier whose header names one waits
// for the user's word before it writes; one it already fits goes straight on.
TEST(ConfigDownload, ADownloadForTwoEepromsToAnAmplifierWithOneAsksFirst) {
    struct Case {
        const char* what;
        uint8_t ampFitted;
        bool asks;
        bool goOn;
    };
    // The question is put only when the header names one EEPROM. 0xFF raises none here, although
    // it stops a restore that needs the second EEPROM.
    const Case cases[] = {
        {"header names one, user goes on", 0x02, true, true},
        {"header names one, user stops", 0x02, true, false},
        {"header names two", 0x0A, false, true},
        {"never configured", 0xFF, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // The record's choice of a second EEPROM is what counts; at 964 blocks the image itself
        // would still fit the first.
        rig.record->eeprom2Type = 2;
        rig.amp.eeprom[image_address::kEepromsFitted] = c.ampFitted;
        ASSERT_TRUE(rig.download.Start(*rig.image, rig.Options(false), rig.nowMs));
        // Three rounds are enough to take the header's answer and put the question, and far too
        // few to finish the download in the rows that do not ask.
        rig.Run({}, 3);
        EXPECT_EQ(rig.download.AwaitingAnswer(), c.asks);
        EXPECT_EQ(rig.listener.warnings.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_NE(rig.listener.warnings[0].find("names a second EEPROM (0x20000 - 0x3FFFF), "
                                                    "but the amplifier's header says only the "
                                                    "first (0x00000 - 0x1FFFF) is fitted"),
                      std::string::npos)
                << rig.listener.warnings[0];
            EXPECT_TRUE(rig.WriteAddresses().empty()) << "nothing before the answer";
            EXPECT_TRUE(rig.NFlags().empty());
            // true releases the writes that were held back; false ends the run as cancelled.
            ASSERT_TRUE(rig.download.Answer(c.goOn, rig.nowMs));
        }
        // After a stop the run is no longer active, so this returns at once; otherwise it carries
        // the download to its end.
        rig.Run();
        const TransferEnd& end = rig.download.End();
        if (c.goOn) {
            EXPECT_TRUE(end.Ok()) << end.message;
            // Counted over both calls of Run, so the pause neither lost nor repeated a block.
            EXPECT_EQ(rig.WriteAddresses().size(), 964u);
        } else {
            EXPECT_EQ(end.status, TransferStatus::Cancelled);
            EXPECT_EQ(end.message, "Download cancelled before anything was written; the "
                                   "amplifier holds what it held.");
            EXPECT_TRUE(rig.WriteAddresses().empty());
            EXPECT_TRUE(rig.NFlags().empty());
        }
    }
}
