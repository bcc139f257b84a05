/*
 * Checks the panel's arithmetic and state without opening a window. Volumes are in hundredths of a
 * dB, so 100 is 1 dB. A key or wheel event becomes a command, GiveFaceCommand applies it to a
 * PcVolume within the face's range, and TrackY turns a volume into a pixel row for the knob.
 * FaceState remembers hover and focus between calls and returns the areas to repaint, so its
 * results depend on the order of the events it is fed.
 */
#include "ampconf/amp_setting_record.h"
#include "panel/face_logic.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

using namespace varnel;

namespace {

// The range of a default record, 1000 down to -9650, shared by the tests below; their clamped
// results rest on these two limits.
const FaceVolumeRange kDefaultRange = FaceRangeFrom(AmpSettingRecord());

// A key pressed on the panel, as the window gives it to the PC's volume.
void PressKey(PcVolume& pc, int key, bool shift = false, bool ctrl = false) {
    GiveFaceCommand(KeyCommand(key, shift, ctrl), kDefaultRange, pc);
}

} // namespace

TEST(FaceRange, ReachesOneDbBelowTheRecordsMinimum) {
    EXPECT_EQ(kDefaultRange.upper, 1000);
    EXPECT_EQ(kDefaultRange.lower, -9650);
    // Truncating division, not flooring.
    const FaceVolumeRange odd = FaceRangeFrom(10005, -95505);
    // The record's limits are ten times finer than the face's: 10005 / 10 gives 1000, and -95505 /
    // 10 gives -9550, less 100 for the extra dB. Flooring would end at -9651.
    EXPECT_EQ(odd.upper, 1000);
    EXPECT_EQ(odd.lower, -9650);
}

TEST(FaceTrack, MapsTheRangeOntoTheTrackAndClamps) {
    struct Case {
        const char* what;
        int volume;
        int y;
    };
    // The track is 112 pixels long, from 27 to 139, for a span of 10650. At 900 the distance from
    // the top is 100 * 112 / 10650, which truncates to 1 and gives 28.
    const Case cases[] = {
        {"upper bound at the top", 1000, 27},
        {"above the range stays at the top", 3000, 27},
        {"lower bound at the bottom", -9650, 139},
        {"initial -120 dB below the range sits at the bottom", -12000, 139},
        {"0 dB: 112000 / 10650 truncated", 0, 37},
        {"one step below the top", 900, 28},
    };
    const FaceLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrackY(layout, kDefaultRange, c.volume), c.y);
    }
    // The knob's corner: centred on the track, half its height below y.
    EXPECT_EQ(KnobTopLeft(layout, kDefaultRange, 1000, {30, 20}), (Point{843, 37}));
    // Half the width of 36 is taken off the centre: 924 - 18 = 906.
    EXPECT_EQ(MuteButtonTopLeft(layout, {36, 30}), (Point{906, 122}));
}

TEST(FaceTrack, ARecordWhoseLimitsMeetKeepsTheKnobAtTheTop) {
    // A span of zero would be an integer division by zero, so this record needs a case of its own.
    // The volume 0 is below both limits, yet the result is the top.
    EXPECT_EQ(TrackY(FaceLayout(), {500, 500}, 0), 27);
}

