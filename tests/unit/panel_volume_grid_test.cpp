/*
 * Checks the volume grid of 25 hundredths of a dB and the press zones of the round knob. A
 * requested volume is first cut to the grid and held in range, then turned into text; an optional
 * maximum lowers the top of that range. All functions are pure, so tables of input and expected
 * result cover them.
 */
#include "panel/volume_grid.h"

#include <gtest/gtest.h>

#include <climits>

using namespace varnel;

// Cutting towards zero makes negative values louder: -2026 becomes -2025. Near the bottom, -11149
// therefore becomes -11125, so a request mutes only at -11150 or below.
TEST(VolumeGrid, SnapsTowardZeroAndHoldsTheRange) {
    struct Case {
        const char* what;
        int requested;
        int stored;
        const char* text;
    };
    const Case cases[] = {
        {"bottom value", -11150, -11150, "MUTE"},
        {"down to -112 dB is the bottom", -11200, -11150, "MUTE"},
        {"far below", -20000, -11150, "MUTE"},
        {"one hundredth above the bottom is cut to the next grid value", -11149, -11125, "-111.25"},
        {"+31.75 dB is held at the top", 3175, 3150, "31.50"},
        {"top", 3150, 3150, "31.50"},
        {"+26 truncates to +25", 26, 25, "0.25"},
        {"-26 truncates to -25", -26, -25, "-0.25"},
        {"zero", 0, 0, "0.00"},
        {"-20.25 dB", -2025, -2025, "-20.25"},
        {"-20.26 dB", -2026, -2025, "-20.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int stored = SnapVolume(c.requested);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(VolumeText(stored), c.text);
    }
}

// The top of the volume windows' range under the user's maximum level.
TEST(VolumeGrid, TheTopIsTheHighestGridValueAtOrBelowTheMaximum) {
    struct Case {
        const char* what;
        int maximum;
        int top;
    };
    const Case cases[] = {
        {"the default +10 dB", 1000, 1000},
        {"between grid values: the one below", 1010, 1000},
        {"below zero, between grid values: the one below, not toward zero", -510, -525},
        {"above the grid's own top", 9000, kTopVolume},
        {"no maximum given", INT_MAX, kTopVolume},
        {"under MUTE", -20000, kMuteVolume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rounds down, unlike SnapVolume: cutting -510 towards zero would give -500, which is
        // louder than the user's maximum.
        EXPECT_EQ(GridTop(c.maximum), c.top);
    }
    EXPECT_EQ(SnapVolume(2900, 1000), 1000);
    // 2900 is first held at 1000 and then lowered by 25. Stepping first would give 2875, held at
    // 1000 again, and the press would seem to do nothing.
    EXPECT_EQ(GridStepFrom(2900, -25, 1000), 975)
        << "a step starts from the value as the controls show it";
}

// Only the horizontal offset decides between louder and quieter, with up to 5 pixels ignored. The
// square reaches to 49 pixels from the centre for a radius of 50.
TEST(RoundKnob, PressZones) {
    struct Case {
        const char* what;
        int dx, dy;
        KnobPress expected;
    };
    const Case cases[] = {
        {"3 pixels right changes nothing", 3, 0, KnobPress::DeadBand},
        {"5 pixels right is still the dead band", 5, 0, KnobPress::DeadBand},
        {"6 pixels right is louder", 6, 0, KnobPress::Louder},
        {"6 pixels left is quieter", -6, 0, KnobPress::Quieter},
        {"a square, not a circle: the corner counts", 49, -49, KnobPress::Louder},
        {"the square's edge is outside", 50, 0, KnobPress::Outside},
        {"below the square", 10, 50, KnobPress::Outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RoundKnobPress(500, 400, 50, 500 + c.dx, 400 + c.dy), c.expected);
    }
    // The wheel's sign alone counts: a turn of -360 and one of 1 each give a single step of 300.
    EXPECT_EQ(RoundWheelStep(-360), -300);
    EXPECT_EQ(RoundWheelStep(1), 300);
    EXPECT_EQ(RoundWheelStep(0), 0);
}
