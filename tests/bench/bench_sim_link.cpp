// The simulator through the program's serial port: how long an exchange takes
// against its computed line time at each emulated rate, how many requests a
// second it answers unthrottled, and what it costs while nobody is connected.
// Prints figures; judges nothing.
#include "sim_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace varnel;
using namespace varnel::test;
using Clock = std::chrono::steady_clock;

namespace {

double CpuSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The value below which `fraction` of the samples lie.
double Percentile(std::vector<double> v, double fraction) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(fraction * double(v.size())))];
}

} // namespace

int main() {
    // Other work on the machine shows up as scheduling delays of whole
    // milliseconds; the load says how much there was.
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    std::printf("137-byte exchange ('D' of 134 bytes, 'd' of 3), load average %.2f:\n", load);
    // CPU: of the whole process (simulator, port reader, this thread) for
    // one exchange.
    std::printf("  %6s  %6s  %9s  %9s  %9s  %6s  %6s  %7s\n", "baud", "rounds", "line ms", "median",
                "90 %", "ratio", "90 %", "CPU ms");
    for (unsigned baud : {9600u, 57600u, 115200u, 230400u}) {
        SimulatorOptions o = SimClient::QuietOptions();
        o.baud = baud;
        SimClient c(o);
        if (const Result started = c.Start(); !started) {
            std::fprintf(stderr, "cannot start: %s\n", started.Message().c_str());
            return 1;
        }
        const double lineMs = 137 * 10 * 1000.0 / baud;
        // About three seconds a rate.
        const int rounds = std::clamp(int(3000 / lineMs), 20, 100);
        std::vector<double> ms;
        const double cpuBefore = CpuSeconds();
        for (int i = 0; i < rounds; ++i) {
            const auto t = Clock::now();
            if (c.Ask(WriteBlock(uint32_t(i) * 128, Pattern(uint8_t(i))), cmd::WriteBlockAck)
                    .empty()) {
                std::fprintf(stderr, "no answer at %u baud\n", baud);
                return 1;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        }
        const double cpuMs = (CpuSeconds() - cpuBefore) * 1000 / rounds;
        const double median = Percentile(ms, 0.5);
        const double high = Percentile(ms, 0.9);
        std::printf("  %6u  %6d  %9.2f  %9.2f  %9.2f  %6.3f  %6.3f  %7.3f\n", baud, rounds, lineMs,
                    median, high, median / lineMs, high / lineMs, cpuMs);
    }

    {
        SimClient c;
        if (const Result started = c.Start(); !started) {
            std::fprintf(stderr, "cannot start: %s\n", started.Message().c_str());
            return 1;
        }
        const int rounds = 2000;
        const auto t = Clock::now();
        for (int i = 0; i < rounds; ++i)
            if (c.Ask(StatusRequest(), cmd::Status).empty()) {
                std::fprintf(stderr, "status request %d unanswered\n", i);
                return 1;
            }
        const double s = std::chrono::duration<double>(Clock::now() - t).count();
        std::printf("unthrottled status round trips: %.0f a second (%.1f us each)\n", rounds / s,
                    s / rounds * 1e6);
    }

    {
        // Meter frames on, nobody connected: the device thread should sleep.
        SimulatorOptions o;
        VarnelSimulator sim(o);
        if (const Result started = sim.Start(); !started) {
            std::fprintf(stderr, "cannot start: %s\n", started.Message().c_str());
            return 1;
        }
        const double before = CpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double used = CpuSeconds() - before;
        std::printf("waiting for a client, 2 s: %.2f ms of CPU\n", used * 1000);
    }
    {
        // A client connected, meter frames at 20 a second.
        SimulatorOptions o;
        SimClient c(o);
        if (const Result started = c.Start(); !started) {
            std::fprintf(stderr, "cannot start: %s\n", started.Message().c_str());
            return 1;
        }
        c.Ask(StatusRequest(), cmd::Status);
        const double before = CpuSeconds();
        const std::vector<Frame> frames = c.Collect(2000);
        const double used = CpuSeconds() - before;
        std::printf("connected with meter frames, 2 s: %zu frames, %.2f ms of CPU "
                    "(simulator and port reader)\n",
                    frames.size(), used * 1000);
    }
    return 0;
}