TEST(FaceKeys, StepsAndClampsAsTheKeyTableSays) {
    struct Case {
        const char* what;
        int start;
        int key;
        bool shift, ctrl;
        int expected;
    };
    // The basic step is 100, or 200 for the page keys; Shift multiplies by 2 and Ctrl by 3, so
    // both with Page Up give 200 * 2 * 3 = 1200. Clamping comes after the step: -13000 + 100 is
    // still below the range and lands on -9650, not on -9550.
    const Case cases[] = {
        {"Up from 9 dB", 900, WXK_UP, false, false, 1000},
        {"Up at the top stays", 1000, WXK_UP, false, false, 1000},
        {"Down from -96 dB", -9600, WXK_DOWN, false, false, -9650},
        {"Down at the bottom stays", -9650, 'd', false, false, -9650},
        {"first step from the initial -130 dB is clamped", -13000, WXK_UP, false, false, -9650},
        {"'8' and 'u' and 'I' raise", 0, '8', false, false, 100},
        {"'U'", 0, 'U', false, false, 100},
        {"'i'", 0, 'i', false, false, 100},
        {"',' lowers", 0, ',', false, false, -100},
        {"'k'", 0, 'k', false, false, -100},
        {"'2'", 0, '2', false, false, -100},
        {"Page Up", 0, WXK_PAGEUP, false, false, 200},
        {"Page Down", 0, WXK_PAGEDOWN, false, false, -200},
        {"Shift doubles", 0, WXK_DOWN, true, false, -200},
        {"Ctrl triples", 0, WXK_DOWN, false, true, -300},
        {"Shift+Ctrl+Page Up is 12 dB", -5000, WXK_PAGEUP, true, true, -3800},
        {"Shift+Ctrl+Page Up still clamped", 0, WXK_PAGEUP, true, true, 1000},
        {"numeric pad up", 0, WXK_NUMPAD_UP, false, false, 100},
        {"other keys do nothing", 0, 'x', false, false, 0},
        {"Escape does nothing", 0, WXK_ESCAPE, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcVolume pc;
        pc.VolumeFromAmp(c.start);
        PressKey(pc, c.key, c.shift, c.ctrl);
        EXPECT_EQ(pc.Volume(), c.expected);
        // Stepping the volume leaves mute alone.
        EXPECT_FALSE(pc.Muted());
    }
}

TEST(FaceKeys, MuteKeysChangeOnlyMute) {
    PcVolume pc;
    pc.VolumeFromAmp(-2000);
    PressKey(pc, 'm');
    EXPECT_TRUE(pc.Muted());
    PressKey(pc, 'M');
    EXPECT_FALSE(pc.Muted()) << "toggling twice returns to the start";
    PressKey(pc, WXK_END);
    PressKey(pc, WXK_END);
    EXPECT_TRUE(pc.Muted()) << "End sets, it does not toggle";
    // Shift and Ctrl, which scale a step, make no difference to a mute key.
    PressKey(pc, WXK_HOME, true, true);
    EXPECT_FALSE(pc.Muted());
    PressKey(pc, '5');
    EXPECT_TRUE(pc.Muted());
    EXPECT_EQ(pc.Volume(), -2000);
}

TEST(FaceWheel, OneStepPerEventWhateverTheRotation) {
    struct Case {
        const char* what;
        int rotation;
        bool shift, ctrl;
        int expected;
    };
    // Only the sign of the rotation counts, so +1 and +120 move equally far. The modifiers scale
    // as they do for keys: both together give 6 steps, -2000 + 600 = -1400.
    const Case cases[] = {
        {"-360 lowers by exactly 1 dB", -360, false, false, -2100},
        {"+120", 120, false, false, -1900},
        {"+1", 1, false, false, -1900},
        {"zero does nothing", 0, false, false, -2000},
        {"Shift doubles", -120, true, false, -2200},
        {"Ctrl triples", 120, false, true, -1700},
        {"both", 120, true, true, -1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcVolume pc;
        pc.VolumeFromAmp(-2000);
        GiveFaceCommand({FaceKeyAction::Step, WheelStep(c.rotation, c.shift, c.ctrl)},
                        kDefaultRange, pc);
        EXPECT_EQ(pc.Volume(), c.expected);
    }
}

TEST(FaceRectangles, FollowTheFixedPositions) {
    const FaceLayout l;
    EXPECT_EQ(VolumeArea(l, 0), (Rect{840, 29, 36, 146}));
    // The margin grows the area on all four sides: 5 comes off x and y, and 10 is added to width
    // and height.
    EXPECT_EQ(VolumeArea(l, 5), (Rect{835, 24, 46, 156}));
    EXPECT_EQ(MuteArea(l), (Rect{904, 141, 41, 70}));
    EXPECT_EQ(PowerArea(l), (Rect{81, 104, 43, 75}));
    EXPECT_EQ(FocusFrame(l), (Rect{838, 27, 40, 148}));
    EXPECT_EQ(MuteHoverFrame(l), (Rect{904, 142, 40, 34}));
    EXPECT_EQ(PowerHoverSquare(l), (Rect{82, 121, 40, 40}));
}

TEST(FaceHover, FirstMatchingBoxWinsAndOnlyChangesRepaint) {
    struct Case {
        const char* what;
        int x, y;
        bool power, mute;
    };
    // Points on either side of an edge pin down where a box begins and ends: rows 152 and 190 are
    // inside the mute box, 151 and 191 outside.
    const Case cases[] = {
        {"mute box centre", 924, 170, false, true},
        {"mute box left edge", 905, 152, false, true},
        {"mute box top edge is exclusive", 924, 151, false, false},
        {"mute box bottom edge is inclusive", 924, 190, false, true},
        {"below the mute box", 924, 191, false, false},
        {"volume track", 858, 80, false, false},
        {"power switch centre", 102, 141, true, false},
        {"power box corner", 83, 106, true, false},
        {"just left of the power box", 82, 141, false, false},
        {"empty space", 500, 20, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new state for each point, so no highlight from an earlier case carries over.
        FaceState face;
        face.Motion(c.x, c.y);
        EXPECT_EQ(face.powerHover, c.power);
        EXPECT_EQ(face.muteHover, c.mute);
    }
}

TEST(FaceHover, LeavingTheMuteBoxRepaintsOnlyTheMuteArea) {
    FaceState face;
    auto stale = face.Motion(924, 170);
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_TRUE(face.Motion(925, 171).empty()) << "no change, no repaint";
    stale = face.Motion(500, 20);
    // Leaving repaints as well, because the old highlight has to be drawn over.
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].rect, MuteArea(FaceLayout()));
    EXPECT_FALSE(stale[0].erase);
}

TEST(FaceHover, ThePowerBoxRepaintsWithErasing) {
    FaceState face;
    const auto stale = face.Motion(102, 141);
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].rect, PowerArea(FaceLayout()));
    EXPECT_TRUE(stale[0].erase);
    // Straight from the power box into the mute box: both change.
    EXPECT_EQ(face.Motion(924, 170).size(), 2u);
}

