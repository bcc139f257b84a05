/*
 * Covers the hardware page's conversions between stored settings and what its controls show. Rate
 * and interval bytes become list selections and back, a chip preset writes four volume levels into
 * the record, and the MAX and MIN spin ranges are worked out from those levels. Much of it
 * concerns values that the lists do not contain, since a definition file can hold them: they must
 * still lead to a valid selection or range.
 */
#include "ampedit/hardware_setting_logic.h"

#include <gtest/gtest.h>

#include <string>

using namespace varnel;

TEST(RateChoice, EveryEntryStoresItsValueAndShowsItself) {
    for (std::size_t i = 0; i < kRateChoices.size(); ++i) {
        SCOPED_TRACE(kRateChoices[i].label);
        // Both directions are checked for each table entry, so showing a stored rate and storing
        // it again cannot change it.
        EXPECT_EQ(RateForSelection(static_cast<int>(i)), kRateChoices[i].value);
        EXPECT_EQ(RateSelection(kRateChoices[i].value), static_cast<int>(i));
    }
}

TEST(RateChoice, ValuesOffTheTableLandOnANeighbour) {
    struct Case {
        int stored;
        int selection;
    };
    // A rate off the table shows a nearby entry: 12 shows entry 1, and rates above the table stay
    // on the last one, 8. The byte is read as signed, so 128 counts as -128 and 255 as -1, and
    // both fall to entry 0.
    const Case cases[] = {
        {0, 0},   {4, 0},   {7, 0},   {12, 1}, {25, 4},  {35, 5},
        {45, 6},  {55, 7},  {65, 8},  {99, 8}, {127, 8}, // the largest signed byte
        {128, 0}, {200, 0}, {255, 0},                    // negative as a signed byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(RateSelection(static_cast<uint8_t>(c.stored)), c.selection);
    }
}

TEST(RateChoice, NoSelectionStoresTheFirstValue) {
    // -1 is a list with nothing selected; 9 is one past the last rate entry. Both must fall back
    // instead of indexing outside the table.
    for (int selection : {-1, 9, 100}) {
        SCOPED_TRACE(selection);
        EXPECT_EQ(RateForSelection(selection), 5);
        EXPECT_EQ(IntervalForSelection(selection), 1);
    }
}

