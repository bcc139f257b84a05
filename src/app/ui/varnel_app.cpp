#include "app/ui/varnel_app.h"

#include "app/ui/varnel_dialog.h"

#include <wx/image.h>

#include <utility>

namespace varnel {

VarnelApp::VarnelApp(AppOptions options) : options(std::move(options)) {}

bool VarnelApp::OnInit() {
    // The toolkit's own command-line parsing (wxApp::OnInit) stays out: the
    // options were read before it started.
    OpenMainWindow(*this, options);
    return true;
}

VarnelDialog* VarnelApp::OpenMainWindow(wxApp& app, const AppOptions& options) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    auto* window = new VarnelDialog(nullptr, wxID_ANY, options);
    app.SetTopWindow(window);
    // Closing the window destroys it; the event loop ends with the last
    // top-level window, and the program with a clean exit status.
    app.SetExitOnFrameDelete(true);
    window->Show();
    return window;
}

} // namespace varnel
