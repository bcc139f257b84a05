#include "sim_command_line.h"

#include "number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace varnel {

std::string SimCommandLine::Help() {
    return "Usage: varnel-sim [options]\n"
           "Simulates a Varnel amplifier on a pseudo-terminal. The device end's path is\n"
           "printed at start; open it (or --link) as the serial port.\n"
           "\n"
           "Line and files:\n"
           "  --link PATH              symbolic link to the device end (replaces an older\n"
           "                           link, removed on exit)\n"
           "  --log FILE               one line per frame: <seconds> <rx|tx> <hex bytes>\n"
           "  --eeprom-in FILE         start from this EEPROM image (up to 262144 bytes)\n"
           "  --eeprom-out FILE        write the EEPROM (262144 bytes) on exit and SIGUSR1\n"
           "  --flash-out FILE         write the flash (4 MiB) on exit and SIGUSR1\n"
           "Initial state:\n"
           "  --volume MDB|none        volume in thousandths of a dB (default -30000);\n"
           "                           none: report no volume\n"
           "  --mute                   start muted\n"
           "  --nflag 0|1              N flag (default 0)\n"
           "  --status-length N        length of the status frame, 26 to 255 (default 26)\n"
           "Behaviour:\n"
           "  --meter-rate N           meter frames a second, 0 for none (default 20)\n"
           "  --baud N                 emulate the line rate both ways: every byte takes\n"
           "                           10/N s (default 0, unthrottled)\n"
           "  --eeprom-write-ms N      time before a 'D' block is acknowledged (default 0)\n"
           "  --erase-ms-per-sector N  time an erase takes per 64 KiB sector (default 0)\n"
           "  --program-ms N           time before a 'T' block is acknowledged (default 0)\n"
           "  --demo-knob              turn the knob and press mute in a slow pattern\n"
           "  --seed N                 seed of the meter signal and the faults (default 1)\n"
           "Faults:\n"
           "  --silent                 send nothing at all\n"
           "  --silent-after SECONDS   go silent that long after start\n"
           "  --drop-every N           no answer to every N-th request\n"
           "  --corrupt-every N        a flipped or stray byte in every N-th frame sent\n"
           "  --erase-error CODE       answer erases with an 'i' frame carrying CODE\n"
           "  --hangup-after SECONDS   close the device end, as an unplugged device would\n"
           "  --return-after SECONDS   after a hang-up, come back on a new pseudo-terminal\n"
           "                           that much later (the link is re-pointed)\n"
           "\n"
           "Signals: SIGTERM and SIGINT end it, writing the memory files; SIGUSR1 writes\n"
           "them and goes on.\n"
           "\n"
           "Standard input takes one command a line:\n" +
           VarnelSimulator::CommandHelp();
}

SimCommandLine::Outcome SimCommandLine::Parse(const std::vector<std::string>& args,
                                              SimulatorOptions* o, std::string* error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        const std::size_t eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        auto flag = [&]() {
            if (hasValue) {
                *error = name + " takes no value";
                return false;
            }
            return true;
        };
        auto take = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                *error = name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto number = [&](long min, long max, long* v) {
            if (!take())
                return false;
            if (!ParseLong(value, min, max, v)) {
                *error = name + " takes a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + value + "\"";
                return false;
            }
            return true;
        };
        auto seconds = [&](double* v) {
            if (!take())
                return false;
            if (!ParseDouble(value, 0, 1e6, v)) {
                *error = name + " takes a time in seconds, not \"" + value + "\"";
                return false;
            }
            return true;
        };
        auto path = [&](std::string* v) {
            if (!take())
                return false;
            if (value.empty()) {
                *error = name + " needs a file name";
                return false;
            }
            *v = value;
            return true;
        };
        long n = 0;
        constexpr long kMaxMs = 3600 * 1000;
        if (name == "--help" || name == "-h") {
            return Outcome::ShowHelp;
        } else if (name == "--link") {
            if (!path(&o->linkPath))
                return Outcome::Error;
        } else if (name == "--log") {
            if (!path(&o->logPath))
                return Outcome::Error;
        } else if (name == "--eeprom-in") {
            if (!path(&o->eepromIn))
                return Outcome::Error;
        } else if (name == "--eeprom-out") {
            if (!path(&o->eepromOut))
                return Outcome::Error;
        } else if (name == "--flash-out") {
            if (!path(&o->flashOut))
                return Outcome::Error;
        } else if (name == "--volume") {
            if (!take())
                return Outcome::Error;
            if (value == "none") {
                o->hasVolume = false;
            } else if (ParseLong(value, -10000000, 10000000, &n)) {
                o->hasVolume = true;
                o->volumeMdb = static_cast<int32_t>(n);
            } else {
                *error = "--volume takes thousandths of a dB (-10000000 to 10000000) or none";
                return Outcome::Error;
            }
        } else if (name == "--mute") {
            if (!flag())
                return Outcome::Error;
            o->muted = true;
        } else if (name == "--nflag") {
            if (!number(0, 255, &n))
                return Outcome::Error;
            o->nFlag = static_cast<uint8_t>(n);
        } else if (name == "--status-length") {
            if (!number(26, 255, &n))
                return Outcome::Error;
            o->statusLength = static_cast<std::size_t>(n);
        } else if (name == "--meter-rate") {
            if (!number(0, 1000, &n))
                return Outcome::Error;
            o->meterRate = static_cast<int>(n);
        } else if (name == "--baud") {
            if (!number(0, 10000000, &n))
                return Outcome::Error;
            o->baud = static_cast<unsigned>(n);
        } else if (name == "--eeprom-write-ms") {
            if (!number(0, kMaxMs, &n))
                return Outcome::Error;
            o->eepromWriteMs = static_cast<int>(n);
        } else if (name == "--erase-ms-per-sector") {
            if (!number(0, kMaxMs, &n))
                return Outcome::Error;
            o->eraseMsPerSector = static_cast<int>(n);
        } else if (name == "--program-ms") {
            if (!number(0, kMaxMs, &n))
                return Outcome::Error;
            o->programMs = static_cast<int>(n);
        } else if (name == "--demo-knob") {
            if (!flag())
                return Outcome::Error;
            o->demoKnob = true;
        } else if (name == "--seed") {
            if (!number(0, std::numeric_limits<int32_t>::max(), &n))
                return Outcome::Error;
            o->seed = static_cast<uint32_t>(n);
        } else if (name == "--silent") {
            if (!flag())
                return Outcome::Error;
            o->silent = true;
        } else if (name == "--silent-after") {
            if (!seconds(&o->silentAfter))
                return Outcome::Error;
        } else if (name == "--drop-every") {
            if (!number(0, 1000000, &n))
                return Outcome::Error;
            o->dropEvery = static_cast<unsigned>(n);
        } else if (name == "--corrupt-every") {
            if (!number(0, 1000000, &n))
                return Outcome::Error;
            o->corruptEvery = static_cast<unsigned>(n);
        } else if (name == "--erase-error") {
            if (!number(0, 255, &n))
                return Outcome::Error;
            o->eraseError = static_cast<int>(n);
        } else if (name == "--hangup-after") {
            if (!seconds(&o->hangupAfter))
                return Outcome::Error;
        } else if (name == "--return-after") {
            if (!seconds(&o->returnAfter))
                return Outcome::Error;
        } else {
            *error = "unknown option " + args[i];
            return Outcome::Error;
        }
    }
    if (o->returnAfter >= 0 && o->hangupAfter < 0) {
        *error = "--return-after needs --hangup-after";
        return Outcome::Error;
    }
    return Outcome::Run;
}

} // namespace varnel