TEST(IntervalChoice, TableValuesShowTheirEntryOthersAreRewrittenToTenMs) {
    struct Case {
        int stored;
        int selection;
        int afterwards;
    };
    // Unlike a rate, an unknown interval does not go to a neighbour: 20 becomes 1, not 10.
    const Case cases[] = {{1, 0, 1}, {2, 1, 2}, {5, 2, 5},  {10, 3, 10},
                          {0, 0, 1}, {3, 0, 1}, {20, 0, 1}, {255, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        uint8_t interval = static_cast<uint8_t>(c.stored);
        // Takes the byte by reference and corrects it, so that the stored value agrees with the
        // entry on show even if the user does not touch the list.
        EXPECT_EQ(NormaliseInterval(interval), c.selection);
        EXPECT_EQ(interval, c.afterwards);
        EXPECT_EQ(IntervalForSelection(c.selection), c.afterwards);
    }
}

TEST(ChipPreset, SetsTheFourLevelsOfEachChip) {
    struct Case {
        int chip;
        int32_t upper, lower, max, min;
    };
    // Levels are in thousandths of a dB, so 31500 is 31.5 dB and -95500 is -95.5 dB.
    const Case cases[] = {
        {kChipCs3310, 31500, -95500, 10000, -95500},
        {kChipMuses72320, 31500, -111500, 10000, -111500},
        {kChipNjw1159d, 0, -95000, 0, -95000},
        {kChipLm1972m, 0, -78000, 0, -78000},
        {kChipPga2311, 31500, -95500, 10000, -95500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kVolumeChipNames[static_cast<std::size_t>(c.chip)]);
        AmpSettingRecord r;
        // 7 is not a level in any preset, so a level the preset failed to write would stand out.
        r.volumeUpperLimit = r.volumeLowerLimit = r.volumeMaxLevel = r.volumeMinLevel = 7;
        EXPECT_TRUE(ApplyChipPreset(r, c.chip));
        EXPECT_EQ(r.volumeUpperLimit, c.upper);
        EXPECT_EQ(r.volumeLowerLimit, c.lower);
        EXPECT_EQ(r.volumeMaxLevel, c.max);
        EXPECT_EQ(r.volumeMinLevel, c.min);
    }
}

TEST(ChipPreset, AChipWithoutPresetChangesNothing) {
    for (int chip : {-1, 5, 255}) {
        SCOPED_TRACE(chip);
        AmpSettingRecord r;
        // Four different values show a swap between levels as well as an overwrite.
        r.volumeUpperLimit = 1;
        r.volumeLowerLimit = 2;
        r.volumeMaxLevel = 3;
        r.volumeMinLevel = 4;
        EXPECT_FALSE(ApplyChipPreset(r, chip));
        EXPECT_EQ(r.volumeUpperLimit, 1);
        EXPECT_EQ(r.volumeLowerLimit, 2);
        EXPECT_EQ(r.volumeMaxLevel, 3);
        EXPECT_EQ(r.volumeMinLevel, 4);
    }
}

TEST(ChipPreset, OnlyBusAddressedChipsShowTheAddressRow) {
    const bool shown[] = {false, true, true, false, false};
    for (int chip = 0; chip < 5; ++chip) {
        SCOPED_TRACE(kVolumeChipNames[static_cast<std::size_t>(chip)]);
        EXPECT_EQ(ChipAddressShown(chip), shown[chip]);
    }
    // An unknown chip number hides the address row. For the smooth group, 0 hides it and both
    // nonzero values tried show it.
    EXPECT_FALSE(ChipAddressShown(9));
    EXPECT_FALSE(SmoothGroupShown(0));
    EXPECT_TRUE(SmoothGroupShown(1));
    EXPECT_TRUE(SmoothGroupShown(7));
}

TEST(LevelSpins, FollowTheChipLimitsInWholeDb) {
    struct Case {
        const char* what;
        int chip;
        SpinRange max, min;
        const char* maxText;
        const char* minText;
    };
    // Spins work in whole dB, cut towards zero: 31500 gives 31 and -95500 gives -95, which stays
    // inside the chip's limit where rounding down to -96 would not. The text keeps the half dB.
    // MAX starts at -20 and MIN ends at -60, whatever the chip.
    const Case cases[] = {
        {"CS3310", kChipCs3310, {-20, 31, 10}, {-95, -60, -95}, "MAX = 31.5 dB", "MIN = -95.5 dB"},
        {"MUSES72320",
         kChipMuses72320,
         {-20, 31, 10},
         {-111, -60, -111},
         "MAX = 31.5 dB",
         "MIN = -111.5 dB"},
        {"LM1972M", kChipLm1972m, {-20, 0, 0}, {-78, -60, -78}, "MAX = 0.0 dB", "MIN = -78.0 dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmpSettingRecord r;
        ASSERT_TRUE(ApplyChipPreset(r, c.chip));
        const SpinRange max = MaxLevelRange(r);
        const SpinRange min = MinLevelRange(r);
        EXPECT_EQ(max.min, c.max.min);
        EXPECT_EQ(max.max, c.max.max);
        EXPECT_EQ(max.value, c.max.value);
        EXPECT_EQ(min.min, c.min.min);
        EXPECT_EQ(min.max, c.min.max);
        EXPECT_EQ(min.value, c.min.value);
        EXPECT_EQ(LimitText("MAX", r.volumeUpperLimit), c.maxText);
        EXPECT_EQ(LimitText("MIN", r.volumeLowerLimit), c.minText);
    }
    // Going back multiplies by 1000, so a level set by a spin is a whole dB.
    EXPECT_EQ(LevelFromSpin(-94), -94000);
}

TEST(LevelSpins, LimitsFromAHandMadeFileNeverTurnARangeInsideOut) {
    AmpSettingRecord r;
    r.volumeUpperLimit = -50000; // below the MAX spin's floor of -20
    r.volumeLowerLimit = -10000; // above the MIN spin's ceiling of -60
    const SpinRange max = MaxLevelRange(r);
    const SpinRange min = MinLevelRange(r);
    EXPECT_LE(max.min, max.max);
    // The limit of -50 dB would put the top of the range under its floor, so the top is raised to
    // -20 and the range shrinks to one value. The MIN spin mirrors this: its bottom of -10 dB is
    // pulled down to -60.
    EXPECT_EQ(max.max, -20);
    EXPECT_LE(min.min, min.max);
    EXPECT_EQ(min.min, -60);
}
