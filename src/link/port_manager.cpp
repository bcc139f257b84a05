/*
 * Tries ports by opening and at once closing one separate port, and keeps extra names in the order
 * they came, each once.
 */
#include "link/port_manager.h"

#include <algorithm>

namespace varnel {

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
