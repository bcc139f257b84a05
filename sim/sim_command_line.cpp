/*
 * Declares the simulator's options with CLI11 and turns an argument list into filled options, a
 * request for help or version, or an error message. MakeApp() builds the parser around pointers
 * into one SimulatorOptions, which must outlive it. During the parse the option callbacks read
 * their text with the shared number parsers, and Take() turns a refusal into a CLI11 exception.
 * Parse() catches that and hands the message back as a failed result.
 */
#include "sim_command_line.h"

#include "number_text.h"
#include "sim_commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <limits>
#include <memory>

#ifndef VARNEL_VERSION
#define VARNEL_VERSION "0.1.0"
#endif

namespace varnel {

namespace {

constexpr long kMaxMs = 3600 * 1000;
// A refusal prints this limit through %g, as 1e+06.
constexpr double kMaxSeconds = 1e6;

// Option descriptions start at this column and are wrapped to 80.
constexpr std::size_t kHelpColumn = 28;

// Breaks at spaces only, so a word longer than the width gets a line to itself.
std::string Wrapped(const std::string& text) {
    constexpr std::size_t kWidth = 80 - kHelpColumn;
    std::string out;
    std::size_t lineStart = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find(' ', from);
        if (to == std::string::npos)
            to = text.size();
        // The 1 counts the space before the word. With 48 characters on the line, a word of 3 just
        // fills the width of 52 and a word of 4 starts a new line.
        if (out.size() > lineStart && out.size() - lineStart + 1 + (to - from) > kWidth) {
            out += '\n';
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += ' ';
        }
        out += text.substr(from, to - from);
        // After the last word this lies past the end of the text, which ends the loop.
        from = to + 1;
    }
    return out;
}

// An option whose value is read by `read`, which throws
// CLI::ValidationError with our own message when the text does not fit.
CLI::Option* AddValue(CLI::App& app, const std::string& name, const char* typeName,
                      const char* help, std::function<void(const std::string&)> read) {
    return app.add_option_function<std::string>(name, std::move(read), Wrapped(help))
        ->type_name(typeName);
}

// ValidationError derives from ParseError, so the message thrown here reaches the last catch in
// Parse(). The throw also leaves the calling lambda before it assigns its target.
template <typename T> T Take(const ResultOf<T>& parsed) {
    if (!parsed)
        throw CLI::ValidationError(parsed.Message());
    return *parsed;
}

// T must be able to hold min to max, because the cast from long checks nothing.
template <typename T>
void AddWhole(CLI::App& app, const std::string& name, const char* typeName, long min, long max,
              T* target, const char* help) {
    // The callback runs during the parse, after AddWhole() has returned, so it keeps copies of the
    // name and limits. Only target points outside, into the options given to MakeApp().
    AddValue(app, name, typeName, help, [=](const std::string& text) {
        *target = static_cast<T>(Take(ParseWhole(name, text, min, max)));
    });
}

CLI::Option* AddSeconds(CLI::App& app, const std::string& name, double* target, const char* help) {
    return AddValue(app, name, "SECONDS", help, [=](const std::string& text) {
        *target = Take(ParseDecimal(name, text, 0, kMaxSeconds, "a time in seconds"));
    });
}

void AddPath(CLI::App& app, const std::string& name, const char* typeName, std::string* target,
             const char* help) {
    AddValue(app, name, typeName, help, [=](const std::string& text) {
        // Refuses an empty argument, such as --log "" from an unset shell variable. Whether the
        // file can be opened is not tested here.
        if (text.empty())
            throw CLI::ValidationError(name + " needs a file name");
        *target = text;
    });
}

void AddFlag(CLI::App& app, const std::string& name, bool* target, const char* help) {
    // The flag writes straight to the bool it is bound to. Without the override, --mute=false is
    // an error, so a flag can only switch its setting on.
    app.add_flag(name, *target, Wrapped(help))->disable_flag_override();
}

std::unique_ptr<CLI::App> MakeApp(SimulatorOptions* o) {
    auto app = std::make_unique<CLI::App>(
        "Simulates a Varnel amplifier on a pseudo-terminal. The device end's path is\n"
        "printed at start; open it (or --link) as the serial port.",
        "varnel-sim");
    // A repeated option takes its last value, as the shell's habit has it.
    app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app->set_version_flag("--version", SimCommandLine::Version(), "print the version and exit");
    app->get_help_ptr()->description("print this help and exit");
    // Wrapped() computes its width from this same column; the two must agree or descriptions would
    // miss the 80-column edge.
    app->get_formatter()->column_width(kHelpColumn);
    CLI::App& a = *app;

    // CLI11 copies the defaults into an option when it is added, so a group must be named before
    // its options and holds until the next one is named.
    a.option_defaults()->group("Line and files");
    AddPath(a, "--link", "PATH", &o->linkPath,
            "symbolic link to the device end (replaces an older link, removed on exit)");
    AddPath(a, "--log", "FILE", &o->logPath, "one line per frame: <seconds> <rx|tx> <hex bytes>");
    AddPath(a, "--script", "FILE", &o->scriptPath,
            "run the commands of FILE at their times: one \"<seconds> <command>\" a line, from "
            "the start; a last \"<seconds> loop\" repeats the script");
    AddPath(a, "--eeprom-in", "FILE", &o->eepromIn,
            "start from this EEPROM image (up to 262144 bytes)");
    AddPath(a, "--eeprom-out", "FILE", &o->eepromOut,
            "write the EEPROM (262144 bytes) on exit and SIGUSR1; its folder must be writable");
    AddPath(a, "--flash-out", "FILE", &o->flashOut,
            "write the flash (4 MiB) on exit and SIGUSR1; its folder must be writable");

    a.option_defaults()->group("Initial state");
    AddValue(a, "--volume", "MDB|none",
             "volume in thousandths of a dB (default -30000); none: report no volume",
             [o](const std::string& text) {
                 // The word is tested before the number parser, which would refuse it. With "none"
                 // the stored volumeMdb stays as it was and only hasVolume changes.
                 o->hasVolume = text != "none";
                 if (o->hasVolume)
                     o->volumeMdb = static_cast<int32_t>(
                         Take(ParseWhole("--volume", text, -10000000, 10000000, "none")));
             });
    AddFlag(a, "--mute", &o->muted, "start muted");
    // With limits one apart, a wrong value is refused as "--nflag takes 0 or 1".
    AddWhole(a, "--nflag", "0|1", 0, 1, &o->nFlag, "N flag (default 0)");
    AddWhole(a, "--status-length", "N", 26, 134, &o->statusLength,
             "length of the status frame, 26 to 134 (default 26)");
    AddWhole(a, "--eeproms", "1|2", 1, 2, &o->eeproms,
             "128 KiB EEPROMs fitted (default 2); with 1, addresses from 0x020000 wrap to "
             "0x000000, as on an amplifier whose top address line is not decoded");

    a.option_defaults()->group("Behaviour");
    AddWhole(a, "--meter-rate", "N", 0, 1000, &o->meterRate,
             "meter frames a second, 0 for none (default 20)");
    // At 9600 a byte takes about 1.04 ms, so 26 bytes take about 27 ms.
    AddWhole(a, "--baud", "N", 0, 10000000, &o->baud,
             "emulate the line rate both ways: every byte takes 10/N s (default 0, unthrottled)");
    AddWhole(a, "--eeprom-write-ms", "N", 0, kMaxMs, &o->eepromWriteMs,
             "time before a 'D' block is acknowledged (default 0)");
    AddWhole(a, "--erase-ms-per-sector", "N", 0, kMaxMs, &o->eraseMsPerSector,
             "time an erase takes per 64 KiB sector (default 0)");
    AddWhole(a, "--program-ms", "N", 0, kMaxMs, &o->programMs,
             "time before a 'T' block is acknowledged (default 0)");
    AddFlag(a, "--demo-knob", &o->demoKnob, "turn the knob and press mute in a slow pattern");
    AddWhole(a, "--seed", "N", 0, std::numeric_limits<int32_t>::max(), &o->seed,
             "seed of the meter signal and the faults (default 1)");

    a.option_defaults()->group("Faults");
    AddFlag(a, "--silent", &o->silent, "send nothing at all");
    AddSeconds(a, "--silent-after", &o->silentAfter, "go silent that long after start");
    AddWhole(a, "--drop-every", "N", 0, 1000000, &o->dropEvery, "no answer to every N-th request");
    AddWhole(a, "--corrupt-every", "N", 0, 1000000, &o->corruptEvery,
             "a flipped or stray byte in every N-th frame sent");
    AddWhole(a, "--erase-error", "CODE", 0, 255, &o->eraseError,
             "answer erases with an 'i' frame carrying CODE");
    AddValue(a, "--eeprom-fault", "ADDR",
             "a bad EEPROM cell: every byte a 'D' block writes at ADDR (decimal or 0x hex) is "
             "stored with bit 0 inverted",
             [o](const std::string& text) {
                 // Addresses count from 0, so the last valid one is the size less 1.
                 o->eepromFault = static_cast<int32_t>(
                     Take(ParseAddress("--eeprom-fault", text, SimDevice::kEepromSize - 1)));
             });
    AddFlag(a, "--short-reads", &o->shortReads,
            "answer EEPROM reads ('U') with the address echo only, no data");
    AddSeconds(a, "--hangup-after", &o->hangupAfter,
               "close the device end, as an unplugged device would");
    // Zero is a valid time and a negative one is refused, which leaves negative values free to
    // mean "not given" in Parse().
    AddSeconds(a, "--return-after", &o->returnAfter,
               "after the hang-up of --hangup-after, come back on a new pseudo-terminal that "
               "much later (the link is re-pointed)");

    // The command list comes from SimCommands, so this help follows changes made there.
    a.footer("Signals: SIGTERM and SIGINT end it, writing the memory files; SIGUSR1 writes\n"
             "them and goes on.\n"
             "Exit status: 0 normally, 1 when it cannot start (or a memory file could not be\n"
             "written at the end), 2 for a wrong option.\n"
             "\n"
             "Standard input takes one command a line:\n" +
             SimCommands::Help());
    return app;
}

} // namespace

