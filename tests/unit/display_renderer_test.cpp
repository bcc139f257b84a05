/*
 * These tests draw into an in-memory DisplayBuffer and check the dots that come out, with no real
 * display involved. Most of them fill an AmpSettingRecord by hand with tiny pictures whose colours
 * encode their origin, so that a dot read back tells which glyph, icon slot or picture position it
 * was copied from. Small helpers then turn the buffer into something comparable: runs of glyphs
 * along a row, a count of changed dots, a bounding box or a coverage mask. Item positions are
 * given with y counted upwards, and the drawn centre lands on row 128 - y, which is why so many
 * tests use y = 64, where both numbers agree. The last test differs in that it converts the
 * default pictures and so depends on finding them.
 */
#include "ampconf/display_renderer.h"
#include "ampconf/picture_convert.h"
#include "ampconf/rgb565.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace varnel;

namespace {

// A new DisplayBuffer is expected to hold this colour throughout, so a dot that differs from it
// counts as drawn.
const Colour kBlack = Colour::Rgb(0, 0, 0);

// Red alone tells the glyphs apart: glyph 0 has 20, the infinity glyph 12 has 200. GlyphRuns
// reverses this mapping, so two glyphs must not share a colour.
Colour GlyphColour(int glyph) {
    return Colour::Rgb(20 + glyph * 15, 100, 200);
}
// Green carries the slot number, for example 160 for slot 14. Slots above 23 would exceed a byte.
// The blue of 50 keeps these colours distinct from the glyph colours, whose blue is 200.
Colour IconColour(int slot) {
    return Colour::Rgb(200, 20 + slot * 10, 50);
}

// Puts a w x h picture into a slot from `start`, every dot `c`, or the colour
// `dot` gives for (column, row) when set.
template <typename Dot>
void PutPicture(PictureSlot& slot, std::size_t start, int w, int h, Dot dot) {
    // Rows are packed w dots apart, not at the slot's full width, so a 3 x 4 glyph takes 12
    // consecutive dots from `start`. The caller has to pick a size that fits between `start` and
    // the end of the slot.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            slot[start + y * w + x] = dot(x, y);
}

// Small glyphs with hand-picked sizes: digits 3 x 4, minus 2 x 2, "dB" 5 x 6,
// infinity 6 x 5; each glyph in a colour of its own.
AmpSettingRecord RecordWithGlyphs() {
    AmpSettingRecord r;
    for (int g = 0; g < kGlyphCount; ++g) {
        int w = g < 10 ? 3 : (g == kGlyphMinus ? 2 : (g == kGlyphDb ? 5 : 6));
        int h = g < 10 ? 4 : (g == kGlyphMinus ? 2 : (g == kGlyphDb ? 6 : 5));
        // The order is small width, small height, large width, large height. The large font is
        // twice the small one, so a test that draws with the wrong font gets different positions
        // and widths.
        r.glyphSizes[g] = {w, h, 2 * w, 2 * h};
        PutPicture(r.smallGlyphPixels, g * kSmallGlyphSlotDots, w, h,
                   [g](int, int) { return GlyphColour(g); });
        PutPicture(r.largeGlyphPixels, g * kLargeGlyphSlotDots, 2 * w, 2 * h,
                   [g](int, int) { return GlyphColour(g); });
    }
    // The two spacings differ for the same reason: the small font's 1 and the large font's 4 give
    // layouts that cannot be confused.
    r.smallDigitSpace = 1;
    r.largeDigitSpace = 4;
    return r;
}

// One unbroken stretch of a glyph's colour on a row. Equality lets whole layouts be compared as
// vectors, and the stream operator below makes GoogleTest print readable runs when they differ.
struct GlyphRun {
    int glyph;
    int left;
    int width;
    bool operator==(const GlyphRun& o) const {
        return glyph == o.glyph && left == o.left && width == o.width;
    }
};

std::ostream& operator<<(std::ostream& os, const GlyphRun& r) {
    return os << "{glyph " << r.glyph << " at " << r.left << " width " << r.width << "}";
}

// Runs of one glyph colour along a row, left to right.
std::vector<GlyphRun> GlyphRuns(const DisplayBuffer& b, int row) {
    std::vector<GlyphRun> runs;
    for (int x = 0; x < b.Width(); ++x) {
        Colour c = b.At(x, row);
        // Stays -1 for background or any other colour, and such columns are skipped.
        int glyph = -1;
        for (int g = 0; g < kGlyphCount; ++g)
            if (c == GlyphColour(g))
                glyph = g;
        if (glyph < 0)
            continue;
        // A run grows only when this column directly follows it. Two equal digits with a space
        // between them therefore stay separate: the two 1s of -119 come out as runs at 73 and 77.
        // With a spacing of 0 they would merge into one.
        if (!runs.empty() && runs.back().glyph == glyph &&
            runs.back().left + runs.back().width == x)
            ++runs.back().width;
        else
            runs.push_back({glyph, x, 1});
    }
    return runs;
}

// Looks at the whole buffer, so a stray dot far from the expected place also changes the count.
int CountNot(const DisplayBuffer& b, const Colour& c) {
    int n = 0;
    for (const Colour& d : b.Dots())
        n += d != c;
    return n;
}

} // namespace

