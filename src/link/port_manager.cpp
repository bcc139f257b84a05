#include "link/port_manager.h"

#include "link/frame_codec.h"

#include <algorithm>

namespace varnel {

bool PortManager::Send(const uint8_t* frame, std::size_t count) {
    return linkPort.Write(frame, count);
}

bool PortManager::SendVolume(int32_t leftMdb, int32_t rightMdb, uint8_t* buffer) {
    if (!linkPort.IsOpen())
        return false;
    uint8_t own[kVolumeFrameLength];
    uint8_t* f = buffer ? buffer : own;
    return Send(f, BuildVolumeFrame(f, leftMdb, rightMdb));
}

bool PortManager::SendMute(bool flag, uint8_t* buffer) {
    if (!linkPort.IsOpen())
        return false;
    uint8_t own[kShortFrameLength];
    uint8_t* f = buffer ? buffer : own;
    return Send(f, BuildFlagFrame(f, cmd::Mute, flag));
}

bool PortManager::SendNFlag(bool flag, uint8_t* buffer) {
    if (!linkPort.IsOpen())
        return false;
    uint8_t own[kShortFrameLength];
    uint8_t* f = buffer ? buffer : own;
    return Send(f, BuildFlagFrame(f, cmd::NFlag, flag));
}

bool PortManager::SendCommand(uint8_t* buffer, uint8_t command, uint8_t argument) {
    if (!linkPort.IsOpen())
        return false;
    uint8_t own[kShortFrameLength];
    uint8_t* f = buffer ? buffer : own;
    return Send(f, BuildShortFrame(f, command, argument));
}

bool PortManager::SendFrame(const uint8_t* frame, std::size_t count) {
    if (!linkPort.IsOpen())
        return false;
    return Send(frame, count);
}

Result PortManager::ProbePort(const std::string& name, unsigned speed) {
    if (!probePort.Open(name, speed))
        return Result::Failure(probePort.GetLastError());
    probePort.Close();
    return Result::Success();
}

void PortManager::AddExtraPortName(const std::string& name) {
    if (std::find(extraPortNames.begin(), extraPortNames.end(), name) == extraPortNames.end())
        extraPortNames.push_back(name);
}

} // namespace varnel
