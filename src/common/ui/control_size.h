// A size given for a control in a window's layout is its minimum: where the
// theme needs more room for the control's text (GTK's padding, a larger
// font), the control grows to its best size, so nothing is clipped.
#pragma once

#include <wx/window.h>

#include <algorithm>

namespace varnel {

// Call again after the control's text changes (a choice given new entries):
// the best size is measured afresh each time.
inline void SetSizeAtLeast(wxWindow* control, wxSize minimum) {
    control->SetMinSize(wxDefaultSize);
    control->InvalidateBestSize();
    const wxSize best = control->GetBestSize();
    control->SetInitialSize(wxSize(std::max(minimum.x, best.x), std::max(minimum.y, best.y)));
}

} // namespace varnel
