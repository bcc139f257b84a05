/*
 * Turns the arguments into one CommandLine: either options to run with, or a text and an exit
 * status for the caller to print and use. Describe binds each option to a field of the result, so
 * parsing writes straight into it. The value checks and the --panels reader return an empty string
 * for acceptance and a reason for refusal, which reaches ParseCommandLine as a CLI11 exception.
 */
#include "app/app_options.h"

#include "app/app_version.h"

#include <CLI/CLI.hpp>

namespace varnel {

namespace {

// The toolkit's exit status for a command line it cannot understand.
constexpr int kUsageError = 2;

// The lambda keeps its own copy of `what`, since the validator runs long after this call has
// returned.
CLI::Validator Named(const std::string& what) {
    return CLI::Validator(
        [what](const std::string& value) {
            // An empty port or file name is the record's mark for "not given", so accepting --port
            // "" would silently drop the option.
            return value.empty() ? "needs " + what + ", not an empty one" : std::string();
        },
        "");
}

const CLI::Validator kSeconds(
    [](const std::string& value) {
        // A NaN is refused as well, because it fails the comparison; 0 passes and equals the
        // field's default.
        double seconds = -1;
        return CLI::detail::lexical_cast(value, seconds) && seconds >= 0
                   ? std::string()
                   : "needs a number of seconds, not \"" + value + "\"";
    },
    "");

// "selector,meters": each name sets its window; "all" sets every one.
std::string ReadPanels(const std::string& list, StartPanels* panels) {
    // A new window needs a row here, a field in StartPanels, and its name in the refusal below and
    // in the --panels help.
    static const struct {
        const char* name;
        bool StartPanels::*open;
    } kNames[] = {{"selector", &StartPanels::selector},
                  {"meters", &StartPanels::meters},
                  {"round", &StartPanels::round},
                  {"slide", &StartPanels::slide},
                  {"monitor", &StartPanels::monitor}};
    // Filled apart from *panels, so that a refused list changes nothing there.
    StartPanels read;
    std::size_t from = 0;
    // With <=, the empty name after a trailing comma is still read: "meters," has size 7, the
    // second round starts at 7, finds "" and refuses it. An empty list is refused the same way.
    while (from <= list.size()) {
        std::size_t to = list.find(',', from);
        if (to == std::string::npos)
            to = list.size();
        const std::string name = list.substr(from, to - from);
        bool known = name == "all";
        // No early exit on a match: "all" has to reach every row.
        for (const auto& n : kNames) {
            if (name == n.name || name == "all") {
                read.*n.open = true;
                known = true;
            }
        }
        if (!known)
            return "has no window \"" + name +
                   "\"; name selector, meters, round, slide, monitor or all, separated by commas";
        from = to + 1;
    }
    *panels = read;
    return {};
}

void Describe(CLI::App& app, AppOptions& o) {
    app.description("Controls the Varnel USB DAC and amplifier.");
    app.footer("Without options no port is opened; choose one from the pop-up menu\n"
               "(right mouse button) under \"PortSetting\". A port that is lost is\n"
               "reopened by itself. A bare port name is looked up in /dev.");
    app.get_formatter()->column_width(24);
    app.add_option("--port", o.port, "open the amplifier's port at start-up (e.g. ttyUSB0)")
        ->type_name("NAME")
        ->check(Named("a port name"));
    app.add_flag("--demo", o.demo, "start a simulated amplifier and connect to it");
    app.add_option("--close-after", o.closeAfterSeconds, "close the program after that time")
        ->type_name("SECONDS")
        ->check(kSeconds);
    app.add_option("--screenshot", o.screenshotFile,
                   "save a PNG of the screen once started (before closing with --close-after)")
        ->type_name("FILE")
        ->check(Named("a file name"));
    app.add_option("--log", o.logFile,
                   "append every monitor line (frames sent and received, messages) to FILE, "
                   "flushed per line")
        ->type_name("FILE")
        ->check(Named("a file name"));
    app.add_option("--definition", o.definitionFile,
                   "start with the amplifier settings of this definition file, as \"Load "
                   "Definition\" loads them")
        ->type_name("FILE")
        ->check(Named("a file name"));
    app.add_option_function<std::string>(
           "--panels",
           [&o](const std::string& list) {
               // ValidationError is a ParseError, so a refused list ends like any other usage
               // error.
               const std::string refusal = ReadPanels(list, &o.panels);
               if (!refusal.empty())
                   throw CLI::ValidationError("--panels", refusal);
           },
           "open these windows at start beside the front panel: selector, meters, round, "
           "slide, monitor, or all; separated by commas")
        ->type_name("LIST");
    app.set_version_flag("--version", VersionLine(), "print the version and exit");
}

} // namespace

std::string VersionLine() {
    return std::string("varnel ") + kVersion;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    CLI::App app("", "varnel");
    Describe(app, result.options);
    // CLI11 skips the first entry as the program name. The others point into `args`, which must
    // stay unchanged until parsing is done.
    std::vector<const char*> argv{"varnel"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    // Help and version requests are thrown too, as classes derived from ParseError. Their handlers
    // must come first, or --help would end with status 2 instead of 0.
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        // Checked here rather than by the parser, whose help would then list
        // the exclusion beside both options.
        if (result.options.demo && !result.options.port.empty())
            throw CLI::ValidationError("--demo and --port cannot be used together");
        result.run = true;
    } catch (const CLI::CallForHelp&) {
        result.text = app.help();
    } catch (const CLI::CallForVersion&) {
        result.text = VersionLine() + "\n";
    } catch (const CLI::ParseError& e) {
        result.exitStatus = kUsageError;
        result.text = std::string("varnel: ") + e.what() + ". Try --help.\n";
        // Parsing may have filled some fields before it failed, as --demo with --port does; the
        // caller gets defaults instead.
        result.options = AppOptions{};
    }
    return result;
}

} // namespace varnel
