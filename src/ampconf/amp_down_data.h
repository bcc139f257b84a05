// The amplifier's EEPROM image, built byte for byte from the amp setting record.
//
// The layout is the contract with the amplifier's firmware: a 512-byte header
// of settings, sizes and picture addresses, then the pictures in RGB565, all
// multi-byte values big-endian.
#pragma once

#include "ampconf/amp_setting_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

constexpr uint32_t kEepromSize = 0x20000; // one AT24C1024 or 24FC1025
constexpr uint32_t kImageSize = 2 * kEepromSize;
constexpr uint32_t kImageHeaderSize = 512;
constexpr uint32_t kImageBlockSize = 128; // one download frame
constexpr const char* kRomDumpFileName = "romDump.txt";

// Header addresses the download and the tests refer to.
namespace image_address {
constexpr uint32_t kEepromsFitted = 30;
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

struct DumpResult {
    bool ok = false;
    std::string message;
};

class AmpDownData {
public:
    // Keeps a reference to the record; the record must outlive this object.
    explicit AmpDownData(const AmpSettingRecord& record);

    // Rewrites the header and every picture byte up to the new imageEnd.
    // Bytes beyond it keep what an earlier build left there.
    void BuildImage();

    // Stores the low `count` bytes of value, most significant first, and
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
    DumpResult DumpImage(const std::string& path = kRomDumpFileName) const;

    std::vector<uint8_t> imageBytes;      // kImageSize bytes, zero at construction
    uint32_t downloadAddress = 0;         // next address the download sends
    uint32_t imageLimit = 0;              // 0, kEepromSize or kImageSize, from the EEPROM types
    uint32_t imageEnd = kImageHeaderSize; // bytes the image needs: header and pictures

private:
    void PutDisplayItems(const std::array<DisplayItem, kDisplayItemCount>& items,
                         uint32_t shownAddress, uint32_t firstPosition);
    void AppendPicture(uint32_t pointerAddress, const Colour* dots, std::size_t count);

    const AmpSettingRecord& record_;
};

} // namespace varnel
