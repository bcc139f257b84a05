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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main() {
    std::printf("137-byte exchange ('D' of 134 bytes, 'd' of 3), median of 20:\n");
    for (unsigned baud : {9600u, 57600u, 115200u, 230400u}) {
        SimulatorOptions o = SimClient::QuietOptions();
        o.baud = baud;
        SimClient c(o);
        std::string error;
        if (!c.Start(&error)) {
            std::fprintf(stderr, "cannot start: %s\n", error.c_str());
            return 1;
        }
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i) {
            const auto t = Clock::now();
            if (c.Ask(WriteBlock(uint32_t(i) * 128, Pattern(uint8_t(i))), cmd::WriteBlockAck)
                    .empty()) {
                std::fprintf(stderr, "no answer at %u baud\n", baud);
                return 1;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        }
        const double line = 137 * 10 * 1000.0 / baud;
        const double took = Median(ms);
        std::printf("  %6u baud: %8.2f ms, line time %8.2f ms, ratio %.2f\n", baud, took, line,
                    took / line);
    }

    {
        SimClient c;
        std::string error;
        if (!c.Start(&error)) {
            std::fprintf(stderr, "cannot start: %s\n", error.c_str());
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
        std::string error;
        if (!sim.Start(&error)) {
            std::fprintf(stderr, "cannot start: %s\n", error.c_str());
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
        std::string error;
        if (!c.Start(&error)) {
            std::fprintf(stderr, "cannot start: %s\n", error.c_str());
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
