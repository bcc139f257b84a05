// The FPGA configuration file (".mcs", Intel HEX) read into the flash image
// the firmware writer sends.
//
// The whole file is checked before any of it is used, since whatever is
// accepted ends up in the flash the FPGA boots from: every record starts with
// ':', holds only hexadecimal digits (either case), has as many data bytes as
// its count says and a right checksum, is of a known type with the length
// that type has; an end-of-file record ends the file, and no data lies past
// the flash area written. A refusal names the line (counted from 1) and what
// is wrong there. Blank lines and trailing white space (CR LF line ends) are
// allowed.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

constexpr uint32_t kFlashSectorBytes = 0x10000;
constexpr uint8_t kFirmwareFlashType = 3;        // the update's flash: 8 sectors
constexpr uint8_t kFirmwareSectorCount = 8;      // 512 KiB, by the update and the erase
constexpr std::size_t kMcsFileLimit = 16u << 20; // text of a 512 KiB image is about 1.5 MiB

// Sectors handled for a flash type: 1 -> 2, 2 -> 4, 3 -> 8, 4 -> 16,
// 5 -> 32, 6 -> 64, any other -> 1.
uint8_t SectorCountFor(int flashType);

struct FirmwareImage {
    std::vector<uint8_t> bytes; // the whole area, 0xFF where the file sets nothing
    uint32_t dataBytes = 0;     // bytes the file sets
    uint32_t endAddress = 0;    // one past the highest byte set
    uint32_t records = 0;       // records of every type, the end record included
};

// Parses Intel HEX text into an area of `areaBytes`; `name` leads every
// message ("update.mcs, line 12: ...").
ResultOf<FirmwareImage> ParseMcs(const char* text, std::size_t size, uint32_t areaBytes,
                                 const std::string& name);
// Reads and parses the file at `path`.
ResultOf<FirmwareImage> ReadMcsFile(const std::string& path,
                                    uint32_t areaBytes = kFirmwareSectorCount * kFlashSectorBytes);

} // namespace varnel
