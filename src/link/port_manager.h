// The probe port, with which the port lists and Auto Detect try a port
// without touching the link, and the names the program was given beyond what
// the system lists. The link's own port is the link session's.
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

    // Opens the probe port with `name` and closes it again: can it be
    // opened, and if not, why?
    Result ProbePort(const std::string& name, unsigned speed);

    // Names the program was given beyond what the system lists (a simulator's
    // link, a port named on the command line); offered in the port lists.
    void AddExtraPortName(const std::string& name);
    const std::vector<std::string>& ExtraPortNames() const { return extraPortNames; }

    SerialPort probePort;

private:
    std::vector<std::string> extraPortNames;
};

} // namespace varnel
