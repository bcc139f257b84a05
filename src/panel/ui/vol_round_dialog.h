// The round volume window, a view of the PC's volume and mute: a drawn knob
// clicked left or right of its centre (a dB quieter or louder), the wheel
// (3 dB a step), a spin button, a value box and the MUTE and "0 dB" buttons.
// Its controls command the volume on the 0.25 dB grid of
// panel/volume_grid.h up to the user's maximum level, and show whatever
// volume the PC has, however it came. While no link is up they are disabled
// and the knob greyed: the amplifier could not hear them.
#pragma once

#include "link/pc_volume.h"
#include "panel/ui/floating_panel.h"
#include "panel/ui/panel_widgets.h"

#include <memory>

class wxButton;
class wxSpinButton;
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
    wxSpinButton* Spin() const { return spin->Button(); }

private:
    // PcVolumeObserver: a value from anywhere, shown as it is.
    void VolumeChanged(int32_t hundredthsDb) override { ShowValue(hundredthsDb); }
    void MuteChanged(bool) override { ColourMute(); }
    void UpperBoundChanged(int32_t hundredthsDb) override;
    void LinkChanged(bool linked) override;

    // What the window's own controls do: the grid rule.
    void SetVolume(int requested);
    void Step(int step);
    void ShowValue(int value);
    void ColourMute();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);

    PcVolume& pc;
    int top; // the highest value the controls reach
    int knobRadius = 50;
    wxButton* muteButton = nullptr;
    wxButton* zeroButton = nullptr;
    wxTextCtrl* valueBox = nullptr;
    std::unique_ptr<GridSpin> spin;
    PcVolume::Watch watch;
};

} // namespace varnel
