#include "panel/ui/panel_widgets.h"

#include <wx/dc.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>

namespace varnel {

void DrawRoundKnob(wxDC& dc, wxPoint c, int r, const wxColour& background) {
    dc.SetPen(wxPen(wxColour(192, 192, 192), 2));
    dc.SetBrush(wxBrush(background));
    dc.DrawEllipse(c.x + 1 - r, c.y + 1 - r, 2 * r, 2 * r);
    dc.DrawEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
    dc.SetPen(wxPen(*wxWHITE, 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawEllipticArc(c.x + 1 - r, c.y + 1 - r, 2 * r - 3, 2 * r - 3, 40, 230);
    dc.DrawEllipticArc(c.x + 2 - r, c.y + 2 - r, 2 * r - 4, 2 * r - 4, 45, 225);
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
            const wxSize size(std::max(p.designed.width, best.x),
                              std::max(p.designed.height, best.y));
            const int x = std::max(p.designed.x, right == 0 ? 0 : right + kGap);
            const int y = std::max(p.designed.y, rowTop == 0 ? 0 : rowTop + kGap);
            p.control->SetSize(x, y, size.x, size.y);
            right = x + size.x;
            bottom = std::max(bottom, y + size.y);
            extent.x = std::max(extent.x, right + 4);
            extent.y = std::max(extent.y, y + size.y + 4);
        }
        rowTop = bottom;
    }
    return extent;
}

wxSize ValueBoxSize(wxTextCtrl* box, const std::string& widest, wxSize designed) {
    const wxSize needed = box->GetSizeFromTextSize(box->GetTextExtent(widest).x);
    return {std::max(designed.x, needed.x), std::max(designed.y, needed.y)};
}

} // namespace varnel
