/*
 * Checks how the port to open at program start is chosen, and how the detector finds an amplifier
 * by asking ports in turn. The choice is a pure function of the stored settings and the command
 * line, so it is tested as a table. The detector runs against pseudo-terminals: the test calls
 * Tick repeatedly and plays the amplifier in between, on the same thread. When done, it leaves a
 * found path or an empty one, a list of skipped ports and a closed probe port.
 */
#include "link/frame_codec.h"
#include "link/port_manager.h"
#include "panel/startup_port.h"
#include "pty_pair.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using namespace varnel;
using varnel::test::PtyPair;
using varnel::test::WaitUntil;

TEST(StartupPort, CommandLineThenDefaultPortThenDetect) {
    PcComSettings port;
    port.defaultPortEnabled = true;
    port.defaultPort = "ttyUSB1";
    // Keeps the name ttyUSB1, to show that a stored name without its check mark opens nothing.
    PcComSettings unchecked = port;
    unchecked.defaultPortEnabled = false;
    unchecked.autoDetect = true;
    unchecked.autoRecovery = true;
    // Detection is off in this copy, so an empty name leads to no action at all.
    PcComSettings blank = port;
    blank.defaultPort.clear();
    struct Case {
        const char* what;
        PcComSettings settings;
        const char* commandLine;
        StartupPort expected;
    };
    const Case cases[] = {
        {"--port overrides the stored port and recovers",
         port,
         "/tmp/amp",
         {StartupAction::Open, "/tmp/amp", true}},
        {"the default port, recovery as stored", port, "", {StartupAction::Open, "ttyUSB1", false}},
        {"an unchecked default port is not opened; detect",
         unchecked,
         "",
         {StartupAction::Detect, "", true}},
        {"a checked but empty port opens nothing", blank, "", {StartupAction::None, "", false}},
        {"nothing set", PcComSettings(), "", {StartupAction::None, "", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(PlanStartupPort(c.settings, c.commandLine) == c.expected);
    }
}

namespace {

// Plays an amplifier on a pseudo-terminal: answers a status request.
bool AnswerStatus(PtyPair& pty) {
    // The length is checked before the command byte at index 1 is read, since a quiet line can
    // yield fewer bytes.
    const std::vector<uint8_t> request = pty.Read(3, 20);
    if (request.size() < 3 || request[1] != cmd::StatusRequest)
        return false;
    uint8_t status[26];
    BuildStatusFrame(status, sizeof status, -20000, false, 1);
    pty.Write({status, status + sizeof status});
    return true;
}

} // namespace

TEST(PortDetector, KeepsTheFirstPortThatAnswersWithItsStatus) {
    PtyPair silent, amplifier;
    PortManager ports;
    // The last argument is how many ticks to wait for each port's answer. The amplifier comes
    // last, so the detector must get past a port that cannot be opened and one that stays silent.
    PortDetector detector(ports.probePort,
                          {"/dev/varnel-no-such-port", silent.SlavePath(), amplifier.SlavePath()},
                          4);
    bool answered = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            detector.Tick();
            // The reply can come only after the detector's request, so it is tried after each
            // Tick. Once given, the || keeps AnswerStatus from being called again.
            answered = answered || AnswerStatus(amplifier);
            return detector.Done();
        },
        5000));
    EXPECT_TRUE(answered);
    EXPECT_EQ(detector.Found(), amplifier.SlavePath());
    // A port that opens but does not answer is not listed here; the list is for ports that could
    // not be tried.
    ASSERT_EQ(detector.Skipped().size(), 1u) << "the missing port, with its reason";
    EXPECT_NE(detector.Skipped()[0].find("varnel-no-such-port"), std::string::npos);
    EXPECT_FALSE(ports.probePort.IsOpen()) << "the probe port is left closed";
    EXPECT_EQ(silent.Read(3, 20).size(), 3u) << "the silent port was asked too";
}

TEST(PortDetector, EndsEmptyWhenNobodyAnswers) {
    PtyPair silent;
    PortManager ports;
    PortDetector detector(ports.probePort, {silent.SlavePath()}, 3);
    int ticks = 0;
    // The limit of 100 turns a detector that never finishes into a failed test instead of a
    // hanging one.
    while (!detector.Done() && ticks < 100) {
        detector.Tick();
        ++ticks;
    }
    EXPECT_TRUE(detector.Done());
    EXPECT_TRUE(detector.Found().empty());
    EXPECT_LE(ticks, 5) << "one tick to open, three to wait";
    EXPECT_FALSE(ports.probePort.IsOpen());
}
