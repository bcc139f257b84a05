/*
 * Pins the byte layout of the amplifier link's frames, where byte 0 holds the total length and
 * byte 1 the command. Builders are compared with bytes written out by hand. Decoders are fed
 * either such bytes or a builder's output, and are also checked for frames too short for their
 * fields and for values at the rounding and cut-off edges. The last test covers the length and
 * command check by which a receiver recognises the start of an amplifier frame. The tests share no
 * state, so each can be run or changed alone.
 */
#include "link/frame_codec.h"

#include "byte_list.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace varnel;

using varnel::test::Bytes;

// Multi-byte values in these frames go out high byte first. A volume is sent as millidecibels plus
// 500000, which keeps the wire value positive: -130000 becomes 370000, or 00 05 A5 50, and 0 dB
// becomes 500000, or 00 07 A1 20.
TEST(FrameBuilders, LayOutEveryPcFrame) {
    // Each element equals its index, so a payload copied from the wrong offset shows up at once. A
    // block frame carries 128 of these bytes after a 6-byte header, which puts element 127 at
    // frame byte 133.
    std::array<uint8_t, 134> block{};
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i);
    struct Case {
        const char* what;
        std::vector<uint8_t> built;
        std::vector<uint8_t> expected; // prefix of the frame to compare
        size_t length;
    };
    // One row per case, because all the frames are built while the table is initialised, before
    // the loop runs. Rows 5 and 7 are read again after the loop, so no other case may reuse them.
    uint8_t b[9][kFrameCapacity];
    const Case cases[] = {
        {"volume -130 dB both channels",
         {b[0], b[0] + BuildVolumeFrame(b[0], -130000, -130000)},
         Bytes({10, 'V', 0x00, 0x05, 0xA5, 0x50, 0x00, 0x05, 0xA5, 0x50}),
         10},
        {"volume 0 dB",
         {b[1], b[1] + BuildVolumeFrame(b[1], 0, 0)},
         Bytes({10, 'V', 0x00, 0x07, 0xA1, 0x20, 0x00, 0x07, 0xA1, 0x20}),
         10},
        {"mute on", {b[2], b[2] + BuildFlagFrame(b[2], cmd::Mute, true)}, Bytes({3, 'M', 1}), 3},
        {"mute off", {b[8], b[8] + BuildFlagFrame(b[8], cmd::Mute, false)}, Bytes({3, 'M', 0}), 3},
        {"status request opening the link",
         {b[3], b[3] + BuildShortFrame(b[3], cmd::StatusRequest, 1)},
         Bytes({3, '2', 1}),
         3},
        {"read block",
         {b[4], b[4] + BuildReadBlockFrame(b[4], 0x03FF80)},
         Bytes({6, 'U', 0, 0x03, 0xFF, 0x80}),
         6},
        {"write block",
         {b[5], b[5] + BuildWriteBlockFrame(b[5], 0x000080, block.data())},
         Bytes({134, 'D', 0, 0x00, 0x00, 0x80, 0, 1, 2}),
         134},
        {"erase only, 8 sectors",
         {b[6], b[6] + BuildEraseFrame(b[6], 0, 8, true)},
         Bytes({10, 'I', 0, 0, 0, 0, 8, 1, 0, 0}),
         10},
        {"firmware block",
         {b[7], b[7] + BuildFirmwareBlockFrame(b[7], 0x00012380, block.data())},
         Bytes({134, 'T', 0x00, 0x01, 0x23, 0x80, 0, 1, 2}),
         134},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must stop the test on a mismatch: the prefix comparison below steps through the built
        // bytes by the expected count and would run past the end of a shorter frame.
        ASSERT_EQ(c.built.size(), c.length);
        EXPECT_EQ(c.built[0], c.length);
        EXPECT_EQ(std::vector<uint8_t>(c.built.begin(), c.built.begin() + c.expected.size()),
                  c.expected);
    }
    // The last payload byte of a block frame is the block's last byte.
    EXPECT_EQ(b[5][133], 127);
    EXPECT_EQ(b[7][133], 127);
}

