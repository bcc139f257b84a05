// Everything the amplifier keeps in its EEPROM, with the converted pictures.
// The factory values are the fields' initial values, so a new record and one
// after ApplyDefaults are alike by construction.
#pragma once

#include "ampconf/picture_slot.h"
#include "common/colour.h"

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
// The EEPROM keeps the volume-change display time in five bits.
constexpr int kChangeDisplayTimeMax = 31;

// Every picture the record converts from a file of its own, numbered: the
// three backgrounds, the accent, the small and the large glyphs, the two
// meter bars and the icons in use.
constexpr int kSourceStartup = 0;
constexpr int kSourceOperation = 1;
constexpr int kSourceChange = 2;
constexpr int kSourceAccent = 3;
constexpr int kSourceSmallGlyph = 4; // + glyph
constexpr int kSourceLargeGlyph = kSourceSmallGlyph + kGlyphCount;
constexpr int kSourceMeterBar = kSourceLargeGlyph + kGlyphCount; // + bar, 0 horizontal
constexpr int kSourceIcon = kSourceMeterBar + 2;                 // + icon slot
constexpr int kPictureSourceCount = kSourceIcon + kIconsInUse;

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

// The icon slots in the order the amplifier's firmware expects them. The
// frequency figures come first, so a frequency index is its figure's slot.
enum IconSlot : int {
    kIcon44k1 = 0,
    kIcon88k2 = 1,
    kIcon176k4 = 2,
    kIcon48k = 3,
    kIcon96k = 4,
    kIcon192k = 5,
    kIconKhz = 6,
    kIconInputUsb = 7, // then S/PDIF and analog, by input index
    kIconInputSpdif = 8,
    kIconInputAnalog = 9,
    kIconCurrentNormal = 10,
    kIconOverCurrent = 11,
    kIconOnline = 12, // then downloading and offline, by communication state
    kIconDownloading = 13,
    kIconOffline = 14,
};
constexpr int kFrequencyCount = 6;
constexpr int kInputCount = 3;
constexpr int kCommunicationStateCount = 3;

// The settings without their pictures, each with its factory value. Levels
// are in mdB (thousandths of a dB), gains in whole dB.
struct AmpSettings {
    // Hardware.
    uint8_t modified = 0;
    uint8_t volumeControlType = 1; // 0 direct, 1 smooth
    uint8_t controlInterval = 1;   // units of 10 ms
    uint8_t rateUp = 5;            // tenths of a dB per interval
    uint8_t rateDown = 10;
    uint8_t volumeChip = 0;
    int32_t volumeUpperLimit = 32500;
    int32_t volumeLowerLimit = -95500;
    int32_t volumeMaxLevel = 10000;
    int32_t volumeMinLevel = -95500;
    uint8_t chipAddress = 0;
    int8_t headphoneGain = -10;
    int8_t analogGain = 20;
    uint8_t eeprom1Type = 1; // 0 none, 1 AT24C1024, 2 24FC1025
    uint8_t eeprom2Type = 0;
    uint8_t powerControlEnable = 1;
    uint8_t powerSavePolarity = 0;
    uint8_t csdPolarity = 1;
    uint8_t shutdownPolarity = 0;
    uint8_t showStartupDisplay = 1;
    uint8_t showUntilExpired = 0;
    uint8_t showStatus = 0;

    // Startup display. Backgrounds: 0 black, 1 solid colour, 2 picture.
    int32_t startupBackground = 2;
    Colour startupColour = Colour::Rgb(0, 0, 0);
    std::string startupImageFile = "image\\amp\\startup.jpg";
    int32_t startupTime = 10;
    int32_t accentEnable = 1;
    std::string accentImageFile = "image\\amp\\icons\\WHITE DOT.jpg";
    int32_t accentWidth = 8;
    int32_t accentHeight = 8;
    std::array<AccentPoint, kAccentPointCount> accentPoints = {
        {{1, 46, 32}, {1, 76, 32}, {1, 106, 32}, {0, 0, 32}, {0, 0, 32}}};
    uint8_t blinkType = 2; // 0 none, 1 blink, 2 gradually
    int16_t blinkHigh = 10;
    int16_t blinkLow = 10;
    uint8_t blinkOffset = 5;

