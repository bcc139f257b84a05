/*
 * Pins the pixel geometry of the input selector and the level meter, together with the meter's
 * needle movement and texts. Most of the functions are pure: a radius, level or text size goes in,
 * and points, rectangles, colours or strings come out. MeterNeedles is the exception, since its
 * peak depends on the previous call. Meter levels are in tenths of a dB, so -600 means -60 dB.
 * Expected values are literal pixels, so a change from truncating to rounding shows up as a
 * failure.
 */
#include "panel/meter_scale.h"
#include "panel/selector_geometry.h"

#include <gtest/gtest.h>

using namespace varnel;

TEST(Selector, KnobLabelsAndDotForARadiusOf50) {
    EXPECT_EQ(SelectorInnerRadius(50), 49);
    // The product is cut, not rounded; rounding would give 1.
    EXPECT_EQ(SelectorInnerRadius(1), 0) << "the factor is just below one";
    EXPECT_EQ(SelectorDotCentre(kSelectorUsb, 50), (Point{104, 95}));
    EXPECT_EQ(SelectorDotCentre(kSelectorSpdif, 50), (Point{55, 95}));
    // Centred above the knob's upper corners, bottom edge on y = 66.
    EXPECT_EQ(SelectorLabelPosition(kSelectorSpdif, 50, {40, 14}), (Point{6, 52}));
    // Half the text width is added to reach the centre: 121 + 12 = 133 here and 6 + 20 = 26 for
    // the other label. Both lie equally far from x = 79.5, as do the dots at 104 and 55.
    EXPECT_EQ(SelectorLabelPosition(kSelectorUsb, 50, {24, 14}), (Point{121, 52}));
}

// Offsets are taken from a knob centred on (300, 300), and y grows downwards, so a negative dy is
// the upper half. The outside test comes before the quarters: (60, -20) lies to the upper right,
// yet it is not a USB press.
TEST(Selector, PressZones) {
    struct Case {
        const char* what;
        int dx, dy;
        SelectorPress expected;
    };
    const Case cases[] = {
        {"upper right quarter", 20, -20, SelectorPress::Usb},
        {"upper left quarter", -20, -20, SelectorPress::Spdif},
        {"lower half", 20, 20, SelectorPress::Nothing},
        {"on the vertical centre line, upper half", 0, -20, SelectorPress::Nothing},
        {"on the horizontal centre line", 20, 0, SelectorPress::Nothing},
        {"outside the square starts a drag", 60, -20, SelectorPress::Outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SelectorPressAt(300, 300, 50, 300 + c.dx, 300 + c.dy), c.expected);
    }
}

TEST(Selector, LampsSitInARowAboveTheBottomEdge) {
    // Lamps are 20 wide and start 22 apart, which leaves a gap of 2. Should kSelectorLamps grow,
    // the missing entries here become 0 and the new lamps fail the check.
    const int xs[kSelectorLamps] = {25, 47, 69, 91, 113};
    for (int i = 0; i < kSelectorLamps; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SelectorLamp(i, {160, 240}), (Rect{xs[i], 196, 20, 20}));
    }
    EXPECT_EQ(SelectorLampColour(true), (Colour::Rgb(192, 192, 255)));
    EXPECT_EQ(SelectorLampColour(false), (Colour::Rgb(255, 192, 192)));
}

