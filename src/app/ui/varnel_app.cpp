#include "app/ui/varnel_app.h"

#include "app/ui/varnel_dialog.h"

#include <wx/image.h>

#include <cstdio>
#include <cstdlib>

namespace varnel {

bool VarnelApp::OnInit() {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i].utf8_string());
    options = ParseAppOptions(args);
    if (options.help) {
        std::fputs(AppUsage().c_str(), stdout);
        std::exit(0);
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "varnel: %s\n", options.error.c_str());
        std::exit(2);
    }
    wxInitAllImageHandlers();
    return true;
}

int VarnelApp::OnRun() {
    // The main window is modal for the whole run; when its loop ends the
    // program ends, with a clean exit status.
    auto* dialog = new VarnelDialog(nullptr, wxID_ANY, options);
    SetTopWindow(dialog);
    dialog->ShowModal();
    dialog->Destroy();
    return 0;
}

} // namespace varnel
