// The application object: registers the picture handlers and shows the main
// window modelessly. Under GTK a modal window would take all input from the
// floating windows (the monitor's buttons, dragging), so the program instead
// lives as long as its main window: closing it ends the event loop.
#pragma once

#include "app/app_options.h"

#include <wx/app.h>

namespace varnel {

class VarnelDialog;

class VarnelApp : public wxApp {
public:
    // The command line is read before the toolkit starts (see main.cpp).
    explicit VarnelApp(AppOptions options);

    bool OnInit() override;

    // The start-up of the program: picture handlers, then the main window,
    // made `app`'s top window and shown. Window tests start through it too.
    static VarnelDialog* OpenMainWindow(wxApp& app, const AppOptions& options);

private:
    AppOptions options;
};

} // namespace varnel
