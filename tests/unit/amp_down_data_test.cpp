/*
 * Checks how a setting record becomes the byte image for the amplifier's EEPROMs: header bytes at
 * fixed addresses, pointers to the pictures, the pictures packed from address 512 on, the limit
 * set by the fitted EEPROMs, and the text dump. Each test takes a Built, changes its record where
 * needed, calls Build and reads the image back, mostly through BytesAt and Word32. The record must
 * be changed before Build, which is when its values reach the image. Expected bytes are mostly
 * written out as numbers, so a shifted field fails here instead of moving along with the code.
 */
#include "ampconf/amp_down_data.h"

#include "record_fixtures.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

// Reads big-endian, as the image stores its numbers: 00 00 7E F4 gives 0x7EF4, or 32500.
uint32_t Word32(const AmpDownData& image, uint32_t address) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i)
        v = v << 8 | image.GetByte(address + i);
    return v;
}

// Returns ints so that the tables can use plain brace lists and a failed comparison prints
// numbers, not characters.
std::vector<int> BytesAt(const AmpDownData& image, uint32_t address, std::size_t count) {
    std::vector<int> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(image.GetByte(address + static_cast<uint32_t>(i)));
    return out;
}

// The image is built from a reference to the record, so `record` must stay declared first: members
// are made in this order and destroyed in reverse.
struct Built {
    std::unique_ptr<AmpSettingRecord> record = std::make_unique<AmpSettingRecord>();
    std::unique_ptr<AmpDownData> image = std::make_unique<AmpDownData>(*record);
    AmpDownData& Build() {
        image->BuildImage();
        return *image;
    }
};

} // namespace

