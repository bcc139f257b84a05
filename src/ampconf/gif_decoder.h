// A GIF reader of our own. The toolkit's GIF decoder overruns its buffers on
// damaged files; pictures come from users and from the internet, so GIF goes
// through this bounded decoder instead.
#pragma once

#include "common/colour.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnel {

// The first frame of a GIF at its own size.
struct GifFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices; // palette index of each dot, row by row, in place
    std::vector<Colour> palette;  // an index beyond it is black
    int transparentIndex = -1;    // from the frame's graphic control block; -1: none
};

// Decodes the first frame. Interlaced rows are put in place; data that ends
// early or breaks off leaves the remaining dots at index 0. False for
// anything that is not a GIF with a frame and a palette, or whose frame is
// larger than maxDots.
bool DecodeGif(const uint8_t* data, std::size_t size, std::size_t maxDots, GifFrame& frame);

} // namespace varnel
