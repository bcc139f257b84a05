// What the program does with the serial ports at start-up, from the PC
// settings' communication options and the command line: open a given port,
// look for the amplifier, or nothing. Looking is driven by the 25 ms tick
// on the probe port, so the windows stay live while each candidate is tried.
#pragma once

#include "panel/pc_setting_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

class PortManager;
class SerialPort;

enum class StartupAction { None, Open, Detect };
struct StartupPort {
    StartupAction action = StartupAction::None;
    std::string port;          // for Open
    bool autoRecovery = false; // the link's recovery from the start
    bool operator==(const StartupPort& o) const {
        return action == o.action && port == o.port && autoRecovery == o.autoRecovery;
    }
};

// `--port` wins and always recovers (as it did before the settings existed);
// then the default port when its box is checked; then Auto Detect.
StartupPort PlanStartupPort(const PcComSettings& settings, const std::string& commandLinePort);

// The ports Auto Detect tries: USB serial devices (ttyUSB*, ttyACM*) in the
// system's order, then the names the program was given.
std::vector<std::string> DetectCandidates(const PortManager& manager);

// Tries each candidate in turn on the probe port: opens it, sends the status
// request and waits up to `ticksPerPort` ticks for the status frame.
class PortDetector {
public:
    static constexpr int kTicksPerPort = 12; // 0.3 s: the amplifier answers within a tick

    PortDetector(SerialPort& probe, std::vector<std::string> candidates,
                 int ticksPerPort = kTicksPerPort);
    ~PortDetector();

    void Tick();
    bool Done() const { return done; }
    // The first candidate that answered; empty when none did.
    const std::string& Found() const { return found; }
    // Candidates that could not be opened, with the reason.
    const std::vector<std::string>& Skipped() const { return skipped; }

private:
    void OpenNext();

    SerialPort& probe;
    std::vector<std::string> candidates;
    int ticksPerPort;
    std::size_t index = 0;
    bool waiting = false;
    int ticksLeft = 0;
    bool done = false;
    std::string found;
    std::vector<std::string> skipped;
};

} // namespace varnel
