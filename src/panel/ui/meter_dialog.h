// One needle level meter: a dB scale from -60 to +10, a long VU needle and a
// short thick peak needle that falls 0.5 dB per update, the "VU:" and "PM:"
// read-outs, the channel name, the meter gain and the "CSD" lamp. The main
// window feeds it levels in tenths of a dB; the drawing arithmetic lives in
// panel/meter_scale.h.
#pragma once

#include "panel/meter_scale.h"
#include "panel/ui/floating_panel.h"

#include <wx/bitmap.h>

namespace varnel {

class MeterDialog : public FloatingPanel {
public:
    explicit MeterDialog(wxWindow* parent, const wxString& channelName = wxEmptyString);

    // After each meter frame: the VU level and the peak (tenths of a dB).
    void SetLevels(int vu, int peak);
    void SetChannelName(const wxString& name);
    void SetAlarm(bool on);
    void SetAlarmBlink(bool phase);
    void SetMeterGain(int tenthsDb);

    const MeterNeedles& Needles() const { return needles; }
    const wxString& ChannelName() const { return channelName; }
    bool Alarm() const { return alarm; }
    bool AlarmBlink() const { return alarmBlink; }
    int MeterGain() const { return meterGain; }
    void Render(wxDC& dc);

private:
    // The scale and the legend change only with the size, the name and the
    // gain: they are drawn once into a layer that each paint copies.
    void DrawStatic(wxDC& dc, wxSize area);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    wxString channelName;
    MeterNeedles needles;
    bool alarm = false;
    bool alarmBlink = false;
    int meterGain = 0;
    wxBitmap staticLayer;
    PanelRect lamp; // where DrawStatic put the "CSD" lamp
};

} // namespace varnel
