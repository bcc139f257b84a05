#include "app/ui/varnel_app.h"

#include "app/ui/app_icon.h"
#include "app/ui/varnel_dialog.h"
#include "common/ui/translation.h"
#include "panel/pc_setting_record.h"

#include <wx/image.h>
#include <wx/toplevel.h>

#include <utility>

namespace varnel {

VarnelApp::VarnelApp(AppOptions options, std::unique_ptr<MonitorLogFile> logFile)
    : options(std::move(options)), logFile(std::move(logFile)) {}

VarnelApp::~VarnelApp() = default;

bool VarnelApp::OnInit() {
    // The toolkit's own command-line parsing (wxApp::OnInit) stays out: the
    // options were read before it started.
    ChooseLanguage();
    OpenMainWindow(*this, options, std::move(logFile));
    return true;
}

void VarnelApp::ChooseLanguage() {
    // The main window reads the whole file again and reports what is wrong
    // with it; here only the language counts.
    PcSettingRecord settings;
    (void)LoadPcSettings(DefaultPcSettingFile(), settings);
    UseLanguage(settings.language);
}

VarnelDialog* VarnelApp::OpenMainWindow(wxApp& app, const AppOptions& options,
                                        std::unique_ptr<MonitorLogFile> logFile) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // Idle and update-UI events go only to the windows that ask for them:
    // the meters repaint many times a second, and after each the toolkit
    // would otherwise hand both events to every control of every window.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    auto* window = new VarnelDialog(nullptr, wxID_ANY, options, std::move(logFile));
    // The front panel and the other floating windows are top-level windows of
    // their own, each shown by the desktop with its own icon.
    const wxIconBundle icons = AppIcons();
    for (wxWindow* each : wxTopLevelWindows)
        if (auto* topLevel = dynamic_cast<wxTopLevelWindow*>(each))
            topLevel->SetIcons(icons);
    app.SetTopWindow(window);
    // Closing the window destroys it; the event loop ends with the last
    // top-level window, and the program with a clean exit status.
    app.SetExitOnFrameDelete(true);
    window->Show();
    return window;
}

} // namespace varnel
