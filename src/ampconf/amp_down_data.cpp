#include "ampconf/amp_down_data.h"

#include "ampconf/rgb565.h"
#include "common/bit_field.h"
#include "common/byte_order.h"
#include "common/hex.h"
#include "common/safe_file_writer.h"

#include <cstdio>

namespace varnel {

namespace {

namespace at = image_address;
namespace bits = image_bits;

template <class T> uint32_t Bits(T value) {
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

uint32_t Put(uint32_t byte, bits::Field f, uint32_t value) {
    return WithField(byte, f.shift, f.width, value);
}

// The header fields that are one number each, in address order.
struct HeaderNumber {
    uint32_t address;
    int bytes;
    uint32_t (*value)(const AmpSettings&);
};

const HeaderNumber kHeaderNumbers[] = {
    {at::kVolumeUpperLimit, 4, [](const AmpSettings& r) { return Bits(r.volumeUpperLimit); }},
    {at::kVolumeLowerLimit, 4, [](const AmpSettings& r) { return Bits(r.volumeLowerLimit); }},
    {at::kVolumeMaxLevel, 4, [](const AmpSettings& r) { return Bits(r.volumeMaxLevel); }},
    {at::kVolumeMinLevel, 4, [](const AmpSettings& r) { return Bits(r.volumeMinLevel); }},
    {at::kHeadphoneGain, 4, [](const AmpSettings& r) { return Bits(r.headphoneGain * 1000); }},
    {at::kAnalogGain, 4, [](const AmpSettings& r) { return Bits(r.analogGain * 1000); }},
    {at::kVolumeControlType, 1, [](const AmpSettings& r) { return Bits(r.volumeControlType); }},
    {at::kControlIntervalMs, 1, [](const AmpSettings& r) { return r.controlInterval * 10u; }},
    {at::kRateUp, 1, [](const AmpSettings& r) { return Bits(r.rateUp); }},
    {at::kRateDown, 1, [](const AmpSettings& r) { return Bits(r.rateDown); }},
    {at::kVolumeChip, 1, [](const AmpSettings& r) { return Bits(r.volumeChip); }},
    {at::kChipAddress, 1, [](const AmpSettings& r) { return Bits(r.chipAddress); }},
    {at::kStartupTime, 1, [](const AmpSettings& r) { return Bits(r.startupTime); }},
    {at::kBlinkHigh, 1, [](const AmpSettings& r) { return Bits(r.blinkHigh); }},
    {at::kBlinkLow, 1, [](const AmpSettings& r) { return Bits(r.blinkLow); }},
    {at::kBlinkOffset, 1, [](const AmpSettings& r) { return Bits(r.blinkOffset); }},
    {at::kMeterBarWidth, 1, [](const AmpSettings& r) { return Bits(r.meterBarWidth); }},
    {at::kJacketSize, 1, [](const AmpSettings& r) { return Bits(r.jacketWidth); }},
    {at::kJacketSize + 1, 1, [](const AmpSettings& r) { return Bits(r.jacketHeight); }},
    {at::kStartupColour, 2, [](const AmpSettings& r) { return Bits(ToRgb565(r.startupColour)); }},
    {at::kOperationColour, 2,
     [](const AmpSettings& r) { return Bits(ToRgb565(r.operationColour)); }},
    {at::kChangeColour, 2, [](const AmpSettings& r) { return Bits(ToRgb565(r.changeColour)); }},
};

// 0 for no EEPROM, else the type code plus one (2 AT24C1024, 3 24FC1025).
uint32_t FittedCode(uint8_t type) {
    return type == 0 ? 0u : type + 1u;
}

// The bytes of packed flags, each built from its fields.
void PutFlagBytes(AmpDownData& image, const AmpSettings& r) {
    uint32_t fitted = Put(0, bits::kEeprom1, FittedCode(r.eeprom1Type));
    fitted = Put(fitted, bits::kEeprom2, FittedCode(r.eeprom2Type));
    image.PutBytes(fitted, at::kEepromsFitted, 1);

    uint8_t power = WithBit(0, bits::kPowerControl, r.powerControlEnable != 0);
    power = WithBit(power, bits::kShutdownPolarity, r.shutdownPolarity != 0);
    power = WithBit(power, bits::kCsdPolarity, r.csdPolarity != 0);
    power = WithBit(power, bits::kPowerSavePolarity, r.powerSavePolarity != 0);
    image.PutBytes(power, at::kPowerFlags, 1);

    uint32_t startup = Put(0, bits::kStartupBackground, Bits(r.startupBackground));
    startup = Put(startup, bits::kBlinkType, r.blinkType);
    startup =
        WithBit(static_cast<uint8_t>(startup), bits::kShowUntilExpired, r.showUntilExpired != 0);
    startup = WithBit(static_cast<uint8_t>(startup), bits::kShowStartupDisplay,
                      r.showStartupDisplay != 0);
    image.PutBytes(startup, at::kStartupFlags, 1);

    uint8_t operation = WithBit(0, bits::kOperationAlwaysSet, true);
    operation = static_cast<uint8_t>(
        Put(operation, bits::kOperationBackground, Bits(r.operationBackground)));
    operation = WithBit(operation, bits::kShowStatusLow, r.showStatus != 0);
    operation = WithBit(operation, bits::kShowStatusHigh, r.showStatus != 0);
    image.PutBytes(operation, at::kOperationFlags, 1);

    uint32_t change = WithBit(0, bits::kChangeDisplayEnable, r.changeDisplayEnable != 0);
    change = Put(change, bits::kChangeBackground, Bits(r.changeBackground));
    change = Put(change, bits::kChangeDisplayTime, Bits(r.changeDisplayTime));
    image.PutBytes(change, at::kChangeFlags, 1);
}

// A flag for each entry as one mask, and two one-byte coordinates each.
template <class Entry, std::size_t N, class Flag, class First, class Second>
void PutPlaces(AmpDownData& image, const std::array<Entry, N>& entries, uint32_t maskAddress,
               int maskBytes, uint32_t firstPlace, Flag flag, First first, Second second) {
    uint32_t mask = 0;
    for (std::size_t i = 0; i < N; ++i) {
        mask |= (flag(entries[i]) ? 1u : 0u) << i;
        image.PutBytes(Bits(first(entries[i])), firstPlace + 2 * static_cast<uint32_t>(i), 1);
        image.PutBytes(Bits(second(entries[i])), firstPlace + 2 * static_cast<uint32_t>(i) + 1, 1);
    }
    image.PutBytes(mask, maskAddress, maskBytes);
}

void PutPlacedItems(AmpDownData& image, const AmpSettings& r) {
    auto enabled = [](const AccentPoint& p) { return p.enabled != 0; };
    auto left = [](const AccentPoint& p) { return p.left; };
    auto top = [](const AccentPoint& p) { return p.top; };
    PutPlaces(image, r.accentPoints, at::kAccentEnabled, 1, at::kAccentPoints, enabled, left, top);
    auto shown = [](const DisplayItem& item) { return item.shown != 0; };
    auto x = [](const DisplayItem& item) { return item.x; };
    auto y = [](const DisplayItem& item) { return item.y; };
    PutPlaces(image, r.operationItems, at::kOperationShown, 2, at::kOperationItems, shown, x, y);
    PutPlaces(image, r.changeItems, at::kChangeShown, 2, at::kChangeItems, shown, x, y);
}

void PutRemoteKeys(AmpDownData& image, const AmpSettings& r) {
    for (uint32_t k = 0; k < kImageRemoteKeys; ++k) {
        image.PutBytes(r.remoteCodes[k], at::kRemoteCodes + 4 * k, 4);
        image.PutBytes(r.remoteFunctions[k], at::kRemoteFunctions + k, 1);
    }
}

// A picture's size as the image carries it: one that claims more dots than
// its slot holds, or does not fit its size bytes, cannot describe a stored
// picture and goes out as "no picture", so the header and the picture data
// agree on how many dots follow.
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

// One picture of the data area: its pointer-table entry and its dots.
struct ImagePicture {
    uint32_t pointer;
    const Colour* dots;
    Size size;
    uint32_t sizeAddress; // 0 for the backgrounds, which carry no size
};

// Every picture in the order the data area holds them.
std::vector<ImagePicture> Pictures(const AmpSettingRecord& r) {
    std::vector<ImagePicture> out;
    for (uint32_t g = 0; g < kGlyphCount; ++g) {
        const GlyphSize& s = r.glyphSizes[g];
        out.push_back(
            {at::kSmallGlyphs + 4 * g, r.smallGlyphPixels.data() + g * kSmallGlyphSlotDots,
             Checked(s.smallWidth, s.smallHeight, kSmallGlyphSlotDots), at::kGlyphSizes + 4 * g});
        out.push_back({at::kLargeGlyphs + 4 * g,
                       r.largeGlyphPixels.data() + g * kLargeGlyphSlotDots,
                       Checked(s.largeWidth, s.largeHeight, kLargeGlyphSlotDots),
                       at::kGlyphSizes + 4 * g + 2});
    }
    for (uint32_t i = 0; i < kIconSlotCount; ++i)
        out.push_back({at::kIcons + 4 * i, r.iconPixels.data() + i * kIconSlotDots,
                       Checked(r.iconSizes[i].width, r.iconSizes[i].height, kIconSlotDots),
                       at::kIconSizes + 2 * i});
    const Size background{kDisplayWidth, kDisplayHeight};
    out.push_back({at::kStartupPicture, r.startupPixels.data(), background, 0});
    out.push_back({at::kOperationPicture, r.operationPixels.data(), background, 0});
    out.push_back({at::kChangePicture, r.changePixels.data(), background, 0});
    out.push_back({at::kAccentPicture, r.accentPixels.data(),
                   Checked(r.accentWidth, r.accentHeight, kAccentSlotDots), at::kAccentSize});
    out.push_back({at::kMeterBarH, r.meterPixels.data(),
                   Checked(r.meterBarHWidth, r.meterBarHHeight, kMeterBarSlotDots),
                   at::kMeterBarHSize});
    out.push_back({at::kMeterBarV, r.meterPixels.data() + kMeterBarVStart,
                   Checked(r.meterBarVWidth, r.meterBarVHeight, kMeterBarSlotDots),
                   at::kMeterBarVSize});
    return out;
}

} // namespace

AmpDownData::AmpDownData(const AmpSettingRecord& record)
    : imageBytes(kImageSize, 0), record_(record) {}

uint32_t AmpDownData::PutBytes(uint32_t value, uint32_t address, int count) {
    uint8_t bigEndian[4];
    WriteBe32(bigEndian, value);
    for (int i = 0; i < count; ++i) {
        const uint32_t to = address + static_cast<uint32_t>(i);
        if (to < imageLimit)
            imageBytes[to] = bigEndian[4 - count + i];
    }
    return address + static_cast<uint32_t>(count);
}

void AmpDownData::PutWord(uint32_t value) {
    PutBytes(value, imageEnd, 2);
    imageEnd += 2;
}

void AmpDownData::BuildImage() {
    const AmpSettingRecord& r = record_;
    downloadAddress = 0;
    imageEnd = kImageHeaderSize;
    if (r.eeprom1Type == 0)
        imageLimit = 0;
    else
        imageLimit = r.eeprom2Type == 0 ? kEepromSize : kImageSize;

    for (const HeaderNumber& n : kHeaderNumbers)
        PutBytes(n.value(r), n.address, n.bytes);
    PutFlagBytes(*this, r);
    PutPlacedItems(*this, r);
    PutRemoteKeys(*this, r);
    for (const ImagePicture& p : Pictures(r)) {
        if (p.sizeAddress != 0) {
            PutBytes(p.size.width, p.sizeAddress, 1);
            PutBytes(p.size.height, p.sizeAddress + 1, 1);
        }
        PutBytes(imageEnd, p.pointer, 4);
        for (std::size_t i = 0; i < p.size.Dots(); ++i)
            PutWord(ToRgb565(p.dots[i]));
    }
    PutBytes(imageEnd, at::kEndAddress, 4);
}

std::string AmpDownData::FormatDump() const {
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
            out.push_back(' ');
            AppendHexByte(out, imageBytes[address]);
        }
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
