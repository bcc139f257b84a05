/*
 * Drawing, layout and spin-button helpers for small windows that control a volume. The free
 * functions keep no state: they draw on the given device context or size, place and enable the
 * given controls. GridSpin does keep state between events. An arrow press runs the step callback
 * at once, and one posted call later puts the volume, read afresh through the other callback, back
 * on the button.
 */
#include "panel/ui/panel_widgets.h"

#include "common/ui/translation.h"
#include "panel/volume_grid.h"

#include <wx/dc.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>

namespace varnel {

// The same ring is drawn twice, first one pixel to the lower right and then in place, so the
// second covers all of the first but its shadow edge. Angles run counter-clockwise from three
// o'clock, so arcs from about 40 to 230 degrees light the upper left rim.
void DrawRoundKnob(wxDC& dc, wxPoint c, int r, const wxColour& background, bool enabled) {
    dc.SetPen(wxPen(wxColour(192, 192, 192), 2));
    dc.SetBrush(wxBrush(background));
    dc.DrawEllipse(c.x + 1 - r, c.y + 1 - r, 2 * r, 2 * r);
    dc.DrawEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
    dc.SetPen(wxPen(*wxWHITE, 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawEllipticArc(c.x + 1 - r, c.y + 1 - r, 2 * r - 3, 2 * r - 3, 40, 230);
    dc.DrawEllipticArc(c.x + 2 - r, c.y + 2 - r, 2 * r - 4, 2 * r - 4, 45, 225);
    if (!enabled) {
        // Hatched, as a control greyed out.
        dc.SetPen(*wxTRANSPARENT_PEN);
        // Inset by 3 so the hatch stays inside the ring: with r = 20 the ring's box is 40 wide and
        // the hatch's 34.
        dc.SetBrush(wxBrush(wxColour(160, 160, 160), wxBRUSHSTYLE_BDIAGONAL_HATCH));
        dc.DrawEllipse(c.x + 3 - r, c.y + 3 - r, 2 * r - 6, 2 * r - 6);
    }
}

void ShowLinkState(wxWindow* window, const std::vector<wxWindow*>& controls, bool linked) {
    for (wxWindow* control : controls)
        control->Enable(linked);
    if (linked)
        window->UnsetToolTip();
    else
        window->SetToolTip(
            _("No link to the amplifier: the volume cannot change until the link is back."));
}

wxSize PlaceRows(const std::vector<std::vector<Placed>>& rows, wxSize minimum) {
    constexpr int kGap = 2;
    int rowTop = 0; // lowest bottom of the rows above
    wxSize extent = minimum;
    for (const auto& row : rows) {
        int right = 0;
        int bottom = rowTop;
        for (const Placed& p : row) {
            // A control given a minimum (a value box sized for its text) keeps
            // to it rather than to the theme's generous default.
            const wxSize best = p.control->GetMinSize().IsFullySpecified()
                                    ? p.control->GetMinSize()
                                    : p.control->GetBestSize();
            // Example: a control designed at x 10 and 50 wide with a best width of 70 ends at 80.
            // A neighbour designed at x 70 is then pushed to 82, while one designed at 100 stays
            // there.
            const wxSize size(std::max(p.designed.width, best.x),
                              std::max(p.designed.height, best.y));
            // A zero in `right` or `rowTop` means nothing stands before, so the designed position
            // holds without a gap.
            const int x = std::max(p.designed.x, right == 0 ? 0 : right + kGap);
            const int y = std::max(p.designed.y, rowTop == 0 ? 0 : rowTop + kGap);
            p.control->SetSize(x, y, size.x, size.y);
            right = x + size.x;
            bottom = std::max(bottom, y + size.y);
            // The extent keeps 4 pixels free to the right of and below the controls.
            extent.x = std::max(extent.x, right + 4);
            extent.y = std::max(extent.y, y + size.y + 4);
        }
        // The next row starts below the tallest control here; an empty row leaves the mark where
        // it was.
        rowTop = bottom;
    }
    return extent;
}

wxSize ValueBoxSize(wxTextCtrl* box, const std::string& widest, wxSize designed) {
    // GetSizeFromTextSize adds the box's own borders and margins to the bare text width.
    const wxSize needed = box->GetSizeFromTextSize(box->GetTextExtent(widest).x);
    return {std::max(designed.x, needed.x), std::max(designed.y, needed.y)};
}

// The handlers capture `this`, so the object must stay at one address for as long as the button
// can send events.
GridSpin::GridSpin(wxSpinButton* spin, std::function<void(int)> stepBy, std::function<int()> shown)
    : button(spin), step(std::move(stepBy)), volume(std::move(shown)) {
    button->SetRange(kMuteVolume, kTopVolume);
    button->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { OnArrow(+1); });
    button->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { OnArrow(-1); });
}

void GridSpin::Show(int value) {
    // The step callback may lead back here through a volume change; the posted call in OnArrow
    // shows that value instead.
    if (stepping)
        return;
    const int control = std::clamp(value, button->GetMin(), button->GetMax());
    if (button->GetValue() != control)
        button->SetValue(control);
}

void GridSpin::SetTop(int top) {
    if (button->GetMax() != top)
        button->SetRange(kMuteVolume, top);
}

void GridSpin::OnArrow(int direction) {
    // `stepping` covers just the synchronous callback; it is down again before the posted call
    // runs Show, which would otherwise return early.
    stepping = true;
    step(direction);
    stepping = false;
    // Several arrows before the event loop gets to the posted call share it, as it reads the
    // volume when it runs.
    if (settlePosted)
        return;
    settlePosted = true;
    // Posted to the button: a window gone by then takes the call with it.
    button->CallAfter([this] {
        // Cleared first, so an arrow that comes after this can post a new call.
        settlePosted = false;
        Show(volume());
    });
}

} // namespace varnel
