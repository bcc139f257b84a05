// The parts pages' rules that need no window: the jacket count, the remote
// control's function table, key pictures and code text, and the icon and
// glyph file names found on this system.
#include "ampconf/picture_convert.h"
#include "ampconf/picture_path.h"
#include "ampedit/parts_logic.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace varnel;

TEST(AmpeditPartsLogic, JacketCountDividesTheStore) {
    struct Case {
        int width, height, count;
    };
    // The counts fit a store of 81920 dots divided by width times height and rounded down: 96 x 96
    // is 9216 dots, and 81920 / 9216 = 8.9 gives 8. A zero or negative side gives 0, so neither 0
    // x 64 nor -8 x 8 reaches a division.
    const Case cases[] = {
        {64, 64, 20}, {96, 96, 8}, {160, 128, 4}, {32, 32, 80},  {1, 1, 81920},
        {0, 64, 0},   {64, 0, 0},  {-8, 8, 0},    {100, 100, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JacketCount(c.width, c.height), c.count) << c.width << " x " << c.height;
}

TEST(AmpeditPartsLogic, RemoteFunctionsByChoiceAndCode) {
    // The codes double up to 32 and then go on with 33 and 34, so a code cannot be worked out by
    // shifting 1 by the choice.
    const uint8_t codes[] = {1, 2, 4, 8, 16, 32, 33, 34};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(RemoteFunctionCode(i), codes[i]) << i;
        EXPECT_EQ(RemoteFunctionChoice(codes[i]), i) << i;
    }
    // An index outside the eight choices gives 0, which the next check shows is no function's code
    // either.
    EXPECT_EQ(RemoteFunctionCode(-1), 0);
    EXPECT_EQ(RemoteFunctionCode(8), 0);
    // Codes are matched whole and not bit by bit: 3 is 1 + 2, yet it has no choice.
    for (uint8_t unknown : {uint8_t(0), uint8_t(3), uint8_t(35), uint8_t(255)})
        EXPECT_EQ(RemoteFunctionChoice(unknown), -1) << int(unknown);
    EXPECT_STREQ(kRemoteFunctions[5].name, "MUTE");
    EXPECT_STREQ(kRemoteFunctions[4].name, "HEADPHONE");
}

TEST(AmpeditPartsLogic, KeyPicturesAndCodes) {
    EXPECT_EQ(RemoteKeyIconFile(1), "image\\amp\\remocon\\B1.png");
    EXPECT_EQ(RemoteKeyIconFile(9), "image\\amp\\remocon\\B9.png");
    // The key number is one lower-case hex digit in the file name, so 10 becomes "a" and 12
    // becomes "c".
    EXPECT_EQ(RemoteKeyIconFile(10), "image\\amp\\remocon\\Ba.png");
    EXPECT_EQ(RemoteKeyIconFile(12), "image\\amp\\remocon\\Bc.png");
    // The text is eight upper-case hex digits filled up with zeros, so 0xab gives 000000AB.
    EXPECT_EQ(RemoteCodeText(0x1CE3C13E), "1CE3C13E");
    EXPECT_EQ(RemoteCodeText(0xab), "000000AB");
    EXPECT_EQ(RemoteCodeText(0), "00000000");
}

TEST(AmpeditPartsLogic, IndicatorPagesShowEveryIconOnce) {
    std::set<int> slots;
    for (const IndicatorGroup& group : kIndicatorGroups)
        for (int i = 0; i < group.count; ++i)
            EXPECT_TRUE(slots.insert(group.icons[i].slot).second) << group.icons[i].name;
    // insert() has already refused duplicates. With the right count and kIconsInUse - 1 as the
    // largest slot, no slot in between can be missing.
    EXPECT_EQ(slots.size(), static_cast<std::size_t>(kIconsInUse));
    EXPECT_EQ(*slots.rbegin(), kIconsInUse - 1);
    // The frequency page lists them in pairs, not in slot order.
    EXPECT_EQ(kIndicatorGroups[0].icons[1].slot, kIcon48k);
    EXPECT_EQ(kIndicatorGroups[0].icons[2].slot, kIcon88k2);
}

TEST(AmpeditPartsLogic, StoredNamesAreFoundOnThisSystem) {
    // Backslash parts, a dot inside the name, and a case the disk does not
    // share are all resolved to the file there.
    varnel::test::ScratchDir dir;
    std::filesystem::create_directories(dir.File("Image/Amp/Icons"));
    std::filesystem::create_directories(dir.File("fonts"));
    for (const char* name : {"Image/Amp/Icons/44.1.png", "Image/Amp/Icons/offline.png",
                             "fonts/Sdb.gif", "fonts/Linfinity.gif"})
        std::ofstream(dir.File(name)) << "x";
    const std::vector<std::string> roots = {dir.Path()};
    struct Case {
        std::string stored;
        std::string found;
    };
    // The last argument of IconFileName decides whether the offline icon is found: 3 leads to the
    // file, 2 does not. Of the infinity glyph only the L picture exists, so asking with false
    // finds nothing.
    const Case cases[] = {
        {IconFileName("image\\amp\\icons", kIcon44k1, 3), "Image/Amp/Icons/44.1.png"},
        {IconFileName("image\\amp\\icons", kIconOffline, 3), "Image/Amp/Icons/offline.png"},
        {IconFileName("image\\amp\\icons", kIconOffline, 2), ""},
        {GlyphFileName("fonts", kGlyphDb, false, 1), "fonts/Sdb.gif"},
        {GlyphFileName("fonts", kGlyphInfinity, true, 1), "fonts/Linfinity.gif"},
        {GlyphFileName("fonts", kGlyphInfinity, false, 1), ""},
    };
    for (const Case& c : cases) {
        const std::string got = ResolvePicturePathIn(c.stored, roots);
        // An empty `found` stands for an empty result and must not be turned into a path under the
        // scratch directory.
        EXPECT_EQ(got, c.found.empty() ? "" : dir.File(c.found)) << c.stored;
    }
}
