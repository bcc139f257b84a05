// The program's link against a simulated amplifier whose line damages frames:
// meter frames flowing without a pause, every n-th frame given a flipped or a
// stray byte by the simulator, the link ticked every 25 ms in real time with
// automatic recovery on, as the program runs it. Prints what the damage cost:
// frames lost, bytes skipped, port closes and time without a link. Judges
// nothing.
//
//   build/tests/bench_link_damage [--seconds 60] [--corrupt-every 25]
//                                 [--meter-rate 20] [--baud 115200] [--seed 1]
//                                 [--length-only]
//
// The seed chooses where the simulator puts its damage.
//
// --length-only cuts frames by their length byte alone, as the reader did
// before it knew the amplifier's frames: the figure to compare with.
#include "link/link_session.h"
#include "varnel_simulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace varnel;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    double seconds = 60;
    unsigned corruptEvery = 25;
    int meterRate = 20;
    unsigned baud = 115200;
    uint32_t seed = 1;
    bool lengthOnly = false;
};

bool Parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--length-only")
            o->lengthOnly = true;
        else if (a == "--seconds" && hasValue)
            o->seconds = std::atof(argv[++i]);
        else if (a == "--corrupt-every" && hasValue)
            o->corruptEvery = unsigned(std::atoi(argv[++i]));
        else if (a == "--meter-rate" && hasValue)
            o->meterRate = std::atoi(argv[++i]);
        else if (a == "--baud" && hasValue)
            o->baud = unsigned(std::atoi(argv[++i]));
        else if (a == "--seed" && hasValue)
            o->seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else
            return false;
    }
    return o->seconds > 0 && o->meterRate > 0;
}

// Counts what the monitor would show, without keeping it.
struct Counter : LinkListener {
    uint64_t meterFrames = 0;
    uint64_t closes = 0;
    uint64_t skipLines = 0;
    void LogFrame(const uint8_t*, char) override {}
    void LogMeterFrame(const uint8_t*) override { ++meterFrames; }
    void LogText(const std::string& t, const std::string&, bool) override {
        if (t.rfind("ERROR:COMMUNICATION PORT", 0) == 0)
            ++closes;
        if (t.rfind("SKIPPED ", 0) == 0)
            ++skipLines;
    }
    void MeterLevels(int, int, int, int) override {}
};

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, &o)) {
        std::fprintf(stderr, "usage: bench_link_damage [--seconds N] [--corrupt-every N] "
                             "[--meter-rate N] [--baud N] [--seed N] [--length-only]\n");
        return 2;
    }
    SimulatorOptions so;
    so.meterRate = o.meterRate;
    so.baud = o.baud;
    so.seed = o.seed;
    VarnelSimulator sim(so);
    if (const Result started = sim.Start(); !started) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", started.Message().c_str());
        return 1;
    }
    PortManager ports;
    Counter log;
    LinkSession link(ports, log);
    link.SetAutoRecovery(true);
    if (o.lengthOnly)
        link.UseAmpFraming(false);
    if (const Result opened = link.OpenPort(sim.SlavePath(), 115200); !opened) {
        std::fprintf(stderr, "cannot open %s: %s\n", sim.SlavePath().c_str(),
                     opened.Message().c_str());
        return 1;
    }
    // Linked on a clean line first, so the figures are the damage's alone.
    auto next = Clock::now();
    const auto tick = [&] {
        link.Tick();
        next += std::chrono::milliseconds(LinkSession::kTickMs);
        std::this_thread::sleep_until(next);
    };
    for (int i = 0; i < 200 && link.State() != LinkState::Linked; ++i)
        tick();
    if (link.State() != LinkState::Linked) {
        std::fprintf(stderr, "no link with the simulator\n");
        return 1;
    }
    // Counted from a quiet line to a quiet line, so no frame is on its way
    // at either end of the count.
    const auto drain = [&] {
        sim.SetMeterRate(0);
        for (int i = 0; i < 8; ++i)
            tick();
    };
    drain();
    sim.SetCorruptEvery(o.corruptEvery);
    sim.SetMeterRate(o.meterRate);
    const SimEngine::Stats before = sim.Statistics();
    const uint64_t queuedBefore = link.Port().FramesQueued();
    const uint64_t metersBefore = log.meterFrames;
    const uint64_t skippedBefore = link.SkippedBytes();
    const uint64_t burstsBefore = link.SkipBursts();
    const uint64_t generationBefore = link.Port().OpenGeneration();
    const long ticks = long(o.seconds * 1000 / LinkSession::kTickMs);
    long unlinkedTicks = 0;
    const auto start = Clock::now();
    for (long i = 0; i < ticks; ++i) {
        tick();
        if (link.State() != LinkState::Linked)
            ++unlinkedTicks;
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    drain();
    const SimEngine::Stats damaged = sim.Statistics();

    const uint64_t sent = damaged.framesSent - before.framesSent;
    const uint64_t corrupted = damaged.framesCorrupted - before.framesCorrupted;
    const uint64_t queued = link.Port().FramesQueued() - queuedBefore;
    const uint64_t lost = sent > queued ? sent - queued : 0;
    std::printf("link with every %u-th frame damaged, %d meter frames a second, %u baud, "
                "%s framing, seed %u, %.1f s:\n",
                o.corruptEvery, o.meterRate, o.baud, o.lengthOnly ? "length-only" : "amplifier",
                unsigned(o.seed), took);
    std::printf("  frames sent by the simulator   %10llu (%llu damaged)\n",
                (unsigned long long)sent, (unsigned long long)corrupted);
    std::printf("  frames the reader delivered    %10llu\n", (unsigned long long)queued);
    std::printf("  frames lost                    %10llu (%.2f a damaged frame, %.2f%% of all)\n",
                (unsigned long long)lost, corrupted ? double(lost) / double(corrupted) : 0.0,
                sent ? 100.0 * double(lost) / double(sent) : 0.0);
    std::printf("  meter frames handled           %10llu\n",
                (unsigned long long)(log.meterFrames - metersBefore));
    std::printf("  bytes skipped                  %10llu in %llu bursts (%llu SKIPPED lines)\n",
                (unsigned long long)(link.SkippedBytes() - skippedBefore),
                (unsigned long long)(link.SkipBursts() - burstsBefore),
                (unsigned long long)log.skipLines);
    std::printf("  port closes                    %10llu (%llu reopenings)\n",
                (unsigned long long)log.closes,
                (unsigned long long)(link.Port().OpenGeneration() - generationBefore));
    std::printf("  time without a link            %10.2f s of %.1f s\n",
                double(unlinkedTicks) * LinkSession::kTickMs / 1000.0, took);
    return 0;
}
