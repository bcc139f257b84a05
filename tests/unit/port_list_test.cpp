// Which ports a user is offered, and what the user is told about the ones that
// are there but cannot be opened.
#include "link/port_list.h"
#include "link/port_manager.h"
#include "link/serial_device.h"
#include "pty_pair.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <sys/stat.h>

using namespace varnel;
using varnel::test::PtyPair;
using varnel::test::ScratchDir;
using Names = std::vector<std::string>;

namespace {

// A system whose ports answer as the table says; a name without an answer is
// not there at all.
struct FakeSystem {
    // A refused port still counts as existing: the second callback in List looks for the key alone
    // and ignores the Result stored under it.
    std::map<std::string, Result> answers; // short name -> what opening it gives
    std::vector<std::string> probed;

    // Runs the real BuildPortList with two callbacks in place of the system: the first answers an
    // open by short name, the second says whether a full path exists. Both read the same table, so
    // the two answers cannot contradict each other.
    PortList List(const Names& candidates, const std::string& openLink) {
        return BuildPortList(
            candidates, openLink,
            [&](const std::string& name) {
                // Recorded before the lookup, so a probe of a missing name is counted too.
                probed.push_back(name);
                const auto it = answers.find(name);
                return it == answers.end()
                           ? Result::Failure(SerialDevice::OpenErrorText("/dev/" + name, ENOENT))
                           : it->second;
            },
            [&](const std::string& full) {
                // Cuts the five characters of "/dev/" without comparing them, so "/dev/ttyUSB0"
                // looks up "ttyUSB0". A path shorter than that would make substr throw
                // std::out_of_range.
                return answers.count(full.substr(std::string("/dev/").size())) != 0;
            });
    }
};

const Result kOpens = Result::Success();
const Result kBusy = Result::Failure("Port /dev/ttyUSB0 is busy: another program has it open.");
// Made from /dev/null because the EACCES text names the group of the node, so the path has to
// exist.
const Result kDenied = Result::Failure(SerialDevice::OpenErrorText("/dev/null", EACCES));

} // namespace

