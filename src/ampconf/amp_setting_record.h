// Everything the amplifier keeps in its EEPROM, with the converted pictures.
#pragma once

#include "ampconf/colour.h"
#include "ampconf/picture_slot.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

constexpr int kDisplayWidth = 160;
constexpr int kDisplayHeight = 128;

// Picture slot sizes, in colours.
constexpr std::size_t kBackgroundDots = kDisplayWidth * kDisplayHeight; // 20480
constexpr int kAccentSlotSide = 32;
constexpr int kAccentMaxSide = 24; // the accent picture is scaled to fit this
constexpr std::size_t kAccentSlotDots = kAccentSlotSide * kAccentSlotSide;
constexpr int kGlyphCount = 13;
constexpr int kGlyphMinus = 10;
constexpr int kGlyphDb = 11;
constexpr int kGlyphInfinity = 12;
constexpr int kSmallGlyphMaxWidth = 36;
constexpr int kSmallGlyphMaxHeight = 24;
constexpr int kSmallDigitMaxSide = 24; // digits and minus; "dB" and infinity may be wider
constexpr int kLargeGlyphMaxSide = 64;
constexpr std::size_t kSmallGlyphSlotDots = kSmallGlyphMaxWidth * kSmallGlyphMaxHeight; // 864
constexpr std::size_t kLargeGlyphSlotDots = kLargeGlyphMaxSide * kLargeGlyphMaxSide;    // 4096
constexpr std::size_t kJacketDots = 81920;
constexpr std::size_t kJacketHalfDots = kJacketDots / 2;
constexpr std::size_t kMeterDots = 10240;
constexpr std::size_t kMeterBarVStart = 5120; // the vertical bar is packed from here
constexpr std::size_t kMeterBarSlotDots = 5120;
constexpr int kMeterBarLongSide = 160;
constexpr int kMeterBarShortSide = 32;
constexpr int kIconSlotCount = 20;
constexpr int kIconsInUse = 15; // slots 15 to 19 are reserved
constexpr int kIconMaxWidth = 64;
constexpr int kIconMaxHeight = 24;
constexpr std::size_t kIconSlotDots = kIconMaxWidth * kIconMaxHeight; // 1536

constexpr int kDisplayItemCount = 10;
constexpr int kAccentPointCount = 5;
constexpr int kRemoteKeyCount = 12;

// Index of each display item in operationItems and changeItems.
enum DisplayItemIndex : int {
    kItemJacket = 0,
    kItemLargeVolume = 1,
    kItemSmallVolume = 2,
    kItemMeterLeft = 3,  // its flag chooses the vertical meter
    kItemMeterRight = 4, // its flag chooses the horizontal meter
    kItemFrequency = 5,
    kItemInput = 6,
    kItemOverCurrentLeft = 7,
    kItemOverCurrentRight = 8,
    kItemCommunication = 9,
};

// Position of an item's centre; y counts upward from the display's bottom edge.
struct DisplayItem {
    uint8_t shown = 0;
    int32_t x = 0;
    int32_t y = 0;
};

struct AccentPoint {
    uint8_t enabled = 0;
    int32_t left = 0;
    int32_t top = 0;
};

// 0 in any dimension means the glyph has no picture.
struct GlyphSize {
    int32_t smallWidth = 0;
    int32_t smallHeight = 0;
    int32_t largeWidth = 0;
    int32_t largeHeight = 0;
};

struct IconSize {
    int32_t width = 0;
    int32_t height = 0;
};

// True when a picture of width x height fits the slot it is packed into.
// Sizes read from a file are checked with it, so nobody reads past a slot.
constexpr bool PictureFitsSlot(int32_t width, int32_t height, std::size_t slotDots) {
    return width >= 0 && height >= 0 &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= slotDots;
}

// Levels are in mdB (thousandths of a dB), gains in whole dB.
class AmpSettingRecord {
public:
    AmpSettingRecord();

    // Every field back to its factory value and every picture slot to unset
    // (black), as after construction.
    void ApplyDefaults();

