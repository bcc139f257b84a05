// The slide volume window: a slider, a spin button, a value box and a
// "0 dB" button for each channel, a "Sync" box that moves both channels
// together, and a MUTE button. Values sit on the grid of
// panel/volume_grid.h; the main window reads `leftVolume` back and writes
// values from the amplifier into both channels.
#pragma once

#include "panel/ui/floating_panel.h"
#include "panel/volume_grid.h"

class wxButton;
class wxCheckBox;
class wxSlider;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

namespace varnel {

class VolSlideDialog : public FloatingPanel {
public:
    explicit VolSlideDialog(wxWindow* parent);

    int LeftVolume() const { return volumes.leftVolume; }
    int RightVolume() const { return volumes.rightVolume; }
    bool Muted() const { return muted; }
    // A value from elsewhere into both channels: kept as given, the controls
    // follow it.
    void WriteVolume(int hundredthsDb);
    // Stores the flag and colours the MUTE button.
    void SetMute(bool flag);
    // What the window's own controls do: the grid rule, with Sync.
    void SetChannel(Channel c, int requested, bool propagate);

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
    ChannelControls MakeChannel(const char* side);
    void ShowChannel(Channel c, int value);
    // One arrow of a channel's spin button: a grid step up (+1) or down (-1).
    void OnSpin(Channel c, int direction);

    SlideVolumes volumes;
    bool muted = false;
    bool spinStepping = false;   // a spin button's own event is being handled
    bool spinSyncPosted = false; // the buttons are put on the grid after it
    ChannelControls left, right;
    wxButton* muteButton = nullptr;
    wxCheckBox* syncBox = nullptr;
};

} // namespace varnel