TEST(PortList, OffersWhatOpensAndKeepsTheReasonOfWhatDoesNot) {
    struct Case {
        const char* what;
        std::string openLink;
        Names names;
        int selection;
        std::vector<std::string> refused;
    };
    // ttyUSB0 answers busy in both cases. With the link open on it, it is still offered, at index
    // 0; with no link it moves to the refused ports and ttyUSB1 is the one entry left to select.
    const Case cases[] = {
        {"link open: listed without probing and selected",
         "/dev/ttyUSB0",
         {"ttyUSB0", "ttyUSB1"},
         0,
         {"ttyACM0"}},
        {"link closed: a busy port is refused, the last entry selected",
         "",
         {"ttyUSB1"},
         0,
         {"ttyUSB0", "ttyACM0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystem system;
        system.answers = {{"ttyUSB0", kBusy}, {"ttyUSB1", kOpens}, {"ttyACM0", kDenied}};
        // ttyUSB9 has no answer in the table, so it must turn up neither among the names nor among
        // the refused ports. The candidates are short names while openLink is a full path, so the
        // match has to bridge the two forms.
        const PortList list = system.List({"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyUSB9"}, c.openLink);
        EXPECT_EQ(list.names, c.names);
        EXPECT_EQ(list.selection, c.selection);
        std::vector<std::string> refused;
        for (const RefusedPort& r : list.refused)
            refused.push_back(r.name);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(std::count(system.probed.begin(), system.probed.end(), "ttyUSB0"),
                  c.openLink.empty() ? 1 : 0)
            << "the open link is never probed";
    }
}

// The report is empty only when there is a port to offer and nothing was refused. A refused port
// gives a heading and its reason, even beside a good one; the "no port" text needs both lists to
// be empty.
TEST(PortList, ReportNamesEachRefusedPortAndNeverLeavesAnEmptyListUnexplained) {
    const std::string denied = kDenied.Message();
    struct Case {
        const char* what;
        PortList list;
        std::string report;
    };
    const Case cases[] = {
        {"every port opens", {{"ttyUSB0"}, 0, {}}, ""},
        {"one refused beside a good one",
         {{"ttyUSB1"}, 0, {{"ttyUSB0", kBusy.Message()}}},
         "LIST:CANNOT OPEN ttyUSB0\n" + kBusy.Message() + "\n"},
        {"only refused ports",
         {{}, -1, {{"ttyACM0", denied}}},
         "LIST:CANNOT OPEN ttyACM0\n" + denied + "\n"},
        {"nothing at all",
         {{}, -1, {}},
         "LIST:NO PORT FOUND\nNo serial port was found. Is the amplifier plugged in and switched "
         "on?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PortListReport(c.list), c.report);
    }
}

// Takes the denied answer all the way from the probe to the report, to show that the advice in the
// open error reaches the user unchanged.
TEST(PortList, PermissionDeniedNamesTheGroupToJoinAndHowToJoinIt) {
    FakeSystem system;
    system.answers = {{"ttyACM0", kDenied}};
    const std::string report = PortListReport(system.List({"ttyACM0"}, ""));
    // /dev/null stands in for the device: its group is root's, a tty's would be dialout.
    EXPECT_NE(report.find("LIST:CANNOT OPEN ttyACM0\nPermission denied opening /dev/null."),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("group \"root\""), std::string::npos) << report;
    EXPECT_NE(report.find("sudo usermod -aG root $USER"), std::string::npos) << report;
}

TEST(PortList, RealProbesRefuseFilesThatAreNoSerialDevice) {
    PtyPair linked, free;
    ScratchDir dir;
    dir.Write("file", "x");
    // Like the regular file, the FIFO exists with permissions for its owner, so neither can be
    // dismissed as missing or denied; they must be refused for what they are.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    PortManager pm;
    SerialPort link;
    // The link is a port of its own here, not the manager's, so RefreshPortList learns of it only
    // through the name passed in.
    ASSERT_TRUE(link.Open(linked.SlavePath(), 115200));
    // The probe cannot open a port the link holds.
    EXPECT_FALSE(pm.ProbePort(linked.SlavePath(), 115200).Ok());

    const PortList list = RefreshPortList(pm, link.GetPortName(), 115200,
                                          {linked.SlavePath(), free.SlavePath(), dir.File("file"),
                                           dir.File("fifo"), dir.File("missing")});
    // The linked port is listed although a probe of it has just failed, so its place comes from
    // matching the link's name. The missing path appears in neither list.
    EXPECT_EQ(list.names, (Names{linked.SlavePath(), free.SlavePath()}));
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(list.refused,
              (std::vector<RefusedPort>{
                  {dir.File("file"), dir.File("file") + " is not a serial device."},
                  {dir.File("fifo"), dir.File("fifo") + " is not a serial device."}}));
    // A refresh must not disturb the running link, and must not leave the probe port holding a
    // device that the user may open next.
    EXPECT_TRUE(link.IsOpen());
    EXPECT_FALSE(pm.probePort.IsOpen());
}

TEST(PortList, WithoutTheLinkPortTheLastEntryIsSelected) {
    PtyPair a, b;
    PortManager pm;
    const PortList list = RefreshPortList(pm, "", 115200, {a.SlavePath(), b.SlavePath()});
    EXPECT_EQ(list.names.size(), 2u);
    EXPECT_EQ(list.selection, 1);
    // A path that does not exist is dropped without a reason, unlike a refused one, and an empty
    // list selects -1 rather than index 0.
    const PortList none = RefreshPortList(pm, "", 115200, {"/dev/ttyNoSuchPort42"});
    EXPECT_TRUE(none.names.empty());
    EXPECT_TRUE(none.refused.empty());
    EXPECT_EQ(none.selection, -1);
}

TEST(PortList, SystemPortsComeFromDriversUsbFirst) {
    ScratchDir root;
    // Makes one entry of a fake tty class folder. A null type leaves the type file out altogether,
    // which is not the same as a type of 0.
    auto entry = [&](const std::string& name, bool driver, const char* type) {
        const std::string d = root.File(name);
        mkdir(d.c_str(), 0755);
        if (driver) {
            // mkdir creates a single level, so device has to exist before device/driver.
            mkdir((d + "/device").c_str(), 0755);
            mkdir((d + "/device/driver").c_str(), 0755);
        }
        if (type)
            std::ofstream(d + "/type") << type << "\n";
    };
    entry("tty0", false, nullptr);
    // ttyS0 and ttyS1 differ only in their type, so the type alone decides that the first is
    // listed and the second is not.
    entry("ttyS0", true, "4");
    entry("ttyS1", true, "0");
    entry("ttyUSB10", true, nullptr);
    entry("ttyUSB2", true, nullptr);
    entry("ttyACM0", true, nullptr);
    entry("ptmx", false, nullptr);
    // Numbers are compared as numbers: ttyUSB2 comes before ttyUSB10, which plain text order would
    // reverse. The entries were created in another order, so the result cannot simply echo it.
    EXPECT_EQ(SystemSerialPorts(root.Path()), (Names{"ttyACM0", "ttyUSB2", "ttyUSB10", "ttyS0"}));
    EXPECT_TRUE(SystemSerialPorts(root.File("missing")).empty());
}
