#include "app/app_options.h"

#include <cstdlib>

namespace varnel {

AppOptions ParseAppOptions(const std::vector<std::string>& args) {
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= args.size()) {
                o.error = a + " needs " + what + ".";
                return {};
            }
            return args[++i];
        };
        if (a == "--port") {
            o.port = value("a port name");
            if (!o.error.empty())
                break;
            if (o.port.empty())
                o.error = "--port needs a port name.";
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--close-after") {
            const std::string v = value("a number of seconds");
            if (!o.error.empty())
                break;
            char* end = nullptr;
            o.closeAfter = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end != '\0' || o.closeAfter < 0)
                o.error = "--close-after needs a number of seconds, not \"" + v + "\".";
        } else if (a == "--screenshot") {
            o.screenshot = value("a file name");
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            o.error = "Unknown option \"" + a + "\". Try --help.";
        }
        if (!o.error.empty())
            break;
    }
    if (o.error.empty() && o.demo && !o.port.empty())
        o.error = "--demo and --port cannot be used together.";
    return o;
}

std::string AppUsage() {
    return "Usage: varnel [--demo | --port NAME] [--close-after SECONDS] [--screenshot FILE]\n"
           "\n"
           "Controls the Varnel USB DAC and amplifier.\n"
           "\n"
           "  --port NAME           open the amplifier's port at start-up (ttyUSB0, /dev/ttyACM0,\n"
           "                        or any path) and reopen it by itself when the link is lost\n"
           "  --demo                start a simulated amplifier and connect to it\n"
           "  --close-after SECONDS close the program after that time (for scripts)\n"
           "  --screenshot FILE     with --close-after: save a PNG of the screen first\n"
           "  --help                show this text\n"
           "\n"
           "Without options no port is opened; choose one from the pop-up menu\n"
           "(right mouse button) under \"PortSetting\".\n";
}

} // namespace varnel
