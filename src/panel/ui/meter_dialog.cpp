#include "panel/ui/meter_dialog.h"

#include "common/ui/wx_colour.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {

wxPoint At(Point p) {
    return {p.x, p.y};
}

wxSize TextSize(wxDC& dc, const wxString& text) {
    return dc.GetTextExtent(text);
}

// The dots a needle can touch: its ends' box, widened by the thick peak
// needle's half width and the smoothing beside it.
wxRect Around(const MeterRay& ray) {
    constexpr int kReach = 3;
    const int left = std::min(ray.outer.x, ray.inner.x), top = std::min(ray.outer.y, ray.inner.y);
    const int right = std::max(ray.outer.x, ray.inner.x),
              bottom = std::max(ray.outer.y, ray.inner.y);
    return {left - kReach, top - kReach, right - left + 2 * kReach + 1,
            bottom - top + 2 * kReach + 1};
}

} // namespace

std::vector<wxString> MeterDialog::ReadoutPieces() {
    const wxString figures = "-.0123456789";
    std::vector<wxString> pieces = {"VU:", "PM:"};
    for (const wxUniChar first : figures) {
        pieces.push_back(wxString(first));
        for (const wxUniChar second : figures)
            pieces.push_back(wxString(first) + second);
    }
    return pieces;
}

MeterDialog::MeterDialog(wxWindow* parent, const PcVolume& volume, const wxString& name)
    : FloatingPanel(parent, "ID_METERDIALOG", wxString::Format(_("Level Meter %s"), name),
                    wxBORDER_RAISED, wxSize(320, 240)),
      channelName(name), pc(volume) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    // The meter is drawn on a child: the toolkit repaints a whole top-level
    // window for any rectangle asked of it, a child only the rectangle.
    canvas = new wxWindow(this, wxID_ANY, wxPoint(0, 0), GetClientSize(), wxBORDER_NONE,
                          "ID_METERCANVAS");
    canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas->Bind(wxEVT_PAINT, &MeterDialog::OnPaint, this);
    canvas->Bind(wxEVT_LEFT_DOWN, &MeterDialog::OnLeftDown, this);
    canvas->Bind(wxEVT_RIGHT_DOWN,
                 [this](wxMouseEvent& e) { ShowMenuAt(canvas->ClientToScreen(e.GetPosition())); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        canvas->SetSize(GetClientSize());
    });
    watch = pc.Observe(*this);
}

MeterDialog::Face MeterDialog::FaceOf(const MeterNeedles& n) {
    return {VuNeedle(n.vuLevel), PeakNeedle(n.peakLevel), PeakNeedleRed(n.peakLevel), n.vuLevel,
            n.peakLevel};
}

void MeterDialog::SetLevels(int vu, int peak) {
    // Closed or minimised, nothing shows; the whole window is painted when
    // it shows again.
    if (!IsShown() || IsIconized()) {
        needles.SetLevels(vu, peak);
        return;
    }
    const MeterNeedles was = needles;
    needles.SetLevels(vu, peak);
    // Before the first paint the read-outs' height is not known yet.
    if (!readouts.Usable()) {
        canvas->Refresh();
        return;
    }
    for (const wxRect& area : ChangedAreas(was, needles))
        canvas->RefreshRect(area, false);
}

std::vector<wxRect> MeterDialog::ChangedAreas(const MeterNeedles& wasNeedles,
                                              const MeterNeedles& nowNeedles) const {
    const Face was = FaceOf(wasNeedles), now = FaceOf(nowNeedles);
    std::vector<wxRect> areas;
    // A needle's old place and new place; the other needle and the layer
    // under them are drawn again there, clipped to it.
    if (!(was.vu == now.vu))
        areas.push_back(Around(was.vu).Union(Around(now.vu)));
    if (!(was.peak == now.peak) || was.peakRed != now.peakRed)
        areas.push_back(Around(was.peak).Union(Around(now.peak)));
    // A read-out's line across the window, whatever its length: cheaper to
    // repaint than to spell the text out here.
    const int width = GetClientSize().x;
    const int band = readouts.LineHeight() + 2 * GlyphStrip::kMargin;
    if (was.vuLevel != now.vuLevel)
        areas.push_back(wxRect(0, kVuReadoutAt.y - GlyphStrip::kMargin, width, band));
    if (was.peakLevel != now.peakLevel)
        areas.push_back(wxRect(0, kPeakReadoutAt.y - GlyphStrip::kMargin, width, band));
    return areas;
}