// The decoder subtracts 500000 and divides by 10, dropping the remainder toward zero. Wire
// 0x07A116 is 499990, giving -10 and then -1; 0x07A117 is 499991, giving -9 and then 0. The
// largest wire value leaves 4294467295 after the subtraction, too big for 32 signed bits, so the
// division has to come before any narrowing.
TEST(VolumeFrame, DecodesWireValueToHundredthsOfADb) {
    struct Case {
        const char* what;
        std::array<uint8_t, 4> wire;
        int32_t expected;
    };
    const Case cases[] = {
        {"zero dB", {0x00, 0x07, 0xA1, 0x20}, 0},
        {"one hundredth below", {0x00, 0x07, 0xA1, 0x16}, -1},
        {"nine thousandths below truncates to zero", {0x00, 0x07, 0xA1, 0x17}, 0},
        {"-130 dB", {0x00, 0x05, 0xA5, 0x50}, -13000},
        {"+31.5 dB", {0x00, 0x08, 0x1C, 0x2C}, 3150},
        {"wire zero", {0, 0, 0, 0}, -50000},
        {"largest wire value does not overflow", {0xFF, 0xFF, 0xFF, 0xFF}, 429446729},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bytes 6 to 9, the second channel, stay zero and would decode to -50000, so the expected
        // values also show that the result comes from the first channel.
        uint8_t frame[10] = {10, 'V'};
        std::copy(c.wire.begin(), c.wire.end(), frame + 2);
        // A starting value that no case expects, so a decoder that returned true without writing
        // its output would fail.
        int32_t v = 12345;
        ASSERT_TRUE(DecodeVolumeFrame(frame, sizeof frame, &v));
        EXPECT_EQ(v, c.expected);
    }
}

