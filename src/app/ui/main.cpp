// The command line is read before the toolkit starts: --help, --version and a
// mistyped option answer without a display. The --log file is opened here too,
// so a name that cannot be used stops the program before any window opens, and
// the file is ready before the start-up port's handshake.
#include "app/app_options.h"
#include "app/ui/varnel_app.h"
#include "common/ui/desktop_window.h"
#include "link/monitor_log_file.h"

#include <wx/init.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    const varnel::CommandLine line =
        varnel::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.run) {
        std::fputs(line.text.c_str(), line.exitStatus == 0 ? stdout : stderr);
        return line.exitStatus;
    }
    std::unique_ptr<varnel::MonitorLogFile> logFile;
    if (!line.options.logFile.empty()) {
        auto started = varnel::MonitorLogFile::Start(line.options.logFile, varnel::VersionLine(),
                                                     std::time(nullptr));
        if (!started) {
            std::fprintf(stderr, "varnel: %s\n", started.Message().c_str());
            return 1;
        }
        logFile = std::move(started.Value());
    }
    varnel::NameProgramForDesktop();
    wxApp::SetInstance(new varnel::VarnelApp(line.options, std::move(logFile)));
    return wxEntry(argc, argv);
}
