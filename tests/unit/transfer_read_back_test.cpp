// The EEPROM read-back in groups of four and the refresh request, on a
// recording sender.
#include "transfer/read_back.h"
#include "transfer_fakes.h"

#include <gtest/gtest.h>

using namespace varnel;
using namespace varnel::test;

namespace {

using Frame = std::vector<uint8_t>;

// Members are built in the order they stand: the sender and listener come first because readBack
// is made from them. The clock is a plain number the tests hand in, so a timeout happens only
// where a test calls Advance.
struct Rig {
    RecordingSender sender;
    RecordingListener listener;
    ReadBack readBack{sender, listener};
    int64_t nowMs = 0;

    // The addresses of the read requests in the order they went out, resends included, so the size
    // counts requests, not blocks, and the last entry is the newest request.
    std::vector<uint32_t> Reads() const {
        std::vector<uint32_t> out;
        for (const Frame& f : sender.With(cmd::ReadBlock))
            out.push_back(RecordingSender::AddressOf(f));
        return out;
    }
    // The answer the amplifier gives to a read: each byte its address's low bits.
    void Answer(uint32_t address, std::size_t count = 6 + kBlockSize) {
        std::vector<uint8_t> block(kBlockSize);
        // Times 7, cut to a byte: 0x080 begins with 0x80 and 0x081 holds 0x87, so bytes stored a
        // place off or in the neighbouring block do not match.
        for (uint32_t i = 0; i < kBlockSize; ++i)
            block[i] = static_cast<uint8_t>((address + i) * 7);
        // The answer is built whole and only the length handed on is cut: a count of 6 leaves the
        // address echo and none of the 128 data bytes.
        Frame u(6 + kBlockSize);
        BuildReadBlockAnswer(u.data(), address, block.data());
        readBack.OnFrame(u.data(), count, ++nowMs);
    }
};

} // namespace

// Four reads are out at all times: each answer taken asks for the next block,
// so the line never waits for a whole group's round trip.
TEST(ReadBack, KeepsFourReadsOutAsTheAnswersCome) {
    Rig rig;
    ASSERT_TRUE(rig.readBack.Start(0, ReadBack::kMenuReadBytes, rig.nowMs));
    EXPECT_EQ(rig.Reads(), (std::vector<uint32_t>{0x000, 0x080, 0x100, 0x180}));
    rig.Answer(0x000);
    EXPECT_EQ(rig.Reads().back(), 0x200u) << "the answer for 0x000 asks for 0x200 at once";
    rig.Answer(0x000);
    EXPECT_EQ(rig.Reads().size(), 5u) << "a duplicated answer asks for nothing";
    // 0x080, 0x100 and 0x180 bring out 0x280, 0x300 and 0x380. The answer for 0x200 asks for
    // nothing, since 1024 bytes end with the block at 0x380.
    for (uint32_t a : {0x080u, 0x100u, 0x180u, 0x200u})
        rig.Answer(a);
    EXPECT_EQ(rig.Reads(),
              (std::vector<uint32_t>{0x000, 0x080, 0x100, 0x180, 0x200, 0x280, 0x300, 0x380}));
    for (uint32_t a : {0x280u, 0x300u})
        rig.Answer(a);
    EXPECT_TRUE(rig.readBack.Active());
    rig.Answer(0x380);
    EXPECT_FALSE(rig.readBack.Active());
    EXPECT_TRUE(rig.readBack.End().Ok());
    EXPECT_EQ(rig.Reads().size(), 8u);
    const std::vector<uint8_t> bytes = rig.readBack.Bytes();
    ASSERT_EQ(bytes.size(), 1024u);
    for (uint32_t a = 0; a < 1024; ++a)
        ASSERT_EQ(bytes[a], uint8_t(a * 7)) << a;
}

// A lost answer holds the reads at one group ahead of it; once it is asked
// for again and comes, the groups after it are taken in order.
TEST(EepromReader, ALostAnswerHoldsTheReadsOneGroupAhead) {
    Rig rig;
    ASSERT_TRUE(rig.readBack.Start(0, 16 * kBlockSize, rig.nowMs));
    // Block 2, at 0x100, is left out. Blocks 0, 1, 3 and 4 let 4 to 7 go out; 5, 6 and 7 bring
    // nothing more, because the reads may run only to the end of the group after the one with the
    // gap.
    for (uint32_t block : {0u, 1u, 3u, 4u, 5u, 6u, 7u})
        rig.Answer(block * kBlockSize);
    EXPECT_EQ(rig.Reads().size(), 8u) << "nothing past the group after the missing block";
    rig.readBack.Advance(rig.readBack.NextDeadlineMs());
    EXPECT_EQ(rig.Reads().back(), 0x100u) << "only the missing block is asked again";
    rig.Answer(0x100);
    EXPECT_EQ(rig.Reads().size(), 13u) << "then four more go out at once";
    // Blocks 8 to 11 are out by now; answering each in turn lets 12 to 15 follow, so going up by
    // address never answers a block before it was asked for.
    for (uint32_t block = 8; block < 16; ++block)
        rig.Answer(block * kBlockSize);
    ASSERT_FALSE(rig.readBack.Active());
    EXPECT_TRUE(rig.readBack.End().Ok()) << rig.readBack.End().message;
    EXPECT_EQ(rig.readBack.Bytes()[0x100], uint8_t(0x100 * 7));
}

