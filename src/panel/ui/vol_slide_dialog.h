// The slide volume window, a view of the PC's volume and mute: a slider, a
// spin button, a value box and a "0 dB" button for each channel, a "Sync"
// box, and a MUTE button. Values sit on the grid of panel/volume_grid.h up to
// the user's maximum level. The amplifier has one volume and reports one, so
// the PC can never know a right channel apart from the left: both channels
// show that one volume and either commands it, and "Sync" stays checked and
// disabled, honest about channels that cannot part. While no link is up the
// volume controls are disabled: the amplifier could not hear them.
#pragma once

#include "link/pc_volume.h"
#include "panel/ui/floating_panel.h"
#include "panel/ui/panel_widgets.h"
#include "panel/volume_grid.h"

#include <memory>

class wxButton;
class wxCheckBox;
class wxSlider;
class wxSpinButton;
class wxTextCtrl;

namespace varnel {

class VolSlideDialog : public FloatingPanel, private PcVolumeObserver {
public:
    VolSlideDialog(wxWindow* parent, PcVolume& pc);

    // What each channel's slider shows.
    int LeftVolume() const;
    int RightVolume() const;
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
    // PcVolumeObserver: a volume from anywhere, shown in both channels.
    void VolumeChanged(int32_t hundredthsDb) override;
    void MuteChanged(bool muted) override;
    void UpperBoundChanged(int32_t hundredthsDb) override;
    void LinkChanged(bool linked) override;

    // What the window's own controls do: the grid rule.
    void SetVolume(int requested);
    ChannelControls MakeChannel(const char* side, std::unique_ptr<GridSpin>& spin);
    void ShowVolume(int value);

    PcVolume& pc;
    int top; // the highest value the controls reach
    ChannelControls left, right;
    std::unique_ptr<GridSpin> leftSpin, rightSpin;
    wxButton* muteButton = nullptr;
    wxCheckBox* syncBox = nullptr;
    PcVolume::Watch watch;
};

} // namespace varnel
