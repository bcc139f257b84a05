/*
 * Timer steps and paint events both end in Draw, which prepares the roll on first use. The
 * position advances even while the panel is hidden.
 */
#include "app/ui/credit_panel.h"

#include <wx/dcclient.h>

namespace varnel {

CreditPanel::CreditPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(140, 40), wxBORDER_NONE) {
    SetName("ID_DLGPANEL");
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Hide();
    Bind(wxEVT_PAINT, &CreditPanel::OnPaint, this);
}

void CreditPanel::Step() {
    if (++ticks > 1) {
        ticks = 0;
        ++line;
        credit.SetPosition(line);
        // The position past the limit is still shown once: with a limit of 999 the roll goes 999,
        // 1000, then 1.
        if (credit.WrapLimit() < line)
            line = 0;
    }
    if (IsShown()) {
        wxClientDC dc(this);
        Draw(dc);
    }
}

void CreditPanel::Draw(wxDC& dc) {
    if (!credit.IsPrepared())
        credit.Prepare(this);
    // The roll is laid out for the main window's whole client area.
    const wxSize client = GetParent()->GetClientSize();
    credit.Draw(dc, client.x, client.y);
}

void CreditPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    Draw(dc);
}

} // namespace varnel
