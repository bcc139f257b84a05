// The list of ports a user can pick from: every candidate that can be opened,
// with the open link port listed without probing it (it is held exclusively,
// so a probe would fail). Ports that are there but refuse to open are kept
// with their reason, so the user learns why a port is missing from the list
// (permission, another program holding it, not a serial device) instead of
// meeting an empty list.
#pragma once

#include "common/result.h"

#include <functional>
#include <string>
#include <vector>

namespace varnel {

class PortManager;

// A port that exists but could not be opened, and the reason in the user's
// words.
struct RefusedPort {
    std::string name;
    std::string reason;
    bool operator==(const RefusedPort& o) const { return name == o.name && reason == o.reason; }
};

struct PortList {
    std::vector<std::string> names;
    int selection = -1; // the open link port, else the last entry; -1 when empty
    std::vector<RefusedPort> refused;
};

// The serial devices this system has, by short name ("ttyUSB0"): entries of
// `sysClassTty` backed by a driver, USB and ACM devices first, legacy ttyS
// entries without a UART behind them left out.
std::vector<std::string> SystemSerialPorts(const std::string& sysClassTty = "/sys/class/tty");

// System ports followed by the manager's extra names, without repeats.
std::vector<std::string> CandidatePorts(const PortManager& manager);

// Can the port of this name be opened now, and if not, why?
using PortProbe = std::function<Result(const std::string& name)>;
// Is there anything at this full path ("/dev/ttyUSB0")? A missing candidate
// is simply left out: it is not a port of this system.
using PathExists = std::function<bool(const std::string& fullName)>;

// The rule of the list. `openLinkName` is the full name of the open link port,
// empty when the link is closed.
PortList BuildPortList(const std::vector<std::string>& candidates, const std::string& openLinkName,
                       const PortProbe& probe, const PathExists& exists);

// The rule applied to the real ports, probing at `speed` on the manager's
// probe port; `openLinkName` as for BuildPortList (the link session's
// ListPorts fills it in).
PortList RefreshPortList(PortManager& manager, const std::string& openLinkName, unsigned speed,
                         const std::vector<std::string>& candidates);
// The same over CandidatePorts(manager).
PortList RefreshPortList(PortManager& manager, const std::string& openLinkName, unsigned speed);

// What a result box says about a list: for each refused port a
// "LIST:CANNOT OPEN name" line and its reason; when nothing at all was found,
// a line saying so with what to check. Empty when every port is listed.
std::string PortListReport(const PortList& list);

} // namespace varnel
