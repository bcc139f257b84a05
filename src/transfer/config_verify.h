// The verify of a configuration: the range a download writes read back with
// 'U' and compared with the bytes that were meant. It runs on its own (the
// menu's verify, checking a configuration against the amplifier) or after a
// download or a restore has written its last block, for the writer that
// started it.
//
// The first differing address is reported with both bytes. The link has no
// checksum, so a group that differs is read a second time before the
// difference counts: a byte damaged on its way back is not a difference. The
// bytes are taken from after the address echo of each 'u'; an amplifier
// whose answers end after the echo cannot be verified, and the verify ends
// saying so rather than naming a difference or waiting for data that never
// comes.
#pragma once

#include "transfer/range_read.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

class AmpDownData;

// The refusals a download and a verify of `image` share, checked in this
// order: no EEPROM chosen, pictures past the fitted EEPROMs, no link. Builds
// the image first. A refusal comes back with its caption and text; anything
// else is a success.
TransferEnd ImageRefusal(AmpDownData& image, const FrameSender& sender);

// "The configuration needs 223488 bytes ...": the refusal of an image whose
// pictures do not fit the fitted EEPROMs.
Said TooLargeText(uint32_t needed, uint32_t fitted);

class ConfigVerify : public RangeRead {
public:
    // What the bytes compared with are, and what wrote them: the verify's
    // sentences say so.
    enum class Of {
        Configuration, // a verify on its own: nothing was written
        Download,      // after a download wrote these bytes
        Restore,       // after a restore wrote a backup's bytes
    };

    ConfigVerify(FrameSender& sender, TransferListener& listener);

    // Reads back and compares the range a download of the image would write.
    // Refuses, sending nothing, what ImageRefusal names.
    Result Start(AmpDownData& image, int64_t nowMs);
    // Reads back and compares `written` (whole blocks from address 0), which
    // a download or a restore has just written. The end says nothing of the
    // writing: the writer that heard it does.
    void StartAfterWrite(const std::vector<uint8_t>& written, Of what, int64_t nowMs);

    uint32_t BlockCount() const { return blockCount; }

private:
    void Run(int64_t nowMs);
    GroupStep GroupRead(int64_t nowMs) override;
    void RangeDone(int64_t nowMs) override;
    Said ReadEndText(EndReason why, uint32_t address) const override;
    LostAt ReadLostAt() const override { return LostAt::Verifying; }
    const char* Caption() const override;

    std::vector<uint8_t> bytes; // what the amplifier should hold
    uint32_t blockCount = 0;
    Of of = Of::Configuration;
    // The group read a second time after it differed.
    int64_t recheckedGroup = -1;
};

} // namespace varnel