TEST(Rgb565, TruncatesEachChannel) {
    struct Case {
        Colour in;
        uint16_t expected;
    };
    // The pair (8, 4, 8) and (7, 3, 7) sits on either side of the smallest value that survives.
    // Red and blue lose 3 bits and green 2, so 8, 4, 8 becomes 1, 1, 1, packed as 0x0800 + 0x0020
    // + 0x0001 = 0x0821, while 7, 3, 7 becomes 0. Rounding instead of truncating would fail the
    // second case.
    const Case cases[] = {
        {Colour::Rgb(255, 255, 255), 0xFFFF},   {Colour::Rgb(255, 0, 0), 0xF800},
        {Colour::Rgb(0, 255, 0), 0x07E0},       {Colour::Rgb(0, 0, 255), 0x001F},
        {Colour::Rgb(8, 4, 8), 0x0821},         {Colour::Rgb(7, 3, 7), 0x0000},
        {Colour{255, 255, 255, false}, 0x0000}, // unset draws as black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.r) + "," + std::to_string(c.in.g) + "," +
                     std::to_string(c.in.b));
        EXPECT_EQ(ToRgb565(c.in), c.expected);
    }
}

TEST(DrawVolume, LaysOutTheFigureCentredOnTheItem) {
    AmpSettingRecord r = RecordWithGlyphs();
    struct Case {
        int volume;
        std::vector<GlyphRun> expected; // small font at (80, 64), spacing 1
    };
    // The list also pins the limits: 11 is drawn as 10, and -120 or lower becomes the infinity
    // glyph alone, without "dB". Odd totals are halved downwards: for 0 the width is 3 + 5 + 1 =
    // 9, so the figure starts at 80 - 4 = 76.
    const Case cases[] = {
        // widths 2+3+3+5 + 3 spaces = 16: starts at 72
        {-20, {{10, 72, 2}, {2, 75, 3}, {0, 79, 3}, {11, 83, 5}}},
        // 3+3+5 + 2 = 13: starts at 80 - 6
        {11, {{1, 74, 3}, {0, 78, 3}, {11, 82, 5}}},
        {10, {{1, 74, 3}, {0, 78, 3}, {11, 82, 5}}},
        {0, {{0, 76, 3}, {11, 80, 5}}},
        {-119, {{10, 70, 2}, {1, 73, 3}, {1, 77, 3}, {9, 81, 3}, {11, 85, 5}}},
        {-120, {{12, 77, 6}}},
        {-121, {{12, 77, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.volume));
        DisplayBuffer b;
        DrawVolume(b, r, 80, 64, c.volume, false);
        EXPECT_EQ(GlyphRuns(b, 64), c.expected);
    }
}

TEST(DrawVolume, CentresEachGlyphVerticallyOnItsOwn) {
    AmpSettingRecord r = RecordWithGlyphs();
    DisplayBuffer b;
    DrawVolume(b, r, 80, 30, -5, true); // large: minus 4 x 4, digit 6 x 8, dB 10 x 12
    // Centre row 128 - 30 = 98; each glyph's top is at 98 - height / 2.
    struct Case {
        int x, firstRow, lastRow;
    };
    // total 4 + 6 + 10 + 2 * 4 = 28: minus at 66, 5 at 74, dB at 84
    const Case cases[] = {{66, 96, 99}, {74, 94, 101}, {84, 92, 103}};
    // Checking the dots just outside as well as the end rows fixes each glyph's height and
    // position. Glyphs aligned on a common top or baseline would fail, because the three heights
    // are 4, 8 and 12.
    for (const Case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.x));
        EXPECT_EQ(b.At(c.x, c.firstRow - 1), kBlack);
        EXPECT_NE(b.At(c.x, c.firstRow), kBlack);
        EXPECT_NE(b.At(c.x, c.lastRow), kBlack);
        EXPECT_EQ(b.At(c.x, c.lastRow + 1), kBlack);
    }
}