// The scale is not linear over its whole length; a level is placed in proportion between its two
// neighbouring marks. -250 is (300 - 250) / 100 = 0.5 of the way from -30 to -20, and +2 dB is
// halfway from 0 to +4. Levels past either end are held on the end ray.
TEST(MeterNeedle, LiesBetweenTheMarksRoundTheLevel) {
    struct Case {
        const char* what;
        int level;
        MeterRay ray;
    };
    const Case cases[] = {
        {"-60 dB is on the first ray", -600, {{55, 140}, {20, 80}}},
        {"below the scale too", -1000, {{55, 140}, {20, 80}}},
        {"+10 dB is on the last ray", 100, {{260, 140}, {290, 80}}},
        {"above the scale too", 200, {{260, 140}, {290, 80}}},
        {"-25 dB halfway between -30 and -20, truncated", -250, {{117, 140}, {105, 80}}},
        {"exactly on a mark", -300, {{105, 140}, {90, 80}}},
        {"0 dB", 0, {{226, 140}, {240, 80}}},
        {"+2 dB", 20, {{237, 140}, {252, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NeedleRay(c.level), c.ray);
    }
}

TEST(MeterNeedle, PeakAndVuNeedleEnds) {
    // On the -60 ray: outer (55,140), inner (20,80); the sixteenths truncate.
    EXPECT_EQ(PeakNeedle(-600), (MeterRay{{53, 137}, {44, 121}}));
    // The ray runs by (-35, -60) from outer to inner end, and this needle goes beyond the inner
    // one: 19 sixteenths truncate to (-41, -71), which leads from (55, 140) to (14, 69).
    EXPECT_EQ(VuNeedle(-600), (MeterRay{{55, 140}, {14, 69}}));
    EXPECT_FALSE(PeakNeedleRed(0)) << "exactly 0 stays teal";
    EXPECT_TRUE(PeakNeedleRed(1));
}

TEST(MeterNeedle, PeakFallsHalfADbPerUpdateUntilTheNewPeak) {
    MeterNeedles n;
    n.peakLevel = -200;
    n.SetLevels(-400, -300);
    EXPECT_EQ(n.vuLevel, -400);
    // The shown peak moves 5 tenths from -200 towards the new peak of -300 and does not jump
    // there.
    EXPECT_EQ(n.peakLevel, -205);
    for (int i = 1; i < 20; ++i)
        n.SetLevels(-400, -300);
    // One call above and 19 in the loop make 20 steps of 5, exactly the 100 between -200 and -300.
    // The next call checks that the fall does not run past the target.
    EXPECT_EQ(n.peakLevel, -300);
    n.SetLevels(-400, -300);
    EXPECT_EQ(n.peakLevel, -300) << "and stays there";
    n.SetLevels(-400, -100);
    EXPECT_EQ(n.peakLevel, -100) << "a higher peak is taken at once";
}

TEST(MeterScale, LabelsColoursAndTicks) {
    const std::vector<ScaleMark> marks = MeterScale();
    ASSERT_EQ(marks.size(), 10u);
    const char* labels[] = {"-60", "40", "30", "20", "10", "6", "3", "0", "4", "10"};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(marks[i].label, labels[i]);
        EXPECT_EQ(marks[i].tickFrom.y, 107);
        EXPECT_EQ(marks[i].tickTo.y, 99);
        // A segment joins a mark to the next one, so the last mark has none.
        EXPECT_EQ(marks[i].hasSegment, i + 1 < marks.size());
    }
    // The segments leading to +4 and +10, and the ticks of +4 and +10, are red.
    EXPECT_FALSE(marks[6].segmentRed);
    // Mark 7 is the 0 dB mark: its segment is red because it leads to +4, while its own tick is
    // not.
    EXPECT_TRUE(marks[7].segmentRed);
    EXPECT_TRUE(marks[8].segmentRed);
    EXPECT_FALSE(marks[7].tickRed);
    EXPECT_TRUE(marks[8].tickRed);
    EXPECT_TRUE(marks[9].tickRed);
    // Nine sixteenths along the first ray: 9 * -35 / 16 is -19 in integer division, so x is 36.
    EXPECT_EQ(marks[0].tickFrom, (Point{55 + 9 * -35 / 16, 107}));
    // The label is centred on the tick by half its width, 10, and ends 4 above it: 83 + 12 = 95
    // against 99.
    EXPECT_EQ(MeterLabelPosition(marks[0], {20, 12}), (Point{marks[0].tickTo.x - 10, 83}));
    const std::vector<MeterRay> bar = MeterBaseBar();
    ASSERT_EQ(bar.size(), 5u);
    EXPECT_EQ(bar[0], (MeterRay{{36, 111}, {277, 111}}));
    // The bar narrows as it goes down: over four lines each end moves 4 pixels inwards.
    EXPECT_EQ(bar[4], (MeterRay{{40, 115}, {273, 115}}));
}

TEST(MeterLegend, ForA320By240Area) {
    // The area's middle is x = 160, and the texts for VU, PPM and channel are centred on it, for
    // example 160 - 16 / 2 = 152. The separator at 204 lies 4 below the VU text, which ends at 186
    // + 14 = 200, and 4 above the PPM text.
    const MeterLegend l = MeterLegendLayout({320, 240}, {16, 14}, {26, 14}, {30, 14}, {24, 12});
    EXPECT_EQ(l.vuText, (Point{152, 186}));
    EXPECT_EQ(l.ppmText, (Point{147, 208}));
    EXPECT_EQ(l.separator, (Rect{140, 204, 40, 0}));
    EXPECT_EQ(l.gainText, (Point{224, 197}));
    EXPECT_EQ(l.channelText, (Point{145, 15}));
    EXPECT_EQ(l.csdText, (Point{146, 142}));
    // The lamp's centre lies 12 to the right of the text's end and at half the text's height, 142
    // + 6; taking off half the lamp's size of 12 gives its corner.
    EXPECT_EQ(l.lamp, (Rect{146 + 24 + 12 - 6, 6 + 142 - 6, 12, 12}));
}

TEST(MeterReadouts, FormatsAndLampColours) {
    EXPECT_EQ(PeakReadout(-205), "PM:-20.50");
    EXPECT_EQ(VuReadout(-1000), "VU:-100.00");
    EXPECT_EQ(GainLegend(0), "+0.0dB");
    EXPECT_EQ(GainLegend(400), "+40.0dB");
    EXPECT_EQ(MeterLampColour(false, true), (Colour::Rgb(96, 255, 108)));
    EXPECT_EQ(MeterLampColour(true, false), (Colour::Rgb(255, 48, 48)));
    // Both flags together have a colour of their own; neither wins over the other.
    EXPECT_EQ(MeterLampColour(true, true), (Colour::Rgb(240, 160, 160)));
}
