// Two amplifier configurations compared setting by setting and picture by
// picture, whether each comes as a definition file or as an EEPROM image
// (a backup, a read-back): both are compared as the EEPROM image they stand
// for, through the image's layout table, so every difference is named.
#pragma once

#include "common/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

// A configuration as the EEPROM image it stands for.
struct ComparableImage {
    std::vector<uint8_t> bytes;
    bool fromDefinition = false; // else a raw image
};

// Reads a file by its content: a definition file is built into the image a
// download would send; anything else must be a raw image of whole 128-byte
// blocks, from its 512-byte header up to 256 KiB. The failure says which
// file and why.
ResultOf<ComparableImage> ReadComparableImage(const std::string& path);

// One line per setting that differs ("volume max level: 10 dB -> 6 dB") and
// per picture that differs ("volume font, large glyph '5': 37 of 1024 dots
// differ"). Bytes no setting or picture uses, and where each picture happens
// to be stored, are not compared. Empty when the two configurations are alike.
std::vector<std::string> CompareImages(const std::vector<uint8_t>& a,
                                       const std::vector<uint8_t>& b);

} // namespace varnel
