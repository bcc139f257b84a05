// The EEPROM image's layout as one table: every header field with its name,
// place, size and how its value reads, and every picture slot with its
// pointer and size fields. AmpDownData writes the image from this table, and
// the same table names what lives at any address of an image (a verify that
// differs, a comparison of two images), so a field added here is written and
// named without more work.
#pragma once

#include "ampconf/amp_setting_record.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnel {

// How a value reads to a person.
enum class ValueStyle {
    Number,  // decimal, unsigned
    Signed,  // decimal, two's complement in its bytes
    MilliDb, // signed thousandths of a dB: "10 dB", "-95.5 dB"
    Hex,     // "0x1CE321DE", as many digits as the field has bytes
    Choice,  // one of `choices`, by number
    OnOff,   // "on" when any of its bits is set
    Address, // a picture's start, written while the pictures are packed
    Unused,  // bytes no setting uses; never written
};

using SettingValue = std::function<uint32_t(const AmpSettings&)>;

// One field of a byte packed with flags.
struct ImageBits {
    std::string name;
    int shift = 0;
    int width = 1;
    ValueStyle style = ValueStyle::OnOff;
    std::vector<std::string> choices;
    SettingValue value;
};

// A run of header bytes with one meaning. A flag byte is one field whose
// `bits` each name a part of it; its value is built from them.
struct ImageField {
    std::string name;
    uint32_t address = 0;
    int bytes = 1;
    ValueStyle style = ValueStyle::Number;
    std::string unit; // " ms", " s" after a Number
    std::vector<std::string> choices;
    SettingValue value; // empty for Address and Unused fields
    std::vector<ImageBits> bits;
};

// A picture as the image carries it: a size the slot cannot hold, or one
// that does not fit its size bytes, goes out as "no picture", so the header
// and the picture data agree on how many dots follow.
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    std::size_t Dots() const { return static_cast<std::size_t>(width) * height; }
};

// One picture of the data area.
struct ImagePictureSlot {
    std::string name;        // "volume font, large glyph '5'"
    uint32_t pointerAddress; // where its start address is kept
    uint32_t sizeAddress;    // width then height; 0 for a background, always 160 x 128
    std::function<PictureSize(const AmpSettings&)> size;
    std::function<const Colour*(const AmpSettingRecord&)> dots;
};

// The header fields in address order; together with the unused runs they
// cover the header's 512 bytes exactly once.
const std::vector<ImageField>& ImageFields();
// The pictures in the order the data area holds them.
const std::vector<ImagePictureSlot>& ImagePictureSlots();

// What a field's (or a flag's) raw value reads as: "10 dB", "picture", "on".
std::string FieldValueText(const ImageField& field, uint32_t raw);
std::string BitsValueText(const ImageBits& bits, uint32_t raw);

// A field's raw value in an image: `bytes` big-endian bytes from its address.
uint32_t ReadImageField(const std::vector<uint8_t>& image, uint32_t address, int bytes);

// Where a picture lies in an image and how big it is, as the image's own
// header says. `fits` is false when its bytes reach past the image's end.
struct PlacedPicture {
    const ImagePictureSlot* slot = nullptr;
    uint32_t start = 0;
    PictureSize size;
    bool fits = true;
    uint32_t End() const { return start + static_cast<uint32_t>(2 * size.Dots()); }
};
std::vector<PlacedPicture> PlacePictures(const std::vector<uint8_t>& image);

// What lives at `address` of the image, in words: "volume max level",
// "startup display flags: background", "volume font, large glyph '5', row
// 12, column 3", "unused, after the pictures". Pictures are found through
// the image's own pointers and sizes, so a raw image read from an amplifier
// is named as well as one just built.
std::string DescribeImageAddress(const std::vector<uint8_t>& image, uint32_t address);

} // namespace varnel
