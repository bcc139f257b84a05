#include "ampedit/ui/amp_setting_page.h"

namespace varnel {

AmpSettingPage::AmpSettingPage(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name) {}

} // namespace varnel
