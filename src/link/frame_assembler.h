// Cuts a byte stream into frames by their leading length byte, for both ends
// of the link (the serial reader and the simulated amplifier): a partial frame
// is dropped after 110 ms without a byte, a length byte of 0 or 1 never
// completes a frame, and nothing is stored past 264 bytes.
//
// The PC's reader also knows what the amplifier sends (Framing::AmpFrames):
// a start whose command byte is not one of the amplifier's, or whose length
// does not fit that command, is skipped a byte at a time until the stream
// shows a plausible start again. A damaged or stray byte then costs the frame
// it hit instead of throwing every later length byte out of step, which the
// 110 ms silence alone cannot mend while meter frames keep the line busy.
// Only the start is judged: a payload may hold anything.
#pragma once

#include "link/frame_codec.h"

#include <cstddef>
#include <cstdint>

namespace varnel {

// The bytes skipped in one burst: from the first byte skipped to the next
// plausible start, or to 110 ms of silence.
struct SkippedRun {
    static constexpr std::size_t kShownBytes = 64;

    uint64_t count = 0;
    std::size_t shownCount = 0; // the first kShownBytes at most
    uint8_t shown[kShownBytes] = {};

    void Add(uint8_t byte) {
        if (shownCount < kShownBytes)
            shown[shownCount++] = byte;
        ++count;
    }
};

class FrameAssembler {
public:
    static constexpr int64_t kSilenceDropUs = 110000;

    enum class Framing {
        LengthOnly, // any length byte starts a frame (the simulator's side)
        AmpFrames,  // only a start the amplifier could have sent (the PC's side)
    };

    explicit FrameAssembler(Framing framing = Framing::LengthOnly) : framing(framing) {}
    Framing FramingMode() const { return framing; }

    // Takes one byte that arrived at `nowUs`. Returns true when it completes a
    // frame; the frame stays readable through Frame()/Size() until the next Push.
    bool Push(uint8_t byte, int64_t nowUs);
    // Drops a partial frame once the line has been quiet long enough. Returns
    // true when something was dropped. A burst of skipped bytes ends here too.
    bool Expire(int64_t nowUs);
    // When a partial frame will be dropped (or a burst of skipped bytes
    // ended) if nothing more arrives; -1 if there is nothing to wait for.
    int64_t ExpiryUs() const {
        return index > 0 || burst.count > 0 ? lastByteUs + kSilenceDropUs : -1;
    }
    // Drops a partial frame and forgets a burst not yet ended.
    void Reset();

    const uint8_t* Frame() const { return data; }
    std::size_t Size() const { return frameSize; }
    std::size_t Pending() const { return index; }
    // Partial frames thrown away by the silence rule or the size limit.
    uint64_t Dropped() const { return dropped; }

    // Bytes skipped in search of a frame start, and the bursts they came in.
    uint64_t SkippedBytes() const { return skippedBytes; }
    uint64_t SkipBursts() const { return skipBursts; }
    // The burst that the last Push or Expire ended, if it ended one; it
    // stays readable until the next Push, Expire or Reset.
    const SkippedRun* EndedBurst() const { return burstEnded ? &ended : nullptr; }

private:
    // Skips leading bytes that cannot start one of the amplifier's frames.
    void SkipToPlausibleStart();
    void EndBurst();

    Framing framing;
    uint8_t data[kFrameCapacity] = {};
    std::size_t index = 0;
    std::size_t frameSize = 0;
    int64_t lastByteUs = 0;
    uint64_t dropped = 0;
    uint64_t skippedBytes = 0;
    uint64_t skipBursts = 0;
    SkippedRun burst; // being skipped now
    SkippedRun ended;
    bool burstEnded = false;
};

} // namespace varnel
