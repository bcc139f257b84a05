// The application object: starts the main window and runs it modally for the
// whole life of the program.
#pragma once

#include "app/app_options.h"

#include <wx/app.h>

namespace varnel {

class VarnelApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    // Command-line options are the program's own; wx's parser stays out.
    bool OnCmdLineParsed(wxCmdLineParser&) override { return true; }
    void OnInitCmdLine(wxCmdLineParser&) override {}

private:
    AppOptions options;
};

} // namespace varnel
