/*
 * Chooses the start-up action from the settings and runs the search for a port that answers. The
 * search is a state machine stepped by Tick: OpenNext opens a candidate and sends the request,
 * then later ticks read frames until a status frame comes or the time is up. Between ticks,
 * waiting means that the probe port is open on candidates[index].
 */
#include "panel/startup_port.h"

#include "link/frame_codec.h"
#include "link/port_list.h"
#include "link/port_manager.h"
#include "link/port_setting_logic.h"
#include "link/serial_port.h"

#include <algorithm>

namespace varnel {

namespace {

bool IsUsbSerial(const std::string& name) {
    return name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
}
} // namespace

StartupPort PlanStartupPort(const PcComSettings& settings, const std::string& commandLinePort) {
    if (!commandLinePort.empty())
        return {StartupAction::Open, commandLinePort, true};
    if (settings.defaultPortEnabled && !settings.defaultPort.empty())
        return {StartupAction::Open, settings.defaultPort, settings.autoRecovery};
    if (settings.autoDetect)
        return {StartupAction::Detect, "", settings.autoRecovery};
    return {StartupAction::None, "", settings.autoRecovery};
}

std::vector<std::string> DetectCandidates(const PortManager& manager) {
    std::vector<std::string> names;
    for (const std::string& name : SystemSerialPorts())
        if (IsUsbSerial(name))
            names.push_back(name);
    // The search covers names added in this loop too, so a name given twice is tried once.
    for (const std::string& extra : manager.ExtraPortNames())
        if (std::find(names.begin(), names.end(), extra) == names.end())
            names.push_back(extra);
    return names;
}

PortDetector::PortDetector(SerialPort& probePort, std::vector<std::string> names, int ticks)
    : probe(probePort), candidates(std::move(names)), ticksPerPort(ticks) {}

// A search can be dropped halfway; the port is only borrowed and must outlive the detector.
PortDetector::~PortDetector() {
    if (waiting)
        probe.Close();
}

void PortDetector::OpenNext() {
    // Candidates that fail are passed over within the same call, so one tick may try several.
    while (index < candidates.size()) {
        const Result opened = probe.Open(candidates[index], kDefaultLinkSpeed);
        if (opened) {
            uint8_t request[kFrameCapacity];
            const std::size_t n = BuildShortFrame(request, cmd::StatusRequest, 1);
            if (probe.Write(request, n)) {
                waiting = true;
                ticksLeft = ticksPerPort;
                return;
            }
            probe.Close();
            skipped.push_back(candidates[index] + ": the status request could not be sent");
        } else {
            skipped.push_back(candidates[index] + ": " + opened.Message());
        }
        ++index;
    }
    done = true;
}

void PortDetector::Tick() {
    if (done)
        return;
    if (!waiting) {
        OpenNext();
        return;
    }
    uint8_t frame[kFrameCapacity];
    std::size_t count = 0;
    while (probe.TakeFrame(frame, sizeof frame, &count)) {
        // Other frames are dropped; the length test comes first because frame[1] needs two bytes.
        if (count >= 2 && frame[1] == cmd::Status) {
            found = candidates[index];
            probe.Close();
            waiting = false;
            done = true;
            return;
        }
    }
    // The opening tick is not counted: with 12, the twelfth tick after it gives up and opens the
    // next candidate at once.
    if (--ticksLeft > 0)
        return;
    probe.Close();
    waiting = false;
    ++index;
    OpenNext();
}

} // namespace varnel
