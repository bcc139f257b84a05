#include "link/frame_assembler.h"

namespace varnel {

bool FrameAssembler::Push(uint8_t byte, int64_t nowUs) {
    frameSize = 0;
    Expire(nowUs);
    lastByteUs = nowUs;
    data[index++] = byte;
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

bool FrameAssembler::Expire(int64_t nowUs) {
    if (index == 0 || nowUs - lastByteUs < kSilenceDropUs)
        return false;
    index = 0;
    ++dropped;
    return true;
}

void FrameAssembler::Reset() {
    index = 0;
    frameSize = 0;
}

} // namespace varnel