// The menu's read-back never uses the bytes: an amplifier that answers with
// the address alone is read to the end, and the end says so.
TEST(ReadBack, TheMenusReadBackTakesAnswersThatCarryOnlyTheirAddress) {
    Rig rig;
    // The last argument, false, says the bytes are not needed. Left at its default, the same
    // 6-byte answers end the read with a failure, as AnswersWithoutDataEndItWithThatReason shows.
    ASSERT_TRUE(rig.readBack.Start(0, ReadBack::kMenuReadBytes, rig.nowMs, false));
    for (uint32_t a = 0; a < 1024; a += 128)
        rig.Answer(a, 6);
    ASSERT_FALSE(rig.readBack.Active());
    EXPECT_TRUE(rig.readBack.End().Ok()) << rig.readBack.End().message;
    EXPECT_EQ(rig.readBack.End().message, "Read-back of 1024 bytes from 0x000000: 8 of 8 answers "
                                          "carried their address alone, no data.");
    EXPECT_EQ(rig.Reads().size(), 8u);
    EXPECT_TRUE(rig.listener.Logged("the amplifier answers with the address alone"));
}

// A range is taken when its length is not zero and its end is at most 0x40000: 0x3FFFF + 1 just
// fits, 0x3FFFF + 2 does not. The start need not lie on a block boundary. firstGroup is the number
// of requests Start itself sends, one for each 128 bytes begun and at most four: 256 bytes make
// two.
TEST(ReadBack, AnyRangeOfTheEepromAndNothingOutsideIt) {
    struct Case {
        uint32_t address;
        uint32_t length;
        bool accepted;
        std::size_t firstGroup;
    };
    const Case cases[] = {
        {0x3FF00, 256, true, 2}, {0x123, 1, true, 1}, {0x3FFFF, 1, true, 1}, {0x3FFFF, 2, false, 0},
        {0x40000, 1, false, 0},  {0, 0, false, 0},    {0, 0x40000, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EepromAddressText(c.address) + " + " + std::to_string(c.length));
        Rig rig;
        const Result r = rig.readBack.Start(c.address, c.length, rig.nowMs);
        EXPECT_EQ(bool(r), c.accepted) << r.Message();
        EXPECT_EQ(rig.Reads().size(), c.firstGroup);
        if (!c.accepted) {
            EXPECT_NE(r.Message().find("262144 bytes"), std::string::npos);
        }
    }
}

// Three tries are the first request and two resends. The four first reads and two resends of
// 0x20100 make six; the third deadline sends nothing and ends the read.
TEST(ReadBack, UnansweredReadsAreAskedAgainThenNamed) {
    Rig rig;
    ASSERT_TRUE(rig.readBack.Start(0x20000, 512, rig.nowMs));
    rig.Answer(0x20000);
    rig.Answer(0x20080);
    rig.Answer(0x20180);
    rig.Answer(0x20100, 60); // cut short: not taken
    EXPECT_EQ(rig.readBack.IgnoredFrames(), 1u);
    const int64_t deadline = rig.readBack.NextDeadlineMs();
    EXPECT_GE(deadline - rig.nowMs, 290);
    rig.readBack.Advance(deadline);
    EXPECT_EQ(rig.Reads().back(), 0x20100u);
    EXPECT_EQ(rig.Reads().size(), 5u) << "only the missing block is asked for again";
    // The first of these calls sends the last resend; the second finds it unanswered too and fails
    // the read.
    rig.readBack.Advance(rig.readBack.NextDeadlineMs());
    rig.readBack.Advance(rig.readBack.NextDeadlineMs());
    ASSERT_FALSE(rig.readBack.Active());
    EXPECT_EQ(rig.readBack.End().status, TransferStatus::Failed);
    EXPECT_EQ(rig.readBack.End().message,
              "The amplifier did not answer the read of 0x020100 after 3 tries.");
    EXPECT_EQ(rig.Reads().size(), 6u);
}