TEST(FaceFocus, OnlyAChangeRepaints) {
    FaceState face;
    // A new state starts without focus, so being told so again changes nothing.
    EXPECT_TRUE(face.Focus(false).empty());
    auto stale = face.Focus(true);
    ASSERT_EQ(stale.size(), 1u);
    // The wider margin matters: the focus frame starts at 838, 27, outside the plain volume area
    // at 840, 29 but inside the one grown by 5.
    EXPECT_EQ(stale[0].rect, VolumeArea(FaceLayout(), 5));
    EXPECT_TRUE(face.hasFocus);
    EXPECT_TRUE(face.Focus(true).empty());
}

TEST(FaceFocus, LeavingTheWindowClearsTheHighlights) {
    FaceState face;
    face.Motion(102, 141);
    // No Motion call follows once the pointer is outside the window, so Leave has to reset the
    // hover flags itself.
    face.Leave();
    EXPECT_FALSE(face.powerHover);
    EXPECT_FALSE(face.muteHover);
}

// Height shrinks in proportion and is truncated: 800 * 1920 / 2560 = 600, and 1001 * 1920 / 3000 =
// 640.64 becomes 640. Narrower pictures are not enlarged.
TEST(FaceMainPicture, WiderThan1920IsShownAt1920) {
    EXPECT_EQ(ShownMainSize({2560, 800}), (Size{1920, 600}));
    EXPECT_EQ(ShownMainSize({1920, 1080}), (Size{1920, 1080}));
    EXPECT_EQ(ShownMainSize({1000, 200}), (Size{1000, 200}));
    EXPECT_EQ(ShownMainSize({3000, 1001}), (Size{1920, 640}));
}
