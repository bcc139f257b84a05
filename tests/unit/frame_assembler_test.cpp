#include "link/frame_assembler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace varnel;

TEST(FrameAssembler, CutsFramesByLengthAndSilence) {
    struct Byte {
        int value;
        int atMs;
    };
    struct Case {
        const char* what;
        std::vector<Byte> stream;
        std::vector<std::vector<uint8_t>> frames;
        uint64_t dropped;
    };
    const Case cases[] = {
        {"three bytes make a frame, the next byte starts another",
         {{3, 0}, {'2', 0}, {1, 0}, {3, 0}, {'0', 0}, {0x20, 0}},
         {{3, '2', 1}, {3, '0', 0x20}},
         0},
        {"a gap just under 110 ms keeps the partial frame",
         {{3, 0}, {'2', 109}, {1, 200}},
         {{3, '2', 1}},
         0},
        {"110 ms without a byte drops it; the next byte is a length",
         {{3, 0}, {'2', 1}, {3, 111}, {'0', 111}, {0x20, 111}},
         {{3, '0', 0x20}},
         1},
        {"a length byte of 2 is a frame of its own", {{2, 0}, {'R', 0}}, {{2, 'R'}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameAssembler a;
        std::vector<std::vector<uint8_t>> frames;
        for (const Byte& b : c.stream)
            if (a.Push(static_cast<uint8_t>(b.value), int64_t(b.atMs) * 1000))
                frames.emplace_back(a.Frame(), a.Frame() + a.Size());
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(a.Dropped(), c.dropped);
    }
}

TEST(FrameAssembler, LengthBytesZeroAndOneNeverCompleteAndStopAt264) {
    for (uint8_t length : {0, 1}) {
        SCOPED_TRACE(int(length));
        FrameAssembler a;
        a.Push(length, 0);
        // Bytes that would complete any real frame length keep accumulating.
        for (int i = 1; i < 263; ++i)
            ASSERT_FALSE(a.Push(static_cast<uint8_t>(i), 0)) << "completed at byte " << i;
        EXPECT_EQ(a.Pending(), 263u);
        EXPECT_FALSE(a.Push(0, 0));
        EXPECT_EQ(a.Pending(), 0u) << "stored past 264 bytes";
        EXPECT_EQ(a.Dropped(), 1u);
        // The byte after the discarded run is a length byte again.
        EXPECT_FALSE(a.Push(3, 0));
        EXPECT_FALSE(a.Push('2', 0));
        EXPECT_TRUE(a.Push(1, 0));
    }
}

TEST(FrameAssembler, ExpiryDropsAPartialFrameWithoutANewByte) {
    FrameAssembler a;
    a.Push(6, 0);
    a.Push('U', 1000);
    EXPECT_EQ(a.ExpiryUs(), 1000 + FrameAssembler::kSilenceDropUs);
    EXPECT_FALSE(a.Expire(110999));
    EXPECT_TRUE(a.Expire(111000));
    EXPECT_EQ(a.Pending(), 0u);
    EXPECT_EQ(a.ExpiryUs(), -1);
}
