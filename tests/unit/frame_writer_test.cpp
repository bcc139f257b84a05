/*
 * Checks frame building and sending: on a closed port nothing may be built or sent, and over a
 * pseudo-terminal each frame must match byte for byte, both in the caller's buffer and on the
 * line.
 */
#include "link/frame_codec.h"
#include "link/frame_writer.h"
#include "link/serial_port.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <vector>

using namespace varnel;
using varnel::test::PtyPair;
using Bytes = std::vector<uint8_t>;

TEST(FrameWriter, EveryBuilderSendsNothingWhileThePortIsClosed) {
    SerialPort port;
    FrameWriter pm(port);
    uint8_t buf[kFrameCapacity] = {};
    EXPECT_FALSE(pm.SendVolume(0, 0, buf));
    EXPECT_FALSE(pm.SendMute(true, buf));
    EXPECT_FALSE(pm.SendNFlag(true, buf));
    EXPECT_FALSE(pm.SendCommand(buf, cmd::StatusRequest, 0));
    EXPECT_FALSE(pm.SendFrame(buf, 3));
    // Byte 0 of a frame is its length, so a zero there shows that no builder had begun to write.
    EXPECT_EQ(buf[0], 0) << "nothing built while closed";
}

TEST(FrameWriter, BuildersWriteTheirFramesAndLeaveThemInTheCallerBuffer) {
    PtyPair pty;
    SerialPort port;
    FrameWriter pm(port);
    ASSERT_TRUE(port.Open(pty.SlavePath(), 115200));
    uint8_t buf[kFrameCapacity];
    struct Case {
        const char* what;
        std::function<bool()> send;
        Bytes expected;
    };
    // The first byte counts the whole frame, itself included. -130000 goes out as 0x0005A550,
    // which is 370000, or -130000 plus 500000, high byte first, once for each of the two values.
    const Case cases[] = {
        {"volume -130 dB", [&] { return pm.SendVolume(-130000, -130000, buf); },
         Bytes{10, 'V', 0x00, 0x05, 0xA5, 0x50, 0x00, 0x05, 0xA5, 0x50}},
        {"mute with flag 2", [&] { return pm.SendMute(2, buf); }, Bytes{3, 'M', 1}},
        {"N flag off", [&] { return pm.SendNFlag(false, buf); }, Bytes{3, 'N', 0}},
        {"keep-alive", [&] { return pm.SendCommand(buf, cmd::KeepAlive, 0x20); },
         Bytes{3, '0', 0x20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.send());
        EXPECT_EQ(Bytes(buf, buf + c.expected.size()), c.expected);
        EXPECT_EQ(pty.Read(c.expected.size(), 2000), c.expected);
    }
}
