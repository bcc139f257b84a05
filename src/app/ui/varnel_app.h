// The application object: registers the picture handlers and shows the main
// window modelessly. Under GTK a modal window would take all input from the
// floating windows (the monitor's buttons, dragging), so the program instead
// lives as long as its main window: closing it ends the event loop.
#pragma once

#include "app/app_options.h"
#include "link/monitor_log_file.h"

#include <wx/app.h>

#include <memory>

namespace varnel {

class VarnelDialog;

class VarnelApp : public wxApp {
public:
    // The command line is read before the toolkit starts (see main.cpp).
    // `logFile` is the --log file, already opened, or nullptr.
    VarnelApp(AppOptions options, std::unique_ptr<MonitorLogFile> logFile = nullptr);
    ~VarnelApp() override;

    bool OnInit() override;

    // The windows' language: the PC settings' choice, or the desktop's
    // locale when they leave it to the system. Runs before the first window
    // is built; the real start-up and the window tests of the languages
    // share it.
    static void ChooseLanguage();

    // The start-up of the program: picture handlers, then the main window,
    // made `app`'s top window and shown. Window tests start through it too.
    // The main window's monitor takes `logFile`.
    static VarnelDialog* OpenMainWindow(wxApp& app, const AppOptions& options,
                                        std::unique_ptr<MonitorLogFile> logFile = nullptr);

private:
    AppOptions options;
    std::unique_ptr<MonitorLogFile> logFile;
};

} // namespace varnel