// A volume counts only above -120000 millidecibels; at or below that, hasVolume is false and
// volume reads 0. Otherwise it is divided by 10 toward zero, so -12345 gives -1234 rather than
// -1235.
TEST(StatusFrame, VolumeMuteAndFlag) {
    struct Case {
        const char* what;
        int32_t mdb;
        bool hasVolume;
        int32_t volume;
    };
    const Case cases[] = {
        {"no volume at -120000", -120000, false, 0},
        {"-119999 is a volume", -119999, true, -11999},
        {"zero", 0, true, 0},
        {"positive truncates", 12345, true, 1234},
        {"negative truncates toward zero", -12345, true, -1234},
        {"far below", -2000000000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t frame[40];
        const size_t n = BuildStatusFrame(frame, 26, c.mdb, true, 1);
        StatusReport r;
        ASSERT_TRUE(DecodeStatusFrame(frame, n, &r));
        EXPECT_EQ(r.hasVolume, c.hasVolume);
        EXPECT_EQ(r.volume, c.volume);
        EXPECT_EQ(r.wireVolume, c.mdb) << "kept as sent, also when it means no volume: the monitor's VOL line shows it";
        EXPECT_TRUE(r.muted);
        EXPECT_EQ(r.nFlag, 1);
    }
    // Little-endian, byte 6 least significant.
    uint8_t frame[26];
    // A value with four different bytes makes the order visible, which a round trip through
    // builder and decoder cannot do. This field runs opposite to the volume frame's
    // high-byte-first order.
    BuildStatusFrame(frame, 26, 0x01020304, false, 0);
    EXPECT_EQ(frame[6], 0x04);
    EXPECT_EQ(frame[9], 0x01);
}

TEST(Decoders, RejectFramesShorterThanTheirFields) {
    uint8_t big[kFrameCapacity] = {};
    struct Case {
        const char* what;
        uint8_t command;
        size_t needed;
        // Lambdas without captures convert to this plain function pointer, which lets decoders
        // with different output types share one table.
        bool (*decode)(const uint8_t*, size_t);
    };
    const Case cases[] = {
        {"volume", 'V', 10,
         [](const uint8_t* f, size_t n) {
             int32_t v;
             return DecodeVolumeFrame(f, n, &v);
         }},
        {"status", 0xB2, 26,
         [](const uint8_t* f, size_t n) {
             StatusReport r;
             return DecodeStatusFrame(f, n, &r);
         }},
        {"meter", 'n', 18,
         [](const uint8_t* f, size_t n) {
             MeterReadings m;
             return DecodeMeterFrame(f, n, &m);
         }},
        {"read answer", 'u', 6,
         [](const uint8_t* f, size_t n) {
             uint32_t a;
             return DecodeReadBlockAddress(f, n, &a);
         }},
        {"flash error", 'i', 5,
         [](const uint8_t* f, size_t n) {
             uint8_t e;
             return DecodeFlashError(f, n, &e);
         }},
        {"mute", 'M', 3,
         [](const uint8_t* f, size_t n) {
             uint8_t a;
             return DecodeArgument(f, n, &a);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        big[1] = c.command;
        // Starts at 2 so that the length and command bytes are always present. Byte 0 is kept
        // equal to the length passed in, so the refusal is due to missing fields and not to a
        // disagreement between the two.
        for (size_t n = 2; n < c.needed; ++n) {
            big[0] = static_cast<uint8_t>(n);
            EXPECT_FALSE(c.decode(big, n)) << "length " << n;
        }
        // The same zero-filled buffer is accepted at exactly the needed length, so these decoders
        // set no condition on the field contents.
        big[0] = static_cast<uint8_t>(c.needed);
        EXPECT_TRUE(c.decode(big, c.needed));
    }
}

// Two header bytes and four 4-byte readings make 18. The first two readings differ by just one, so
// swapped channels are caught, and -5 checks that the sign survives.
TEST(MeterFrame, FourSignedBigEndianReadingsInOrder) {
    MeterReadings in{48768, 48769, -5, 70000};
    uint8_t frame[18];
    ASSERT_EQ(BuildMeterFrame(frame, in), 18u);
    MeterReadings out;
    ASSERT_TRUE(DecodeMeterFrame(frame, 18, &out));
    EXPECT_EQ(out.rightVu, 48768);
    EXPECT_EQ(out.leftVu, 48769);
    EXPECT_EQ(out.rightPeak, -5);
    EXPECT_EQ(out.leftPeak, 70000);
    EXPECT_EQ(frame[2], 0x00);
    // 48768 is 0xBE80, so the first reading occupies bytes 2 to 5 as 00 00 BE 80. Checking raw
    // bytes catches a wrong order that builder and decoder might share.
    EXPECT_EQ(frame[4], 0xBE);
    EXPECT_EQ(frame[5], 0x80);
}

// The address is built from four bytes, with the first merged into the second: 02 and 01 give 03,
// hence 0x030000. The frame here ends after the address, since decoding it needs none of the block
// data.
TEST(ReadBlockAnswer, AddressOrsTheTwoHighBytes) {
    struct Case {
        const char* what;
        std::array<uint8_t, 4> bytes;
        uint32_t expected;
    };
    const Case cases[] = {
        {"plain 24-bit address", {0x00, 0x01, 0x23, 0x80}, 0x012380},
        {"high byte ored in", {0x02, 0x01, 0x00, 0x00}, 0x030000},
        {"zero", {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t frame[6] = {6, 'u'};
        std::copy(c.bytes.begin(), c.bytes.end(), frame + 2);
        uint32_t a = 0;
        ASSERT_TRUE(DecodeReadBlockAddress(frame, 6, &a));
        EXPECT_EQ(a, c.expected);
    }
}

TEST(FlashErrorFrame, CodeAtByteFour) {
    uint8_t frame[5];
    BuildFlashErrorFrame(frame, 0x42);
    uint8_t code = 0;
    ASSERT_TRUE(DecodeFlashError(frame, 5, &code));
    EXPECT_EQ(code, 0x42);
}

// Tries all 256 length bytes for each listed command, so both ends of every range are checked. The
// upper limit of 134 is a 6-byte header plus a 128-byte block. Commands that the PC sends, such as
// 'N', '2' and 'D', must fit at no length.
TEST(AmpFrameStart, CommandAndLengthFitTheAmplifiersFrames) {
    struct Case {
        uint8_t command;
        int shortest; // 0: no frame of the amplifier has this command
        int longest;
    };
    const Case cases[] = {
        {'V', 10, 10}, {'M', 3, 3},   {0xB2, 26, 134}, {0xB0, 3, 134}, {'n', 18, 134},
        {'d', 3, 134}, {'u', 3, 134}, {'t', 3, 134},   {'i', 5, 134},  {'q', 3, 134},
        {'r', 3, 134}, {'s', 3, 134}, {'N', 0, 0},     {'2', 0, 0},    {'D', 0, 0},
        {'o', 0, 0},   {0x00, 0, 0},  {0xFF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("command ") + std::to_string(c.command));
        // An int counter, because a uint8_t would wrap from 255 to 0 and the loop would never end.
        for (int length = 0; length < 256; ++length) {
            // Without the test for a shortest length above 0, a command marked 0, 0 would be
            // expected to fit at length 0.
            const bool fits = c.shortest > 0 && length >= c.shortest && length <= c.longest;
            EXPECT_EQ(IsAmpFrameStart(static_cast<uint8_t>(length), c.command), fits)
                << "length " << length;
        }
    }
}
