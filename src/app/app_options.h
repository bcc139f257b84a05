// The program's command line, read before the toolkit starts so that --help,
// --version and a mistyped option need no display. Without options it opens
// no port.
#pragma once

#include <string>
#include <vector>

namespace varnel {

// The windows --panels opens at start, beside the front panel.
struct StartPanels {
    bool selector = false;
    bool meters = false; // both
    bool round = false;
    bool slide = false;
    bool monitor = false;
    bool operator==(const StartPanels& o) const {
        return selector == o.selector && meters == o.meters && round == o.round &&
               slide == o.slide && monitor == o.monitor;
    }
};

struct AppOptions {
    std::string port;             // --port NAME: open it at start-up, automatic recovery on
    bool demo = false;            // --demo: start a simulated amplifier and connect to it
    double closeAfterSeconds = 0; // --close-after SECONDS: close by itself (scripts, smoke tests)
    std::string screenshotFile;   // --screenshot FILE: a PNG of the screen once started (or
                                  // just before closing, with --close-after)
    std::string logFile;          // --log FILE: every monitor line appended to it as it happens
    StartPanels panels;           // --panels LIST
    std::string definitionFile;   // --definition FILE: the amplifier settings to start with
};

// What the command line asks for: either run with `options`, or print `text`
// (to stdout when the status is 0, else to stderr) and exit with `exitStatus`.
struct CommandLine {
    bool run = false;
    AppOptions options;
    int exitStatus = 0;
    std::string text;
};

// `args` without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "varnel 0.1.0": the project's version from the build.
std::string VersionLine();

} // namespace varnel
