// Reading the amplifier's EEPROM back, and asking it to reload its
// configuration.
//
// The menu's read-back asks for the first kilobyte (0x000 to 0x380), four
// requests out at a time, and leaves the bytes to the monitor; the command line reads any range of
// the 256 KiB and keeps them. Neither touches the amplifier's N flag. An amplifier whose read
// answers carry no bytes ends the command line's read-back with a message that says so; the menu's
// goes on, since it never uses the bytes.
#pragma once

#include "transfer/range_read.h"

#include <cstdint>
#include <vector>

namespace varnel {

class ReadBack : public RangeRead {
public:
    static constexpr uint32_t kEepromBytes = 0x40000;
    static constexpr uint32_t kMenuReadBytes = 1024;

    ReadBack(FrameSender& sender, TransferListener& listener);

    // Reads `length` bytes from `address`; the range must lie inside the
    // 256 KiB. Refuses (sending nothing) with the port closed or a bad range.
    // Starting again while active starts over. `dataNeeded` false (the menu's
    // read-back, whose bytes only the monitor shows): answers that carry
    // their address alone are taken, counted and said, not a failure.
    Result Start(uint32_t address, uint32_t length, int64_t nowMs, bool dataNeeded = true);

    // The bytes read: exactly `length` of them once the read succeeded.
    std::vector<uint8_t> Bytes() const;

private:
    void RangeDone(int64_t nowMs) override;
    void ReadProgress(int64_t nowMs) override;
    Said ReadEndText(EndReason why, uint32_t address) const override;
    const char* Caption() const override { return N_("Read-back"); }

    uint32_t address = 0;
    uint32_t length = 0;
    bool addressOnlySaid = false;
};

// The "TEST2 RefreshConf" command: 'R' with argument 0, logged. Refused with
// the not-connected message when the port is closed.
Result RequestRefresh(FrameSender& sender, TransferListener& listener);

} // namespace varnel
