#include "ampconf/amp_down_data.h"

#include "ampconf/rgb565.h"
#include "common/safe_file_writer.h"

#include <cstdio>

namespace varnel {

namespace {

template <class T> uint32_t Bits(T value) {
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

uint32_t Flag(uint32_t value) {
    return value != 0 ? 1u : 0u;
}

// Sizes the image may use: a size that claims more dots than its slot holds
// cannot describe a stored picture, so it goes out as "no picture". The header
// and the picture data then agree on how many dots follow.
struct Size {
    uint32_t width = 0;
    uint32_t height = 0;
    std::size_t Dots() const { return static_cast<std::size_t>(width) * height; }
};

Size Checked(int32_t width, int32_t height, std::size_t slotDots) {
    if (!PictureFitsSlot(width, height, slotDots) || width > 255 || height > 255)
        return {};
    return {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

} // namespace

AmpDownData::AmpDownData(const AmpSettingRecord& record)
    : imageBytes(kImageSize, 0), record_(record) {}

uint32_t AmpDownData::PutBytes(uint32_t value, uint32_t address, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        if (at < imageLimit)
            imageBytes[at] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
    }
    return address + static_cast<uint32_t>(count);
}

void AmpDownData::PutWord(uint32_t value) {
    PutBytes(value, imageEnd, 2);
    imageEnd += 2;
}

void AmpDownData::AppendPicture(uint32_t pointerAddress, const Colour* dots, std::size_t count) {
    PutBytes(imageEnd, pointerAddress, 4);
    for (std::size_t i = 0; i < count; ++i)
        PutWord(ToRgb565(dots[i]));
}

void AmpDownData::PutDisplayItems(const std::array<DisplayItem, kDisplayItemCount>& items,
                                  uint32_t shownAddress, uint32_t firstPosition) {
    // The shown flags as one 16-bit mask, then x and y of each item in turn.
    uint32_t shown = 0;
    for (int i = 0; i < kDisplayItemCount; ++i) {
        shown |= Flag(items[i].shown) << i;
        PutBytes(Bits(items[i].x), firstPosition + 2 * i, 1);
        PutBytes(Bits(items[i].y), firstPosition + 2 * i + 1, 1);
    }
    PutBytes(shown, shownAddress, 2);
}

void AmpDownData::BuildImage() {
    const AmpSettingRecord& r = record_;
    downloadAddress = 0;
    imageEnd = kImageHeaderSize;
    if (r.eeprom1Type == 0)
        imageLimit = 0;
    else
        imageLimit = r.eeprom2Type == 0 ? kEepromSize : kImageSize;

    const Size accent = Checked(r.accentWidth, r.accentHeight, kAccentSlotDots);
    Size small[kGlyphCount], large[kGlyphCount];
    for (int g = 0; g < kGlyphCount; ++g) {
        const GlyphSize& s = r.glyphSizes[g];
        small[g] = Checked(s.smallWidth, s.smallHeight, kSmallGlyphSlotDots);
        large[g] = Checked(s.largeWidth, s.largeHeight, kLargeGlyphSlotDots);
    }
    const Size barH = Checked(r.meterBarHWidth, r.meterBarHHeight, kMeterBarSlotDots);
    const Size barV = Checked(r.meterBarVWidth, r.meterBarVHeight, kMeterBarSlotDots);
    Size icon[kIconSlotCount];
    for (int i = 0; i < kIconSlotCount; ++i)
        icon[i] = Checked(r.iconSizes[i].width, r.iconSizes[i].height, kIconSlotDots);

    PutBytes(Bits(r.volumeUpperLimit), 0, 4);
    PutBytes(Bits(r.volumeLowerLimit), 4, 4);
    PutBytes(Bits(r.volumeMaxLevel), 8, 4);
    PutBytes(Bits(r.volumeMinLevel), 12, 4);
    PutBytes(Bits(int32_t{r.headphoneGain} * 1000), 16, 4);
    PutBytes(Bits(int32_t{r.analogGain} * 1000), 20, 4);
    PutBytes(r.volumeControlType, 24, 1);
    PutBytes(uint32_t{r.controlInterval} * 10u, 25, 1);
    PutBytes(r.rateUp, 26, 1);
    PutBytes(r.rateDown, 27, 1);
    PutBytes(r.volumeChip, 28, 1);
    PutBytes(r.chipAddress, 29, 1);
    auto fitted = [](uint8_t type) { return type == 0 ? 0u : (type + 1u) & 3u; };
    PutBytes(fitted(r.eeprom1Type) | fitted(r.eeprom2Type) << 2, image_address::kEepromsFitted, 1);
    PutBytes(Flag(r.powerControlEnable) << 7 | Flag(r.shutdownPolarity) << 2 |
                 Flag(r.csdPolarity) << 1 | Flag(r.powerSavePolarity),
             31, 1);
    PutBytes((Bits(r.startupBackground) & 3u) << 6 | (r.blinkType & 3u) << 4 |
                 Flag(r.showUntilExpired) << 1 | Flag(r.showStartupDisplay),
             32, 1);
    PutBytes(Bits(r.startupTime), 33, 1);
    PutBytes(Bits(r.blinkHigh), 34, 1);
    PutBytes(Bits(r.blinkLow), 35, 1);
    PutBytes(r.blinkOffset, 36, 1);
    uint32_t accentBits = 0;
    for (int i = 0; i < kAccentPointCount; ++i) {
        const AccentPoint& p = r.accentPoints[i];
        accentBits |= Flag(p.enabled) << i;
        PutBytes(Bits(p.left), 38 + 2 * i, 1);
        PutBytes(Bits(p.top), 39 + 2 * i, 1);
    }
    PutBytes(accentBits, 37, 1);

    PutBytes(0x80u | (Bits(r.operationBackground) & 3u) << 5 | (r.showStatus ? 6u : 0u), 48, 1);
    PutDisplayItems(r.operationItems, 49, 51);
    PutBytes(Flag(r.changeDisplayEnable) << 7 | (Bits(r.changeBackground) & 3u) << 5 |
                 (Bits(r.changeDisplayTime) & 0x1Fu),
             71, 1);
    PutDisplayItems(r.changeItems, 72, 74);

    PutBytes(Bits(r.meterBarWidth), 94, 1);
    PutBytes(accent.width, 95, 1);
    PutBytes(accent.height, 96, 1);
    for (int g = 0; g < kGlyphCount; ++g) {
        const uint32_t at = 97 + 4 * g;
        PutBytes(small[g].width, at, 1);
        PutBytes(small[g].height, at + 1, 1);
        PutBytes(large[g].width, at + 2, 1);
        PutBytes(large[g].height, at + 3, 1);
    }
    PutBytes(barH.width, 149, 1);
    PutBytes(barH.height, 150, 1);
    PutBytes(barV.width, 151, 1);
    PutBytes(barV.height, 152, 1);
    for (int i = 0; i < kIconSlotCount; ++i) {
        PutBytes(icon[i].width, 153 + 2 * i, 1);
        PutBytes(icon[i].height, 154 + 2 * i, 1);
    }
    PutBytes(Bits(r.jacketWidth), 193, 1);
    PutBytes(Bits(r.jacketHeight), 194, 1);
    PutBytes(ToRgb565(r.startupColour), 195, 2);
    PutBytes(ToRgb565(r.operationColour), 197, 2);
    PutBytes(ToRgb565(r.changeColour), 199, 2);
    // The firmware has room for ten remote keys only.
    for (int k = 0; k < 10; ++k) {
        PutBytes(r.remoteCodes[k], 208 + 4 * k, 4);
        PutBytes(r.remoteFunctions[k], 256 + k, 1);
    }

    for (int g = 0; g < kGlyphCount; ++g) {
        AppendPicture(image_address::kSmallGlyphs + 4 * g,
                      r.smallGlyphPixels.data() + g * kSmallGlyphSlotDots, small[g].Dots());
        AppendPicture(image_address::kLargeGlyphs + 4 * g,
                      r.largeGlyphPixels.data() + g * kLargeGlyphSlotDots, large[g].Dots());
    }
    for (int i = 0; i < kIconSlotCount; ++i)
        AppendPicture(image_address::kIcons + 4 * i, r.iconPixels.data() + i * kIconSlotDots,
                      icon[i].Dots());
    AppendPicture(image_address::kStartupPicture, r.startupPixels.data(), kBackgroundDots);
    AppendPicture(image_address::kOperationPicture, r.operationPixels.data(), kBackgroundDots);
    AppendPicture(image_address::kChangePicture, r.changePixels.data(), kBackgroundDots);
    AppendPicture(image_address::kAccentPicture, r.accentPixels.data(), accent.Dots());
    AppendPicture(image_address::kMeterBarH, r.meterPixels.data(), barH.Dots());
    AppendPicture(image_address::kMeterBarV, r.meterPixels.data() + kMeterBarVStart, barV.Dots());
    PutBytes(imageEnd, image_address::kEndAddress, 4);
}

std::string AmpDownData::FormatDump() const {
    static const char hex[] = "0123456789ABCDEF";
    constexpr int blocks = kEepromSize / kImageBlockSize;
    std::string out;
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
            const uint8_t v = imageBytes[address];
            out.push_back(' ');
            out.push_back(hex[v >> 4]);
            out.push_back(hex[v & 0x0F]);
        }
        if (b % 2 == 1)
            out.push_back('\n');
    }
    out += "\n\n";
    return out;
}

DumpResult AmpDownData::DumpImage(const std::string& path) const {
    DumpResult result;
    const std::string text = FormatDump();
    SafeFileWriter writer(path);
    if (!writer.Open() || !writer.Write(text.data(), text.size()) || !writer.Commit()) {
        result.message = "The EEPROM dump was not written (" + writer.Error() + ").";
        return result;
    }
    result.ok = true;
    result.message = "The EEPROM dump was written to \"" + path + "\".";
    return result;
}

} // namespace varnel
