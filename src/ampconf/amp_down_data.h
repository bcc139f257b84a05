// The amplifier's EEPROM image, built byte for byte from the amp setting record.
//
// The layout is the contract with the amplifier's firmware: a 512-byte header
// of settings, sizes and picture addresses, then the pictures in RGB565, all
// multi-byte values big-endian.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "common/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

constexpr uint32_t kEepromSize = 0x20000; // one AT24C1024 or 24FC1025
constexpr uint32_t kImageSize = 2 * kEepromSize;
constexpr uint32_t kImageHeaderSize = 512;
constexpr uint32_t kImageBlockSize = 128; // one download frame
constexpr const char* kRomDumpFileName = "romDump.txt";

// Where each header field lives. The layout table (image_layout.h) names
// every field, says how it is written and reads; bytes it leaves unused are
// never written.
namespace image_address {
constexpr uint32_t kVolumeUpperLimit = 0; // 4 bytes each, mdB
constexpr uint32_t kVolumeLowerLimit = 4;
constexpr uint32_t kVolumeMaxLevel = 8;
constexpr uint32_t kVolumeMinLevel = 12;
constexpr uint32_t kHeadphoneGain = 16; // mdB
constexpr uint32_t kAnalogGain = 20;
constexpr uint32_t kVolumeControlType = 24;
constexpr uint32_t kControlIntervalMs = 25;
constexpr uint32_t kRateUp = 26;
constexpr uint32_t kRateDown = 27;
constexpr uint32_t kVolumeChip = 28;
constexpr uint32_t kChipAddress = 29;
constexpr uint32_t kEepromsFitted = 30;
constexpr uint32_t kPowerFlags = 31;
constexpr uint32_t kStartupFlags = 32;
constexpr uint32_t kStartupTime = 33;
constexpr uint32_t kBlinkHigh = 34;
constexpr uint32_t kBlinkLow = 35;
constexpr uint32_t kBlinkOffset = 36;
constexpr uint32_t kAccentEnabled = 37; // one bit a point
constexpr uint32_t kAccentPoints = 38;  // left, top of each point
constexpr uint32_t kOperationFlags = 48;
constexpr uint32_t kOperationShown = 49; // 2 bytes, one bit an item
constexpr uint32_t kOperationItems = 51; // x, y of each item
constexpr uint32_t kChangeFlags = 71;
constexpr uint32_t kChangeShown = 72;
constexpr uint32_t kChangeItems = 74;
constexpr uint32_t kMeterBarWidth = 94;
constexpr uint32_t kAccentSize = 95;     // width, height
constexpr uint32_t kGlyphSizes = 97;     // small w, h, large w, h of each glyph
constexpr uint32_t kMeterBarHSize = 149; // width, height
constexpr uint32_t kMeterBarVSize = 151;
constexpr uint32_t kIconSizes = 153; // width, height of each slot
constexpr uint32_t kJacketSize = 193;
constexpr uint32_t kStartupColour = 195; // RGB565, 2 bytes each
constexpr uint32_t kOperationColour = 197;
constexpr uint32_t kChangeColour = 199;
constexpr uint32_t kRemoteCodes = 208;     // 4 bytes a key
constexpr uint32_t kRemoteFunctions = 256; // 1 byte a key
// Where each picture starts, 4 bytes each.
constexpr uint32_t kStartupPicture = 268;
constexpr uint32_t kAccentPicture = 272;
constexpr uint32_t kOperationPicture = 276;
constexpr uint32_t kChangePicture = 280;
constexpr uint32_t kSmallGlyphs = 284;
constexpr uint32_t kLargeGlyphs = 336;
constexpr uint32_t kMeterBarH = 388;
constexpr uint32_t kMeterBarV = 392;
constexpr uint32_t kIcons = 396;
constexpr uint32_t kEndAddress = 476;
} // namespace image_address

// The packed flag bytes: a bit, or `width` bits from `shift`.
namespace image_bits {
struct Field {
    int shift;
    int width;
};
// kPowerFlags
constexpr int kPowerControl = 7;
constexpr int kShutdownPolarity = 2;
constexpr int kCsdPolarity = 1;
constexpr int kPowerSavePolarity = 0;
// kStartupFlags
constexpr Field kStartupBackground{6, 2};
constexpr Field kBlinkType{4, 2};
constexpr int kShowUntilExpired = 1;
constexpr int kShowStartupDisplay = 0;
// kOperationFlags
constexpr int kOperationAlwaysSet = 7;
constexpr Field kOperationBackground{5, 2};
constexpr int kShowStatusLow = 1; // status takes both bits
constexpr int kShowStatusHigh = 2;
// kChangeFlags
constexpr int kChangeDisplayEnable = 7;
constexpr Field kChangeBackground{5, 2};
constexpr Field kChangeDisplayTime{0, 5};
// kEepromsFitted: the first EEPROM's code, then the second's.
constexpr Field kEeprom1{0, 2};
constexpr Field kEeprom2{2, 2};
} // namespace image_bits

// The firmware has room for ten remote keys only.
constexpr int kImageRemoteKeys = 10;

class AmpDownData {
public:
    // Keeps a reference to the record; the record must outlive this object.
    explicit AmpDownData(const AmpSettingRecord& record);

    // Rewrites the header and every picture byte up to the new imageEnd.
    // Bytes beyond it keep what an earlier build left there.
    void BuildImage();

    // Stores the low `count` (1 to 4) bytes of value, most significant first, and
    // returns the address after them. Bytes at or beyond imageLimit are
    // dropped: an image too big for the fitted EEPROMs never wraps around
    // onto its own header.
    uint32_t PutBytes(uint32_t value, uint32_t address, int count);
    // Appends one RGB565 dot at imageEnd.
    void PutWord(uint32_t value);
    uint8_t GetByte(uint32_t address) const { return imageBytes[address % kImageSize]; }

    // True when every byte the pictures need lies inside the fitted EEPROMs;
    // a download of an image that does not fit would leave pictures cut off.
    bool Fits() const { return imageLimit != 0 && imageEnd <= imageLimit; }

    // The first EEPROM's 128 KiB as text, 32 bytes a line.
    std::string FormatDump() const;
    // Writes FormatDump to path (replacing it only once complete).
    Result DumpImage(const std::string& path = kRomDumpFileName) const;

    std::vector<uint8_t> imageBytes;      // kImageSize bytes, zero at construction
    uint32_t imageLimit = 0;              // 0, kEepromSize or kImageSize, from the EEPROM types
    uint32_t imageEnd = kImageHeaderSize; // bytes the image needs: header and pictures

private:
    const AmpSettingRecord& record_;
};

} // namespace varnel
