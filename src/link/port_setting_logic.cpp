/*
 * Pure functions that turn a speed, a stored name or a link state into label text, result lines,
 * choice indexes and button states; they keep nothing between calls.
 */
#include "link/port_setting_logic.h"

#include <cstdio>

namespace varnel {

namespace {
// The rest is padded with zeros, so 115200 gives 115 and 200, and 9050 would give "9,050", not
// "9,50".
std::string Thousands(const char* format, unsigned value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value / 1000, value % 1000);
    return text;
}
} // namespace

std::string SpeedLabel(unsigned speed) {
    return Thousands(" %3u,%03u baud", speed);
}

unsigned SpeedAt(int index) {
    if (index < 1 || index >= static_cast<int>(kLinkSpeeds.size()))
        return kFallbackSpeed;
    return kLinkSpeeds[static_cast<std::size_t>(index)];
}

int SpeedIndexOf(unsigned speed) {
    for (std::size_t i = 0; i < kLinkSpeeds.size(); ++i)
        if (kLinkSpeeds[i] == speed)
            return static_cast<int>(i);
    // A port open at 1200, say, shows the entry for 115200.
    return kDefaultSpeedIndex;
}

std::string OpenSucceededText(const std::string& storedName, unsigned speed) {
    return "OPEN:SUCCESS " + storedName + Thousands(" / %u,%03u\n", speed);
}

std::string OpenFailedText(const std::string& reason) {
    std::string text = "OPEN:FAILED\n";
    if (!reason.empty()) {
        text += reason;
        // A reason that already ends its line gets no second newline.
        if (text.back() != '\n')
            text += '\n';
    }
    return text;
}

std::string CloseSucceededText() {
    return "CLOSE:SUCCESS\n";
}

std::string CloseNotOpenedText() {
    return "CLOSE:FAILED  (not opened)\n";
}

int AcceptedSelection(bool linkOpen, int accepted, int chosen) {
    return linkOpen ? accepted : chosen;
}

PortButtons ButtonsFor(const std::string& storedName, bool isOpen) {
    PortButtons b;
    const bool open = !storedName.empty() && isOpen;
    // Exactly one of the two buttons is live at a time.
    b.open = !open;
    b.close = open;
    return b;
}

} // namespace varnel
