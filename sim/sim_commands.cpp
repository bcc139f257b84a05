/*
 * Turns one line of operator text into calls on the simulator. Run splits the line into words,
 * looks the first one up in kCommands, checks whether an argument is allowed or missing, and calls
 * the handler of that row. Execute passes the real simulator and Check passes null, so both go
 * through the same lookup and parsing. A handler given null must still judge its argument but has
 * to return without touching a simulator. Help is laid out from the same table.
 */
#include "sim_commands.h"

#include "number_text.h"
#include "varnel_simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace varnel {

namespace {

using Reply = ResultOf<CommandReply>;

// Leaves quit false, so a row that should end the program has to build its CommandReply itself.
Reply Done(std::string text = {}) {
    return CommandReply{std::move(text), false};
}

// A failed ResultOf<T> is a different type for each T, so its message is moved into the one reply
// type the handlers share.
template <typename T> Reply Refused(const ResultOf<T>& parsed) {
    return Reply::Failure(parsed.Message());
}

// Every command checks its argument before it changes anything.
struct Command {
    const char* name;
    // Run reads this as well as Help: empty means no argument is accepted, a leading '[' means it
    // may be left out, and anything else makes it required.
    const char* arguments;
    const char* help; // nullptr: a quiet alias, not listed
    // With no simulator the argument is only checked.
    Reply (*run)(VarnelSimulator* sim, const std::string& name, const std::string& argument);
};

// Thousandths of a dB to text with three decimals: -12500 gives "-12.500 dB". The longest int32_t
// value needs 15 characters, so the buffer cannot cut it.
std::string FormatMdb(int32_t mdb) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f dB", mdb / 1000.0);
    return text;
}

std::string OnOff(bool on) {
    return on ? "on" : "off";
}

std::string StatusText(const SimulatorState& s) {
    std::ostringstream out;
    out << "volume " << (s.hasVolume ? FormatMdb(s.volumeMdb) : std::string("none")) << ", mute "
        << OnOff(s.muted) << ", nflag " << int(s.nFlag) << "\n";
    out << "line " << (s.plugged ? s.slavePath : "unplugged")
        << (!s.plugged        ? ""
            : s.clientPresent ? ", client connected"
                              : ", no client")
        << ", baud " << s.baud << ", meter-rate " << s.meterRate << "\n";
    // The two fault values are tested with >= 0 because 0 is a usable error code and a usable
    // address; a negative number means off.
    out << "faults: silent " << OnOff(s.silent) << ", drop-every " << s.dropEvery
        << ", corrupt-every " << s.corruptEvery << ", erase-error "
        << (s.eraseError >= 0 ? std::to_string(s.eraseError) : "off") << ", eeprom-fault "
        << (s.eepromFault >= 0 ? AddressText(static_cast<uint32_t>(s.eepromFault)) : "off")
        << ", short-reads " << OnOff(s.shortReads) << ", eeproms " << s.eeproms << "\n";
    const SimEngine::Stats& t = s.stats;
    const SimDevice::Counters& c = s.counters;
    out << "frames: received " << t.framesReceived << ", sent " << t.framesSent
        << ", answers dropped " << t.answersDropped << ", corrupted " << t.framesCorrupted
        << ", partial dropped " << t.partialsDropped << ", malformed " << c.malformed
        << ", unknown " << c.unknown << "\n";
    out << "memory: eeprom writes " << c.eepromWrites << ", reads " << c.eepromReads << ", erases "
        << c.erases << ", flash writes " << c.flashWrites << ", refreshes " << c.refreshes << "\n";
    return out.str();
}

// A switch or a count: the argument parsed, then handed to the simulator.
template <void (VarnelSimulator::*Set)(bool)>
Reply Switch(VarnelSimulator* sim, const std::string& name, const std::string& argument) {
    // Set is a template argument rather than a parameter, so each instance is a plain function
    // whose address fits Command::run.
    const ResultOf<bool> on = ParseOnOff(name, argument);
    if (!on)
        return Refused(on);
    if (sim)
        (sim->*Set)(*on);
    return Done();
}

