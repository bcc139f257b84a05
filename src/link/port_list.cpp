/*
 * Finds serial ports and sorts them into ones that can be opened and ones that refuse. Names come
 * from the tty class directory, extra names from the manager follow, and BuildPortList probes them
 * in turn, apart from the link already open. The probe and the existence check are passed in, so
 * that step depends on no real device. PortListReport then turns the refusals, or an empty result,
 * into text.
 */
#include "link/port_list.h"

#include "link/port_manager.h"
#include "link/serial_device.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

namespace varnel {

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

int Rank(const std::string& name) {
    if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0)
        return 0;
    return 1;
}

// Natural order so ttyUSB2 comes before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
    // For ttyUSB2 and ttyUSB10 the letters match pairwise, then the digit runs are compared as 2
    // and 10.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isdigit((unsigned char)a[i]) && isdigit((unsigned char)b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && isdigit((unsigned char)a[ie]))
                ++ie;
            while (je < b.size() && isdigit((unsigned char)b[je]))
                ++je;
            // Nine digits fit in any long, so std::stol cannot throw for a long run of digits.
            const long na = std::stol(a.substr(i, std::min<std::size_t>(ie - i, 9)));
            const long nb = std::stol(b.substr(j, std::min<std::size_t>(je - j, 9)));
            if (na != nb)
                return na < nb;
            // Runs of equal value may differ in length, as 1 and 01 do, so each index moves past
            // its own run.
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // At least one name has run out; the one with less left comes first, so ttyS sorts before
    // ttyS0.
    return a.size() - i < b.size() - j;
}

} // namespace

std::vector<std::string> SystemSerialPorts(const std::string& sysClassTty) {
    std::vector<std::string> found;
    DIR* dir = opendir(sysClassTty.c_str());
    // A directory that cannot be opened gives an empty list, not an error.
    if (!dir)
        return found;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        const std::string base = sysClassTty + "/" + name;
        // Virtual terminals and pseudo-terminals have no device behind them.
        if (!Exists(base + "/device/driver"))
            continue;
        // The 8250 driver registers ttyS ports whether or not a UART is
        // there; an absent one reads as type 0.
        if (name.rfind("ttyS", 0) == 0 && Exists(base + "/type") &&
            ReadFirstLine(base + "/type") == "0")
            continue;
        found.push_back(name);
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        const int ra = Rank(a), rb = Rank(b);
        return ra != rb ? ra < rb : NaturalLess(a, b);
    });
    return found;
}

std::vector<std::string> CandidatePorts(const PortManager& manager) {
    std::vector<std::string> all = SystemSerialPorts();
    for (const std::string& extra : manager.ExtraPortNames()) {
        // A port known to both sources is listed once, at its system position.
        if (std::find(all.begin(), all.end(), extra) == all.end())
            all.push_back(extra);
    }
    return all;
}

PortList BuildPortList(const std::vector<std::string>& candidates, const std::string& openLinkName,
                       const PortProbe& probe, const PathExists& exists) {
    PortList list;
    for (const std::string& name : candidates) {
        const std::string full = SerialDevice::FullName(name);
        // The open link is listed without a probe, and the size before the push is its index:
        // after two names it gets 2.
        if (!openLinkName.empty() && full == openLinkName) {
            list.selection = static_cast<int>(list.names.size());
            list.names.push_back(name);
            continue;
        }
        const Result opened = probe(name);
        // A name that fails to open is reported only if its path exists; otherwise it is dropped
        // without a word.
        if (opened)
            list.names.push_back(name);
        else if (exists(full))
            list.refused.push_back({name, opened.Message()});
    }
    // Without the open link in the list, the last usable name is selected: of three, index 2.
    if (!list.names.empty() && list.selection < 0)
        list.selection = static_cast<int>(list.names.size()) - 1;
    return list;
}

PortList RefreshPortList(PortManager& manager, const std::string& openLinkName, unsigned speed,
                         const std::vector<std::string>& candidates) {
    return BuildPortList(
        candidates, openLinkName,
        [&](const std::string& name) { return manager.ProbePort(name, speed); }, Exists);
}

PortList RefreshPortList(PortManager& manager, const std::string& openLinkName, unsigned speed) {
    return RefreshPortList(manager, openLinkName, speed, CandidatePorts(manager));
}

std::string PortListReport(const PortList& list) {
    std::string text;
    for (const RefusedPort& port : list.refused)
        text += "LIST:CANNOT OPEN " + port.name + "\n" + port.reason + "\n";
    // Refusals alone already explain an empty list, so this text appears only when nothing was
    // refused either.
    if (list.names.empty() && list.refused.empty())
        text = "LIST:NO PORT FOUND\nNo serial port was found. Is the amplifier plugged in and "
               "switched on?\n";
    return text;
}

} // namespace varnel
