/*
 * Draws the input selector and turns left presses into either a choice of input or a window drag.
 * Drawing and press test share the chosen input and the knob radius. A choice only stores the
 * input and asks for a repaint; the dot moves when the paint handler next runs Render.
 */
#include "panel/ui/selector_dialog.h"

#include "common/ui/wx_colour.h"
#include "panel/selector_geometry.h"
#include "panel/ui/panel_widgets.h"

#include <wx/dcbuffer.h>

#include "common/ui/translation.h"

namespace varnel {

SelectorDialog::SelectorDialog(wxWindow* parent)
    : FloatingPanel(parent, "ID_SELECTORDIALOG", _("Input Selector"), wxBORDER_RAISED,
                    wxSize(160, 240)) {
    // wxAutoBufferedPaintDC needs this style, and with it Render must clear the background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &SelectorDialog::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &SelectorDialog::OnLeftDown, this);
}

void SelectorDialog::Render(wxDC& dc) {
    const wxColour background = GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    // The middle of the 160 x 240 size given to the constructor; OnLeftDown measures from the
    // window's centre, so the two must agree.
    DrawRoundKnob(dc, wxPoint(80, 120), knobRadius, background);

    // Set before the labels are measured, since their extents decide where they go.
    wxFont font = dc.GetFont();
    font.SetPointSize(9);
    dc.SetFont(font);
    dc.SetTextForeground(GetForegroundColour());
    for (int input : {kSelectorSpdif, kSelectorUsb}) {
        const wxString label = kSelectorLabels[input];
        const wxSize text = dc.GetTextExtent(label);
        const Point p = SelectorLabelPosition(input, knobRadius, {text.x, text.y});
        dc.DrawText(label, p.x, p.y);
    }

    const Point dot = SelectorDotCentre(selectedInput, knobRadius);
    dc.SetPen(wxPen(wxColour(72, 160, 96), 1));
    dc.SetBrush(wxBrush(wxColour(128, 230, 192)));
    dc.DrawEllipse(dot.x - 8, dot.y - 8, 16, 16);
    dc.DrawEllipse(dot.x - 7, dot.y - 7, 16, 16);

    dc.SetPen(*wxGREY_PEN);
    const wxSize client = GetClientSize();
    for (int i = 0; i < kSelectorLamps; ++i) {
        // Read at each paint; without a manager every lamp shows as undocked.
        const bool docked = Manager() && Manager()->IsDocked(i);
        dc.SetBrush(wxBrush(ToWxColour(SelectorLampColour(docked))));
        const Rect lamp = SelectorLamp(i, {client.x, client.y});
        dc.DrawRectangle(lamp.origin.x, lamp.origin.y, lamp.size.width, lamp.size.height);
    }
}

void SelectorDialog::OnPaint(wxPaintEvent&) {
    CountPaint();
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void SelectorDialog::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    const wxRect window = GetScreenRect();
    // Screen coordinates, like the pointer below: a 160 x 240 window at (300, 200) has its centre
    // at (380, 320).
    const wxPoint centre(window.x + window.width / 2, window.y + window.height / 2);
    const wxPoint pointer = ClientToScreen(event.GetPosition());
    switch (SelectorPressAt(centre.x, centre.y, knobRadius, pointer.x, pointer.y)) {
    case SelectorPress::Outside:
        StartDrag(pointer);
        break;
    case SelectorPress::Usb:
        selectedInput = kSelectorUsb;
        Refresh();
        break;
    case SelectorPress::Spdif:
        selectedInput = kSelectorSpdif;
        Refresh();
        break;
    case SelectorPress::Nothing:
        break;
    }
}

} // namespace varnel
