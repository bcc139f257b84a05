// Waiting on a condition instead of sleeping a fixed time: polls every
// millisecond until the condition holds or the time-out passes, and says
// which. Use as ASSERT_TRUE(WaitUntil([&] { return ...; })).
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace varnel::test {

inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace varnel::test
