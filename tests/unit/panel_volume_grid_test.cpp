#include "panel/volume_grid.h"

#include <gtest/gtest.h>

using namespace varnel;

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

TEST(SlideVolumes, SyncMovesTheOtherChannelByTheSameAmount) {
    struct Case {
        const char* what;
        bool sync;
        Channel moved;
        int left, right, request;
        int expectedLeft, expectedRight;
    };
    const Case cases[] = {
        {"left -20 dB -> -10 dB drags right from -15 to -5", true, Channel::Left, -2000, -1500,
         -1000, -1000, -500},
        {"the mirror image", true, Channel::Right, -2000, -1500, -1000, -1500, -1000},
        {"the other channel is held at the top", true, Channel::Left, 2500, 3000, 3000, 3000, 3150},
        {"and at the bottom", true, Channel::Left, -1000, -11000, -1500, -1500, -11150},
        {"without Sync the other channel never moves", false, Channel::Left, -2000, -1500, -1000,
         -1000, -1500},
        {"the moved channel is snapped first", true, Channel::Left, -2000, -1500, -1010, -1000,
         -500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlideVolumes s;
        s.sync = c.sync;
        s.leftVolume = c.left;
        s.rightVolume = c.right;
        s.Set(c.moved, c.request, true);
        EXPECT_EQ(s.leftVolume, c.expectedLeft);
        EXPECT_EQ(s.rightVolume, c.expectedRight);
    }
}

TEST(SlideVolumes, ChannelsNoLongerDifferByTheSameAfterAClamp) {
    SlideVolumes s;
    s.leftVolume = 0;
    s.rightVolume = 3000;
    s.Set(Channel::Left, 500, true);
    EXPECT_EQ(s.rightVolume, 3150);
    s.Set(Channel::Left, 0, true);
    EXPECT_EQ(s.rightVolume, 2650) << "the lost 3.5 dB are not given back";
}

TEST(SlideVolumes, WithoutPropagationOnlyOneChannelMoves) {
    SlideVolumes s;
    s.leftVolume = -2000;
    s.rightVolume = -1500;
    s.Set(Channel::Left, -1000, false);
    EXPECT_EQ(s.rightVolume, -1500);
}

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
    EXPECT_EQ(RoundWheelStep(-360), -300);
    EXPECT_EQ(RoundWheelStep(1), 300);
    EXPECT_EQ(RoundWheelStep(0), 0);
}
