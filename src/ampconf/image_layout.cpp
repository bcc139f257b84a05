/*
 * Describes the EEPROM image header as two tables and reads, names and formats image contents
 * through them. The slot table says where each picture's start address and size are stored; the
 * field table is built partly from it, then sorted and padded so that it covers the header without
 * gaps. Both tables are built on first use and kept, and the dependency runs one way: building the
 * slots must not ask for the fields. Raw values travel as uint32_t, from ReadImageField or a
 * setting's value function, and become text in StyledText according to their style.
 */
#include "ampconf/image_layout.h"

#include "ampconf/amp_down_data.h"
#include "ampconf/rgb565.h"
#include "common/bit_field.h"
#include "common/hex.h"

#include <algorithm>
#include <cstdio>

namespace varnel {

namespace {

namespace at = image_address;
namespace bits = image_bits;

// Going through int64_t keeps a negative setting's two's complement pattern: -6000 becomes
// 0xFFFFE890, which SignExtended turns back into -6000 for a four-byte field.
template <class T> uint32_t Raw(T value) {
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

const std::vector<std::string> kBackgrounds = {"black", "solid colour", "picture"};
// The position is the code stored in the image. Code 1 has an empty name, which StyledText shows
// as "unknown (1)".
const std::vector<std::string> kEepromCodes = {"none", "", "AT24C1024", "24FC1025"};

// The order matters: an entry's index is also its bit in the shown mask and its place in the
// coordinate list, as AddPlaces lays them out.
const char* const kItemNames[kDisplayItemCount] = {
    "jacket",    "large volume", "small volume",      "left meter",         "right meter",
    "frequency", "input",        "left over-current", "right over-current", "communication"};

const char* const kGlyphNames[kGlyphCount] = {"'0'", "'1'", "'2'", "'3'", "'4'",  "'5'",     "'6'",
                                              "'7'", "'8'", "'9'", "'-'", "'dB'", "infinity"};

// Indexed by icon slot, so the order must match the order of the icon pointers, sizes and pixels
// that BuildSlots addresses with the same index.
const char* const kIconNames[kIconSlotCount] = {"44.1",
                                                "88.2",
                                                "176.4",
                                                "48",
                                                "96",
                                                "192",
                                                "kHz",
                                                "USB",
                                                "S/PDIF",
                                                "analog",
                                                "current normal",
                                                "over-current",
                                                "online",
                                                "downloading",
                                                "offline",
                                                "reserved 16",
                                                "reserved 17",
                                                "reserved 18",
                                                "reserved 19",
                                                "reserved 20"};

// Width and height are stored in one byte each, so a side above 255 cannot be represented: 256
// would be cut to 0. Such a picture, or one its slot cannot hold, gets the default PictureSize
// instead.
PictureSize Checked(int32_t width, int32_t height, std::size_t slotDots) {
    if (!PictureFitsSlot(width, height, slotDots) || width > 255 || height > 255)
        return {};
    return {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

// An entry gives the name, the address of the four-byte start pointer, the address of the width
// byte with the height right after it, and two functions that fetch the size and the pixels from
// the settings. The entry order is also the order of PlacePictures and of the picture lines in a
// comparison.
std::vector<ImagePictureSlot> BuildSlots() {
    std::vector<ImagePictureSlot> out;
    for (uint32_t g = 0; g < kGlyphCount; ++g) {
        const std::string glyph = kGlyphNames[g];
        // A glyph has four size bytes: small width, small height, large width, large height. For
        // glyph 5 the small pair starts at kGlyphSizes + 20 and the large pair at kGlyphSizes +
        // 22. The functions capture g by value because they outlive this loop in the static table.
        out.push_back({"volume font, small glyph " + glyph, at::kSmallGlyphs + 4 * g,
                       at::kGlyphSizes + 4 * g,
                       [g](const AmpSettings& r) {
                           const GlyphSize& s = r.glyphSizes[g];
                           return Checked(s.smallWidth, s.smallHeight, kSmallGlyphSlotDots);
                       },
                       [g](const AmpSettingRecord& r) {
                           return r.smallGlyphPixels.data() + g * kSmallGlyphSlotDots;
                       }});
        out.push_back({"volume font, large glyph " + glyph, at::kLargeGlyphs + 4 * g,
                       at::kGlyphSizes + 4 * g + 2,
                       [g](const AmpSettings& r) {
                           const GlyphSize& s = r.glyphSizes[g];
                           return Checked(s.largeWidth, s.largeHeight, kLargeGlyphSlotDots);
                       },
                       [g](const AmpSettingRecord& r) {
                           return r.largeGlyphPixels.data() + g * kLargeGlyphSlotDots;
                       }});
    }
    for (uint32_t i = 0; i < kIconSlotCount; ++i)
        out.push_back(
            {std::string("indicator icon ") + kIconNames[i], at::kIcons + 4 * i,
             at::kIconSizes + 2 * i,
             [i](const AmpSettings& r) {
                 return Checked(r.iconSizes[i].width, r.iconSizes[i].height, kIconSlotDots);
             },
             [i](const AmpSettingRecord& r) { return r.iconPixels.data() + i * kIconSlotDots; }});
    // Backgrounds have the display's size and no size bytes in the header. Their size address of 0
    // is the marker for that, tested by BuildFields and PlacePictures, so a slot with real size
    // bytes cannot have them at address 0.
    const auto background = [](const AmpSettings&) {
        return PictureSize{kDisplayWidth, kDisplayHeight};
    };
    out.push_back({"startup display background", at::kStartupPicture, 0, background,
                   [](const AmpSettingRecord& r) { return r.startupPixels.data(); }});
    out.push_back({"operation display background", at::kOperationPicture, 0, background,
                   [](const AmpSettingRecord& r) { return r.operationPixels.data(); }});
    out.push_back({"volume change display background", at::kChangePicture, 0, background,
                   [](const AmpSettingRecord& r) { return r.changePixels.data(); }});
    out.push_back({"accent picture", at::kAccentPicture, at::kAccentSize,
                   [](const AmpSettings& r) {
                       return Checked(r.accentWidth, r.accentHeight, kAccentSlotDots);
                   },
                   [](const AmpSettingRecord& r) { return r.accentPixels.data(); }});
    out.push_back({"horizontal meter bar", at::kMeterBarH, at::kMeterBarHSize,
                   [](const AmpSettings& r) {
                       return Checked(r.meterBarHWidth, r.meterBarHHeight, kMeterBarSlotDots);
                   },
                   [](const AmpSettingRecord& r) { return r.meterPixels.data(); }});
    // Both meter bars share meterPixels; the vertical one begins at kMeterBarVStart, so the two
    // slots must keep to their own parts of that buffer.
    out.push_back(
        {"vertical meter bar", at::kMeterBarV, at::kMeterBarVSize,
         [](const AmpSettings& r) {
             return Checked(r.meterBarVWidth, r.meterBarVHeight, kMeterBarSlotDots);
         },
         [](const AmpSettingRecord& r) { return r.meterPixels.data() + kMeterBarVStart; }});
    return out;
}

// Leaves the style at the ImageField default. Callers that need another style set it afterwards,
// as Styled does.
ImageField Number(std::string name, uint32_t address, int bytes, SettingValue value,
                  std::string unit = "") {
    ImageField f;
    f.name = std::move(name);
    f.address = address;
    f.bytes = bytes;
    f.unit = std::move(unit);
    f.value = std::move(value);
    return f;
}

ImageField Styled(std::string name, uint32_t address, int bytes, ValueStyle style,
                  SettingValue value) {
    ImageField f = Number(std::move(name), address, bytes, std::move(value));
    f.style = style;
    return f;
}

// The field as a whole gets no value function, since its settings belong to the separate parts.
// The Hex style serves when the whole value is printed, as CompareField does for bits that no part
// covers.
ImageField Flags(std::string name, uint32_t address, int bytes, std::vector<ImageBits> parts) {
    ImageField f;
    f.name = std::move(name);
    f.address = address;
    f.bytes = bytes;
    f.style = ValueStyle::Hex;
    f.bits = std::move(parts);
    return f;
}

ImageBits Flag(std::string name, int bit, SettingValue value) {
    return {std::move(name), bit, 1, ValueStyle::OnOff, {}, std::move(value)};
}

// The position in choices is the number stored in the bits, so a gap in the codes needs an empty
// string to hold its place.
ImageBits Choice(std::string name, bits::Field at, std::vector<std::string> choices,
                 SettingValue value) {
    return {std::move(name),    at.shift,           at.width,
            ValueStyle::Choice, std::move(choices), std::move(value)};
}

// One flag an entry in a mask, and two one-byte coordinates each.
template <class Entry, std::size_t N>
void AddPlaces(std::vector<ImageField>& out, const std::string& what, const char* const* entryNames,
               uint32_t maskAddress, int maskBytes, uint32_t firstPlace,
               const std::string& maskName, const char* firstName, const char* secondName,
               std::array<Entry, N> AmpSettings::*entries, uint8_t Entry::*flag,
               int32_t Entry::*first, int32_t Entry::*second) {
    // Entry i owns mask bit i and the bytes at firstPlace + 2 * i and the one after. Entry 2 thus
    // has bit 2 and the bytes at +4 and +5. The mask must have at least N bits: five accent points
    // fit in one byte, ten display items need two. With two bytes the first is the high one, so
    // bit 9 is bit 1 of the first byte. The functions copy the member pointers and i, because they
    // outlive this call.
    std::vector<ImageBits> mask;
    for (uint32_t i = 0; i < N; ++i) {
        const std::string entry = what + ", " + entryNames[i];
        mask.push_back(Flag(entryNames[i], static_cast<int>(i),
                            [=](const AmpSettings& r) { return Raw((r.*entries)[i].*flag != 0); }));
        out.push_back(Number(entry + ": " + firstName, firstPlace + 2 * i, 1,
                             [=](const AmpSettings& r) { return Raw((r.*entries)[i].*first); }));
        out.push_back(Number(entry + ": " + secondName, firstPlace + 2 * i + 1, 1,
                             [=](const AmpSettings& r) { return Raw((r.*entries)[i].*second); }));
    }
    out.push_back(Flags(maskName, maskAddress, maskBytes, std::move(mask)));
}

// The run covers from up to, but not including, to. It may be far longer than four bytes, so its
// content cannot be read as one value with ReadImageField.
void AddUnused(std::vector<ImageField>& out, uint32_t from, uint32_t to) {
    ImageField f;
    f.name = "unused";
    f.address = from;
    f.bytes = static_cast<int>(to - from);
    f.style = ValueStyle::Unused;
    out.push_back(std::move(f));
}

std::vector<ImageField> BuildFields() {
    using R = const AmpSettings&;
    // The value functions must yield what the image stores, not what the record holds. Gains are
    // multiplied by 1000 to become thousandths of a dB, the control interval by 10 to become
    // milliseconds, and colours are reduced to RGB565. EEPROM types 1 and 2 become codes 2 and 3,
    // skipping the unnamed code 1. Show status fills two bits at once, giving 3 or 0. The order of
    // entries here is free, as the list is sorted by address later.
    std::vector<ImageField> out = {
        Styled("volume upper limit", at::kVolumeUpperLimit, 4, ValueStyle::MilliDb,
               [](R r) { return Raw(r.volumeUpperLimit); }),
        Styled("volume lower limit", at::kVolumeLowerLimit, 4, ValueStyle::MilliDb,
               [](R r) { return Raw(r.volumeLowerLimit); }),
        Styled("volume max level", at::kVolumeMaxLevel, 4, ValueStyle::MilliDb,
               [](R r) { return Raw(r.volumeMaxLevel); }),
        Styled("volume min level", at::kVolumeMinLevel, 4, ValueStyle::MilliDb,
               [](R r) { return Raw(r.volumeMinLevel); }),
        Styled("headphone gain", at::kHeadphoneGain, 4, ValueStyle::MilliDb,
               [](R r) { return Raw(r.headphoneGain * 1000); }),
        Styled("analog gain", at::kAnalogGain, 4, ValueStyle::MilliDb,
               [](R r) { return Raw(r.analogGain * 1000); }),
        Number(
            "control interval", at::kControlIntervalMs, 1,
            [](R r) { return r.controlInterval * 10u; }, " ms"),
        Number(
            "volume rate up", at::kRateUp, 1, [](R r) { return Raw(r.rateUp); }, " x 0.1 dB"),
        Number(
            "volume rate down", at::kRateDown, 1, [](R r) { return Raw(r.rateDown); }, " x 0.1 dB"),
        Number("volume chip", at::kVolumeChip, 1, [](R r) { return Raw(r.volumeChip); }),
        Styled("volume chip address", at::kChipAddress, 1, ValueStyle::Hex,
               [](R r) { return Raw(r.chipAddress); }),
        Flags("fitted EEPROMs", at::kEepromsFitted, 1,
              {Choice("first EEPROM", bits::kEeprom1, kEepromCodes,
                      [](R r) { return r.eeprom1Type == 0 ? 0u : r.eeprom1Type + 1u; }),
               Choice("second EEPROM", bits::kEeprom2, kEepromCodes,
                      [](R r) { return r.eeprom2Type == 0 ? 0u : r.eeprom2Type + 1u; })}),
        Flags(
            "power", at::kPowerFlags, 1,
            {Flag("power control", bits::kPowerControl,
                  [](R r) { return Raw(r.powerControlEnable != 0); }),
             Flag("shutdown polarity", bits::kShutdownPolarity,
                  [](R r) { return Raw(r.shutdownPolarity != 0); }),
             Flag("CSD polarity", bits::kCsdPolarity, [](R r) { return Raw(r.csdPolarity != 0); }),
             Flag("power save polarity", bits::kPowerSavePolarity,
                  [](R r) { return Raw(r.powerSavePolarity != 0); })}),
        Flags("startup display", at::kStartupFlags, 1,
              {Choice("background", bits::kStartupBackground, kBackgrounds,
                      [](R r) { return Raw(r.startupBackground); }),
               Choice("accent blink", bits::kBlinkType, {"none", "blink", "gradually"},
                      [](R r) { return Raw(r.blinkType); }),
               Flag("show until expired", bits::kShowUntilExpired,
                    [](R r) { return Raw(r.showUntilExpired != 0); }),
               Flag("shown", bits::kShowStartupDisplay,
                    [](R r) { return Raw(r.showStartupDisplay != 0); })}),
        Number(
            "startup display time", at::kStartupTime, 1, [](R r) { return Raw(r.startupTime); },
            " s"),
        Number("accent blink high", at::kBlinkHigh, 1, [](R r) { return Raw(r.blinkHigh); }),
        Number("accent blink low", at::kBlinkLow, 1, [](R r) { return Raw(r.blinkLow); }),
        Number("accent blink offset", at::kBlinkOffset, 1, [](R r) { return Raw(r.blinkOffset); }),
        Flags("operation display", at::kOperationFlags, 1,
              {Flag("marker (always on)", bits::kOperationAlwaysSet, [](R) { return 1u; }),
               Choice("background", bits::kOperationBackground, kBackgrounds,
                      [](R r) { return Raw(r.operationBackground); }),
               ImageBits{"show status",
                         bits::kShowStatusLow,
                         2,
                         ValueStyle::OnOff,
                         {},
                         [](R r) { return r.showStatus != 0 ? 3u : 0u; }}}),
        Flags("volume change display", at::kChangeFlags, 1,
              {Flag("shown", bits::kChangeDisplayEnable,
                    [](R r) { return Raw(r.changeDisplayEnable != 0); }),
               Choice("background", bits::kChangeBackground, kBackgrounds,
                      [](R r) { return Raw(r.changeBackground); }),
               ImageBits{"time (s)",
                         bits::kChangeDisplayTime.shift,
                         bits::kChangeDisplayTime.width,
                         ValueStyle::Number,
                         {},
                         [](R r) { return Raw(r.changeDisplayTime); }}}),
        Number("meter bar width", at::kMeterBarWidth, 1, [](R r) { return Raw(r.meterBarWidth); }),
        Number("jacket width", at::kJacketSize, 1, [](R r) { return Raw(r.jacketWidth); }),
        Number("jacket height", at::kJacketSize + 1, 1, [](R r) { return Raw(r.jacketHeight); }),
        Styled("startup display colour (RGB565)", at::kStartupColour, 2, ValueStyle::Hex,
               [](R r) { return Raw(ToRgb565(r.startupColour)); }),
        Styled("operation display colour (RGB565)", at::kOperationColour, 2, ValueStyle::Hex,
               [](R r) { return Raw(ToRgb565(r.operationColour)); }),
        Styled("volume change display colour (RGB565)", at::kChangeColour, 2, ValueStyle::Hex,
               [](R r) { return Raw(ToRgb565(r.changeColour)); }),
    };
    // Built in steps because neither Number nor Styled takes a list of choices.
    ImageField type = Number("volume control type", at::kVolumeControlType, 1,
                             [](R r) { return Raw(r.volumeControlType); });
    type.style = ValueStyle::Choice;
    type.choices = {"direct", "smooth"};
    out.push_back(std::move(type));

    static const char* const kPointNames[kAccentPointCount] = {"point 1", "point 2", "point 3",
                                                               "point 4", "point 5"};
    AddPlaces(out, "accent", kPointNames, at::kAccentEnabled, 1, at::kAccentPoints,
              "accent points shown", "left", "top", &AmpSettings::accentPoints,
              &AccentPoint::enabled, &AccentPoint::left, &AccentPoint::top);
    AddPlaces(out, "operation display", kItemNames, at::kOperationShown, 2, at::kOperationItems,
              "operation display items shown", "x", "y", &AmpSettings::operationItems,
              &DisplayItem::shown, &DisplayItem::x, &DisplayItem::y);
    AddPlaces(out, "volume change display", kItemNames, at::kChangeShown, 2, at::kChangeItems,
              "volume change display items shown", "x", "y", &AmpSettings::changeItems,
              &DisplayItem::shown, &DisplayItem::x, &DisplayItem::y);

    // Names count from 1 and addresses from 0: "remote key 3" has its four-byte code at
    // kRemoteCodes + 8 and its function byte at kRemoteFunctions + 2.
    for (uint32_t k = 0; k < kImageRemoteKeys; ++k) {
        const std::string key = "remote key " + std::to_string(k + 1);
        out.push_back(Styled(key + ": code", at::kRemoteCodes + 4 * k, 4, ValueStyle::Hex,
                             [k](R r) { return r.remoteCodes[k]; }));
        out.push_back(Number(key + ": function", at::kRemoteFunctions + k, 1,
                             [k](R r) { return Raw(r.remoteFunctions[k]); }));
    }

    for (const ImagePictureSlot& slot : ImagePictureSlots()) {
        // Slots without size bytes get no width and height fields; adding them would claim the
        // bytes at addresses 0 and 1.
        if (slot.sizeAddress != 0) {
            auto size = slot.size;
            out.push_back(Number(slot.name + ": width", slot.sizeAddress, 1,
                                 [size](R r) { return size(r).width; }));
            out.push_back(Number(slot.name + ": height", slot.sizeAddress + 1, 1,
                                 [size](R r) { return size(r).height; }));
        }
        // Where a picture starts follows from how the image is laid out rather than from a
        // setting, so the value function is left empty. The same holds for the end address below.
        out.push_back(
            Styled(slot.name + ": start address", slot.pointerAddress, 4, ValueStyle::Address, {}));
    }
    out.push_back(Styled("end of the pictures", at::kEndAddress, 4, ValueStyle::Address, {}));

    // The runs no setting uses, found rather than listed: whatever the table
    // above leaves free is unused, so the table covers the header exactly.
    std::sort(out.begin(), out.end(),
              [](const ImageField& a, const ImageField& b) { return a.address < b.address; });
    // One sweep in address order, where next is the first byte not yet covered. With a field of 4
    // bytes at 0 and the following one at 6, next is 4 and an unused run of 2 bytes is put in
    // between. The sweep depends on the sort above.
    std::vector<ImageField> covered;
    uint32_t next = 0;
    for (ImageField& f : out) {
        if (f.address > next)
            AddUnused(covered, next, f.address);
        // The maximum keeps next from moving backwards if a field ends inside an earlier one. It
        // has to be computed before f is moved into covered.
        next = std::max(next, f.address + static_cast<uint32_t>(f.bytes));
        covered.push_back(std::move(f));
    }
    // Closes the gap between the last field and the end of the header, which the loop cannot see.
    if (next < kImageHeaderSize)
        AddUnused(covered, next, kImageHeaderSize);
    return covered;
}

// Prints three decimals and then trims them: -6500 gives "-6.500", then "-6.5 dB".
std::string MilliDbText(int32_t mdb) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", mdb / 1000.0);
    std::string out = text;
    // The decimal point stops this loop, so zeros of the whole part survive: "10.000" becomes
    // "10." and then "10", not "1".
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    if (out == "-0")
        out = "0";
    return out + " dB";
}

// Expects raw to have no bits set above the field. For one byte holding 0xFA, the exclusive or
// with 0x80 gives 0x7A, and subtracting 0x80 wraps to 0xFFFFFFFA, which is -6. Four-byte values
// already have their sign in the top bit.
int32_t SignExtended(uint32_t raw, int bytes) {
    if (bytes >= 4)
        return static_cast<int32_t>(raw);
    const uint32_t sign = 1u << (8 * bytes - 1);
    return static_cast<int32_t>((raw ^ sign) - sign);
}

// The unit is appended for Number and Signed alone; MilliDb brings its own. The byte count matters
// for sign extension and for the number of hex digits.
std::string StyledText(ValueStyle style, const std::vector<std::string>& choices,
                       const std::string& unit, uint32_t raw, int bytes) {
    switch (style) {
    case ValueStyle::Number:
        return std::to_string(raw) + unit;
    case ValueStyle::Signed:
        return std::to_string(SignExtended(raw, bytes)) + unit;
    case ValueStyle::MilliDb:
        return MilliDbText(SignExtended(raw, bytes));
    case ValueStyle::Choice:
        // Values come from image files, so a code may lie past the list or hit an empty
        // placeholder. Both cases show the number instead of indexing out of range or printing
        // nothing.
        if (raw < choices.size() && !choices[raw].empty())
            return choices[raw];
        return "unknown (" + std::to_string(raw) + ")";
    case ValueStyle::OnOff:
        return raw != 0 ? "on" : "off";
    case ValueStyle::Address:
        return "0x" + HexDigits(raw, 6);
    case ValueStyle::Hex:
    case ValueStyle::Unused:
        break;
    }
    // Two digits per byte keep leading zeros, so the value 0x1F in a two-byte field is printed
    // with four digits.
    return "0x" + HexDigits(raw, 2 * bytes);
}

} // namespace

// The vector is not changed after it is built, so the slot pointers that PlacePictures hands out
// stay valid while the program runs.
const std::vector<ImagePictureSlot>& ImagePictureSlots() {
    static const std::vector<ImagePictureSlot> slots = BuildSlots();
    return slots;
}

const std::vector<ImageField>& ImageFields() {
    static const std::vector<ImageField> fields = BuildFields();
    return fields;
}

std::string FieldValueText(const ImageField& field, uint32_t raw) {
    return StyledText(field.style, field.choices, field.unit, raw, field.bytes);
}

// Expects raw already shifted down to bit 0, as FieldAt delivers it in CompareField. The byte
// count of 1 means that a part in Hex style would get two digits.
std::string BitsValueText(const ImageBits& bits, uint32_t raw) {
    return StyledText(bits.style, bits.choices, "", raw, 1);
}

// The most significant byte comes first: 00 00 27 10 reads as 10000. Bytes past the end of the
// image count as 0, so a short image needs no check by the caller. Beyond four bytes the earlier
// ones are shifted out and the last four remain.
uint32_t ReadImageField(const std::vector<uint8_t>& image, uint32_t address, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const std::size_t at = std::size_t(address) + std::size_t(i);
        value = (value << 8) | (at < image.size() ? image[at] : 0u);
    }
    return value;
}

// Returns an entry for each slot, even when the picture is empty or does not fit, so that lists
// from two images can be paired by index. Start and size are taken from the image unchecked;
// callers must test fits before touching the dots.
std::vector<PlacedPicture> PlacePictures(const std::vector<uint8_t>& image) {
    std::vector<PlacedPicture> out;
    for (const ImagePictureSlot& slot : ImagePictureSlots()) {
        PlacedPicture p;
        p.slot = &slot;
        p.start = ReadImageField(image, slot.pointerAddress, 4);
        if (slot.sizeAddress == 0)
            p.size = {kDisplayWidth, kDisplayHeight};
        else
            p.size = {ReadImageField(image, slot.sizeAddress, 1),
                      ReadImageField(image, slot.sizeAddress + 1, 1)};
        // A dot takes two bytes, so a 16 by 16 picture at 512 needs an image of at least 1024
        // bytes. The sum is made in 64 bits because a damaged pointer such as 0xFFFFFFFC plus 512
        // would wrap to 0x1FC in 32 bits and seem to fit.
        p.fits = uint64_t(p.start) + 2 * uint64_t(p.size.Dots()) <= image.size();
        out.push_back(p);
    }
    return out;
}

std::string DescribeImageAddress(const std::vector<uint8_t>& image, uint32_t address) {
    // The field table covers the header without gaps, so an address in it returns a name here and
    // does not reach the picture search.
    if (address < kImageHeaderSize) {
        for (const ImageField& f : ImageFields())
            if (address >= f.address && address < f.address + uint32_t(f.bytes))
                return f.name;
    }
    for (const PlacedPicture& p : PlacePictures(image)) {
        // The test for no dots also protects the divisions by the width below. A start inside the
        // header cannot be a picture's place, so such a slot is passed over. If pictures overlap,
        // the first slot in table order gives the name.
        if (p.size.Dots() == 0 || p.start < kImageHeaderSize || address < p.start ||
            address >= p.End())
            continue;
        // Halving maps both bytes of a dot to the same number. With a start of 512 and a width of
        // 16, address 583 is 71 bytes in, which is dot 35: row 2, column 3, both counted from 0.
        const uint32_t dot = (address - p.start) / 2;
        return p.slot->name + ", row " + std::to_string(dot / p.size.width) + ", column " +
               std::to_string(dot % p.size.width);
    }
    // Reached when no picture claims the address. The end address stored in the image then
    // separates the free space behind the pictures from gaps between them.
    const uint32_t end = ReadImageField(image, image_address::kEndAddress, 4);
    if (address >= end)
        return "unused, after the pictures";
    return "no picture (between the pictures)";
}

} // namespace varnel
