#include "link/frame_assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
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

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Volume(int32_t mdb) {
    uint8_t f[kVolumeFrameLength];
    return Bytes(f, f + BuildVolumeFrame(f, mdb, mdb));
}

Bytes Meter(int32_t reading) {
    uint8_t f[kMeterFrameMinLength];
    return Bytes(f, f + BuildMeterFrame(f, MeterReadings{reading, reading, reading, reading}));
}

// A read-back answer whose block is full of bytes that would start frames.
Bytes ReadAnswerOfFrameStarts() {
    uint8_t block[kBlockSize];
    const Bytes starts = Cat({{3, 'M', 1}, Meter(48768), {10, 'V'}, {0x1A, 0xB2}, {0x86, 'u'}});
    for (std::size_t i = 0; i < kBlockSize; ++i)
        block[i] = starts[i % starts.size()];
    uint8_t f[kFrameCapacity];
    return Bytes(f, f + BuildReadBlockAnswer(f, 0x012380, block));
}

} // namespace

// The PC's side: a start the amplifier cannot have sent is skipped a byte at
// a time, and the frames after it arrive whole, with meter frames back to
// back as they come (no silence to help).
TEST(FrameAssemblerAmpFrames, SkipsToTheNextPlausibleStart) {
    const Bytes mute = {3, 'M', 1};
    const Bytes meter = Meter(48768);
    const Bytes volume = Volume(-30000);
    Bytes damagedLength = volume;
    damagedLength[0] = 0x1A; // 'V' is 10 bytes, never 26
    Bytes unknownCommand = meter;
    unknownCommand[1] ^= 0x01; // 'o'
    Bytes strayAfterLength = meter;
    strayAfterLength.insert(strayAfterLength.begin() + 1, 0x02);
    // A stray byte that reads as a length the command allows: that many
    // bytes are taken as a frame, and the rest of the next one is skipped.
    Bytes strayLength = meter;
    strayLength.insert(strayLength.begin() + 1, 20);
    const Bytes twentyBytes = Cat({Bytes(strayLength.begin() + 1, strayLength.end()), {0x12, 'n'}});
    const Bytes answer = ReadAnswerOfFrameStarts();
    Bytes longRun(100);
    for (std::size_t i = 0; i < longRun.size(); ++i)
        longRun[i] = static_cast<uint8_t>(0xE0 + i % 16); // neither lengths nor commands

    struct Case {
        const char* what;
        Bytes stream;
        std::vector<Bytes> frames;
        std::vector<Bytes> bursts; // the bytes skipped, one entry per burst
    };
    const Case cases[] = {
        {"a damaged length byte costs its frame",
         Cat({meter, damagedLength, meter}),
         {meter, meter},
         {damagedLength}},
        {"an unknown command byte costs its frame",
         Cat({meter, unknownCommand, meter, mute}),
         {meter, meter, mute},
         {unknownCommand}},
        {"a stray byte between frames",
         Cat({mute, {0x7F}, volume, {0x12}, meter}),
         {mute, volume, meter},
         {{0x7F}, {0x12}}},
        {"a stray byte after a length byte",
         Cat({strayAfterLength, meter}),
         {meter},
         {strayAfterLength}},
        {"a stray byte after a length byte that reads as a length",
         Cat({strayLength, meter, meter}),
         {twentyBytes, meter},
         {{0x12}, Bytes(meter.begin() + 2, meter.end())}},
        {"a 'u' answer with frame starts in its block arrives whole",
         Cat({meter, answer, mute}),
         {meter, answer, mute},
         {}},
        {"lengths no amplifier frame has: 0, 1, 2 and past 134",
         Cat({{0, 1, 2, 135, 0xFF}, mute}),
         {mute},
         {{0, 1, 2, 135, 0xFF}}},
        {"a long run is one burst", Cat({longRun, mute}), {mute}, {longRun}},
        {"frames of the PC's own commands are not the amplifier's",
         Cat({{3, 'N', 1}, {3, '2', 1}, meter}),
         {meter},
         {{3, 'N', 1, 3, '2', 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameAssembler a(FrameAssembler::Framing::AmpFrames);
        std::vector<Bytes> frames;
        std::vector<Bytes> bursts;
        uint64_t skippedCount = 0;
        for (uint8_t b : c.stream) {
            if (a.Push(b, 0))
                frames.emplace_back(a.Frame(), a.Frame() + a.Size());
            if (const SkippedRun* run = a.EndedBurst()) {
                bursts.emplace_back(run->shown, run->shown + run->shownCount);
                skippedCount += run->count;
            }
        }
        EXPECT_EQ(frames, c.frames);
        std::vector<Bytes> shown;
        uint64_t expectedCount = 0;
        for (const Bytes& b : c.bursts) {
            shown.emplace_back(b.begin(), b.begin() + std::min(b.size(), SkippedRun::kShownBytes));
            expectedCount += b.size();
        }
        EXPECT_EQ(bursts, shown);
        EXPECT_EQ(skippedCount, expectedCount);
        EXPECT_EQ(a.SkippedBytes(), expectedCount);
        EXPECT_EQ(a.SkipBursts(), c.bursts.size());
        EXPECT_EQ(a.Pending(), 0u);
    }
}

TEST(FrameAssemblerAmpFrames, SilenceStillDropsAPartialFrameAndEndsABurst) {
    FrameAssembler a(FrameAssembler::Framing::AmpFrames);
    // A meter frame cut short, then 110 ms of silence: dropped, and the next
    // byte is a length byte again.
    const Bytes meter = Meter(48768);
    for (std::size_t i = 0; i < 6; ++i)
        ASSERT_FALSE(a.Push(meter[i], 0));
    EXPECT_EQ(a.ExpiryUs(), FrameAssembler::kSilenceDropUs);
    EXPECT_FALSE(a.Push(3, 110000));
    EXPECT_FALSE(a.Push('M', 110000));
    EXPECT_TRUE(a.Push(0, 110000));
    EXPECT_EQ(a.Dropped(), 1u);
    EXPECT_EQ(a.SkippedBytes(), 0u) << "a dropped partial frame is not a skip";

    // Skipped bytes and then silence: the burst ends with the silence, once.
    a.Push(0xF0, 200000);
    a.Push(0xF1, 200000);
    EXPECT_EQ(a.EndedBurst(), nullptr);
    EXPECT_EQ(a.ExpiryUs(), 200000 + FrameAssembler::kSilenceDropUs);
    EXPECT_FALSE(a.Expire(309999));
    EXPECT_EQ(a.EndedBurst(), nullptr);
    a.Expire(310000);
    ASSERT_NE(a.EndedBurst(), nullptr);
    EXPECT_EQ(a.EndedBurst()->count, 2u);
    EXPECT_EQ(a.ExpiryUs(), -1) << "nothing left to wait for";
    a.Expire(400000);
    EXPECT_EQ(a.EndedBurst(), nullptr);
    EXPECT_EQ(a.SkipBursts(), 1u);
}

TEST(FrameAssemblerAmpFrames, TheSimulatorsSideStillTakesAnyLength) {
    // Without amplifier framing a frame of the PC's commands or an unknown
    // one is cut by its length alone.
    FrameAssembler a;
    std::vector<Bytes> frames;
    for (uint8_t b : Bytes{3, 'N', 1, 4, 'Z', 1, 2, 2, 'R'})
        if (a.Push(b, 0))
            frames.emplace_back(a.Frame(), a.Frame() + a.Size());
    EXPECT_EQ(frames, (std::vector<Bytes>{{3, 'N', 1}, {4, 'Z', 1, 2}, {2, 'R'}}));
    EXPECT_EQ(a.SkippedBytes(), 0u);
}
