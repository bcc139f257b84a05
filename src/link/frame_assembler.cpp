#include "link/frame_assembler.h"

namespace varnel {

bool FrameAssembler::Push(uint8_t byte, int64_t nowUs) {
    frameSize = 0;
    Expire(nowUs);
    lastByteUs = nowUs;
    data[index++] = byte;
    if (framing == Framing::AmpFrames)
        SkipToPlausibleStart();
    if (index > 1 && index == data[0]) {
        frameSize = index;
        index = 0;
        return true;
    }
    // Only a length byte of 0 or 1 can get here: no frame that long exists,
    // so the run is thrown away rather than stored past the buffer.
    if (index == kFrameCapacity) {
        index = 0;
        ++dropped;
    }
    return false;
}

void FrameAssembler::SkipToPlausibleStart() {
    // A start is judged once, when its command byte arrives; after that the
    // frame runs to its length whatever it holds.
    while (index > 0 && index <= 2) {
        if (index == 1 && data[0] >= kShortestAmpFrame && data[0] <= kLongestAmpFrame)
            return;
        if (index == 2 && IsAmpFrameStart(data[0], data[1])) {
            EndBurst();
            return;
        }
        burst.Add(data[0]);
        ++skippedBytes;
        data[0] = data[1];
        --index;
    }
}

void FrameAssembler::EndBurst() {
    if (burst.count == 0)
        return;
    ended = burst;
    burst = SkippedRun();
    burstEnded = true;
    ++skipBursts;
}

bool FrameAssembler::Expire(int64_t nowUs) {
    burstEnded = false;
    if (nowUs - lastByteUs < kSilenceDropUs)
        return false;
    EndBurst();
    if (index == 0)
        return false;
    index = 0;
    ++dropped;
    return true;
}

void FrameAssembler::Reset() {
    index = 0;
    frameSize = 0;
    burst = SkippedRun();
    burstEnded = false;
}

} // namespace varnel