TEST(DrawIcon, PlacesClipsAndSkipsEmptyIcons) {
    AmpSettingRecord r;
    r.iconSizes[3] = {4, 6};
    PutPicture(r.iconPixels, 3 * kIconSlotDots, 4, 6, [](int, int) { return IconColour(3); });

    struct Case {
        const char* what;
        int x, y;
        int left, top;   // expected top-left on the buffer
        int visibleDots; // after clipping
    };
    // The icon is 4 x 6, so its top-left is (x - 2, 128 - y - 3). At y = 0 it covers rows 125 to
    // 130, of which 125 to 127 are visible: 3 x 4 = 12 dots. At x = 0 columns -2 and -1 are lost,
    // leaving 2 x 6 = 12.
    const Case cases[] = {
        {"inside", 50, 64, 48, 61, 24},
        {"y = 0: centre on row 128, lower half off the display", 50, 0, 48, 125, 12},
        {"left edge", 0, 64, -2, 61, 12},
        {"far outside", 100000, -100000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayBuffer b;
        DrawIcon(b, r, 3, c.x, c.y);
        EXPECT_EQ(CountNot(b, kBlack), c.visibleDots);
        if (c.visibleDots > 0) {
            // The first visible column, since `left` is negative for an icon cut off at the left
            // edge.
            int x = std::max(c.left, 0);
            EXPECT_EQ(b.At(x, c.top), IconColour(3));
            EXPECT_EQ(b.At(x, c.top - 1), kBlack);
        }
    }

    // In a box the icon is centred without the upward y: (64 - 4) / 2 = 30 and (24 - 6) / 2 = 9.
    DisplayBuffer box(64, 24);
    DrawIconInBox(box, r, 3, 64, 24);
    EXPECT_EQ(CountNot(box, kBlack), 24);
    EXPECT_EQ(box.At(30, 9), IconColour(3));
    EXPECT_EQ(box.At(29, 9), kBlack);

    // An icon whose file is missing has size 0 x 0 and draws nothing.
    ASSERT_FALSE(LoadIcon(r, 3, "/nonexistent/overcurr.png"));
    // Slot 3 held a 4 x 6 icon until the failed load, so a size left over from it would show up
    // here as drawn dots.
    DisplayBuffer after;
    DrawIcon(after, r, 3, 50, 64);
    DrawIconInBox(after, r, 3, 64, 24);
    EXPECT_EQ(CountNot(after, kBlack), 0);
}

// Sizes come from definition files too; a size that does not fit its slot
// must not make the renderer read past it.
TEST(DrawIcon, SizesThatOverflowTheSlotDrawNothing) {
    AmpSettingRecord r = RecordWithGlyphs();
    r.iconSizes[19] = {64, 25};
    // Glyph 1 is too large in both fonts. Glyph 0 below has a negative width in the small font and
    // a negative height in the large one, so both signs of bad size are covered in either
    // dimension.
    r.glyphSizes[1] = {100, 100, 1000, 1000};
    r.glyphSizes[0] = {-3, 4, 6, -8};
    r.accentWidth = 40;
    r.accentHeight = 40;
    r.meterBarHWidth = 160;
    r.meterBarHHeight = 33;
    DisplayBuffer b;
    DrawIcon(b, r, 19, 80, 64);
    DrawIcon(b, r, 25, 80, 64);
    DrawAccent(b, r, 80, 64, 1.0);
    DrawMeter(b, r, false, 80, 64, 12, 10);
    DrawVolume(b, r, 80, 64, 10, false); // "1" and "0" unusable, "dB" fine
    DrawVolume(b, r, 80, 64, 10, true);
    // The small and the large "dB" have the same colour and overlap on this row, so the two
    // drawings read back as a single run. The bad icon, accent and meter sizes must not have
    // disturbed it, and a digit drawn from a bad size would add a run.
    std::vector<GlyphRun> runs = GlyphRuns(b, 64);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].glyph, kGlyphDb);
}

