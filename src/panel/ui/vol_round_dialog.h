// The round volume window: a drawn knob clicked left or right of its centre
// (a dB quieter or louder), the wheel (3 dB a step), a spin button, a value
// box and the MUTE and "0 dB" buttons. The volume sits on the 0.25 dB grid
// of panel/volume_grid.h; the main window reads it back and writes values
// from the amplifier into it.
#pragma once

#include "panel/ui/floating_panel.h"

class wxButton;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

namespace varnel {

class VolRoundDialog : public FloatingPanel {
public:
    explicit VolRoundDialog(wxWindow* parent);

    int Volume() const { return volume; }
    bool Muted() const { return muted; }
    // A value from elsewhere: kept as given, and the controls follow it.
    void WriteVolume(int hundredthsDb);
    void WriteMuted(bool muted);
    // What the window's own controls do: the grid rule.
    void SetVolume(int requested);

    int KnobRadius() const { return knobRadius; }
    wxButton* MuteButton() const { return muteButton; }
    wxButton* ZeroButton() const { return zeroButton; }
    wxTextCtrl* ValueBox() const { return valueBox; }
    wxSpinButton* Spin() const { return spin; }

private:
    void ShowValue(int value);
    void ShowOnSpin(int value);
    int SpinValue() const;
    void ColourMute();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    // One arrow of the spin button: a grid step up (+1) or down (-1).
    void OnSpin(int direction);

    int volume;
    bool muted = false;
    bool spinStepping = false;   // the spin button's own event is being handled
    bool spinSyncPosted = false; // the button is put on the grid after it
    int knobRadius = 50;
    wxButton* muteButton = nullptr;
    wxButton* zeroButton = nullptr;
    wxTextCtrl* valueBox = nullptr;
    wxSpinButton* spin = nullptr;
};

} // namespace varnel
