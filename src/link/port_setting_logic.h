// What the port settings dialog decides and writes, without the window: the
// speed table and its labels, the lines of the result box, the rule that keeps
// the port and speed choices fixed while the link is open, and which buttons
// are live. OPEN and CLOSE there also switch automatic recovery on and off, so
// a port closed by hand stays closed.
#pragma once

#include <array>
#include <string>

namespace varnel {

// The amplifier's own speed: the link's wherever a user has not chosen
// another (the start-up port, the power dialog, Auto Detect, varnelctl).
constexpr unsigned kDefaultLinkSpeed = 115200;
constexpr std::array<unsigned, 6> kLinkSpeeds = {9600,  19200, 38400, 57600, kDefaultLinkSpeed,
                                                 230400};
constexpr int kDefaultSpeedIndex = 4;
static_assert(kLinkSpeeds[kDefaultSpeedIndex] == kDefaultLinkSpeed);
constexpr unsigned kFallbackSpeed = 9600;

// " 115,200 baud", "   9,600 baud".
std::string SpeedLabel(unsigned speed);
// The speed at a choice index; 9600 for index 0, a negative index (nothing
// chosen) or one past the table.
unsigned SpeedAt(int index);
// The choice index of `speed`, so the choice shows the speed a port is open
// at; the default entry for a speed the table does not have.
int SpeedIndexOf(unsigned speed);

// "OPEN:SUCCESS /dev/ttyUSB0 / 9,600\n" from the link port's stored name and speed.
std::string OpenSucceededText(const std::string& storedName, unsigned speed);
// "OPEN:FAILED\n", then the port's own explanation on a line of its own.
std::string OpenFailedText(const std::string& reason);
std::string CloseSucceededText();
std::string CloseNotOpenedText();

// A choice changed while the link is open snaps back to what was accepted;
// otherwise the new selection is accepted. Returns the selection to keep.
int AcceptedSelection(bool linkOpen, int accepted, int chosen);

struct PortButtons {
    bool open = true;
    bool close = false;
};
// The link counts as open only when it has a stored name and is open.
PortButtons ButtonsFor(const std::string& storedName, bool isOpen);

} // namespace varnel
