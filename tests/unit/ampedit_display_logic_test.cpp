/*
 * Covers the display page and the checker that previews the amplifier's screens. The page tests
 * toggle boxes and item flags and check which partner is cleared, which rows need a repaint and
 * which items a position row moves. The preview tests step a counter through the blink cycle and
 * write the brightness out as text, so a whole turn can be compared at once. The checker tests
 * compare drawn frames dot by dot with screens drawn directly, and apply the radio button table to
 * a display state.
 */
#include "ampedit/display_checker_logic.h"
#include "ampedit/display_page_logic.h"

#include <gtest/gtest.h>

#include <string>

using namespace varnel;

TEST(BackgroundBoxes, AtMostOneBoxIsTickedAndTheKindFollows) {
    struct Case {
        const char* what;
        BackgroundBoxes before;
        bool image; // which box was toggled
        bool ticked;
        bool solidAfter, imageAfter;
        int32_t kind;
    };
    // The kind is 2 for the image, 1 for the solid colour and 0 for neither. Ticking one box
    // clears the other; unticking leaves the other as it was. The last two rows start with both
    // boxes ticked, where unticking one must leave the kind of the box that remains, not 0.
    const Case cases[] = {
        {"image ticked over solid", {true, false}, true, true, false, true, 2},
        {"image unticked, solid clear", {false, true}, true, false, false, false, 0},
        {"solid ticked over image", {false, true}, false, true, true, false, 1},
        {"solid unticked, image clear", {true, false}, false, false, false, false, 0},
        {"solid unticked, image still ticked", {true, true}, false, false, false, true, 2},
        {"image unticked, solid still ticked", {true, true}, true, false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BackgroundChange change =
            c.image ? ToggleImage(c.before, c.ticked) : ToggleSolidColour(c.before, c.ticked);
        EXPECT_EQ(change.boxes.solid, c.solidAfter);
        EXPECT_EQ(change.boxes.image, c.imageAfter);
        EXPECT_EQ(change.kind, c.kind);
    }
}

TEST(BackgroundBoxes, LoadingShowsTheKind) {
    struct Case {
        int32_t kind;
        bool solid, image;
    };
    // Kinds outside 0 to 2, such as 3 or -1, show both boxes clear, just as kind 0 does.
    const Case cases[] = {{0, false, false},
                          {1, true, false},
                          {2, false, true},
                          {3, false, false},
                          {-1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(BoxesForKind(c.kind).solid, c.solid);
        EXPECT_EQ(BoxesForKind(c.kind).image, c.image);
    }
}

namespace {
std::string Flags(const DisplayItems& items, int a, int b) {
    // Gives the two flags as text, so "10" means the first item is shown and the second hidden,
    // and a failure prints both at once.
    return std::to_string(items[a].shown) + std::to_string(items[b].shown);
}
} // namespace

TEST(ExclusivePairs, VolumeFiguresExcludeEachOtherOnlyWhenTicked) {
    AmpSettingRecord r; // operation defaults: "L" clear, "S" ticked
    DisplayItems& items = r.operationItems;
    ASSERT_EQ(Flags(items, kItemLargeVolume, kItemSmallVolume), "01");
    // The second argument picks the figure, true for the large one, and the third is the new tick.
    // Ticking large turns "01" into "10"; unticking it then gives "00", as the small figure is not
    // brought back.
    ToggleVolumeFigure(items, true, true);
    EXPECT_EQ(Flags(items, kItemLargeVolume, kItemSmallVolume), "10");
    ToggleVolumeFigure(items, true, false);
    EXPECT_EQ(Flags(items, kItemLargeVolume, kItemSmallVolume), "00");
    ToggleVolumeFigure(items, false, true);
    EXPECT_EQ(Flags(items, kItemLargeVolume, kItemSmallVolume), "01");
    ToggleVolumeFigure(items, false, false);
    EXPECT_EQ(Flags(items, kItemLargeVolume, kItemSmallVolume), "00");
}

TEST(ExclusivePairs, TickingAMeterTypeAlwaysClearsTheOther) {
    AmpSettingRecord r; // both meter flags default to 1
    DisplayItems& items = r.operationItems;
    ASSERT_EQ(Flags(items, kItemMeterLeft, kItemMeterRight), "11");
    // Both flags start at 1, so this tick changes nothing on its own item and must still clear the
    // other: "11" becomes "10".
    ToggleMeterType(items, true, true);
    EXPECT_EQ(Flags(items, kItemMeterLeft, kItemMeterRight), "10");
    ToggleMeterType(items, false, true);
    EXPECT_EQ(Flags(items, kItemMeterLeft, kItemMeterRight), "01");
    ToggleMeterType(items, false, false);
    EXPECT_EQ(Flags(items, kItemMeterLeft, kItemMeterRight), "00");

    // A fresh set of items is needed because the steps above have already brought the first one
    // down to "00".
    DisplayItems both = AmpSettingRecord().operationItems;
    ToggleMeterType(both, false, false); // unticking one of two leaves the other
    EXPECT_EQ(Flags(both, kItemMeterLeft, kItemMeterRight), "10");
}

TEST(PositionRows, RepaintOnlyWhenTheRowIsDrawn) {
    struct Case {
        const char* what;
        PositionRow row;
        int shownItem; // -1: nothing shown
        bool repaints;
    };
    // Volume, meter and over-current rows repaint when either item of their pair is shown; the
    // remaining rows look at their own item. The two meter items stand for the vertical type
    // (kItemMeterLeft) and the horizontal type (kItemMeterRight), not for a side, so either one
    // makes both meter rows drawn.
    const Case cases[] = {
        {"jacket hidden", PositionRow::Jacket, -1, false},
        {"jacket shown", PositionRow::Jacket, kItemJacket, true},
        {"volume by large figure", PositionRow::Volume, kItemLargeVolume, true},
        {"volume by small figure", PositionRow::Volume, kItemSmallVolume, true},
        {"volume by another item", PositionRow::Volume, kItemInput, false},
        {"left meter by horizontal type", PositionRow::MeterLeft, kItemMeterRight, true},
        {"right meter by vertical type", PositionRow::MeterRight, kItemMeterLeft, true},
        {"right meter hidden", PositionRow::MeterRight, kItemJacket, false},
        {"left over-current by the right one", PositionRow::OverCurrentLeft, kItemOverCurrentRight,
         true},
        {"right over-current hidden", PositionRow::OverCurrentRight, kItemFrequency, false},
        {"frequency shown", PositionRow::Frequency, kItemFrequency, true},
        {"input by frequency", PositionRow::Input, kItemFrequency, false},
        {"communication shown", PositionRow::Communication, kItemCommunication, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayItems items{};
        // The test for -1 must come first: cast to std::size_t it would become a huge index.
        if (c.shownItem >= 0)
            items[static_cast<std::size_t>(c.shownItem)].shown = 1;
        EXPECT_EQ(PositionChangeRepaints(items, c.row), c.repaints);
    }
}

TEST(PositionRows, TheVolumeRowMovesBothFigures) {
    DisplayItems items{};
    // The third argument chooses the axis, true for x and false for y, so moving a row takes two
    // calls.
    SetRowPosition(items, PositionRow::Volume, true, 33);
    SetRowPosition(items, PositionRow::Volume, false, 44);
    SetRowPosition(items, PositionRow::OverCurrentRight, true, 150);
    for (int i : {kItemLargeVolume, kItemSmallVolume}) {
        EXPECT_EQ(items[i].x, 33);
        EXPECT_EQ(items[i].y, 44);
    }
    EXPECT_EQ(items[kItemOverCurrentRight].x, 150);
    // The over-current items share the repaint rule but not the position: moving the right one
    // leaves the left at 0.
    EXPECT_EQ(items[kItemOverCurrentLeft].x, 0);
}

namespace {
// Brightness of each point over one turn of the preview's own step counter,
// starting from 0: '#' lit, '.' dark, a digit for tenths in between.
std::string PreviewTurn(const AmpSettingRecord& r, int point, int ticks) {
    std::string shown;
    int step = 0;
    for (int i = 0; i < ticks; ++i) {
        const double u = AccentBrightness(r, point, step);
        // Partial brightness is rounded to the nearest tenth by adding 0.5 before the cut: 0.25
        // gives int(3.0), shown as '3', and 0.75 gives int(8.0), shown as '8'.
        shown += u >= 1.0 ? '#' : u <= 0.0 ? '.' : static_cast<char>('0' + int(u * 10 + 0.5));
        step = NextPreviewStep(step, r);
    }
    return shown;
}
} // namespace

// The counter runs from 0 to high + low inclusive, 21 ticks here, while the light repeats every
// 20. Positions 0 to 10 are lit, and step 20 is position 0 again, which gives the lone '#' at the
// end. Point k stands at (step - k x 5) mod 20: at step 0, point 1 is at 15 and dark, and point 2
// is at 10 and lit.
TEST(StartupPreview, BlinkLightsTwelveOfTwentyOneTicksWithPointsOffsetBehind) {
    AmpSettingRecord r;
    r.blinkType = 1;
    r.blinkHigh = 10;
    r.blinkLow = 10;
    r.blinkOffset = 0;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(PreviewTurn(r, k, 42), "###########.........#"
                                         "###########.........#");
    r.blinkOffset = 5;
    EXPECT_EQ(PreviewTurn(r, 0, 21), "###########.........#");
    EXPECT_EQ(PreviewTurn(r, 1, 21), ".....###########.....");
    EXPECT_EQ(PreviewTurn(r, 2, 21), "#.........###########");
}

TEST(StartupPreview, GraduallyFadesInOverHighAndOutOverLow) {
    AmpSettingRecord r;
    r.blinkType = 2;
    r.blinkHigh = 10;
    r.blinkLow = 10;
    r.blinkOffset = 0;
    // Position p shows p / 10 up to the peak at 10 and (20 - p) / 10 after it, so position 3 is
    // '3' and position 17 is '3' again.
    EXPECT_EQ(PreviewTurn(r, 0, 21), ".123456789#987654321.");
    r.blinkOffset = 5; // point k runs k x 5 steps behind
    EXPECT_EQ(PreviewTurn(r, 1, 21), "54321.123456789#98765");
    EXPECT_EQ(PreviewTurn(r, 2, 21), "#987654321.123456789#");
    r.blinkHigh = 4;
    r.blinkLow = 0; // no fade-out: dark again as soon as the cycle turns
    r.blinkOffset = 0;
    // With high 4 and low 0 the counter runs 0 to 4. Steps 1 to 3 give 0.25, 0.5 and 0.75, and
    // step 4 already counts as position 0, so full brightness does not appear.
    EXPECT_EQ(PreviewTurn(r, 0, 10), ".358..358.");
}

// High and low of 0 make a cycle of length 0, which cannot be used as a divisor. The points must
// then be fully lit for the three types tested, whatever the offset, and the counter must stay at
// 0.
TEST(StartupPreview, WithoutACycleThePointsStaySteadyAtFullBrightness) {
    AmpSettingRecord r;
    r.blinkHigh = 0;
    r.blinkLow = 0;
    r.blinkOffset = 5;
    for (uint8_t type : {0, 1, 2}) {
        SCOPED_TRACE(int(type));
        r.blinkType = type;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(PreviewTurn(r, k, 5), "#####");
    }
    EXPECT_EQ(NextPreviewStep(0, r), 0);
}

TEST(StartupPreview, StepRunsThroughTheCycleInclusive) {
    AmpSettingRecord r;
    r.blinkHigh = 2;
    r.blinkLow = 1;
    std::string steps;
    int s = 0;
    for (int i = 0; i < 9; ++i) {
        steps += std::to_string(s);
        s = NextPreviewStep(s, r);
    }
    // High + low is 3, so step 3 still belongs to the turn and 0 follows it: four steps per turn.
    EXPECT_EQ(steps, "012301230");
    // A step left over from a longer cycle (the counter is shared) restarts.
    EXPECT_EQ(NextPreviewStep(17, r), 0);
}

TEST(AccentSize, TextShowsTheConvertedSize) {
    EXPECT_EQ(AccentSizeText(24, 12), " (24 x 12 dots) ");
    EXPECT_EQ(AccentSizeText(0, 0), " (0 x 0 dots) ");
}

namespace {
// The two screens get different solid backgrounds, so a frame drawn from the wrong screen cannot
// match the expected one.
AmpSettingRecord CheckerRecord() {
    AmpSettingRecord r;
    r.operationBackground = 1;
    r.operationColour = Colour::Rgb(0, 200, 0);
    r.changeBackground = 1;
    r.changeColour = Colour::Rgb(200, 0, 0);
    return r;
}
} // namespace

TEST(CheckerFrame, ModeAndBoxesChooseTheScreen) {
    const AmpSettingRecord r = CheckerRecord();
    const DisplayState state;
    // The buffer named black is not drawn into, so it stands for the frame expected when no box is
    // ticked. The cases hold references to these buffers, which must therefore outlive the loop.
    DisplayBuffer operation, change, black;
    DrawScreen(operation, r, false, state);
    DrawScreen(change, r, true, state);
    struct Case {
        const char* what;
        CheckerMode mode;
        bool op, vol;
        const DisplayBuffer& expected;
    };
    const Case cases[] = {
        {"operation mode ignores the boxes", CheckerMode::Operation, false, true, operation},
        {"volume-change mode ignores the boxes", CheckerMode::VolumeChange, true, false, change},
        {"user choice, operation box", CheckerMode::UserChoice, true, false, operation},
        {"user choice, volume-change box", CheckerMode::UserChoice, false, true, change},
        {"user choice, no box", CheckerMode::UserChoice, false, false, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayBuffer frame;
        frame.Fill(Colour::Rgb(1, 2, 3)); // a reused buffer: nothing of it may show
        DrawCheckerFrame(frame, r, c.mode, c.op, c.vol, state);
        EXPECT_TRUE(frame.Dots() == c.expected.Dots());
    }
}

TEST(CheckerFrame, RadioGroupsSetTheirStateInLayoutOrder) {
    DisplayState state;
    std::string names;
    for (const CheckerRadioGroup& g : kCheckerRadioGroups) {
        for (int i = 0; i < g.count; ++i) {
            // The value has to come from the table and not from the button's position: the
            // communication buttons read Online 0, Offline 2, Download 1. Going by index would
            // swap the last two.
            SetCheckerState(state, g.group, g.radios[i].value);
            names += std::string(g.radios[i].label) + "=" + std::to_string(g.radios[i].value) + " ";
        }
    }
    EXPECT_EQ(names, "44.1K=0 88.2K=1 176.4K=2 48K=3 96K=4 192K=5 USB=0 SPDI/F=1 ANALOG=2 "
                     "Normal Left=0 CSD-Left=1 Normal Right=0 CSD-Right=1 "
                     "Online=0 Offline=2 Download=1 ");
    // The last button of each group is what the state holds.
    EXPECT_EQ(state.frequencyIndex, 5);
    EXPECT_EQ(state.inputIndex, 2);
    EXPECT_EQ(state.overCurrentLeft, 1);
    EXPECT_EQ(state.overCurrentRight, 1);
    EXPECT_EQ(state.communication, 1);
}
