// The simulator's memory files: the EEPROM image it starts from and the
// EEPROM and flash images it writes on request and at the end. An image is
// replaced whole or not at all, so a reader never meets half of one; and the
// places they go are tried at start, so a wrong folder is refused then
// instead of being found out at the end, after a whole session's writes.
#pragma once

#include "common/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

class SimMemoryFiles {
public:
    SimMemoryFiles(std::string eepromIn, std::string eepromOut, std::string flashOut);

    bool WritesEeprom() const { return !eepromOut.empty(); }
    bool WritesFlash() const { return !flashOut.empty(); }

    // Fails with the reason when an output file could not be written where
    // it is meant to go (a missing or read-only folder, a folder in its
    // place). Leaves nothing behind.
    Result CheckOutputs() const;
    // The image to start from, at most `maxBytes`; empty when none is named.
    ResultOf<std::vector<uint8_t>> ReadEepromIn(std::size_t maxBytes) const;
    // Writes the images that have a file; the others are ignored.
    Result Write(const std::vector<uint8_t>& eeprom, const std::vector<uint8_t>& flash) const;

private:
    std::string eepromIn;
    std::string eepromOut;
    std::string flashOut;
};

} // namespace varnel