std::string SimCommandLine::Version() {
    return std::string("varnel-sim ") + VARNEL_VERSION;
}

std::string SimCommandLine::Help() {
    // Nothing is parsed here, so this only gives the option pointers something to point at.
    SimulatorOptions ignored;
    return MakeApp(&ignored)->help();
}

// args must not include the program name, which this form of the CLI11 parse would take for an
// argument. *options changes only when the result is Run.
ResultOf<SimCommandLine::Action> SimCommandLine::Parse(const std::vector<std::string>& args,
                                                       SimulatorOptions* options) {
    // Working on a copy keeps the caller's values for options not given, and leaves them untouched
    // if a later argument is refused.
    SimulatorOptions parsed = *options;
    const std::unique_ptr<CLI::App> app = MakeApp(&parsed);
    // CLI11 takes a vector of arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CLI11 reports help and version as exceptions that also derive from ParseError, so they
        // must be caught before it or they would count as errors.
        return Action::ShowHelp;
    } catch (const CLI::CallForVersion&) {
        return Action::ShowVersion;
    } catch (const CLI::ParseError& e) {
        return ResultOf<Action>::Failure(e.what());
    }
    // Checked after the whole parse, so the two options may come in either order. A hang-up time
    // already set in the caller's options counts too.
    if (parsed.returnAfter >= 0 && parsed.hangupAfter < 0)
        return ResultOf<Action>::Failure("--return-after needs --hangup-after");
    *options = parsed;
    return Action::Run;
}

} // namespace varnel
