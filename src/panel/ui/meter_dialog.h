// One needle level meter: a dB scale from -60 to +10, a long VU needle and a
// short thick peak needle that falls 0.5 dB per update, the "VU:" and "PM:"
// read-outs, the channel name, the meter gain (the PC's, which it watches)
// and the "CSD" lamp. The main window feeds it levels in tenths of a dB; the
// drawing arithmetic lives in panel/meter_scale.h.
// It repaints many times a second, so a paint costs little: the scale, the
// legend and the lamp lie in a layer drawn once, the read-outs come from a
// strip of their characters, only the needles' and the read-outs' places are
// repainted, and a level that changes nothing on the screen repaints nothing.
#pragma once

#include "link/pc_volume.h"
#include "panel/meter_scale.h"
#include "panel/ui/floating_panel.h"
#include "panel/ui/glyph_strip.h"

#include <wx/bitmap.h>

namespace varnel {

class MeterDialog : public FloatingPanel, private PcVolumeObserver {
public:
    MeterDialog(wxWindow* parent, const PcVolume& pc, const wxString& channelName = wxEmptyString);

    // After each meter frame: the VU level and the peak (tenths of a dB).
    void SetLevels(int vu, int peak);
    void SetChannelName(const wxString& name);
    void SetAlarm(bool on);
    void SetAlarmBlink(bool phase);

    const MeterNeedles& Needles() const { return needles; }
    const wxString& ChannelName() const { return channelName; }
    bool Alarm() const { return alarm; }
    bool AlarmBlink() const { return alarmBlink; }
    int MeterGain() const { return pc.MeterGain(); }
    void Render(wxDC& dc);

    // The places a paint must cover when the needles go from `was` to `now`.
    std::vector<wxRect> ChangedAreas(const MeterNeedles& was, const MeterNeedles& now) const;

    // The pieces the read-outs are drawn from (their prefixes, and their
    // digits, signs and points alone and in pairs) and where they stand.
    static std::vector<wxString> ReadoutPieces();
    inline static const wxPoint kVuReadoutAt{40, 10};
    inline static const wxPoint kPeakReadoutAt{40, 36};

private:
    // PcVolumeObserver: the legend shows the gain.
    void MeterGainChanged(int tenthsDb) override;

    // What the changing part of the meter shows: the needles, and the
    // levels the read-outs spell.
    struct Face {
        MeterRay vu, peak;
        bool peakRed = false;
        int vuLevel = 0, peakLevel = 0;
    };
    static Face FaceOf(const MeterNeedles& needles);

    // The scale and the legend change only with the size, the name and the
    // gain: they are drawn once into a layer that each paint copies.
    void DrawStatic(wxDC& dc, wxSize area);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    wxString channelName;
    MeterNeedles needles;
    bool alarm = false;
    bool alarmBlink = false;
    const PcVolume& pc;
    wxWindow* canvas = nullptr; // paints and takes the pointer
    wxBitmap staticLayer;
    GlyphStrip readouts;
    Rect lamp;           // where DrawStatic put the "CSD" lamp
    Colour lampColour{}; // the colour it has there
    PcVolume::Watch watch;
};

} // namespace varnel
