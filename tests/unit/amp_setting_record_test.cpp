/*
 * Checks the defaults of AmpSettingRecord and the hex reader behind the definition file. The reset
 * test compares a scrambled record with a newly built one through fixture helpers whose joined
 * result is empty when nothing differs. The other two tests walk tables of cases, with
 * SCOPED_TRACE naming the failing row.
 */
#include "ampconf/amp_setting_record.h"
#include "common/hex.h"

#include "record_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace varnel;
using namespace varnel::test;

TEST(AmpSettingRecord, ApplyDefaultsRestoresEveryFieldAndBlackensEverySlot) {
    const auto fresh = std::make_unique<AmpSettingRecord>();
    auto r = std::make_unique<AmpSettingRecord>();
    ChangeEveryField(*r);
    FillEveryPicture(*r, 3);
    // Proves the scrambling took effect. Without this, an ApplyDefaults that did nothing could
    // pass the comparisons below.
    ASSERT_FALSE(DifferingSavedFields(*r, *fresh).empty());

    r->ApplyDefaults();

    EXPECT_EQ(Join(DifferingSavedFields(*r, *fresh)), "");
    EXPECT_EQ(Join(DifferingUnsavedFields(*r, *fresh)), "");
    const PictureSlot* slots[] = {&r->startupPixels,    &r->accentPixels,    &r->smallGlyphPixels,
                                  &r->largeGlyphPixels, &r->operationPixels, &r->changePixels,
                                  &r->jacketPixels,     &r->meterPixels,     &r->iconPixels};
    // A default dot has its set flag clear. The ASSERT ends the test at the first dot that breaks
    // this instead of reporting one failure per dot.
    for (const PictureSlot* slot : slots)
        for (const Colour& c : *slot)
            ASSERT_FALSE(c.set);
}

TEST(AmpSettingRecord, DefaultPicturePathsNameTheShippedPictures) {
    const AmpSettingRecord r;
    struct Case {
        const char* what;
        const std::string& value;
        const char* expected;
    };
    const Case cases[] = {
        {"startup", r.startupImageFile, "image\\amp\\startup.jpg"},
        {"accent", r.accentImageFile, "image\\amp\\icons\\WHITE DOT.jpg"},
        {"operation", r.operationImageFile, "image\\amp\\operate.gif"},
        {"volume change", r.changeImageFile, "image\\amp\\change.jpg"},
        {"font folder", r.fontDirectory, "image\\amp\\num"},
        {"horizontal bar", r.meterBarHFile, "image\\amp\\meter\\meterbarH.bmp"},
        {"vertical bar", r.meterBarVFile, "image\\amp\\meter\\meterbarV.bmp"},
        {"icon folder", r.indicatorDirectory, "image\\amp\\icons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value, c.expected);
    }
}

// The definition file is read by this lenient rule; its files depend on it.
TEST(AmpSettingRecord, DefinitionHexTextReadsAtEveryWidth) {
    struct Case {
        const char* what;
        const char* text;
        int digits;
        uint32_t expected;
    };
    // A letter counts as the low four bits of its character code plus 9: 'F' is 0x46 and 'f' is
    // 0x66, so both give 6 + 9 = 15, and 'G' (0x47) gives 16 instead of being refused.
    const Case cases[] = {
        {"-10 as eight digits of two's complement", "FFFFFFF6", 8, 0xFFFFFFF6u},
        {"most negative 32-bit value", "80000000", 8, 0x80000000u},
        {"upper-case F", "F", 1, 15},
        {"lower-case f", "f", 1, 15},
        {"a digit", "9", 1, 9},
        {"two digits", "7d", 2, 0x7D},
        {"three digits", "1FF", 3, 0x1FF},
        {"four digits, mixed case", "0aBc", 4, 0x0ABC},
        {"six digits", "12abEF", 6, 0x12ABEF},
        {"a letter beyond F counts by its low bits plus 9", "G", 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler has high bits set, so a short read that left part of the old value in place
        // would show.
        uint32_t value = 0xDEADBEEF;
        const char* next = ReadLenientHex(c.text, c.digits, value);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(next, c.text + c.digits);
    }
    uint32_t gain = 0;
    ReadLenientHex("FFFFFFF6", 8, gain);
    // 0xFFFFFFF6 is 10 short of 2^32, hence -10; its low byte 0xF6 is 246, and 246 - 256 is -10
    // too.
    EXPECT_EQ(static_cast<int32_t>(gain), -10);
    EXPECT_EQ(static_cast<int8_t>(gain), -10);
}
