// The list of ports a user can pick from: every candidate that can be opened,
// with the open link port listed without probing it (it is held exclusively,
// so a probe would fail).
#pragma once

#include <string>
#include <vector>

namespace varnel {

class PortManager;

struct PortList {
    std::vector<std::string> names;
    int selection = -1; // the open link port, else the last entry; -1 when empty
};

// The serial devices this system has, by short name ("ttyUSB0"): entries of
// `sysClassTty` backed by a driver, USB and ACM devices first, legacy ttyS
// entries without a UART behind them left out.
std::vector<std::string> SystemSerialPorts(const std::string& sysClassTty = "/sys/class/tty");

// System ports followed by the manager's extra names, without repeats.
std::vector<std::string> CandidatePorts(const PortManager& manager);

PortList RefreshPortList(PortManager& manager, unsigned speed,
                         const std::vector<std::string>& candidates);
// The same over CandidatePorts(manager).
PortList RefreshPortList(PortManager& manager, unsigned speed);

} // namespace varnel