TEST(AmpDownData, HeaderOfTheDefaultRecord) {
    Built b;
    const AmpDownData& image = b.Build();
    struct Case {
        const char* what;
        uint32_t address;
        std::vector<int> bytes;
    };
    // Gains and limits are signed 32-bit thousandths of a dB: 0xFFFE8AF4 is -95500, or -95.5 dB,
    // and 0xFFFFD8F0 is -10000. The colours are RGB565, five bits of red, six of green and five of
    // blue, which makes pure green 0x07E0.
    const Case cases[] = {
        {"volume limits in mdB", 0, {0x00, 0x00, 0x7E, 0xF4, 0xFF, 0xFE, 0x8A, 0xF4}},
        {"headphone gain -10 dB in mdB", 16, {0xFF, 0xFF, 0xD8, 0xF0}},
        {"analog gain 20 dB in mdB", 20, {0x00, 0x00, 0x4E, 0x20}},
        {"control type, interval in ms, rates", 24, {1, 10, 5, 10}},
        {"first EEPROM only", 30, {0x02}},
        {"power control enabled, CSD high", 31, {0x82}},
        {"picture background, gradual blink, startup shown", 32, {0xA1}},
        {"startup time and blink cycle", 33, {10, 10, 10, 5}},
        {"accent points enabled and placed", 37, {0x07, 46, 32, 76, 32, 106, 32, 0, 32, 0, 32}},
        {"operation display flags", 48, {0xC0, 0x03, 0xFC, 80, 64}},
        {"volume-change display flags", 71, {0xC5, 0x03, 0xE2}},
        {"bar width and accent size", 94, {12, 8, 8}},
        {"meter bar sizes", 149, {160, 8, 128, 8}},
        {"jacket size", 193, {64, 64}},
        {"background colours: black, green, red", 195, {0x00, 0x00, 0x07, 0xE0, 0xF8, 0x00}},
        {"first remote code", 208, {0x1C, 0xE3, 0x21, 0xDE}},
        {"remote functions of keys 1 to 10", 256, {1, 2, 4, 8, 0, 0, 32, 33, 34, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BytesAt(image, c.address, c.bytes.size()), c.bytes);
    }
    EXPECT_EQ(image.imageLimit, kEepromSize);
    EXPECT_TRUE(image.Fits());
}

// Images built before the header became a table of named places; today's
// build must give the same bytes, rebuilt over an earlier image or not.
TEST(AmpDownData, BuildsTheReferenceImagesByteForByte) {
    struct Case {
        const char* file;
        bool nonDefault;
    };
    const Case cases[] = {{"eeprom_defaults.bin", false}, {"eeprom_nondefault.bin", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string reference = ReadReferenceFile(c.file);
        // The reference covers the whole image, not just the part below the limit, so a file of
        // another length ends the test before any comparison.
        ASSERT_EQ(reference.size(), kImageSize);
        Built b;
        if (c.nonDefault)
            MakeReferenceRecord(*b.record);
        const AmpDownData& image = b.Build();
        // A copy, because `image` refers to the live object and the second build below writes into
        // the same bytes.
        const std::string built(image.imageBytes.begin(), image.imageBytes.end());
        EXPECT_EQ(FirstDifference(built, reference), "");
        b.Build();
        EXPECT_EQ(FirstDifference(std::string(image.imageBytes.begin(), image.imageBytes.end()),
                                  reference),
                  "");
    }
}

// The packed bytes, colours and gains that the defaults leave at zero or at
// one value, on a record with every field changed (ChangeEveryField: power
// control off, save and shutdown polarity high, startup on a solid colour
// with BLINK and kept until expired, status shown on a black operation
// background, volume-change display off on a solid colour for 31 s, gains
// -31 and -12 dB) and on variations of it. Expected bytes follow the image
// layout bit by bit.
TEST(AmpDownData, HeaderBitsOfAChangedRecord) {
    struct Case {
        const char* what;
        std::function<void(AmpSettingRecord&)> change;
        uint32_t address;
        std::vector<int> bytes;
    };
    // For cases that check the record just as ChangeEveryField leaves it.
    const auto none = [](AmpSettingRecord&) {};
    // Byte 32 holds the background in bits 7-6, the blink type in bits 5-4, "until expired" in bit
    // 1 and "shown" in bit 0: 0x52 is 01 01 00 1 0. Bytes 48 and 71 hold the background in bits
    // 6-5 instead. In byte 48, status sets bits 2 and 1 together; in byte 71, bit 7 enables the
    // display and the low five bits are the seconds.
    const Case cases[] = {
        {"31: power control off, shutdown high, CSD low, power save high", none, 31, {0x05}},
        {"31: every bit set",
         [](AmpSettingRecord& r) { r.powerControlEnable = r.csdPolarity = 1; },
         31,
         {0x87}},
        {"32: solid colour, BLINK, until expired, startup display off", none, 32, {0x52}},
        {"32: black, no blink, until expired given as 5, shown",
         [](AmpSettingRecord& r) {
             // Any non-zero value counts as on, so 5 must set bit 1 alone and not spill its own
             // bits into the byte.
             r.startupBackground = 0;
             r.blinkType = 0;
             r.showUntilExpired = 5;
             r.showStartupDisplay = 1;
         },
         32,
         {0x03}},
        {"32: black, GRADUALLY, nothing else",
         [](AmpSettingRecord& r) {
             r.startupBackground = 0;
             r.blinkType = 2;
             r.showUntilExpired = 0;
         },
         32,
         {0x20}},
        {"48: status on a black background", none, 48, {0x86}},
        {"48: status on a solid colour",
         [](AmpSettingRecord& r) { r.operationBackground = 1; },
         48,
         {0xA6}},
        {"48: status given as 2 on a picture",
         [](AmpSettingRecord& r) {
             r.operationBackground = 2;
             r.showStatus = 2;
         },
         48,
         {0xC6}},
        {"48: solid colour without status",
         [](AmpSettingRecord& r) {
             r.operationBackground = 1;
             r.showStatus = 0;
         },
         48,
         {0xA0}},
        {"71: display off, solid colour, 31 s", none, 71, {0x3F}},
        {"71: 33 s keeps its low five bits",
         [](AmpSettingRecord& r) {
             // 33 is 100001 in binary; its low five bits leave 1, so the byte is 1 10 00001, or
             // 0xC1.
             r.changeDisplayEnable = 1;
             r.changeBackground = 2;
             r.changeDisplayTime = 33;
         },
         71,
         {0xC1}},
        {"71: 63 s cannot reach the background bits",
         [](AmpSettingRecord& r) {
             r.changeBackground = 0;
             r.changeDisplayTime = 63;
         },
         71,
         {0x1F}},
        {"195-200: colours (12,34,56), (200,100,50), (1,2,3)",
         none,
         195,
         {0x09, 0x07, 0xCB, 0x26, 0x00, 0x00}},
        {"195-200: white, pure blue, (8,4,8)",
         [](AmpSettingRecord& r) {
             // Each channel loses its low bits, three for red and blue and two for green. (8,4,8)
             // is therefore the smallest colour with a one in each channel: 1 << 11 | 1 << 5 | 1 =
             // 0x0821.
             r.startupColour = Colour::Rgb(255, 255, 255);
             r.operationColour = Colour::Rgb(0, 0, 255);
             r.changeColour = Colour::Rgb(8, 4, 8);
         },
         195,
         {0xFF, 0xFF, 0x00, 0x1F, 0x08, 0x21}},
        {"16-23: gains -31 and -12 dB in mdB",
         none,
         16,
         {0xFF, 0xFF, 0x86, 0xE8, 0xFF, 0xFF, 0xD1, 0x20}},
        {"16-23: gains -128 and +127 dB",
         [](AmpSettingRecord& r) {
             r.headphoneGain = -128;
             r.analogGain = 127;
         },
         16,
         {0xFF, 0xFE, 0x0C, 0x00, 0x00, 0x01, 0xF0, 0x18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built b;
        // The case's own change comes second, or ChangeEveryField would overwrite it.
        ChangeEveryField(*b.record);
        c.change(*b.record);
        EXPECT_EQ(BytesAt(b.Build(), c.address, c.bytes.size()), c.bytes);
    }
}

TEST(AmpDownData, OnlyTenRemoteKeysAreWritten) {
    Built b;
    // All ones make any extra key visible. Codes take four bytes from 208, so the tenth ends at
    // 247 and 248 to 255 must stay zero; functions take one byte from 256, so the tenth is at 265.
    b.record->remoteCodes.fill(0xFFFFFFFF);
    b.record->remoteFunctions.fill(0xFF);
    const AmpDownData& image = b.Build();
    EXPECT_EQ(BytesAt(image, 244, 4), std::vector<int>(4, 0xFF));
    EXPECT_EQ(BytesAt(image, 248, 8), std::vector<int>(8, 0));
    EXPECT_EQ(BytesAt(image, 265, 3), (std::vector<int>{0xFF, 0, 0}));
}

TEST(AmpDownData, EmptyPicturesTakeNoRoomAndShareTheNextAddress) {
    Built b; // defaults: no glyphs or icons, accent 8 x 8, bars 160 x 8 and 128 x 8
    const AmpDownData& image = b.Build();
    const uint32_t startup = 512;
    // Each of the three full pictures takes 40960 bytes, two for each of 20480 dots. That puts the
    // accent at 123392, the bars at 123520 and 126080, and the end at 128128, below the 131072
    // bytes of one EEPROM.
    const uint32_t accent = startup + 3 * 40960;
    const uint32_t barH = accent + 8 * 8 * 2;
    const uint32_t barV = barH + 160 * 8 * 2;
    const uint32_t end = barV + 128 * 8 * 2;
    struct Case {
        const char* what;
        uint32_t pointer;
        uint32_t expected;
    };
    // Pointers are four bytes wide, so glyph 12 is at +48 and icon 19 at +76. With no glyphs or
    // icons stored, all of them point to where the startup picture begins.
    std::vector<Case> cases = {
        {"startup", image_address::kStartupPicture, startup},
        {"operation", image_address::kOperationPicture, startup + 40960},
        {"volume change", image_address::kChangePicture, startup + 2 * 40960},
        {"accent", image_address::kAccentPicture, accent},
        {"horizontal bar", image_address::kMeterBarH, barH},
        {"vertical bar", image_address::kMeterBarV, barV},
        {"end", image_address::kEndAddress, end},
        {"small glyph 0", image_address::kSmallGlyphs, startup},
        {"large glyph 12", image_address::kLargeGlyphs + 48, startup},
        {"icon 19", image_address::kIcons + 76, startup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Word32(image, c.pointer), c.expected);
    }
    EXPECT_EQ(image.imageEnd, end);
}

TEST(AmpDownData, PicturesFollowEachOtherAsRgb565InTheirOrder) {
    Built b;
    AmpSettingRecord& r = *b.record;
    r.glyphSizes[0] = {2, 1, 1, 1};
    r.smallGlyphPixels[0] = Colour::Rgb(255, 0, 0);
    r.smallGlyphPixels[1] = Colour::Rgb(8, 4, 8);
    r.largeGlyphPixels[0] = Colour::Rgb(0, 255, 0);
    r.glyphSizes[1] = {1, 1, 0, 0};
    // In the record each glyph has a slot of fixed size, so glyph 1 starts one slot on; in the
    // image it follows glyph 0 without a gap. (7,3,7) is just too dark for RGB565 and becomes 0.
    r.smallGlyphPixels[kSmallGlyphSlotDots] = Colour::Rgb(7, 3, 7);
    r.iconSizes[3] = {1, 2};
    r.iconPixels[3 * kIconSlotDots + 1] = Colour::Rgb(255, 255, 255);
    r.startupPixels[0] = Colour::Rgb(255, 255, 255);
    const AmpDownData& image = b.Build();

    // Glyph 0 puts its two small dots at 512 and its large dot at 516, then glyph 1 its small dot
    // at 518. Its large size is empty, so that pointer and icon 3 share 520. The icon's two dots
    // end at 524, where icon 4, which is empty, and the startup picture both point.
    EXPECT_EQ(BytesAt(image, 512, 10),
              (std::vector<int>{0xF8, 0x00, 0x08, 0x21, 0x07, 0xE0, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Word32(image, image_address::kSmallGlyphs + 4), 518u);
    EXPECT_EQ(Word32(image, image_address::kLargeGlyphs + 4), 520u);
    EXPECT_EQ(Word32(image, image_address::kIcons + 12), 520u);
    EXPECT_EQ(Word32(image, image_address::kIcons + 16), 524u);
    EXPECT_EQ(Word32(image, image_address::kStartupPicture), 524u);
    EXPECT_EQ(BytesAt(image, 524, 4), (std::vector<int>{0xFF, 0xFF, 0x00, 0x00}));
    // Sizes take four bytes a glyph from 97 and two bytes an icon from 153, which puts icon 3 at
    // 159.
    EXPECT_EQ(BytesAt(image, 97, 8), (std::vector<int>{2, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(BytesAt(image, 153 + 6, 2), (std::vector<int>{1, 2}));
}

TEST(AmpDownData, ImageLimitFollowsTheFittedEeproms) {
    struct Case {
        const char* what;
        uint8_t first, second;
        uint32_t limit;
        int fittedByte;
    };
    // Each EEPROM has two bits in the byte, the first one the low pair: type 1 gives 10 and type 2
    // gives 11. First 2 and second 1 is thus 1011, or 0x0B. Without a first EEPROM the second is
    // ignored and the limit is 0.
    const Case cases[] = {
        {"AT24C1024 alone", 1, 0, kEepromSize, 0x02},
        {"24FC1025 alone", 2, 0, kEepromSize, 0x03},
        {"both fitted", 2, 1, kImageSize, 0x0B},
        {"both, the other way round", 1, 2, kImageSize, 0x0E},
        {"second only counts as none", 0, 2, 0, 0},
        {"none", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built b;
        b.record->eeprom1Type = c.first;
        b.record->eeprom2Type = c.second;
        const AmpDownData& image = b.Build();
        EXPECT_EQ(image.imageLimit, c.limit);
        EXPECT_EQ(image.GetByte(image_address::kEepromsFitted), c.fittedByte);
        EXPECT_EQ(image.Fits(), c.limit != 0);
        if (c.limit == 0) {
            EXPECT_EQ(Word32(image, 0), 0u) << "nothing may be stored without an EEPROM";
        }
    }
}

TEST(AmpDownData, ImageTooLargeIsCutAtTheLimitAndNeverWraps) {
    struct Case {
        const char* what;
        uint8_t second;
    };
    const Case cases[] = {{"first EEPROM only", 0}, {"both EEPROMs", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built b;
        AmpSettingRecord& r = *b.record;
        r.eeprom2Type = c.second;
        for (GlyphSize& g : r.glyphSizes)
            g = {36, 24, 64, 64};
        for (IconSize& s : r.iconSizes)
            s = {64, 24};
        // White is 0xFFFF, so every picture byte that gets stored reads 0xFF and stands out from
        // the zeros beyond the limit.
        PictureSlot* slots[] = {&r.smallGlyphPixels, &r.largeGlyphPixels, &r.iconPixels,
                                &r.startupPixels,    &r.operationPixels,  &r.changePixels};
        for (PictureSlot* slot : slots)
            for (Colour& dot : *slot)
                dot = Colour::Rgb(255, 255, 255);
        const AmpDownData& image = b.Build();

        // The 13 glyphs have 864 small and 4096 large dots each and the 20 icons 1536, at two
        // bytes a dot; the sum is 318528. imageEnd must report this full need even though the
        // storing stops at the limit.
        const uint32_t needed = 512 + 13 * (864 + 4096) * 2 + 20 * 1536 * 2 + 3 * 40960 +
                                8 * 8 * 2 + 160 * 8 * 2 + 128 * 8 * 2;
        EXPECT_EQ(image.imageEnd, needed);
        EXPECT_GT(needed, kImageSize);
        EXPECT_FALSE(image.Fits());
        EXPECT_EQ(Word32(image, 0), 32500u) << "header overwritten by wrapped picture data";
        EXPECT_EQ(Word32(image, image_address::kEndAddress), needed);
        EXPECT_EQ(image.GetByte(image.imageLimit - 1), 0xFF);
        // With both EEPROMs the limit is the image's size, and a read there would wrap to address
        // 0, so the byte behind it can be checked only for one.
        if (image.imageLimit < kImageSize) {
            EXPECT_EQ(image.GetByte(image.imageLimit), 0);
        }
    }
}

TEST(AmpDownData, SizesLargerThanTheirSlotGoOutAsNoPicture) {
    Built b;
    b.record->iconSizes[0] = {255, 255};
    // One bad side empties its whole pair: -3 takes the valid 10 with it, and 65 the valid 64.
    // Glyph 4 has its sizes at 97 + 4 * 4.
    b.record->glyphSizes[4] = {-3, 10, 64, 65};
    const AmpDownData& image = b.Build();
    EXPECT_EQ(BytesAt(image, 153, 2), (std::vector<int>{0, 0}));
    EXPECT_EQ(BytesAt(image, 97 + 16, 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Word32(image, image_address::kIcons + 4), Word32(image, image_address::kIcons));
}

TEST(AmpDownData, PutBytesStoresBigEndianBelowTheLimitOnly) {
    Built b;
    AmpDownData& image = b.Build(); // limit 0x20000
    // The bytes for 0x20000 and 0x20001 are dropped, yet the returned address still moves on by
    // all four.
    EXPECT_EQ(image.PutBytes(0xAABBCCDD, 0x1FFFE, 4), 0x20002u);
    EXPECT_EQ(BytesAt(image, 0x1FFFE, 4), (std::vector<int>{0xAA, 0xBB, 0, 0}));
    EXPECT_EQ(image.GetByte(0x40000 + 0x1FFFF), 0xBB) << "reads wrap around the image";
    image.PutBytes(0x1234, 100, 2);
    EXPECT_EQ(BytesAt(image, 100, 2), (std::vector<int>{0x12, 0x34}));
}

TEST(AmpDownData, DumpShowsTheFirstEepromThirtyTwoBytesALine) {
    Built b;
    const AmpDownData& image = b.Build();
    const std::string dump = image.FormatDump();
    const std::string firstLine = "\n0:000:00 000000  00 00 7E F4 FF FE 8A F4 00 00 27 10 FF FE "
                                  "8A F4  FF FF D8 F0 00 00 4E 20 01 0A 05 0A 00 00 02 82";
    EXPECT_EQ(dump.substr(0, firstLine.size()), firstLine);
    EXPECT_EQ(dump.substr(firstLine.size(), 21), "\n0:000:20 000020  A1 ");
    // A line is 16 characters of line break and addresses, three for each of 32 bytes, and one
    // more space before each group of 16: 114 in all. Four such lines show a block of 128 bytes,
    // so block 1 starts at address 0x80.
    const std::string line = "\n0:000:00 000000" + std::string(2 + 32 * 3, ' ');
    const std::size_t blockText = 4 * line.size();
    EXPECT_EQ(dump.substr(blockText, 17), "\n0:001:00 000080 ");
    EXPECT_EQ(dump.substr(2 * blockText, 2), "\n\n") << "a blank line after every odd block";
    // 131072 bytes make 1024 blocks; every second one adds a blank line, 512 in all, and two line
    // breaks close the text. The last block, 0x3FF, is odd, which is why the dump ends in three.
    EXPECT_EQ(dump.size(), 1024 * blockText + 512 + 2);
    EXPECT_EQ(dump.substr(dump.size() - 21), " 00 00 00 00 00 00\n\n\n");
    EXPECT_NE(dump.find("\n0:3FF:60 01FFE0  "), std::string::npos);

    ScratchDir dir;
    const Result written = image.DumpImage(dir.File("romDump.txt"));
    ASSERT_TRUE(written.Ok()) << written.Message();
    EXPECT_EQ(dir.Read("romDump.txt"), dump);
    // A folder that does not exist must come back as a failed Result whose message names the path.
    const Result failed = image.DumpImage(dir.File("no/such/folder/romDump.txt"));
    EXPECT_FALSE(failed.Ok());
    EXPECT_NE(failed.Message().find("no/such/folder"), std::string::npos) << failed.Message();
}
