// The round volume window, a view of the PC's volume and mute: a drawn knob
// clicked left or right of its centre (a dB quieter or louder), the wheel
// (3 dB a step), a spin button, a value box and the MUTE and "0 dB" buttons.
// Its controls command the volume on the 0.25 dB grid of
// panel/volume_grid.h, and show whatever volume the PC has, however it came.
#pragma once

#include "link/pc_volume.h"
#include "panel/ui/floating_panel.h"

class wxButton;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

namespace varnel {

class VolRoundDialog : public FloatingPanel, private PcVolumeObserver {
public:
    VolRoundDialog(wxWindow* parent, PcVolume& pc);

    // What the window shows: the PC's volume and mute.
    int Volume() const { return pc.Volume(); }
    bool Muted() const { return pc.Muted(); }

    int KnobRadius() const { return knobRadius; }
    wxButton* MuteButton() const { return muteButton; }
    wxButton* ZeroButton() const { return zeroButton; }
    wxTextCtrl* ValueBox() const { return valueBox; }
    wxSpinButton* Spin() const { return spin; }

private:
    // PcVolumeObserver: a value from anywhere, shown as it is.
    void VolumeChanged(int32_t hundredthsDb) override { ShowValue(hundredthsDb); }
    void MuteChanged(bool) override { ColourMute(); }

    // What the window's own controls do: the grid rule.
    void SetVolume(int requested);
    void Step(int step);
    void ShowValue(int value);
    void ShowOnSpin(int value);
    void ColourMute();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    // One arrow of the spin button: a grid step up (+1) or down (-1).
    void OnSpin(int direction);

    PcVolume& pc;
    bool spinStepping = false;   // the spin button's own event is being handled
    bool spinSyncPosted = false; // the button is put on the grid after it
    int knobRadius = 50;
    wxButton* muteButton = nullptr;
    wxButton* zeroButton = nullptr;
    wxTextCtrl* valueBox = nullptr;
    wxSpinButton* spin = nullptr;
    PcVolume::Watch watch;
};

} // namespace varnel
