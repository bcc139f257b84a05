// The command line is read before the toolkit starts: --help, --version and a
// mistyped option answer without a display.
#include "app/app_options.h"
#include "app/ui/varnel_app.h"

#include <wx/init.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const varnel::CommandLine line =
        varnel::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.run) {
        std::fputs(line.text.c_str(), line.exitStatus == 0 ? stdout : stderr);
        return line.exitStatus;
    }
    wxApp::SetInstance(new varnel::VarnelApp(line.options));
    return wxEntry(argc, argv);
}
