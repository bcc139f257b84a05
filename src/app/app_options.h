// The program's command-line options. Without any, it opens no port.
#pragma once

#include <string>
#include <vector>

namespace varnel {

struct AppOptions {
    std::string port;       // --port NAME: open it at start-up, automatic recovery on
    bool demo = false;      // --demo: start a simulated amplifier and connect to it
    double closeAfter = 0;  // --close-after SECONDS: close by itself (smoke tests)
    std::string screenshot; // --screenshot FILE: save the screen before closing
    bool help = false;
    std::string error; // set when the arguments cannot be understood
};

AppOptions ParseAppOptions(const std::vector<std::string>& args);
std::string AppUsage();

} // namespace varnel