// A 'u' answer's bytes follow its address echo. Answers that end before the
// block is whole say the amplifier has no data to give, but only once every
// block of the group has answered so and none whole: one short frame among
// whole ones is damage on the line, waited out like a lost one.
TEST(EepromReader, AGroupAnsweredWithoutDataIsNoDataAndAShortFrameAloneIsIgnored) {
    using Reply = EepromReader::Reply;
    struct Answer {
        uint32_t address;
        std::size_t count;
        Reply reply;
    };
    struct Case {
        const char* what;
        uint32_t length; // read from address 0
        std::vector<Answer> answers;
    };
    constexpr std::size_t kWhole = 6 + kBlockSize;
    // The length fixes the group: 512 bytes ask for four blocks, 256 for two, 100 for one. In the
    // case of blocks not asked for, 0x200 lies past the group and 0x040 is no block's start, so
    // neither counts towards the four.
    const Case cases[] = {
        {"the echo alone for every block",
         512,
         {{0x000, 6, Reply::Ignored},
          {0x080, 6, Reply::Ignored},
          {0x100, 6, Reply::Ignored},
          {0x180, 6, Reply::NoData}}},
        {"short by any amount, in any order",
         512,
         {{0x180, 133, Reply::Ignored},
          {0x000, 7, Reply::Ignored},
          {0x100, 100, Reply::Ignored},
          {0x080, 6, Reply::NoData}}},
        {"a group of one block", 100, {{0x000, 6, Reply::NoData}}},
        {"short answers for blocks not asked for do not count",
         512,
         {{0x200, 6, Reply::Ignored},
          {0x040, 6, Reply::Ignored},
          {0x000, 6, Reply::Ignored},
          {0x080, 6, Reply::Ignored},
          {0x100, 6, Reply::Ignored},
          {0x180, 6, Reply::NoData}}},
        {"one whole answer in the group",
         512,
         {{0x000, kWhole, Reply::Stored},
          {0x080, 6, Reply::Ignored},
          {0x100, 6, Reply::Ignored},
          {0x180, 6, Reply::Ignored},
          {0x080, kWhole, Reply::Stored}}},
        {"a short answer for a block already whole",
         256,
         {{0x000, kWhole, Reply::Stored}, {0x000, 6, Reply::Ignored}, {0x080, 6, Reply::Ignored}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EepromReader reader([](const uint8_t*, std::size_t) { return true; });
        reader.Prepare(0, c.length, 115200);
        ASSERT_TRUE(reader.SendGroup(0));
        for (const Answer& a : c.answers) {
            SCOPED_TRACE(EepromAddressText(a.address) + ", " + std::to_string(a.count) + " bytes");
            std::vector<uint8_t> block(kBlockSize, 0x5A);
            Frame u(kWhole);
            BuildReadBlockAnswer(u.data(), a.address, block.data());
            u.resize(a.count);
            // The first byte is the frame's length, so it is set again after the cut: a frame cut
            // to 7 bytes says 7.
            u[0] = static_cast<uint8_t>(a.count);
            EXPECT_EQ(reader.OnReply(u.data(), u.size(), 0), a.reply);
        }
    }
}

TEST(ReadBack, AnswersWithoutDataEndItWithThatReason) {
    Rig rig;
    // 300 bytes are three blocks (128 + 128 + 44), so the third answer without data completes the
    // group and ends the read at once, with no resend: three requests in all.
    ASSERT_TRUE(rig.readBack.Start(0x20000, 300, rig.nowMs));
    for (uint32_t a : {0x20000u, 0x20080u, 0x20100u})
        rig.Answer(a, 6);
    ASSERT_FALSE(rig.readBack.Active());
    EXPECT_EQ(rig.readBack.End().status, TransferStatus::Failed);
    EXPECT_EQ(rig.readBack.End().message,
              "The amplifier's read answers ('u') carry no data (only the address each answer "
              "echoes), so the EEPROM could not be read from 0x020000. This amplifier does not "
              "give its EEPROM back.");
    EXPECT_EQ(rig.Reads().size(), 3u);
    EXPECT_TRUE(rig.sender.With(cmd::NFlag).empty()) << "a read-back leaves the N flag alone";
}

TEST(ReadBack, RefreshSendsRWhenConnected) {
    RecordingSender sender;
    RecordingListener listener;
    sender.open = false;
    const Result closed = RequestRefresh(sender, listener);
    EXPECT_EQ(closed.Message(), kNotConnectedText);
    EXPECT_TRUE(sender.frames.empty());
    sender.open = true;
    EXPECT_TRUE(RequestRefresh(sender, listener));
    // A frame starts with its own length: 3 bytes, 'R' and a zero. One frame logged in all means
    // the refused attempt logged none.
    EXPECT_EQ(sender.frames, (std::vector<Frame>{{3, 'R', 0}}));
    EXPECT_EQ(listener.framesLogged, 1);
}
