// The front panel window: a photograph of the amplifier with its volume cap
// sliding on the fader track and its mute button, a view of the PC's volume
// and mute. Keys and the wheel command them, and a change from anywhere moves
// the cap and lights the button; the LINK lamp is lit only while the link to
// the amplifier is up, and a key or wheel step refused for want of it says so
// in the display window for a moment; the power switch and mute button light
// up under the pointer; a left press asks for the power dialog. The rules
// live in panel/face_logic.h.
#pragma once

#include "panel/face_logic.h"
#include "panel/ui/floating_panel.h"

#include <wx/bitmap.h>
#include <wx/region.h>
#include <wx/timer.h>

#include <functional>

class wxDC;

namespace varnel {

class AmpSettingRecord;

class AmpFace : public FloatingPanel, private PcVolumeObserver {
public:
    static constexpr const char* kMainPicture = "image\\pc\\main.png";
    static constexpr const char* kKnobPicture = "image\\pc\\VOLUME_BUTTON.bmp";
    static constexpr const char* kMuteOnPicture = "image\\pc\\MUTE_ON.bmp";
    static constexpr const char* kMuteOffPicture = "image\\pc\\MUTE_OFF.bmp";

    // The record gives the volume range on every use.
    AmpFace(wxWindow* parent, const AmpSettingRecord& ampRecord, PcVolume& pc);
    ~AmpFace() override;

    // What the panel shows: the PC's volume and mute.
    int Volume() const { return pc.Volume(); }
    bool Muted() const { return pc.Muted(); }

    // A left press anywhere on the panel.
    void SetPowerPressHandler(std::function<void()> handler) { onPowerPress = std::move(handler); }

    const FaceState& State() const { return state; }
    wxWindow* Canvas() const { return canvas; }
    FaceVolumeRange Range() const;
    bool HasMainPicture() const { return mainSize.width > 0; }
    // Where the picture is not keyed blue, in client pixels; empty when the
    // whole window shows.
    const wxRegion& Outline() const { return outline; }
    // Draws the panel as a paint does (tests read it back from a memory DC).
    void Render(wxDC& dc);
    // The note that a command had no link to go out on is up.
    bool ShowsNoLinkNote() const { return noteShown; }
    // How long that note stays.
    static constexpr int kNoLinkNoteMs = 2500;

private:
    // PcVolumeObserver: each repaints only what it changed.
    void VolumeChanged(int32_t hundredthsDb) override;
    void MuteChanged(bool muted) override;
    void LinkChanged(bool linked) override;
    void CommandRefused() override;
    void DrawNoLinkNote(wxDC& dc);
    void HideNoLinkNote();

    void LoadPictures();
    void Stale(const std::vector<RepaintRequest>& rects);

    void OnPaint(wxPaintEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    const AmpSettingRecord& ampRecord;
    PcVolume& pc;
    PcVolume::Watch watch;
    // Paints and takes the keyboard: a top-level window on its own gets no
    // key focus under GTK.
    wxWindow* canvas = nullptr;
    FaceState state;
    std::function<void()> onPowerPress;
    wxTimer noLinkNote; // takes the note down
    bool noteShown = false;

    wxBitmap base; // desktop colour with the main picture over it
    wxRegion outline;
    Size mainSize;
    wxBitmap knob, muteOn, muteOff; // masked where the pictures are blue
    Size knobSize, muteOnSize, muteOffSize;
};

} // namespace varnel
