/*
 * Builds the amplifier's EEPROM image from the setting record and prints its first part as text.
 * BuildImage goes through the table of header fields and then the picture slots, storing
 * everything through PutBytes, which drops what lies past imageLimit while imageEnd goes on
 * counting. Fits compares the two, so it and the dump mean something only after BuildImage.
 */
#include "ampconf/amp_down_data.h"

#include "ampconf/image_layout.h"
#include "ampconf/rgb565.h"
#include "common/bit_field.h"
#include "common/byte_order.h"
#include "common/hex.h"
#include "common/safe_file_writer.h"

#include <cstdio>

namespace varnel {

namespace {

// A field's value as the image holds it: a flag byte built from its parts.
uint32_t FieldValue(const ImageField& field, const AmpSettings& r) {
    if (field.bits.empty())
        return field.value ? field.value(r) : 0;
    uint32_t value = 0;
    // Each part is set into its own bits: 2 at shift 6, width 2 gives 0x80, and a further 2 at
    // shift 4 makes it 0xA0.
    for (const ImageBits& b : field.bits)
        value = WithField(value, b.shift, b.width, b.value(r));
    return value;
}

} // namespace

AmpDownData::AmpDownData(const AmpSettingRecord& record)
    : imageBytes(kImageSize, 0), record_(record) {}

uint32_t AmpDownData::PutBytes(uint32_t value, uint32_t address, int count) {
    uint8_t bigEndian[4];
    WriteBe32(bigEndian, value);
    for (int i = 0; i < count; ++i) {
        const uint32_t to = address + static_cast<uint32_t>(i);
        // For 0x1234 and count 2 the buffer holds 00 00 12 34, and reading starts at index 2. A
        // count above 4 would read before the buffer.
        if (to < imageLimit)
            imageBytes[to] = bigEndian[4 - count + i];
    }
    return address + static_cast<uint32_t>(count);
}

void AmpDownData::PutWord(uint32_t value) {
    PutBytes(value, imageEnd, 2);
    // Moves on even when the bytes were dropped, so imageEnd shows the space needed.
    imageEnd += 2;
}

void AmpDownData::BuildImage() {
    const AmpSettingRecord& r = record_;
    imageEnd = kImageHeaderSize;
    // Without a first EEPROM nothing is stored, whatever the second one is.
    if (r.eeprom1Type == 0)
        imageLimit = 0;
    else
        imageLimit = r.eeprom2Type == 0 ? kEepromSize : kImageSize;

    for (const ImageField& field : ImageFields())
        if (field.value || !field.bits.empty())
            PutBytes(FieldValue(field, r), field.address, field.bytes);
    for (const ImagePictureSlot& slot : ImagePictureSlots()) {
        // Written before the dots, while imageEnd is still the picture's start. If the first
        // picture is 160 x 128, it starts at 512 and the next at 41472.
        PutBytes(imageEnd, slot.pointerAddress, 4);
        const Colour* dots = slot.dots(r);
        const std::size_t count = slot.size(r).Dots();
        for (std::size_t i = 0; i < count; ++i)
            PutWord(ToRgb565(dots[i]));
    }
    PutBytes(imageEnd, image_address::kEndAddress, 4);
}

std::string AmpDownData::FormatDump() const {
    constexpr int blocks = kEepromSize / kImageBlockSize;
    std::string out;
    // A line takes 114 characters: 16 for the line feed and heading, 96 for the bytes and 2 extra
    // spaces. The reserve is therefore a little more than needed.
    out.reserve(blocks * 4 * 116 + blocks / 2 + 2);
    char line[32];
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < static_cast<int>(kImageBlockSize); ++i) {
            const uint32_t address = b * kImageBlockSize + i;
            if (i % 32 == 0) {
                const int n = std::snprintf(line, sizeof line, "\n%d:%03X:%02X %06X", 0,
                                            static_cast<unsigned>(b), static_cast<unsigned>(i),
                                            static_cast<unsigned>(address));
                out.append(line, static_cast<std::size_t>(n));
            }
            if (i % 16 == 0)
                out.push_back(' ');
            out.push_back(' ');
            AppendHexByte(out, imageBytes[address]);
        }
        // The next heading begins with its own line feed, so this one leaves a blank line after
        // every 256 bytes.
        if (b % 2 == 1)
            out.push_back('\n');
    }
    out += "\n\n";
    return out;
}

Result AmpDownData::DumpImage(const std::string& path) const {
    const std::string text = FormatDump();
    SafeFileWriter writer(path);
    if (!writer.Open() || !writer.Write(text.data(), text.size()) || !writer.Commit())
        return Result::Failure("The EEPROM dump was not written (" + writer.Error() + ").");
    return Result::Success();
}

} // namespace varnel