    // Hexadecimal text as the definition file writes it. Any character is
    // accepted: one at or below '9' counts by its low four bits, any other by
    // its low four bits plus 9, so both cases of A to F read as 10 to 15.
    static uint32_t HexDigitValue(char c);
    // Reads `digits` (1 to 8) characters as a big-endian number into value and
    // returns the position after them. Eight digits give the full 32 bits, so
    // two's complement text reads back as the negative number it was.
    static const char* ReadHex(const char* text, int digits, uint32_t& value);

    // Hardware.
    uint8_t modified;
    uint8_t volumeControlType; // 0 direct, 1 smooth
    uint8_t controlInterval;   // units of 10 ms
    uint8_t rateUp;            // tenths of a dB per interval
    uint8_t rateDown;
    uint8_t volumeChip;
    int32_t volumeUpperLimit;
    int32_t volumeLowerLimit;
    int32_t volumeMaxLevel;
    int32_t volumeMinLevel;
    uint8_t chipAddress;
    int8_t headphoneGain;
    int8_t analogGain;
    uint8_t eeprom1Type; // 0 none, 1 AT24C1024, 2 24FC1025
    uint8_t eeprom2Type;
    uint8_t powerControlEnable;
    uint8_t powerSavePolarity;
    uint8_t csdPolarity;
    uint8_t shutdownPolarity;
    uint8_t showStartupDisplay;
    uint8_t showUntilExpired;
    uint8_t showStatus;

    // Startup display. Backgrounds: 0 black, 1 solid colour, 2 picture.
    int32_t startupBackground;
    Colour startupColour;
    std::string startupImageFile;
    int32_t startupTime;
    int32_t accentEnable;
    std::string accentImageFile;
    int32_t accentWidth;
    int32_t accentHeight;
    std::array<AccentPoint, kAccentPointCount> accentPoints;
    uint8_t blinkType; // 0 none, 1 blink, 2 gradually
    int16_t blinkHigh;
    int16_t blinkLow;
    uint8_t blinkOffset;

    // Operation and volume-change displays.
    int32_t operationBackground;
    Colour operationColour;
    std::string operationImageFile;
    std::array<DisplayItem, kDisplayItemCount> operationItems;
    uint8_t changeDisplayEnable;
    int32_t changeDisplayTime; // seconds
    int32_t changeBackground;
    Colour changeColour;
    std::string changeImageFile;
    std::array<DisplayItem, kDisplayItemCount> changeItems;

    // Volume font.
    std::string fontDirectory;
    int32_t fontSuffix; // 0 .bmp, 1 .gif, 2 .jpg, 3 .png
    int32_t smallDigitSpace;
    int32_t largeDigitSpace;
    std::array<GlyphSize, kGlyphCount> glyphSizes;

    // Level meter.
    uint8_t meterBarHEnable;
    uint8_t meterBarVEnable;
    std::string meterBarHFile;
    std::string meterBarVFile;
    int32_t meterBarHWidth;
    int32_t meterBarHHeight;
    int32_t meterBarVWidth;
    int32_t meterBarVHeight;
    int32_t meterBarWidth; // bar thickness on the display, 1 to 32

    // Indicators, jackets, remote control.
    std::string indicatorDirectory;
    int32_t freqSpace;
    int32_t indicatorSuffix;
    std::array<IconSize, kIconSlotCount> iconSizes;
    int32_t jacketWidth;
    int32_t jacketHeight;
    std::array<uint32_t, kRemoteKeyCount> remoteCodes;
    std::array<uint8_t, kRemoteKeyCount> remoteFunctions;

    // Picture slots, packed row by row with each picture's own width.
    PictureSlot startupPixels{kBackgroundDots};
    PictureSlot accentPixels{kAccentSlotDots};
    PictureSlot smallGlyphPixels{kSmallGlyphSlotDots * kGlyphCount};
    PictureSlot largeGlyphPixels{kLargeGlyphSlotDots * kGlyphCount};
    PictureSlot operationPixels{kBackgroundDots};
    PictureSlot changePixels{kBackgroundDots};
    PictureSlot jacketPixels{kJacketDots};
    PictureSlot meterPixels{kMeterDots};
    PictureSlot iconPixels{kIconSlotDots * kIconSlotCount};
};

} // namespace varnel
