// Shared helpers for window tests: they run real windows under Xvfb.
#pragma once

#include <functional>
#include <string>

namespace varnel::test {

// Runs the event loop (timers, paints, posted calls) until `done` holds or
// `timeoutMs` passes; returns whether it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
// Modal dialogs opened by code under test are answered at once with
// wxID_OK (a message box's default); this records the last one seen.
struct ModalSeen {
    int count = 0;
    std::string title;
    std::string message; // for message boxes
};
ModalSeen& LastModal();

// Runs the event loop for about `ms` milliseconds.
void PumpEvents(int ms = 50);

} // namespace varnel::test
