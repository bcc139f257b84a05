// The program's link against the simulated amplifier over a real
// pseudo-terminal: the hand-shake as the amplifier sees it, loss and
// recovery, and a line that corrupts frames.
#include "link/link_session.h"
#include "link_recorder.h"
#include "sim_process.h"
#include "varnel_simulator.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace varnel;
using namespace varnel::test;

namespace {

// Runs the tick in real time, as the main window's timer does, until `done`
// holds or `maxTicks` have run. The 25 ms between ticks are the link's clock,
// not a wait for a result.
template <typename Done> bool TickUntil(LinkSession& link, Done done, int maxTicks) {
    for (int i = 0; i < maxTicks; ++i) {
        link.Tick();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

void RunTicks(LinkSession& link, int ticks) {
    TickUntil(
        link, [] { return false; }, ticks);
}

// The hex bytes of a log line ("0.123 rx 03 32 01" -> "rx 03 32 01").
std::string Traffic(const std::string& line) {
    const std::size_t space = line.find(' ');
    return space == std::string::npos ? line : line.substr(space + 1);
}

} // namespace

TEST(ProgramAgainstSimulator, PortOptionLeavesTheHandshakeInTheAmplifiersLog) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0", "--nflag", "0"}));
    const std::string varnel =
        std::string(VARNEL_BINARY_DIR) + "/varnel --port " + sim.LinkPath() + " --close-after 1.5";
    ASSERT_EQ(std::system(varnel.c_str()), 0);

    std::vector<std::string> traffic;
    for (const std::string& l : sim.LogLines())
        traffic.push_back(Traffic(l));
    ASSERT_GE(traffic.size(), 3u);
    EXPECT_EQ(traffic[0], "rx 03 32 01");
    EXPECT_EQ(traffic[1].substr(0, 8), "tx 1A B2");
    EXPECT_EQ(traffic[2], "rx 03 4E 01");
}

TEST(LinkAgainstSimulator, HandshakeThenTheKnobIsFollowedNotEchoed) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0", "--volume", "-30000"}));
    PortManager ports;
    LinkRecorder log;
    LinkSession link(ports, log);
    const Result opened = link.OpenPort(sim.LinkPath(), 115200);
    ASSERT_TRUE(opened.Ok()) << opened.Message();
    ASSERT_TRUE(TickUntil(
        link, [&] { return link.State() == LinkState::Linked; }, 80));
    EXPECT_EQ(link.CurrentVolume(), -3000);

    ASSERT_TRUE(sim.Command("volume -20"));
    ASSERT_TRUE(TickUntil(
        link, [&] { return link.CurrentVolume() == -2000; }, 80));
    RunTicks(link, 10);
    const std::vector<std::string> lines = sim.LogLines();
    ASSERT_FALSE(lines.empty()) << "the simulator's log is where an echo would show";
    for (const std::string& l : lines)
        EXPECT_EQ(Traffic(l).rfind("rx 0A 56", 0), std::string::npos) << "volume echoed: " << l;
}

TEST(LinkAgainstSimulator, UnpluggedAmplifierIsReconnectedWhenItReturns) {
    // Unplugged and back on the operator's word, once the link has seen each
    // step, so no step races the clock.
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0"}));
    PortManager ports;
    LinkRecorder log;
    LinkSession link(ports, log);
    link.SetAutoRecovery(true);
    ASSERT_TRUE(link.OpenPort(sim.LinkPath(), 115200).Ok());
    ASSERT_TRUE(TickUntil(
        link, [&] { return link.State() == LinkState::Linked; }, 80));
    ASSERT_TRUE(sim.Command("hangup"));
    ASSERT_TRUE(TickUntil(
        link, [&] { return !link.IsPortOpen(); }, 200));
    EXPECT_TRUE(log.Saw("M:ERROR:COMMUNICATION PORT " + sim.LinkPath() + " CLOSED."));
    ASSERT_TRUE(sim.Command("return"));
    ASSERT_TRUE(TickUntil(
        link, [&] { return link.State() == LinkState::Linked; }, 400));
    EXPECT_TRUE(log.Saw("M:TRY:PORT_REOPEN " + sim.LinkPath()));
}

TEST(LinkAgainstSimulator, CorruptedFramesNeverWedgeTheLink) {
    // With pauses longer than 110 ms between frames every corruption is
    // forgotten by the next frame. Back to back, a stray byte may cost the
    // few frames a plausible-looking length swallows, so the count promised
    // there is loose; the link must stay up.
    struct Case {
        const char* what;
        const char* rate;
        std::optional<int> minimumIntact;
    };
    const Case cases[] = {{"pauses between frames", "5", 5}, {"back to back", "50", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimProcess sim;
        ASSERT_TRUE(sim.Start({"--meter-rate", c.rate, "--corrupt-every", "3"}));
        PortManager ports;
        LinkRecorder log;
        LinkSession link(ports, log);
        ASSERT_TRUE(link.OpenPort(sim.LinkPath(), 115200).Ok());
        ASSERT_TRUE(TickUntil(
            link, [&] { return link.State() == LinkState::Linked; }, 200));
        const int before = int(log.meterFrames.size());
        RunTicks(link, 120);
        EXPECT_TRUE(link.IsPortOpen());
        EXPECT_EQ(link.State(), LinkState::Linked);
        if (c.minimumIntact) {
            EXPECT_GE(int(log.meterFrames.size()) - before, *c.minimumIntact);
        }
    }
}

// A noisy line at the meter's full rate, never silent: every 25th frame gets
// a flipped or a stray byte. Each costs about the frame it hit; the port is
// never closed and the link never lost. (Cut by length bytes alone, one
// stray byte kept the stream out of step until the line fell silent.)
TEST(LinkAgainstSimulator, DamagedFramesCostAFrameNotTheLink) {
    SimulatorOptions o;
    o.meterRate = 20;
    o.baud = 115200;
    VarnelSimulator sim(o);
    ASSERT_TRUE(sim.Start().Ok());
    PortManager ports;
    LinkRecorder log;
    LinkSession link(ports, log);
    link.SetAutoRecovery(true);
    ASSERT_TRUE(link.OpenPort(sim.SlavePath(), 115200).Ok());
    ASSERT_TRUE(TickUntil(
        link, [&] { return link.State() == LinkState::Linked; }, 200));
    sim.SetCorruptEvery(25);
    const SimEngine::Stats before = sim.Statistics();
    const std::size_t metersBefore = log.meterFrames.size();
    const uint64_t opening = link.Port().OpenGeneration();
    int unlinkedTicks = 0;
    TickUntil(
        link,
        [&] {
            unlinkedTicks += link.State() != LinkState::Linked;
            return false;
        },
        400);
    const SimEngine::Stats after = sim.Statistics();
    const uint64_t sent = after.framesSent - before.framesSent;
    const uint64_t damaged = after.framesCorrupted - before.framesCorrupted;
    const std::size_t handled = log.meterFrames.size() - metersBefore;

    EXPECT_EQ(unlinkedTicks, 0);
    EXPECT_TRUE(link.IsPortOpen());
    EXPECT_EQ(link.Port().OpenGeneration(), opening) << "closed and opened again";
    EXPECT_FALSE(log.Saw("M:ERROR:COMMUNICATION PORT"));
    ASSERT_GE(damaged, 6u) << "the line was hardly damaged";
    EXPECT_TRUE(log.Saw("M:SKIPPED ")) << "skipped bytes are said in the monitor";
    // A few frames are still on their way when the count is taken.
    EXPECT_GE(handled + 3 * damaged + 4, sent)
        << handled << " meter frames handled of " << sent << " sent, " << damaged << " damaged";
}
