#include "app/app_version.h"
#include "app/credit_roll.h"

#include <gtest/gtest.h>

#include <string>

using namespace varnel;

TEST(CreditRollTexts, CountIncludesTheTerminator) {
    const char* const tiny[] = {"Producer", " A Name", ""};
    EXPECT_EQ(CountRollLines(tiny), 3);
    const char* const empty[] = {""};
    EXPECT_EQ(CountRollLines(empty), 1);
}

TEST(CreditRollTexts, HeaderHasTitleReleaseAndRights) {
    EXPECT_STREQ(kCreditHeader[0], "Varnel Control");
    EXPECT_EQ(std::string(kCreditHeader[1]), std::string("Release ") + kVersion);
    EXPECT_NE(std::string(kCreditHeader[2]).find("(C)"), std::string::npos);
}

// The roll credits what the program is really built on: each library or font
// as a heading, its licence's short name on a name line of its group.
TEST(CreditRollTexts, NamesEachLibraryAndFontWithItsLicence) {
    struct Case {
        const char* heading;
        const char* licence;
    };
    const Case cases[] = {
        {"wxWidgets", "wxWindows Library Licence"},
        {"GTK", "LGPL-2.1+"},
        {"CLI11", "BSD-3-Clause"},
        {"GoogleTest", "BSD-3-Clause"},
        {"Google Benchmark", "Apache-2.0"},
        {"libjpeg-turbo", "IJG / BSD-3-Clause"},
        {"libpng", "libpng licence"},
        {"zlib", "zlib licence"},
        {"IPA Gothic font", "IPA Font License"},
        {"DejaVu fonts", "Bitstream Vera licence"},
    };
    const int count = CountRollLines(kCreditRollLines);
    EXPECT_STREQ(kCreditRollLines[0], "Varnel Control");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        int heading = 0;
        while (heading < count && kCreditRollLines[heading] != std::string(c.heading))
            ++heading;
        ASSERT_LT(heading, count) << "no heading";
        // The group runs to the next blank line.
        bool licensed = false;
        for (int i = heading + 1; i < count && IsNameLine(kCreditRollLines[i]) &&
                                  RollLineText(kCreditRollLines[i]) != "";
             ++i)
            licensed = licensed || RollLineText(kCreditRollLines[i]) == c.licence;
        EXPECT_TRUE(licensed);
    }
}

TEST(CreditRollLayout, HeadingsShiftLeftByAThirdOfTheirLength) {
    struct Case {
        const char* line;
        std::string text;
        int offset;
    };
    const Case cases[] = {
        {"Director", "Director", -2}, // 8 characters
        {"Hardware Design", "Hardware Design", -5},
        {"AB", "AB", 0},
        {" Maren Osterlo", "Maren Osterlo", 0}, // name lines are centred exactly
        {"   indented", "indented", 0},
        {" ", "", 0}, // a blank line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RollLineText(c.line), c.text);
        EXPECT_EQ(RollLineOffset(c.line), c.offset);
    }
}

TEST(CreditRollLayout, LinesAreCentredButNeverStartLeftOfTheEdge) {
    EXPECT_EQ(RollLineX(140, 40, 0), 50);
    EXPECT_EQ(RollLineX(140, 40, -2), 48);
    EXPECT_EQ(RollLineX(140, 41, 0), 49);
    EXPECT_EQ(RollLineX(140, 139, -5), 0);
    EXPECT_EQ(RollLineX(140, 300, 0), 0);
}

TEST(CreditRollLayout, WrapLimitIsTheRollPlusOnePanel) {
    EXPECT_EQ(CreditWrapLimit(15, 34, 200), 710);
    EXPECT_EQ(CreditWrapLimit(17, 34, 640), 1218);
}

namespace {
constexpr int kW = 226, kH = 200, kLineHeight = 15, kLines = 34;
constexpr int kRollHeight = kLineHeight * kLines + 2 * kH;
} // namespace

TEST(CreditRollWindow, RisesFromTheBottomToTheSeparator) {
    // Position 0: the roll starts just below the panel, nothing shows.
    EXPECT_FALSE(RollWindow(0, kW, kH, kW, kRollHeight).visible);
    // One step before the top line reaches the separator it is one row short.
    const RollCopy early = RollWindow(144, kW, kH, kW, kRollHeight);
    EXPECT_TRUE(early.visible);
    EXPECT_EQ(early.destY, 57);
    EXPECT_EQ(early.sourceY, 1);
    // After 145 steps the roll's first row sits right under the separator.
    const RollCopy reached = RollWindow(145, kW, kH, kW, kRollHeight);
    EXPECT_EQ(reached.sourceY, 0);
    EXPECT_EQ(reached.destY, kCreditSeparatorY + 1);
    EXPECT_EQ(reached.height, kH - 1 - 56);
    EXPECT_EQ(reached.width, kW - 2);
    // Later it scrolls: the destination stays, the source moves down.
    const RollCopy later = RollWindow(300, kW, kH, kW, kRollHeight);
    EXPECT_EQ(later.sourceY, 155);
    EXPECT_EQ(later.destY, 56);
}

TEST(CreditRollWindow, CopyStaysInsideRollAndFrameOverAWholeCycle) {
    struct Case {
        const char* what;
        int panelW, panelH, rollW, rollH;
    };
    // The roll is prepared for the credit panel, drawn at the main window's
    // client size; the two need not agree.
    const Case cases[] = {
        {"same sizes", kW, kH, kW, kRollHeight},
        {"roll prepared on a small panel", kW, 640, 140, kLineHeight * kLines + 2 * 40},
        {"panel shorter than the header", 140, 40, 140, kRollHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int limit = CreditWrapLimit(kLineHeight, kLines, c.panelH);
        for (int position = 0; position <= limit + 1; ++position) {
            const RollCopy r = RollWindow(position, c.panelW, c.panelH, c.rollW, c.rollH);
            if (!r.visible)
                continue;
            SCOPED_TRACE(position);
            ASSERT_GE(r.sourceY, 0);
            ASSERT_LE(r.sourceY + r.height, c.rollH);
            ASSERT_GT(r.destY, kCreditSeparatorY);
            ASSERT_LE(r.destY + r.height, c.panelH - 1);
            ASSERT_LE(1 + r.width, c.panelW - 1);
            ASSERT_LE(1 + r.width, c.rollW);
        }
    }
}
