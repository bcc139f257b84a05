// Owner of the two serial ports and builder of the frames the live link sends.
#pragma once

#include "common/result.h"
#include "link/serial_port.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

class PortManager {
public:
    PortManager() = default;
    PortManager(const PortManager&) = delete;
    PortManager& operator=(const PortManager&) = delete;

    // Each builder returns false without building or writing when the link
    // port is closed. When `buffer` is given (room for the frame), the frame
    // is built there so the caller can log it.
    bool SendVolume(int32_t leftMdb, int32_t rightMdb, uint8_t* buffer = nullptr);
    bool SendMute(bool flag, uint8_t* buffer = nullptr);
    bool SendNFlag(bool flag, uint8_t* buffer = nullptr);
    bool SendCommand(uint8_t* buffer, uint8_t command, uint8_t argument);
    // Writes a frame built elsewhere (download, firmware) on the link port.
    bool SendFrame(const uint8_t* frame, std::size_t count);

    // Opens the probe port with `name` and closes it again: can it be
    // opened, and if not, why?
    Result ProbePort(const std::string& name, unsigned speed);

    // Names the program was given beyond what the system lists (a simulator's
    // link, a port named on the command line); offered in the port lists.
    void AddExtraPortName(const std::string& name);
    const std::vector<std::string>& ExtraPortNames() const { return extraPortNames; }

    SerialPort linkPort;
    SerialPort probePort;

private:
    std::vector<std::string> extraPortNames;
};

} // namespace varnel
