/*
 * Holds plain calculations on a layout, a volume range and input events; nothing here draws. A key
 * becomes a FaceKey through KeyCommand, and GiveFaceCommand passes that on to the PC's volume,
 * with ApplyStep keeping the result in range. FaceState remembers only highlights and focus,
 * compares each event with them and returns the rectangles that have to be redrawn. Those
 * rectangles are sized to contain the dotted frames computed here, so a frame and its repaint area
 * must be changed together.
 */
#include "panel/face_logic.h"

#include "ampconf/amp_setting_record.h"

#include <wx/defs.h>

namespace varnel {

// Thousandths of a dB become hundredths, and the lower end goes 1 dB further down. Limits of 10000
// and -95500 give 1000 and -9650.
FaceVolumeRange FaceRangeFrom(int32_t volumeMaxLevelMdb, int32_t volumeMinLevelMdb) {
    FaceVolumeRange range;
    range.upper = volumeMaxLevelMdb / 10;
    range.lower = (volumeMinLevelMdb - 1000) / 10;
    return range;
}

FaceVolumeRange FaceRangeFrom(const AmpSettingRecord& record) {
    return FaceRangeFrom(record.volumeMaxLevel, record.volumeMinLevel);
}

// Maps the range linearly onto the track, with y growing downwards. Both factors are zero or
// negative for ordered limits, so their product moves the knob down. With the default layout and
// range, -4325 gives (-5325 * -112) / 10650 = 56, so y is 27 + 56 = 83. Multiplying before
// dividing keeps the fraction until the end.
int TrackY(const FaceLayout& layout, FaceVolumeRange range, int volume) {
    int v = volume;
    if (v < range.lower)
        v = range.lower;
    if (v > range.upper)
        v = range.upper;
    const int span = range.upper - range.lower;
    if (span == 0) // a record whose limits meet has no track to travel
        return layout.volumeHigh.y;
    return layout.volumeHigh.y +
           ((v - range.upper) * (layout.volumeHigh.y - layout.volumeLow.y)) / span;
}

// Centred across the track, but half the knob's height below the track position. A 30 x 20 knob at
// the upper bound of the default layout goes to (843, 37).
Point KnobTopLeft(const FaceLayout& layout, FaceVolumeRange range, int volume, Size knob) {
    return {layout.volumeHigh.x - knob.width / 2, TrackY(layout, range, volume) + knob.height / 2};
}

Point MuteButtonTopLeft(const FaceLayout& layout, Size button) {
    return {layout.mute.x - button.width / 2, layout.mute.y + button.height / 2 - 34};
}

// With the margin of 5 that FaceState passes, this contains FocusFrame. In the default layout it
// spans x 835 to 881 and y 24 to 180, the frame x 838 to 878 and y 27 to 175; a margin of 0 would
// leave parts of the frame unpainted.
Rect VolumeArea(const FaceLayout& layout, int margin) {
    return {{layout.volumeHigh.x - 18 - margin, layout.volumeHigh.y + 2 - margin},
            {36 + 2 * margin, layout.volumeLow.y - layout.volumeHigh.y + 34 + 2 * margin}};
}

// Contains MuteHoverFrame, which starts one pixel lower and is 34 high.
Rect MuteArea(const FaceLayout& layout) {
    return {{layout.mute.x - 20, layout.mute.y}, {41, 70}};
}

// Contains PowerHoverSquare, so one repaint covers the highlight whether it appears or goes.
Rect PowerArea(const FaceLayout& layout) {
    return {{layout.powerSwitch.x - 21, layout.powerSwitch.y - 37}, {43, 75}};
}

// Four pixels on each side of the centre pixel make 9.
Rect LinkLampArea(const FaceLayout& layout) {
    return {{layout.linkLamp.x - 4, layout.linkLamp.y - 4}, {9, 9}};
}

// Halves are rounded down: the default display gives x 280 + 225 / 2 = 392 and y 30 + 98 / 2 = 79.
Rect NoLinkNoteArea(const FaceLayout& layout) {
    const Rect& d = layout.display;
    constexpr int kWidth = 240;
    constexpr int kHeight = 44;
    return {{d.origin.x + (d.size.width - kWidth) / 2, d.origin.y + (d.size.height - kHeight) / 2},
            {kWidth, kHeight}};
}

Rect FocusFrame(const FaceLayout& layout) {
    // Corners (low.x - 20, high.y) and (low.x + 20, low.y + 36).
    return {{layout.volumeLow.x - 20, layout.volumeHigh.y},
            {40, layout.volumeLow.y + 36 - layout.volumeHigh.y}};
}

Rect MuteHoverFrame(const FaceLayout& layout) {
    return {{layout.mute.x - 20, layout.mute.y + 1}, {40, 34}};
}

Rect PowerHoverSquare(const FaceLayout& layout) {
    return {{layout.powerSwitch.x - 20, layout.powerSwitch.y - 20}, {40, 40}};
}

namespace {

// The step is in hundredths of a dB before Shift and Ctrl; mute rows carry 0, which the modifiers
// leave at 0.
struct KeyRow {
    int code;
    FaceKeyAction action;
    int step;
};

// Numeric-pad keys are listed beside the main ones: GTK reports them apart,
// where other systems fold them into the arrows and digits.
const KeyRow kKeys[] = {
    {WXK_UP, FaceKeyAction::Step, 100},
    {WXK_NUMPAD_UP, FaceKeyAction::Step, 100},
    {'8', FaceKeyAction::Step, 100},
    {WXK_NUMPAD8, FaceKeyAction::Step, 100},
    {'U', FaceKeyAction::Step, 100},
    {'u', FaceKeyAction::Step, 100},
    {'I', FaceKeyAction::Step, 100},
    {'i', FaceKeyAction::Step, 100},
    {WXK_DOWN, FaceKeyAction::Step, -100},
    {WXK_NUMPAD_DOWN, FaceKeyAction::Step, -100},
    {'2', FaceKeyAction::Step, -100},
    {WXK_NUMPAD2, FaceKeyAction::Step, -100},
    {'D', FaceKeyAction::Step, -100},
    {'d', FaceKeyAction::Step, -100},
    {'K', FaceKeyAction::Step, -100},
    {'k', FaceKeyAction::Step, -100},
    {',', FaceKeyAction::Step, -100},
    {WXK_PAGEUP, FaceKeyAction::Step, 200},
    {WXK_NUMPAD_PAGEUP, FaceKeyAction::Step, 200},
    {WXK_PAGEDOWN, FaceKeyAction::Step, -200},
    {WXK_NUMPAD_PAGEDOWN, FaceKeyAction::Step, -200},
    {WXK_END, FaceKeyAction::MuteOn, 0},
    {WXK_NUMPAD_END, FaceKeyAction::MuteOn, 0},
    {WXK_HOME, FaceKeyAction::MuteOff, 0},
    {WXK_NUMPAD_HOME, FaceKeyAction::MuteOff, 0},
    {'5', FaceKeyAction::MuteToggle, 0},
    {WXK_NUMPAD5, FaceKeyAction::MuteToggle, 0},
    {'M', FaceKeyAction::MuteToggle, 0},
    {'m', FaceKeyAction::MuteToggle, 0},
};

// The factors multiply, so 100 becomes 200 with Shift, 300 with Ctrl and 600 with both. The sign
// is kept.
int Modified(int step, bool shift, bool ctrl) {
    if (shift)
        step *= 2;
    if (ctrl)
        step *= 3;
    return step;
}

} // namespace

// Codes must match exactly, which is why letters are listed in both cases.
FaceKey KeyCommand(int keyCode, bool shift, bool ctrl) {
    for (const KeyRow& row : kKeys) {
        if (row.code == keyCode)
            return {row.action, Modified(row.step, shift, ctrl)};
    }
    // A key that is not in the table gives None and step 0, which GiveFaceCommand ignores.
    return {};
}

int WheelStep(int rotation, bool shift, bool ctrl) {
    if (rotation == 0)
        return 0;
    return Modified(rotation > 0 ? 100 : -100, shift, ctrl);
}

// With the default range, 950 + 100 stops at 1000 and -9600 - 100 stops at -9650.
int ApplyStep(FaceVolumeRange range, int volume, int step) {
    int v = volume + step;
    if (v > range.upper)
        v = range.upper;
    if (v < range.lower)
        v = range.lower;
    return v;
}

// Keeps the proportions, rounding the height down: 2560 x 200 becomes 1920 x 150.
Size ShownMainSize(Size picture) {
    if (picture.width <= 1920)
        return picture;
    return {1920, picture.height * 1920 / picture.width};
}

void GiveFaceCommand(const FaceKey& key, FaceVolumeRange range, PcVolume& pc) {
    switch (key.action) {
    case FaceKeyAction::None:
        return;
    case FaceKeyAction::MuteOn:
        pc.SetMute(true);
        return;
    case FaceKeyAction::MuteOff:
        pc.SetMute(false);
        return;
    case FaceKeyAction::MuteToggle:
        pc.ToggleMute();
        return;
    case FaceKeyAction::Step:
        // Hands over the step and the clamping rule, not a finished volume: the starting volume is
        // the one PcVolume passes in. The range is captured by value, so the function does not
        // depend on this call's arguments.
        pc.StepVolume(key.step,
                      [range](int32_t from, int32_t step) { return ApplyStep(range, from, step); });
        return;
    }
}

// At most one box is highlighted, as the tests form one chain. Only a flag that flips adds a
// rectangle: moving inside a box returns nothing, while jumping from the power box to the mute box
// returns both.
std::vector<RepaintRequest> FaceState::Motion(int x, int y) {
    bool power = false;
    bool mute = false;
    const Point m = layout.mute;
    const Point hi = layout.volumeHigh;
    const Point p = layout.powerSwitch;
    if (x >= m.x - 19 && x <= m.x + 19 && y > m.y + 10 && y <= m.y + 49) {
        mute = true;
    } else if (x >= hi.x - 19 && x <= hi.x + 19 && y >= hi.y && y <= layout.volumeLow.y + 35) {
        // over the track: neither highlight
    } else if (x >= p.x - 19 && x <= p.x + 19 && y >= p.y - 35 && y <= p.y + 35) {
        power = true;
    }
    std::vector<RepaintRequest> stale;
    if (power != powerHover) {
        powerHover = power;
        stale.push_back({PowerArea(layout), true});
    }
    if (mute != muteHover) {
        muteHover = mute;
        stale.push_back({MuteArea(layout), false});
    }
    return stale;
}

// A repeated report of the same focus state asks for no repaint.
std::vector<RepaintRequest> FaceState::Focus(bool gained) {
    if (gained == hasFocus)
        return {};
    hasFocus = gained;
    return {{VolumeArea(layout, 5), false}};
}

std::vector<RepaintRequest> FaceState::Leave() {
    // A pointer that leaves straight from a highlighted box must not leave
    // its highlight behind.
    std::vector<RepaintRequest> stale = Motion(-1000, -1000);
    // Added on every call, so the answer is never empty; hasFocus stays as it was.
    stale.push_back({VolumeArea(layout, 5), false});
    return stale;
}

} // namespace varnel
