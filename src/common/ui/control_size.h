// A size given for a control in a window's layout is its minimum: where the
// theme needs more room for the control's text (GTK's padding, a larger
// font), the control grows to its best size, so nothing is clipped.
#pragma once

#include <wx/display.h>
#include <wx/toplevel.h>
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

// The given size, or the best size where that is larger. A side the theme
// needs more for is left open, so the layout asks for the best size each time
// it lays the control out. Fixing the larger of the two now (as
// SetSizeAtLeast does) keeps what was measured before the theme styled the
// control: on a notebook page not yet shown a GTK text field measures 27
// pixels high, 39 once styled.
inline void GrowToBest(wxWindow* control, wxSize given) {
    control->InvalidateBestSize();
    const wxSize best = control->GetBestSize();
    control->SetMinSize(wxSize(given.x > best.x ? given.x : wxDefaultCoord,
                               given.y > best.y ? given.y : wxDefaultCoord));
}

// A window the toolkit sizes itself (GTK's file chooser takes the size it had
// last, or one worked out from its font) kept within the work area of the
// screen its parent is on, its title bar and frame included.
inline void LimitToScreen(wxTopLevelWindow* window) {
    wxWindow* parent = window->GetParent();
    const int index = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    // Room for the window manager's title bar and frame, which the toolkit
    // does not know before the window is first shown.
    constexpr int kFrameRoom = 48;
    window->SetMaxSize(wxSize(area.width - kFrameRoom / 2, area.height - kFrameRoom));
}

namespace detail {
// Calls `visit` on every window under `top` but the top-level ones (dialogs
// it owns), the innermost first.
template <typename Visit> void VisitInnermostFirst(wxWindow* top, const Visit& visit) {
    for (wxWindow* child : top->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        VisitInnermostFirst(child, visit);
        visit(child);
    }
}
} // namespace detail

// Gives every window under `top` that has a sizer its best size, innermost
// first. Call it once the controls are built and before the first layout: a
// panel made without a size starts at 20 x 20, and laying its children out in
// that room (a hidden notebook page's, above all) makes GTK report negative
// sizes as critical errors on the terminal. The best sizes are measured again
// afterwards: a text box measured before it is shown comes out shorter than
// the theme draws it, and the parents' sizers then place everything as
// before.
inline void FitChildrenToTheirSizers(wxWindow* top) {
    detail::VisitInnermostFirst(top, [](wxWindow* w) {
        if (w->GetSizer())
            w->Fit();
    });
    detail::VisitInnermostFirst(top, [](wxWindow* w) { w->InvalidateBestSize(); });
}

} // namespace varnel
