// The amplifier as its frames see it: volume, mute, N flag, a 256 KiB EEPROM
// and a 4 MiB configuration flash, and the answer each PC frame gets. No I/O
// and no clock: the caller delivers whole frames and sends the answers.
#pragma once

#include "link/frame_codec.h"
#include "paged_memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnel {

class SimDevice {
public:
    static constexpr uint32_t kEepromSize = 0x40000; // two 128 KiB parts
    static constexpr uint32_t kFlashSize = 0x400000;
    static constexpr uint32_t kSectorSize = 0x10000;
    static constexpr int32_t kNoVolume = -120000; // status value for "no volume"
    // Codes of the 'i' frames the device raises on its own.
    static constexpr uint8_t kErrorSectorCount = 0x01;  // 'I' for 0 or more than 64 sectors
    static constexpr uint8_t kErrorOutsideFlash = 0x02; // 'T' past the end of the flash

    struct Answer {
        uint8_t bytes[kFrameCapacity] = {};
        std::size_t length = 0;
        int delayMs = 0; // device time before the answer can go out
    };

    struct Counters {
        uint64_t frames = 0;
        uint64_t malformed = 0; // shorter than their layout; ignored
        uint64_t unknown = 0;   // command bytes the device does not know
        uint64_t refreshes = 0; // 'R'
        uint64_t powerCommands = 0;
        uint64_t eepromWrites = 0;
        uint64_t eepromReads = 0;
        uint64_t erases = 0;
        uint64_t flashWrites = 0;
    };

    SimDevice();

    // Acts on one complete frame from the PC. Returns true when the frame is
    // answered; the answer is then in `answer`.
    bool Handle(const uint8_t* frame, std::size_t count, Answer* answer);

    bool HasVolume() const { return hasVolume; }
    int32_t VolumeMdb() const { return volumeMdb; } // meaningful when HasVolume()
    void SetVolume(int32_t mdb);
    void ClearVolume();
    bool Muted() const { return muted; }
    void SetMuted(bool on) { muted = on; }
    uint8_t NFlag() const { return nFlag; }
    void SetNFlag(uint8_t flag) { nFlag = flag; }
    uint8_t PowerState() const { return powerState; }

    // Length of the status frames it sends (26 to 134, the longest frame in use).
    void SetStatusLength(std::size_t length);
    // Answer every erase with this error code; -1 erases normally.
    void SetEraseError(int code) { eraseError = code; }
    int EraseError() const { return eraseError; }
    // A bad EEPROM cell: every byte a 'D' block writes at `address` is stored
    // with bit 0 inverted, so a read-back that compares catches it. -1: none.
    void SetEepromFault(int32_t address) { eepromFault = address; }
    int32_t EepromFault() const { return eepromFault; }
    // Answer 'U' with the address echo alone, no data: the bytes after the
    // echo are nothing the PC may count on, and an amplifier may leave them
    // out.
    void SetShortReads(bool on) { shortReads = on; }
    // How many of the two 128 KiB parts are fitted (1 or 2). With one, the
    // top address line is not decoded: addresses from 0x020000 on wrap to
    // 0x000000, for reads and writes alike, as on an amplifier with one part.
    void SetFittedEeproms(int parts) { fittedBytes = parts == 1 ? kEepromSize / 2 : kEepromSize; }
    int FittedEeproms() const { return fittedBytes == kEepromSize ? 2 : 1; }
    bool ShortReads() const { return shortReads; }
    void SetTiming(int eepromWriteMs, int eraseMsPerSector, int programMs);

    // `size` bytes of the EEPROM from `address` (clipped to the parts).
    std::vector<uint8_t> ReadEeprom(uint32_t address, std::size_t size) const {
        return eeprom.Read(address, size);
    }
    // `size` bytes of the flash from `address` (clipped to the chip).
    std::vector<uint8_t> ReadFlash(uint32_t address, std::size_t size) const {
        return flash.Read(address, size);
    }
    // Loads the start of the EEPROM; returns false when `size` is too large.
    bool LoadEeprom(const uint8_t* bytes, std::size_t size);
    const Counters& Count() const { return counters; }

private:
    bool HandleStatusRequest(const uint8_t* frame, std::size_t count, Answer* answer);
    bool HandleWriteBlock(const uint8_t* frame, std::size_t count, Answer* answer);
    bool HandleReadBlock(const uint8_t* frame, std::size_t count, Answer* answer);
    bool HandleErase(const uint8_t* frame, std::size_t count, Answer* answer);
    bool HandleFirmwareBlock(const uint8_t* frame, std::size_t count, Answer* answer);

    bool hasVolume = true;
    int32_t volumeMdb = -30000;
    bool muted = false;
    uint8_t nFlag = 0;
    uint8_t powerState = 2;
    std::size_t statusLength = kStatusFrameMinLength;
    int eraseError = -1;
    int32_t eepromFault = -1;
    bool shortReads = false;
    uint32_t fittedBytes = kEepromSize;
    int eepromWriteMs = 0;
    int eraseMsPerSector = 0;
    int programMs = 0;
    PagedMemory eeprom; // blank parts read 0xFF, as shipped
    PagedMemory flash;  // by 64 KiB sector, the unit of erasing
    Counters counters;
};

} // namespace varnel