TEST(FillBackground, ChoosesPictureColourOrBlack) {
    AmpSettingRecord r;
    PutPicture(r.operationPixels, 0, 160, 128, [](int x, int y) { return Colour::Rgb(x, y, 7); });
    const Colour green = Colour::Rgb(0, 255, 0);
    struct Case {
        int kind;
        Colour atCorner; // dot (159, 127)
    };
    // Kind 2 copies the picture and kind 1 fills with the given colour. Other values, negative
    // ones included, give black.
    const Case cases[] = {
        {2, Colour::Rgb(159, 127, 7)}, {1, green}, {0, kBlack}, {3, kBlack}, {-1, kBlack}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        DisplayBuffer b;
        // Starting from a colour that is no expected result shows that the black cases really
        // overwrite the buffer rather than leave it alone.
        b.Fill(Colour::Rgb(9, 9, 9));
        FillBackground(b, c.kind, green, r.operationPixels);
        EXPECT_EQ(b.At(159, 127), c.atCorner);
        // Each picture dot has a colour of its own, so with kind 2 only the corner itself matches
        // atCorner. The other kinds must leave one uniform colour.
        EXPECT_EQ(CountNot(b, c.atCorner), c.kind == 2 ? 160 * 128 - 1 : 0);
    }
}

namespace {

// Meter pictures whose dot (column, row) says where it came from.
Colour BarDot(int x, int y) {
    // The fixed blue of 99 means that no bar dot is black, so Measure and CountNot see every
    // copied dot.
    return Colour::Rgb(10 + x, 10 + y, 99);
}

// The extremes start inverted so that the first lit dot replaces them. When nothing is lit they
// keep 1000 and -1000, which the cases that draw nothing expect literally.
struct MeterResult {
    int dots = 0;
    int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
};

MeterResult Measure(const DisplayBuffer& b) {
    MeterResult m;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.At(x, y) != kBlack) {
                ++m.dots;
                m.minX = std::min(m.minX, x);
                m.maxX = std::max(m.maxX, x);
                m.minY = std::min(m.minY, y);
                m.maxY = std::max(m.maxY, y);
            }
    return m;
}

} // namespace

