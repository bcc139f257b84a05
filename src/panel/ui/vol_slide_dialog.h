// The slide volume window, a view of the PC's volume and mute: a slider, a
// spin button, a value box and a "0 dB" button for each channel, a "Sync" box
// that moves both channels together, and a MUTE button. Values sit on the
// grid of panel/volume_grid.h. The amplifier has one volume: the left channel
// speaks for both and is the PC's volume; the right one follows it, except
// where the user moved it alone with Sync off, until the volume changes
// elsewhere.
#pragma once

#include "link/pc_volume.h"
#include "panel/ui/floating_panel.h"
#include "panel/volume_grid.h"

class wxButton;
class wxCheckBox;
class wxSlider;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

namespace varnel {

class VolSlideDialog : public FloatingPanel, private PcVolumeObserver {
public:
    VolSlideDialog(wxWindow* parent, PcVolume& pc);

    int LeftVolume() const { return volumes.leftVolume; }
    int RightVolume() const { return volumes.rightVolume; }
    bool Muted() const { return pc.Muted(); }

    struct ChannelControls {
        wxSlider* slider = nullptr;
        wxSpinButton* spin = nullptr;
        wxTextCtrl* value = nullptr;
        wxButton* zero = nullptr;
    };
    const ChannelControls& Controls(Channel c) const { return c == Channel::Left ? left : right; }
    wxButton* MuteButton() const { return muteButton; }
    wxCheckBox* SyncBox() const { return syncBox; }

private:
    // PcVolumeObserver. A volume from elsewhere goes into both channels, as
    // it is; the window's own change comes back as the left channel's value
    // and changes nothing.
    void VolumeChanged(int32_t hundredthsDb) override;
    void MuteChanged(bool muted) override;

    // What the window's own controls do: the grid rule, with Sync.
    void SetChannel(Channel c, int requested);
    ChannelControls MakeChannel(const char* side);
    void ShowChannel(Channel c, int value);
    // One arrow of a channel's spin button: a grid step up (+1) or down (-1).
    void OnSpin(Channel c, int direction);

    PcVolume& pc;
    SlideVolumes volumes;
    bool spinStepping = false;   // a spin button's own event is being handled
    bool spinSyncPosted = false; // the buttons are put on the grid after it
    ChannelControls left, right;
    wxButton* muteButton = nullptr;
    wxCheckBox* syncBox = nullptr;
    PcVolume::Watch watch;
};

} // namespace varnel