// Max has to fit T, because the cast below narrows: nflag uses uint8_t with a limit of 1, while a
// limit above 255 there would let values wrap.
template <typename T, void (VarnelSimulator::*Set)(T), long Max>
Reply Count(VarnelSimulator* sim, const std::string& name, const std::string& argument) {
    const ResultOf<long> n = ParseWhole(name, argument, 0, Max);
    if (!n)
        return Refused(n);
    if (sim)
        (sim->*Set)(static_cast<T>(*n));
    return Done();
}

// "<number>|off": off hands -1 to `set`.
template <typename Parse, typename Set>
Reply NumberOrOff(const std::string& argument, Parse parse, Set set) {
    // Caught before the number parser sees the word. `set` is called during Check too, so the
    // function passed in has to test the simulator for null itself.
    if (argument == "off") {
        set(-1);
        return Done();
    }
    const auto number = parse();
    if (!number)
        return Refused(number);
    set(static_cast<long>(*number));
    return Done();
}

// Help lists the rows in this order. Run takes the first name that matches, so a second row with
// the same name would never be reached. The lambdas capture nothing, which is what lets them
// convert to the function pointer in Command.
const Command kCommands[] = {
    {"volume", "<dB>|none", "turn the knob (sends 'V'); none: report no volume",
     [](VarnelSimulator* sim, const std::string& name, const std::string& argument) {
         if (argument == "none") {
             if (sim)
                 sim->SetVolumeState(false, 0);
             return Done();
         }
         const ResultOf<double> db = ParseDecimal(name, argument, -200, 100, "dB", "none");
         if (!db)
             return Refused(db);
         // Rounded, not cut: 1.005 * 1000 comes out just under 1005 in binary, and a bare cast
         // would give 1004. The limits given to the parser keep the product between -200000 and
         // 100000.
         if (sim)
             sim->TurnKnob(static_cast<int32_t>(std::lround(*db * 1000)));
         return Done();
     }},
    {"mute", "on|off", "press the mute button (sends 'M')", Switch<&VarnelSimulator::PressMute>},
    {"nflag", "0|1", "set the N flag (no frame)", Count<uint8_t, &VarnelSimulator::SetNFlag, 1>},
    {"knob", "on|off", "the slow demonstration knob pattern",
     Switch<&VarnelSimulator::SetDemoKnob>},
    {"meter-rate", "<n>", "meter frames a second, 0 for none",
     Count<int, &VarnelSimulator::SetMeterRate, 1000>},
    {"baud", "<n>", "emulated line rate, 0 for unthrottled",
     Count<unsigned, &VarnelSimulator::SetBaud, 10000000>},
    {"silent", "on|off", "stop or resume sending anything", Switch<&VarnelSimulator::SetSilent>},
    {"drop-every", "<n>", "no answer to every n-th request (0: off)",
     Count<unsigned, &VarnelSimulator::SetDropEvery, 1000000>},
    {"corrupt-every", "<n>", "a flipped or stray byte in every n-th frame (0: off)",
     Count<unsigned, &VarnelSimulator::SetCorruptEvery, 1000000>},
    {"erase-error", "<code>|off", "answer erases with 'i' and this code",
     [](VarnelSimulator* sim, const std::string& name, const std::string& argument) {
         // The limit is 255 because SimDevice sends the code as a single byte.
         return NumberOrOff(
             argument, [&] { return ParseWhole(name, argument, 0, 255, "off"); },
             [&](long code) {
                 if (sim)
                     sim->SetEraseError(static_cast<int>(code));
             });
     }},
    {"eeprom-fault", "<addr>|off", "bit 0 of every byte written at addr inverted",
     [](VarnelSimulator* sim, const std::string& name, const std::string& argument) {
         return NumberOrOff(
             argument,
             [&] { return ParseAddress(name, argument, SimDevice::kEepromSize - 1, "off"); },
             [&](long address) {
                 if (sim)
                     sim->SetEepromFault(static_cast<int32_t>(address));
             });
     }},
    {"short-reads", "on|off", "answer reads ('U') with the address echo alone",
     Switch<&VarnelSimulator::SetShortReads>},
    {"hangup", "[seconds]", "unplug; come back after that long if given",
     [](VarnelSimulator* sim, const std::string& name, const std::string& argument) {
         // No argument and 0 are different requests: "hangup" calls the overload without a time,
         // while "hangup 0" passes zero seconds.
         if (argument.empty()) {
             if (sim)
                 sim->Hangup();
             return Done();
         }
         const ResultOf<double> seconds =
             ParseDecimal(name, argument, 0, 86400, "a time in seconds");
         if (!seconds)
             return Refused(seconds);
         if (sim)
             sim->Hangup(*seconds);
         return Done();
     }},
    {"return", "", "plug back in",
     [](VarnelSimulator* sim, const std::string&, const std::string&) {
         if (!sim)
             return Done();
         const Result back = sim->Return();
         // A successful Result has no CommandReply to offer, so Done supplies one; only a failure
         // is converted.
         return back ? Done() : Reply(back);
     }},
    {"save", "", "write the memory files now",
     [](VarnelSimulator* sim, const std::string&, const std::string&) {
         if (!sim)
             return Done();
         const Result saved = sim->SaveMemories();
         return saved ? Done() : Reply(saved);
     }},
    {"status", "", "show the device's state",
     [](VarnelSimulator* sim, const std::string&, const std::string&) {
         // Check arrives here without a simulator and gets an empty text, since there is no state
         // to describe.
         return Done(sim ? StatusText(sim->State()) : std::string());
     }},
    {"help", "", "this list",
     [](VarnelSimulator*, const std::string&, const std::string&) {
         return Done(SimCommands::Help());
     }},
    {"quit", "", "end the simulator",
     [](VarnelSimulator*, const std::string&, const std::string&) {
         // Stops nothing by itself: the flag goes back through Execute, and its caller acts on it.
         return Reply(CommandReply{{}, true});
     }},
    {"exit", "", nullptr,
     [](VarnelSimulator*, const std::string&, const std::string&) {
         return Reply(CommandReply{{}, true});
     }},
};