    // Operation and volume-change displays.
    int32_t operationBackground = 2;
    Colour operationColour = Colour::Rgb(0, 255, 0);
    std::string operationImageFile = "image\\amp\\operate.gif";
    std::array<DisplayItem, kDisplayItemCount> operationItems = {{{0, 80, 64},
                                                                  {0, 80, 64},
                                                                  {1, 80, 12},
                                                                  {1, 12, 54},
                                                                  {1, 149, 54},
                                                                  {1, 32, 118},
                                                                  {1, 134, 118},
                                                                  {1, 64, 28},
                                                                  {1, 96, 28},
                                                                  {1, 80, 118}}};
    uint8_t changeDisplayEnable = 1;
    int32_t changeDisplayTime = 5; // seconds
    int32_t changeBackground = 2;
    Colour changeColour = Colour::Rgb(255, 0, 0);
    std::string changeImageFile = "image\\amp\\change.jpg";
    std::array<DisplayItem, kDisplayItemCount> changeItems = {{{0, 80, 64},
                                                               {1, 80, 64},
                                                               {0, 80, 64},
                                                               {0, 80, 64},
                                                               {0, 80, 64},
                                                               {1, 32, 118},
                                                               {1, 134, 118},
                                                               {1, 32, 12},
                                                               {1, 128, 12},
                                                               {1, 80, 118}}};

    // Volume font.
    std::string fontDirectory = "image\\amp\\num";
    int32_t fontSuffix = 2; // 0 .bmp, 1 .gif, 2 .jpg, 3 .png
    int32_t smallDigitSpace = 1;
    int32_t largeDigitSpace = 4;
    std::array<GlyphSize, kGlyphCount> glyphSizes{};

    // Level meter. Converting the bar pictures replaces these factory sizes
    // with those of the files found.
    uint8_t meterBarHEnable = 1;
    uint8_t meterBarVEnable = 1;
    std::string meterBarHFile = "image\\amp\\meter\\meterbarH.bmp";
    std::string meterBarVFile = "image\\amp\\meter\\meterbarV.bmp";
    int32_t meterBarHWidth = 160;
    int32_t meterBarHHeight = 8;
    int32_t meterBarVWidth = 128;
    int32_t meterBarVHeight = 8;
    int32_t meterBarWidth = 12; // bar thickness on the display, 1 to 32

    // Indicators, jackets, remote control.
    std::string indicatorDirectory = "image\\amp\\icons";
    int32_t freqSpace = 1;
    int32_t indicatorSuffix = 2;
    std::array<IconSize, kIconSlotCount> iconSizes{};
    int32_t jacketWidth = 64;
    int32_t jacketHeight = 64;
    std::array<uint32_t, kRemoteKeyCount> remoteCodes = {
        0x1CE321DE, 0x1CE3E11E, 0x1CE3D12E, 0x1CE309F6, 0, 0,
        0x1CE3C13E, 0x1CE3619E, 0x1CE351AE, 0x1CE3F10E, 0, 0};
    std::array<uint8_t, kRemoteKeyCount> remoteFunctions = {1, 2, 4, 8, 0, 0, 32, 33, 34, 16, 0, 0};
};

// The settings with their converted pictures: the one record the editor, the
// definition file, the previews and the EEPROM image all work from.
class AmpSettingRecord : public AmpSettings {
public:
    AmpSettingRecord() = default;

    // Every field back to its factory value and every picture slot to unset
    // (black), as after construction.
    void ApplyDefaults();

    // Picture slots, packed row by row with each picture's own width. They
    // start unset, which draws and encodes as black.
    PictureSlot startupPixels{kBackgroundDots};
    PictureSlot accentPixels{kAccentSlotDots};
    PictureSlot smallGlyphPixels{kSmallGlyphSlotDots * kGlyphCount};
    PictureSlot largeGlyphPixels{kLargeGlyphSlotDots * kGlyphCount};
    PictureSlot operationPixels{kBackgroundDots};
    PictureSlot changePixels{kBackgroundDots};
    PictureSlot jacketPixels{kJacketDots};
    PictureSlot meterPixels{kMeterDots};
    PictureSlot iconPixels{kIconSlotDots * kIconSlotCount};

    // For each picture source, the file name it had when a definition file
    // filled its dots; empty once the picture is converted from a file. A
    // definition file copied to another machine carries pictures whose files
    // stay behind: converting from that same name then keeps the dots and the
    // size rather than blackening them. Not saved.
    std::array<std::string, kPictureSourceCount> loadedFromDefinition{};
};

} // namespace varnel
