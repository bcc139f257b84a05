#include "link/port_manager.h"

#include "link/frame_codec.h"

#include <algorithm>

namespace varnel {

namespace {

// Builds a frame of at most N bytes into the caller's buffer when given (so
// it can be logged), else into one of its own, and writes it on `port`.
// Nothing is built while the port is closed.
template <std::size_t N, typename Build>
bool BuildAndWrite(SerialPort& port, uint8_t* buffer, Build build) {
    if (!port.IsOpen())
        return false;
    uint8_t own[N];
    uint8_t* frame = buffer ? buffer : own;
    return port.Write(frame, build(frame));
}

} // namespace

bool PortManager::SendVolume(int32_t leftMdb, int32_t rightMdb, uint8_t* buffer) {
    return BuildAndWrite<kVolumeFrameLength>(
        linkPort, buffer, [&](uint8_t* f) { return BuildVolumeFrame(f, leftMdb, rightMdb); });
}

bool PortManager::SendMute(bool flag, uint8_t* buffer) {
    return BuildAndWrite<kShortFrameLength>(
        linkPort, buffer, [&](uint8_t* f) { return BuildFlagFrame(f, cmd::Mute, flag); });
}

bool PortManager::SendNFlag(bool flag, uint8_t* buffer) {
    return BuildAndWrite<kShortFrameLength>(
        linkPort, buffer, [&](uint8_t* f) { return BuildFlagFrame(f, cmd::NFlag, flag); });
}

bool PortManager::SendCommand(uint8_t* buffer, uint8_t command, uint8_t argument) {
    return BuildAndWrite<kShortFrameLength>(
        linkPort, buffer, [&](uint8_t* f) { return BuildShortFrame(f, command, argument); });
}

bool PortManager::SendFrame(const uint8_t* frame, std::size_t count) {
    return linkPort.IsOpen() && linkPort.Write(frame, count);
}

Result PortManager::ProbePort(const std::string& name, unsigned speed) {
    Result opened = probePort.Open(name, speed);
    probePort.Close();
    return opened;
}

void PortManager::AddExtraPortName(const std::string& name) {
    if (std::find(extraPortNames.begin(), extraPortNames.end(), name) == extraPortNames.end())
        extraPortNames.push_back(name);
}

} // namespace varnel
