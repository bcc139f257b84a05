/*
 * Drives PortManager over pseudo-terminals and checks both ends of a send: the frame left in the
 * caller's buffer and the bytes that reach the master side. With the link closed, a send must fail
 * and leave the buffer alone. The list tests then refresh the ports through the manager, whose own
 * linkPort decides which entry is taken as the link, while probePort must be closed again
 * afterwards. The last test needs no manager and reads a made-up folder tree instead of the
 * system's.
 */
#include "link/frame_codec.h"
#include "link/port_list.h"
#include "link/port_manager.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <vector>

using namespace varnel;
using varnel::test::PtyPair;
using Bytes = std::vector<uint8_t>;

TEST(PortManager, EveryBuilderSendsNothingWhileTheLinkIsClosed) {
    PortManager pm;
    // Zeroed so that the check at the end can tell an untouched buffer from one holding a frame,
    // whose first byte would be its length.
    uint8_t buf[kFrameCapacity] = {};
    EXPECT_FALSE(pm.SendVolume(0, 0, buf));
    EXPECT_FALSE(pm.SendMute(true, buf));
    EXPECT_FALSE(pm.SendNFlag(true, buf));
    EXPECT_FALSE(pm.SendCommand(buf, cmd::StatusRequest, 0));
    EXPECT_FALSE(pm.SendFrame(buf, 3));
    EXPECT_EQ(buf[0], 0) << "nothing built while closed";
}

TEST(PortManager, BuildersWriteTheirFramesAndLeaveThemInTheCallerBuffer) {
    PtyPair pty;
    PortManager pm;
    ASSERT_TRUE(pm.linkPort.Open(pty.SlavePath(), 115200));
    uint8_t buf[kFrameCapacity];
    // The first byte of a frame is its whole length: 10 for the volume is the length, the letter
    // and two four-byte values, high byte first. 0x0005A550 is 370000, which is -130000 plus
    // 500000. A mute flag of 2 goes out as 1.
    struct Case {
        const char* what;
        std::function<bool()> send;
        Bytes expected;
    };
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
        // Takes just this frame off the line, so the next case starts with nothing left over from
        // it.
        EXPECT_EQ(pty.Read(c.expected.size(), 2000), c.expected);
    }
}

TEST(PortList, ListsTheOpenLinkPortWithoutProbingIt) {
    PtyPair linked, free, gone;
    const std::string goneName = gone.SlavePath();
    PortManager pm;
    // Opened through the manager's own linkPort, since this RefreshPortList is given no link name.
    ASSERT_TRUE(pm.linkPort.Open(linked.SlavePath(), 115200));
    // The probe cannot open a port the link holds.
    EXPECT_FALSE(pm.ProbePort(linked.SlavePath(), 115200));

    const PortList list =
        RefreshPortList(pm, 115200, {linked.SlavePath(), free.SlavePath(), "/dev/ttyNoSuchPort42"});
    ASSERT_EQ(list.names, (std::vector<std::string>{linked.SlavePath(), free.SlavePath()}));
    EXPECT_EQ(list.selection, 0);
    EXPECT_TRUE(pm.linkPort.IsOpen());
    EXPECT_FALSE(pm.probePort.IsOpen());
}

TEST(PortList, WithoutTheLinkPortTheLastEntryIsSelected) {
    PtyPair a, b;
    PortManager pm;
    const PortList list = RefreshPortList(pm, 115200, {a.SlavePath(), b.SlavePath()});
    EXPECT_EQ(list.names.size(), 2u);
    EXPECT_EQ(list.selection, 1);
    const PortList none = RefreshPortList(pm, 115200, {"/dev/ttyNoSuchPort42"});
    EXPECT_TRUE(none.names.empty());
    EXPECT_EQ(none.selection, -1);
}

TEST(PortList, SystemPortsComeFromDriversUsbFirst) {
    // A fake /sys/class/tty.
    char tmpl[] = "/tmp/varnel-sysXXXXXX";
    // mkdtemp writes the unique name into the array it is given, so tmpl must be writable; root
    // keeps a copy.
    const std::string root = mkdtemp(tmpl);
    auto entry = [&](const std::string& name, bool driver, const char* type) {
        const std::string d = root + "/" + name;
        mkdir(d.c_str(), 0755);
        if (driver) {
            mkdir((d + "/device").c_str(), 0755);
            mkdir((d + "/device/driver").c_str(), 0755);
        }
        if (type)
            std::ofstream(d + "/type") << type << "\n";
    };
    entry("tty0", false, nullptr);
    entry("ttyS0", true, "4");
    entry("ttyS1", true, "0");
    entry("ttyUSB10", true, nullptr);
    entry("ttyUSB2", true, nullptr);
    entry("ttyACM0", true, nullptr);
    entry("ptmx", false, nullptr);
    EXPECT_EQ(SystemSerialPorts(root),
              (std::vector<std::string>{"ttyACM0", "ttyUSB2", "ttyUSB10", "ttyS0"}));
    EXPECT_TRUE(SystemSerialPorts(root + "/missing").empty());
}