TEST(DrawMeter, FillsFromTheStartInAllFourCasesAtBothEndsOfTheScale) {
    // Landscape 40 x 3 as the horizontal picture, portrait 3 x 40 as the
    // vertical one; the enable flags pick which one a meter uses.
    AmpSettingRecord r;
    r.meterBarHWidth = 40;
    r.meterBarHHeight = 3;
    PutPicture(r.meterPixels, 0, 40, 3, BarDot);
    r.meterBarVWidth = 3;
    r.meterBarVHeight = 40;
    PutPicture(r.meterPixels, kMeterBarVStart, 3, 40, BarDot);

    // With both flags set, a meter takes the picture of its own direction; with only the other
    // enabled, it takes that one turned. A horizontal bar covers columns 80 - 20 = 60 to 99 and
    // rows 62 to 65, hence 40 x 4 = 160 dots when full. A turned portrait is read from its bottom
    // row, so column 60 shows row 39. Vertical bars fill upwards from row 83. At the lowest level
    // they show nothing, while a horizontal bar still lights one column.
    struct Case {
        const char* what;
        bool vertical;
        bool hEnable, vEnable;
        int level;
        int dots, minX, maxX, minY, maxY;
        int probeX, probeY; // a dot whose colour is checked
        Colour probe;
    };
    // Meter at (80, 64): R = 64, thickness 4.
    const Case cases[] = {
        {"horizontal, landscape, -121 dB lights column 0", false, true, true, -121, 4, 60, 60, 62,
         65, 60, 64, BarDot(0, 2 % 3)},
        {"horizontal, landscape, +11 dB full", false, true, true, 11, 160, 60, 99, 62, 65, 99, 65,
         BarDot(39, 3 % 3)},
        {"horizontal, portrait (turned), -121 dB", false, false, true, -121, 4, 60, 60, 62, 65, 60,
         63, BarDot(1, 39)},
        {"horizontal, portrait (turned), full", false, false, true, 10, 160, 60, 99, 62, 65, 99, 62,
         BarDot(0, 0)},
        {"vertical, portrait, -121 dB draws nothing", true, true, true, -121, 0, 1000, -1000, 1000,
         -1000, 0, 0, kBlack},
        {"vertical, portrait, full", true, true, true, 10, 160, 78, 81, 44, 83, 81, 83,
         BarDot(3 % 3, 39)},
        {"vertical, landscape (turned), -121 dB draws nothing", true, true, false, -121, 0, 1000,
         -1000, 1000, -1000, 0, 0, kBlack},
        // Row j = 0 is never lit: 39 rows from 45 to 83.
        {"vertical, landscape (turned), full", true, true, false, 50, 156, 78, 81, 45, 83, 78, 83,
         BarDot(40 - 39, 0)},
        {"neither picture enabled", false, false, false, 10, 0, 1000, -1000, 1000, -1000, 0, 0,
         kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the flags change between cases; both pictures stay loaded, so a wrong choice shows
        // up as a wrong probe colour.
        r.meterBarHEnable = c.hEnable;
        r.meterBarVEnable = c.vEnable;
        DisplayBuffer b;
        DrawMeter(b, r, c.vertical, 80, 64, 4, c.level);
        MeterResult m = Measure(b);
        EXPECT_EQ(m.dots, c.dots);
        EXPECT_EQ(m.minX, c.minX);
        EXPECT_EQ(m.maxX, c.maxX);
        EXPECT_EQ(m.minY, c.minY);
        EXPECT_EQ(m.maxY, c.maxY);
        // With nothing drawn there is no picture dot to probe.
        if (c.dots > 0) {
            EXPECT_EQ(b.At(c.probeX, c.probeY), c.probe);
        }
    }
}

TEST(DrawMeter, LevelMapsOntoTheScale) {
    AmpSettingRecord r;
    // A width of 130 matches the 130 steps from -120 to 10, so one dB is one column, and with a
    // thickness of 1 the dot count equals the number of lit columns.
    r.meterBarHWidth = 130;
    r.meterBarHHeight = 1;
    PutPicture(r.meterPixels, 0, 130, 1, BarDot);
    // Levels are held within -120 to 10. Because the comparison includes equality, -120 already
    // lights column 0, and level 0 lights columns 0 to 120, which is 121. Level 9 reaches column
    // 129, the last one, so 10 cannot add another.
    struct Case {
        int level, litColumns;
    };
    // Column i is lit while i <= (level + 120) * 130 / 130.
    const Case cases[] = {{-121, 1}, {-120, 1}, {-119, 2}, {0, 121},
                          {9, 130},  {10, 130}, {11, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        DisplayBuffer b;
        DrawMeter(b, r, false, 65, 64, 1, c.level);
        EXPECT_EQ(CountNot(b, kBlack), c.litColumns);
    }
}

TEST(DrawDisplay, DrawsIndicatorsFromTheirSlots) {
    AmpSettingRecord r;
    for (int slot = 0; slot < kIconsInUse; ++slot) {
        // The width shifts the centred left edge as well: slot 8 is 12 wide and starts at 40 - 6 =
        // 34, slot 14 is 18 wide and starts at 40 - 9 = 31.
        int w = 4 + slot; // every icon a different width
        r.iconSizes[slot] = {w, 2};
        PutPicture(r.iconPixels, slot * kIconSlotDots, w, 2,
                   [slot](int, int) { return IconColour(slot); });
    }
    r.freqSpace = 3;
    std::array<DisplayItem, kDisplayItemCount> none{};

    struct Case {
        const char* what;
        std::array<DisplayItem, kDisplayItemCount> items;
        DisplayState state;
        std::vector<std::pair<int, int>> expected; // (slot, left) along the row
    };
    // Builds a layout from `none`, in which no item is shown, by setting only the listed ones. The
    // fields are the shown flag, x and y. It works on a copy, so the cases do not affect each
    // other.
    auto with = [&none](std::initializer_list<std::pair<int, DisplayItem>> set) {
        auto items = none;
        for (auto& [i, item] : set)
            items[i] = item;
        return items;
    };
    DisplayState state;
    state.frequencyIndex = 2; // figure 176.4: width 6; kHz width 10
    state.inputIndex = 1;
    state.communication = 2;
    // Only the right side is over its limit; the left keeps its default. Slot 10 is the normal
    // icon and slot 11 the over-current one. Both would start at column 33 when centred on 40, so
    // the slot number, not the position, tells them apart in the last two cases.
    DisplayState rightOver;
    rightOver.overCurrentRight = 1;
    const Case cases[] = {
        // space 3: xf = 40 - 5 - 1 = 34, figure 31..36; kHz at 34 + 8 + 3 = 45, 40..49
        {"frequency and kHz", with({{kItemFrequency, {1, 40, 64}}}), state, {{2, 31}, {6, 40}}},
        {"input 1 is S/PDIF", with({{kItemInput, {1, 40, 64}}}), state, {{8, 34}}},
        {"communication offline", with({{kItemCommunication, {1, 40, 64}}}), state, {{14, 31}}},
        {"over-current apart: each side its own state",
         with({{kItemOverCurrentLeft, {1, 20, 64}}, {kItemOverCurrentRight, {1, 60, 64}}}),
         rightOver,
         {{10, 13}, {11, 53}}},
        {"over-current together: one icon, over if either side is",
         with({{kItemOverCurrentLeft, {1, 40, 64}}, {kItemOverCurrentRight, {1, 40, 64}}}),
         rightOver,
         {{11, 33}}},
        {"right hidden at the same place: left alone decides",
         with({{kItemOverCurrentLeft, {1, 40, 64}}, {kItemOverCurrentRight, {0, 40, 64}}}),
         rightOver,
         {{10, 33}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayBuffer b;
        DrawDisplay(b, r, c.items, 4, c.state);
        std::vector<std::pair<int, int>> found;
        // Records only the column where a slot's colour first appears; later columns of the same
        // slot are passed over until another slot turns up. The row must be 64, which the
        // 2-dot-high icons cover as rows 63 and 64.
        for (int x = 0; x < b.Width(); ++x) {
            Colour d = b.At(x, 64);
            for (int slot = 0; slot < kIconsInUse; ++slot)
                if (d == IconColour(slot) && (found.empty() || found.back().first != slot))
                    found.push_back({slot, x});
        }
        EXPECT_EQ(found, c.expected);
    }
}

TEST(DrawDisplay, MeterTypeFollowsTheVerticalFlag) {
    AmpSettingRecord r;
    r.meterBarHWidth = 40;
    r.meterBarHHeight = 3;
    PutPicture(r.meterPixels, 0, 40, 3, BarDot);
    r.meterBarVWidth = 3;
    r.meterBarVHeight = 40;
    PutPicture(r.meterPixels, kMeterBarVStart, 3, 40, BarDot);
    DisplayState state;
    // Level 10 fills both bars, so each has 4 x 40 dots whichever way it lies.
    state.volumeDb = 10;
    struct Case {
        const char* what;
        uint8_t vertical, horizontal;
        int dots, width, height;
    };
    const Case cases[] = {{"vertical: two upright bars", 1, 0, 2 * 4 * 40, 4, 40},
                          {"both flags: vertical wins", 1, 1, 2 * 4 * 40, 4, 40},
                          {"horizontal", 0, 1, 2 * 4 * 40, 40, 4},
                          {"neither: no meters", 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<DisplayItem, kDisplayItemCount> items{};
        // The shown fields of the two meter items do not switch one bar each. The left item's flag
        // selects vertical meters and the right item's flag horizontal ones, for both sides
        // together, while each item's position still places its own bar.
        items[kItemMeterLeft] = {c.vertical, 30, 64};
        items[kItemMeterRight] = {c.horizontal, 120, 64};
        DisplayBuffer b;
        DrawDisplay(b, r, items, 4, state);
        EXPECT_EQ(CountNot(b, kBlack), c.dots);
        if (c.dots) {
            MeterResult m = Measure(b);
            EXPECT_EQ(m.maxY - m.minY + 1, c.height);
            // The dot count alone would not show where the bars went; these two limits confirm
            // that one lies left and one right.
            EXPECT_LT(m.minX, 64); // one bar on each side
            EXPECT_GT(m.maxX, 96);
        }
    }
}

TEST(AccentBrightness, FollowsTheBlinkCycle) {
    AmpSettingRecord r;
    r.blinkType = 1;
    r.blinkHigh = 10;
    r.blinkLow = 10;
    r.blinkOffset = 0;
    // One character per step. The cycle is 10 + 10 = 20 steps and the lit part includes step 10,
    // giving 11 lit and 9 dark steps before step 20 starts again.
    std::string lit;
    for (int s = 0; s <= 20; ++s)
        lit += AccentBrightness(r, 0, s) == 1.0 ? '#' : '.';
    EXPECT_EQ(lit, "###########.........#");

    r.blinkOffset = 5; // point k runs k x 5 steps behind point 0
    // Starts at 10 so that s - 10, the step point 2 is compared with, does not go below 0.
    for (int s = 10; s <= 20; ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        EXPECT_EQ(AccentBrightness(r, 1, s), AccentBrightness(r, 0, s - 5));
        EXPECT_EQ(AccentBrightness(r, 2, s), AccentBrightness(r, 0, s - 10));
    }

    // Type 2 fades instead of switching: up over blinkHigh steps, then down over blinkLow. Step 3
    // gives 3 / 10, and step 14 is 4 steps into the fall, giving 1 - 4 / 10 = 0.6.
    r.blinkType = 2;
    r.blinkOffset = 0;
    EXPECT_DOUBLE_EQ(AccentBrightness(r, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(AccentBrightness(r, 0, 3), 0.3);
    EXPECT_DOUBLE_EQ(AccentBrightness(r, 0, 10), 1.0);
    EXPECT_DOUBLE_EQ(AccentBrightness(r, 0, 14), 0.6);
    EXPECT_DOUBLE_EQ(AccentBrightness(r, 0, 20), 0.0);

    r.blinkOffset = 25; // k x O beyond s + P: remainder negative, point dark
    EXPECT_DOUBLE_EQ(AccentBrightness(r, 2, 0), 0.0);
    r.blinkOffset = 0xF6; // a signed byte: -10, point 1 runs ahead
    // With the offset at -10, point 1 at step 0 stands where point 0 is at step 10, the peak of
    // the fade. Read as unsigned, 0xF6 would be a delay of 246 steps.
    EXPECT_DOUBLE_EQ(AccentBrightness(r, 1, 0), 1.0);

    r.blinkHigh = 0; // no cycle at all: steady, and no division by zero
    r.blinkLow = 0;
    for (uint8_t type : {0, 1, 2}) {
        r.blinkType = type;
        // The cast makes a failure print the type as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_DOUBLE_EQ(AccentBrightness(r, 1, 7), 1.0) << int(type);
    }
}

TEST(DrawAccent, MixesWithTheBackgroundAndClipsAtTheEdges) {
    AmpSettingRecord r;
    r.accentWidth = 4;
    r.accentHeight = 2;
    PutPicture(r.accentPixels, 0, 4, 2, [](int, int) { return Colour::Rgb(200, 0, 51); });
    DisplayBuffer b;
    b.Fill(Colour::Rgb(100, 100, 100));
    DrawAccent(b, r, 10, 100, 0.5); // top-left (8, 27)
    // Half picture, half background: (200 + 100) / 2 = 150, (0 + 100) / 2 = 50, and (51 + 100) / 2
    // = 75.5, which is cut to 75. The odd blue value is there to tell truncation from rounding.
    EXPECT_EQ(b.At(8, 27), Colour::Rgb(150, 50, 75));
    EXPECT_EQ(b.At(11, 28), Colour::Rgb(150, 50, 75));
    // Column 12 is the first one past the accent's right edge, since it covers columns 8 to 11.
    EXPECT_EQ(b.At(12, 28), Colour::Rgb(100, 100, 100));
    EXPECT_EQ(CountNot(b, Colour::Rgb(100, 100, 100)), 8);

    DisplayBuffer edge;
    // The accent spans columns -2 to 1 and rows 127 to 128, so only columns 0 and 1 of row 127 are
    // on the buffer.
    DrawAccent(edge, r, 0, 0, 1.0); // centred on (0, 128): one quarter shows
    EXPECT_EQ(CountNot(edge, kBlack), 2);
}

TEST(DrawStartup, LightsTheEnabledPointsOverTheBackground) {
    AmpSettingRecord r;
    r.accentWidth = 2;
    r.accentHeight = 2;
    PutPicture(r.accentPixels, 0, 2, 2, [](int, int) { return Colour::Rgb(255, 255, 255); });
    r.startupBackground = 1;
    r.startupColour = Colour::Rgb(0, 0, 80);
    // Points 0 and 2 are enabled and within the first three, so 2 x 4 = 8 dots light up. Point 1
    // is off by its own flag.
    r.accentPoints[0] = {1, 20, 64};
    r.accentPoints[1] = {0, 60, 64};
    r.accentPoints[2] = {1, 100, 64};
    r.accentPoints[3] = {1, 140, 64}; // only the first three are shown
    DisplayBuffer b;
    DrawStartupScreen(b, r);
    EXPECT_EQ(CountNot(b, Colour::Rgb(0, 0, 80)), 8);
    EXPECT_EQ(b.At(19, 63), Colour::Rgb(255, 255, 255));
    EXPECT_EQ(b.At(99, 63), Colour::Rgb(255, 255, 255));

    // The same buffer is drawn again, so a count of 0 also shows that the background is repainted
    // over the earlier accents.
    r.accentEnable = 0;
    DrawStartupScreen(b, r);
    EXPECT_EQ(CountNot(b, Colour::Rgb(0, 0, 80)), 0);

    // The preview follows the page's boxes rather than the record's flags.
    r.accentEnable = 1;
    // Type 0 is steady, so the preview at step 0 shows the accent at full brightness.
    r.blinkType = 0;
    // Only the second box is ticked, and that is the point whose own flag is 0. Its 4 dots around
    // (59, 63) prove that the boxes decide.
    DrawStartupPreview(b, r, 0, {false, true, false});
    EXPECT_EQ(CountNot(b, Colour::Rgb(0, 0, 80)), 4);
    EXPECT_EQ(b.At(59, 63), Colour::Rgb(255, 255, 255));
}

namespace {

// Dots a drawing changed on a buffer filled with a colour no picture uses,
// so that black dots drawn count too.
std::vector<bool> Covered(const std::function<void(DisplayBuffer&)>& draw, int height) {
    const Colour marker = Colour::Rgb(1, 2, 3);
    DisplayBuffer b(kDisplayWidth, height);
    b.Fill(marker);
    draw(b);
    // The flags keep the order of Dots(), which the test below indexes as row * kDisplayWidth + x.
    std::vector<bool> covered;
    for (const Colour& c : b.Dots())
        covered.push_back(c != marker);
    return covered;
}

} // namespace

// The default layout puts vertical meters beside the frequency and input
// indicators: at full level the default bar must end below them and above
// the display's bottom edge.
TEST(DrawDisplay, DefaultVerticalMetersAtFullLevelFitBesideTheIndicators) {
    AmpSettingRecord r;
    ConvertAllPictures(r);
    // If the pictures were missing, nothing would be drawn and the overlap checks would pass
    // without testing anything, so the test stops here instead.
    ASSERT_GT(r.meterBarVWidth, 0) << "the default vertical bar picture was not found";
    ASSERT_GT(r.iconSizes[kIcon176k4].width, 0) << "the default icons were not found";
    // The default layout is split into two copies, one with only the meters and one with
    // everything else, so that each part's coverage can be taken separately and compared.
    auto meters = r.operationItems;
    auto indicators = r.operationItems;
    for (int i = 0; i < kDisplayItemCount; ++i)
        (i == kItemMeterLeft || i == kItemMeterRight ? indicators : meters)[i].shown = 0;
    ASSERT_TRUE(meters[kItemMeterLeft].shown) << "the default layout has vertical meters";

    DisplayState full;
    full.volumeDb = 10;
    // Taller than the display, so a bar running off its bottom edge shows.
    const int tall = 2 * kDisplayHeight;
    // The bars do not depend on the frequency or input, so their mask is taken once and reused for
    // each combination below.
    const std::vector<bool> bars =
        Covered([&](DisplayBuffer& b) { DrawDisplay(b, r, meters, r.meterBarWidth, full); }, tall);
    for (int row = kDisplayHeight; row < tall; ++row)
        for (int x = 0; x < kDisplayWidth; ++x)
            ASSERT_FALSE(bars[static_cast<std::size_t>(row) * kDisplayWidth + x])
                << "the bar runs below the display at row " << row;

    // Icons may differ in size from one frequency or input to the next, so each pairing is checked
    // against the bars.
    for (int freq = 0; freq < kFrequencyCount; ++freq) {
        for (int input = 0; input < kInputCount; ++input) {
            SCOPED_TRACE("frequency " + std::to_string(freq) + ", input " + std::to_string(input));
            DisplayState state = full;
            state.frequencyIndex = freq;
            state.inputIndex = input;
            const std::vector<bool> icons = Covered(
                [&](DisplayBuffer& b) { DrawDisplay(b, r, indicators, r.meterBarWidth, state); },
                tall);
            int overlap = 0;
            // Both masks come from buffers of equal size, so the same index means the same dot in
            // each.
            for (std::size_t i = 0; i < icons.size(); ++i)
                overlap += icons[i] && bars[i];
            EXPECT_EQ(overlap, 0);
        }
    }
}
