/*
 * Checks that the EEPROM image built from a settings record can be explained by address and
 * compared with another image. ImageOf turns a record into the bytes under test, and the layout
 * functions then work from those bytes, without the record. The layout tests count the owners of
 * each byte and look up single addresses. The comparison tests change settings in a copied record,
 * or read images back from files, and expect differences worded by setting, not by address.
 */
#include "ampconf/amp_down_data.h"
#include "ampconf/image_diff.h"
#include "ampconf/image_layout.h"

#include "record_fixtures.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

// The image of a record, cut to the fitted EEPROMs as an amplifier holds it.
std::vector<uint8_t> ImageOf(const AmpSettingRecord& record) {
    AmpDownData image(record);
    image.BuildImage();
    return {image.imageBytes.begin(), image.imageBytes.begin() + image.imageLimit};
}

std::unique_ptr<AmpSettingRecord> ReferenceRecord() {
    auto record = std::make_unique<AmpSettingRecord>();
    MakeReferenceRecord(*record);
    return record;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

// Whatever a later change adds to the layout, no byte may go unnamed or be
// claimed twice: each belongs to one header field, one picture, or the free
// space after the pictures.
TEST(ImageLayout, EveryByteOfAnImageHasExactlyOneOwner) {
    auto defaults = std::make_unique<AmpSettingRecord>();
    defaults->eeprom2Type = 1;
    auto reference = ReferenceRecord();
    for (const AmpSettingRecord* record : {defaults.get(), reference.get()}) {
        const std::vector<uint8_t> image = ImageOf(*record);
        // One counter for each byte: 0 at the end means nothing claims it, 2 that two things do.
        // at() throws if a field or picture reaches past the image.
        std::vector<int> owners(image.size(), 0);
        for (const ImageField& f : ImageFields())
            for (int i = 0; i < f.bytes; ++i)
                ++owners.at(f.address + uint32_t(i));
        for (const PlacedPicture& p : PlacePictures(image)) {
            ASSERT_TRUE(p.fits) << p.slot->name;
            for (uint32_t a = p.start; a < p.End(); ++a)
                ++owners.at(a);
        }
        // The header itself says where the pictures end. An end address too low counts picture
        // bytes twice, one too high leaves bytes at 0, so this field is checked as well.
        const uint32_t end = ReadImageField(image, image_address::kEndAddress, 4);
        for (uint32_t a = end; a < image.size(); ++a)
            ++owners[a];
        for (std::size_t a = 0; a < owners.size(); ++a)
            ASSERT_EQ(owners[a], 1)
                << "address " << a << ": " << DescribeImageAddress(image, uint32_t(a));
    }
}

TEST(ImageLayout, AnAddressIsNamedByWhatLivesThere) {
    auto record = ReferenceRecord();
    const std::vector<uint8_t> image = ImageOf(*record);
    // Each glyph has its small picture and then its large one, so index 2 * 5 + 1 = 11 is the
    // large '5'. Its name is asserted first because addresses below are worked out from this
    // entry.
    const auto large5 = PlacePictures(image)[2 * 5 + 1];
    ASSERT_EQ(large5.slot->name, "volume font, large glyph '5'");
    const uint32_t width = large5.size.width;
    struct Case {
        uint32_t address;
        std::string name;
    };
    // The offsets show the layout: the fourth byte of a level still has the level's name, a
    // display item takes two bytes, x then y, a remote key one, counted from 1, and a glyph's
    // sizes four, so 4 * 5 + 3 = 23 is the large height of '5'.
    const Case cases[] = {
        {image_address::kVolumeMaxLevel + 3, "volume max level"},
        {image_address::kStartupFlags, "startup display"},
        {image_address::kOperationItems + 2 * kItemFrequency + 1,
         "operation display, frequency: y"},
        {image_address::kRemoteFunctions + 9, "remote key 10: function"},
        {image_address::kGlyphSizes + 4 * 5 + 3, "volume font, large glyph '5': height"},
        {image_address::kIcons + 4 * kIconOffline, "indicator icon offline: start address"},
        {202, "unused"},
        {kImageHeaderSize - 1, "unused"},
        // Row 12, column 3 of the glyph, its second byte.
        {large5.start + 2 * (12 * width + 3) + 1, "volume font, large glyph '5', row 12, column 3"},
        {uint32_t(image.size() - 1), "unused, after the pictures"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeImageAddress(image, c.address), c.name) << "address " << c.address;
}

TEST(CompareImages, NamesEachDifferingSettingWithBothValues) {
    struct Case {
        const char* what;
        std::function<void(AmpSettingRecord&)> change;
        std::vector<std::string> lines;
    };
    // Levels are held in thousandths of a dB, so 6000 reads 6 dB and -90250 reads -90.25 dB. An
    // unchanged record yields no lines at all.
    const Case cases[] = {
        {"alike", [](AmpSettingRecord&) {}, {}},
        {"a level",
         [](AmpSettingRecord& r) { r.volumeMaxLevel = 6000; },
         {"volume max level: 10 dB \xE2\x86\x92 6 dB"}},
        {"a fraction of a dB",
         [](AmpSettingRecord& r) { r.volumeLowerLimit = -90250; },
         {"volume lower limit: -95.5 dB \xE2\x86\x92 -90.25 dB"}},
        {"one part of a flag byte",
         [](AmpSettingRecord& r) { r.startupBackground = 0; },
         {"startup display, background: picture \xE2\x86\x92 black"}},
        {"a display item",
         [](AmpSettingRecord& r) {
             r.changeItems[kItemInput].shown = 0;
             r.changeItems[kItemInput].x = 100;
         },
         {"volume change display items shown, input: on \xE2\x86\x92 off",
          "volume change display, input: x: 134 \xE2\x86\x92 100"}},
        {"a remote key",
         [](AmpSettingRecord& r) { r.remoteFunctions[2] = 7; },
         {"remote key 3: function: 4 \xE2\x86\x92 7"}},
        {"dots of a picture, wherever it is stored",
         [](AmpSettingRecord& r) {
             // Glyph '1' one dot narrower moves every later picture.
             r.glyphSizes[1].smallWidth -= 1;
             // In the record each glyph has a slot of fixed size, so '5' begins after five slots
             // whatever its width. In the image, glyph '1' shrinks from 400 to 380 dots and shifts
             // '5'; matching by address would not come to the 2 dots set here.
             r.largeGlyphPixels[5 * kLargeGlyphSlotDots + 7] = Colour::Rgb(255, 255, 255);
             r.largeGlyphPixels[5 * kLargeGlyphSlotDots + 8] = Colour::Rgb(255, 255, 255);
         },
         {"volume font, small glyph '1': width: 20 \xE2\x86\x92 19",
          "volume font, large glyph '5': 2 of 2560 dots differ"}},
    };
    // The expected texts rest on these sizes: 20 is the small width before the change, and 40 * 64
    // = 2560 the dots of a large glyph.
    auto base = std::make_unique<AmpSettingRecord>();
    for (int g = 0; g < kGlyphCount; ++g)
        base->glyphSizes[g] = {20, 20, 40, 64};
    const std::vector<uint8_t> before = ImageOf(*base);
    for (const Case& c : cases) {
        auto changed = std::make_unique<AmpSettingRecord>(*base);
        c.change(*changed);
        EXPECT_EQ(CompareImages(before, ImageOf(*changed)), c.lines) << c.what;
    }
}

TEST(CompareImages, ReadsDefinitionsAndImagesByContentAndRefusesOthers) {
    ScratchDir dir;
    auto record = ReferenceRecord();
    record->remoteCodes = AmpSettings{}.remoteCodes;  // a definition file does not carry them
    const std::string image = dir.File("backup.cnf"); // the name does not decide
    WriteFile(image, ImageOf(*record));
    const std::string definition = dir.File("definition.bin");
    const std::string text = ReadReferenceFile("definition_nondefault_block14.cnf");
    WriteFile(definition, std::vector<uint8_t>(text.begin(), text.end()));

    const ResultOf<ComparableImage> a = ReadComparableImage(image);
    const ResultOf<ComparableImage> b = ReadComparableImage(definition);
    ASSERT_TRUE(a) << a.Message();
    ASSERT_TRUE(b) << b.Message();
    EXPECT_FALSE(a->fromDefinition);
    EXPECT_TRUE(b->fromDefinition);
    // A definition compares directly with an image, so reading one also lays it out as an image.
    EXPECT_EQ(CompareImages(a->bytes, b->bytes), std::vector<std::string>{})
        << "the reference file holds the reference record";

    struct Bad {
        std::size_t size;
        const char* says;
    };
    // 0x40000 + 128 is 262272, the number looked for in the message. Each refusal must give both
    // the size and the file's name.
    for (const Bad& bad : {Bad{0, "holds 0 bytes"}, Bad{384, "holds 384 bytes"},
                           Bad{640 + 1, "holds 641 bytes"}, Bad{0x40000 + 128, "262272"}}) {
        const std::string path = dir.File("odd.bin");
        WriteFile(path, std::vector<uint8_t>(bad.size, 0x11));
        const ResultOf<ComparableImage> refused = ReadComparableImage(path);
        ASSERT_FALSE(refused) << bad.size;
        EXPECT_NE(refused.Message().find(bad.says), std::string::npos) << refused.Message();
        EXPECT_NE(refused.Message().find("odd.bin"), std::string::npos) << refused.Message();
    }
}
