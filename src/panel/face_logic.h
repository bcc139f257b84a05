// The arithmetic of the front panel window: where the knob sits on its track
// for a volume, what a key or a wheel step does to the PC's volume and mute,
// which box the pointer hovers over, and which rectangles a change makes
// stale. The window forwards its events here and repaints what it is told.
#pragma once

#include "common/geometry.h"
#include "link/pc_volume.h"

#include <cstdint>
#include <vector>

namespace varnel {

class AmpSettingRecord;

// Where the picture puts its controls, in client pixels. The pictures under
// image/pc are drawn for exactly these points.
struct FaceLayout {
    Point powerSwitch{102, 141};
    Point volumeHigh{858, 27}; // top of the knob track: loudest
    Point volumeLow{858, 139};
    Point mute{924, 141};                // reference point of the mute button
    Point linkLamp{924, 92};             // lit in the picture: dark while no link is up
    Rect display{{280, 30}, {465, 142}}; // the amplifier's own display window
};

// Hundredths of a dB. The track reaches one dB below the record's minimum.
struct FaceVolumeRange {
    int upper = 1000;
    int lower = -9650;
};
FaceVolumeRange FaceRangeFrom(int32_t volumeMaxLevelMdb, int32_t volumeMinLevelMdb);
FaceVolumeRange FaceRangeFrom(const AmpSettingRecord& record);

// Clamped into the range; the upper bound lies at volumeHigh.y.
int TrackY(const FaceLayout& layout, FaceVolumeRange range, int volume);
// Top-left corners of the knob and the mute button pictures.
Point KnobTopLeft(const FaceLayout& layout, FaceVolumeRange range, int volume, Size knob);
Point MuteButtonTopLeft(const FaceLayout& layout, Size button);

// The stale rectangles (invalidated without erasing, except the power box).
Rect VolumeArea(const FaceLayout& layout, int margin);
Rect MuteArea(const FaceLayout& layout);
Rect PowerArea(const FaceLayout& layout);
// The link lamp with the ring of the picture's bezel round it.
Rect LinkLampArea(const FaceLayout& layout);
// Where the panel says that a volume command had no link to go out on: the
// middle of the display window.
Rect NoLinkNoteArea(const FaceLayout& layout);

// Dotted highlights: the focus frame round the track, the mute box, and the
// bounding square of the circle round the power switch.
Rect FocusFrame(const FaceLayout& layout);
Rect MuteHoverFrame(const FaceLayout& layout);
Rect PowerHoverSquare(const FaceLayout& layout);

enum class FaceKeyAction { None, Step, MuteOn, MuteOff, MuteToggle };
struct FaceKey {
    FaceKeyAction action = FaceKeyAction::None;
    int step = 0; // hundredths of a dB, Shift and Ctrl applied
};
// keyCode is the toolkit's key code (WXK_UP, 'u', ...).
FaceKey KeyCommand(int keyCode, bool shift, bool ctrl);
// One step per event, whatever the size of the rotation; 0 for none.
int WheelStep(int rotation, bool shift, bool ctrl);
// volume + step, then the upper bound, then the lower bound.
int ApplyStep(FaceVolumeRange range, int volume, int step);
// A key's command (a wheel step is a Step) given to the PC's volume and mute.
void GiveFaceCommand(const FaceKey& key, FaceVolumeRange range, PcVolume& pc);

// Main pictures wider than 1920 pixels are shown at width 1920.
Size ShownMainSize(Size picture);

struct RepaintRequest {
    Rect rect;
    bool erase = false;
};

// The panel's own state (the pointer's highlights and the focus; the volume
// and mute are the PC's, held elsewhere) and how each event changes it. Every
// operation answers with the rectangles to repaint.
class FaceState {
public:
    explicit FaceState(FaceLayout layout = {}) : layout(layout) {}

    const FaceLayout& Layout() const { return layout; }

    bool hasFocus = false;
    bool powerHover = false;
    bool muteHover = false;

    std::vector<RepaintRequest> Motion(int x, int y);
    std::vector<RepaintRequest> Focus(bool gained);
    std::vector<RepaintRequest> Leave();

private:
    FaceLayout layout;
};

} // namespace varnel
