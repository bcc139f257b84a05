// What the window benchmarks share: running the event loop for a while, and
// timing a step many times with the percentiles of the result.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace varnel::test {

// Dispatches whatever the toolkit has to do (paints, timers, posted calls)
// for about `ms` milliseconds.
inline void PumpFor(wxGUIEventLoop& loop, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (loop.Pending())
            loop.Dispatch();
        loop.DispatchTimeout(1);
        wxTheApp->ProcessPendingEvents();
    }
}

// The value below which the fraction p (0 to 1) of the samples lie.
inline double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[static_cast<std::size_t>(p * (samples.size() - 1))];
}

// Wall time of each of `runs` calls of `step`, in microseconds.
inline std::vector<double> TimeEachUs(int runs, const std::function<void()>& step) {
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return us;
}

} // namespace varnel::test
