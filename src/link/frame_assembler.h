// Cuts a byte stream into frames by their leading length byte, for both ends
// of the link (the serial reader and the simulated amplifier): a partial frame
// is dropped after 110 ms without a byte, a length byte of 0 or 1 never
// completes a frame, and nothing is stored past 264 bytes.
#pragma once

#include "link/frame_codec.h"

#include <cstddef>
#include <cstdint>

namespace varnel {

class FrameAssembler {
public:
    static constexpr int64_t kSilenceDropUs = 110000;

    // Takes one byte that arrived at `nowUs`. Returns true when it completes a
    // frame; the frame stays readable through Frame()/Size() until the next Push.
    bool Push(uint8_t byte, int64_t nowUs);
    // Drops a partial frame once the line has been quiet long enough. Returns
    // true when something was dropped.
    bool Expire(int64_t nowUs);
    // When a partial frame will be dropped if nothing more arrives; -1 if none.
    int64_t ExpiryUs() const { return index > 0 ? lastByteUs + kSilenceDropUs : -1; }
    void Reset();

    const uint8_t* Frame() const { return data; }
    std::size_t Size() const { return frameSize; }
    std::size_t Pending() const { return index; }
    // Partial frames thrown away by the silence rule or the size limit.
    uint64_t Dropped() const { return dropped; }

private:
    uint8_t data[kFrameCapacity] = {};
    std::size_t index = 0;
    std::size_t frameSize = 0;
    int64_t lastByteUs = 0;
    uint64_t dropped = 0;
};

} // namespace varnel