// Commands whose argument may be left out.
bool ArgumentOptional(const Command& c) {
    // True as well for commands that take no argument, so Run does not demand one from "status".
    // "[seconds]" is optional; "<n>" and "on|off" are not.
    return c.arguments[0] == '\0' || c.arguments[0] == '[';
}

} // namespace

std::string SimCommands::Help() {
    auto usage = [](const Command& c) {
        return std::string(c.name) + (c.arguments[0] ? std::string(" ") + c.arguments : "");
    };
    // A first pass finds the widest usage, so that the second can align the help column.
    std::size_t width = 0;
    for (const Command& c : kCommands)
        width = std::max(width, usage(c).size());
    std::string text = "commands:\n";
    for (const Command& c : kCommands) {
        if (!c.help)
            continue;
        std::string head = "  " + usage(c);
        // Two spaces of indent and at least two before the help. The widest usage, "eeprom-fault
        // <addr>|off", has 23 characters, so each head is padded to 27.
        head.resize(width + 4, ' ');
        text += head + c.help + "\n";
    }
    return text;
}

namespace {

Reply Run(VarnelSimulator* sim, const std::string& line) {
    std::istringstream in(line);
    // Words that are not there stay empty, and the tests below rely on that. Blanks around words
    // are skipped. One surplus word is enough to refuse a line, so the rest is not read.
    std::string word, argument, extra;
    in >> word >> argument >> extra;
    // A blank line succeeds and does nothing, for Check as for Execute.
    if (word.empty())
        return Done();
    for (const Command& c : kCommands) {
        if (word != c.name)
            continue;
        // "mute on off" is caught by the surplus word, "status now" by the empty argument list.
        if (!extra.empty() || (c.arguments[0] == '\0' && !argument.empty()))
            return Reply::Failure("too many arguments for " + word + "; try help");
        if (argument.empty() && !ArgumentOptional(c))
            return Reply::Failure(word + " takes " + c.arguments + "; try help");
        return c.run(sim, word, argument);
    }
    return Reply::Failure("unknown command " + word + "; try help");
}

} // namespace

ResultOf<CommandReply> SimCommands::Execute(const std::string& line) {
    return Run(&sim, line);
}

// Judges the text alone: "save" passes here because its handler returns early on null, although
// carrying it out can still fail. The reply's text and quit flag are dropped.
Result SimCommands::Check(const std::string& line) {
    const Reply checked = Run(nullptr, line);
    return checked ? Result::Success() : Result::Failure(checked.Message());
}

} // namespace varnel