void MeterDialog::SetChannelName(const wxString& name) {
    channelName = name;
    staticLayer = wxBitmap();
    canvas->Refresh();
}

void MeterDialog::SetAlarm(bool on) {
    if (alarm != on) {
        alarm = on;
        canvas->Refresh();
    }
}

void MeterDialog::SetAlarmBlink(bool phase) {
    if (alarmBlink != phase) {
        alarmBlink = phase;
        if (alarm)
            canvas->Refresh();
    }
}

void MeterDialog::MeterGainChanged(int) {
    staticLayer = wxBitmap();
    canvas->Refresh();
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
    const Rect& line = legend.separator;
    dc.DrawLine(line.origin.x, line.origin.y, line.origin.x + line.size.width, line.origin.y);
    dc.DrawText(GainLegend(pc.MeterGain()), At(legend.gainText));
    dc.DrawText(channelName, At(legend.channelText));
    dc.SetFont(lampFont);
    dc.DrawText("CSD", At(legend.csdText));
    lamp = legend.lamp;
    // The lamp changes only when the alarm blinks: it lies in this layer,
    // which is drawn again when its colour changes.
    const wxColour colour = ToWxColour(lampColour);
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    dc.DrawEllipse(lamp.origin.x, lamp.origin.y, lamp.size.width, lamp.size.height);
}

void MeterDialog::Render(wxDC& dc) {
    const wxSize area = GetClientSize();
    const Colour lampNow = MeterLampColour(alarm, alarmBlink);
    if (!staticLayer.IsOk() || staticLayer.GetSize() != area || !(lampNow == lampColour)) {
        lampColour = lampNow;
        staticLayer = wxBitmap(area);
        wxMemoryDC layer(staticLayer);
        DrawStatic(layer, area);
    }
    dc.DrawBitmap(staticLayer, 0, 0);

    // Made at the first paint, for the surface the window is drawn on.
    if (!readouts.Prepared())
        readouts.Prepare(dc, *wxNORMAL_FONT, ReadoutPieces());
    const wxString peakText = PeakReadout(needles.peakLevel);
    const wxString vuText = VuReadout(needles.vuLevel);
    if (readouts.Usable() && readouts.Holds(peakText) && readouts.Holds(vuText)) {
        readouts.Draw(dc, peakText, kPeakReadoutAt);
        readouts.Draw(dc, vuText, kVuReadoutAt);
    } else {
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxTRANSPARENT);
        dc.SetFont(*wxNORMAL_FONT);
        dc.DrawText(peakText, kPeakReadoutAt);
        dc.DrawText(vuText, kVuReadoutAt);
    }

    // The peak needle first, so the VU needle lies over it.
    const MeterRay peak = PeakNeedle(needles.peakLevel);
    dc.SetPen(wxPen(PeakNeedleRed(needles.peakLevel) ? *wxRED : wxColour(64, 128, 128), 3));
    dc.DrawLine(At(peak.outer), At(peak.inner));
    const MeterRay vu = VuNeedle(needles.vuLevel);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(At(vu.outer), At(vu.inner));
}

void MeterDialog::OnPaint(wxPaintEvent&) {
    CountPaint();
    wxAutoBufferedPaintDC dc(canvas);
    Render(dc);
}

void MeterDialog::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    StartDrag(canvas->ClientToScreen(event.GetPosition()));
}

} // namespace varnel
