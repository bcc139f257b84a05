#include "panel/ui/meter_dialog.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

namespace varnel {

namespace {

wxPoint At(Point p) {
    return {p.x, p.y};
}

wxSize TextSize(wxDC& dc, const wxString& text) {
    return dc.GetTextExtent(text);
}

} // namespace

MeterDialog::MeterDialog(wxWindow* parent, const PcVolume& volume, const wxString& name)
    : FloatingPanel(parent, "ID_METERDIALOG", wxBORDER_RAISED | wxSTAY_ON_TOP, wxSize(320, 240)),
      channelName(name), pc(volume) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &MeterDialog::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &MeterDialog::OnLeftDown, this);
    watch = pc.Observe(*this);
}

void MeterDialog::SetLevels(int vu, int peak) {
    needles.SetLevels(vu, peak);
    Refresh();
}

void MeterDialog::SetChannelName(const wxString& name) {
    channelName = name;
    staticLayer = wxBitmap();
    Refresh();
}

void MeterDialog::SetAlarm(bool on) {
    if (alarm != on) {
        alarm = on;
        Refresh();
    }
}

void MeterDialog::SetAlarmBlink(bool phase) {
    if (alarmBlink != phase) {
        alarmBlink = phase;
        if (alarm)
            Refresh();
    }
}

void MeterDialog::MeterGainChanged(int) {
    staticLayer = wxBitmap();
    Refresh();
}

void MeterDialog::DrawStatic(wxDC& dc, wxSize area) {
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, area.x - 1, area.y - 1);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetFont(*wxNORMAL_FONT);

    for (const ScaleMark& m : MeterScale()) {
        dc.SetPen(m.tickRed ? *wxRED_PEN : *wxBLACK_PEN);
        dc.DrawLine(At(m.tickFrom), At(m.tickTo));
        const wxString label = m.label;
        const wxSize text = TextSize(dc, label);
        dc.DrawText(label, At(MeterLabelPosition(m, {text.x, text.y})));
        if (m.hasSegment) {
            dc.SetPen(m.segmentRed ? *wxRED_PEN : *wxBLACK_PEN);
            dc.DrawLine(At(m.tickFrom), At(m.segmentTo));
        }
    }
    dc.SetPen(*wxBLACK_PEN);
    for (const MeterRay& line : MeterBaseBar())
        dc.DrawLine(At(line.outer), At(line.inner));

    wxFont lampFont = *wxNORMAL_FONT;
    lampFont.SetPointSize(9);
    dc.SetFont(lampFont);
    const wxSize csd = TextSize(dc, "CSD");
    dc.SetFont(*wxNORMAL_FONT);
    const wxSize vuSize = TextSize(dc, "VU");
    const wxSize ppmSize = TextSize(dc, "PPM");
    const wxSize nameSize = TextSize(dc, channelName);
    const MeterLegend legend =
        MeterLegendLayout({area.x, area.y}, {vuSize.x, vuSize.y}, {ppmSize.x, ppmSize.y},
                          {nameSize.x, nameSize.y}, {csd.x, csd.y});
    dc.DrawText("VU", At(legend.vuText));
    dc.DrawText("PPM", At(legend.ppmText));
    dc.DrawLine(legend.separator.x, legend.separator.y, legend.separator.x + legend.separator.width,
                legend.separator.y);
    dc.DrawText(GainLegend(pc.MeterGain()), At(legend.gainText));
    dc.DrawText(channelName, At(legend.channelText));
    dc.SetFont(lampFont);
    dc.DrawText("CSD", At(legend.csdText));
    lamp = legend.lamp;
    // The lamp changes only when the alarm blinks: it lies in this layer,
    // which is drawn again when its colour changes.
    const wxColour colour(lampColour.r, lampColour.g, lampColour.b);
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    dc.DrawEllipse(lamp.x, lamp.y, lamp.width, lamp.height);
}

void MeterDialog::Render(wxDC& dc) {
    const wxSize area = GetClientSize();
    const Rgb lampNow = MeterLampColour(alarm, alarmBlink);
    if (!staticLayer.IsOk() || staticLayer.GetSize() != area || !(lampNow == lampColour)) {
        lampColour = lampNow;
        staticLayer = wxBitmap(area);
        wxMemoryDC layer(staticLayer);
        DrawStatic(layer, area);
    }
    dc.DrawBitmap(staticLayer, 0, 0);

    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetFont(*wxNORMAL_FONT);
    dc.DrawText(PeakReadout(needles.peakLevel), 40, 36);
    dc.DrawText(VuReadout(needles.vuLevel), 40, 10);

    // The peak needle first, so the VU needle lies over it.
    const MeterRay peak = PeakNeedle(needles.peakLevel);
    dc.SetPen(wxPen(PeakNeedleRed(needles.peakLevel) ? *wxRED : wxColour(64, 128, 128), 3));
    dc.DrawLine(At(peak.outer), At(peak.inner));
    const MeterRay vu = VuNeedle(needles.vuLevel);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(At(vu.outer), At(vu.inner));
}

void MeterDialog::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void MeterDialog::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    StartDrag(ClientToScreen(event.GetPosition()));
}

} // namespace varnel
