// A GIF reader of our own. The toolkit's GIF decoder overruns its buffers on
// damaged files; pictures come from users and from the internet, so GIF goes
// through this bounded decoder instead.
#pragma once

#include "ampconf/colour.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnel {

// Decodes the first frame of a GIF at the frame's own size, row by row, in the
// colours of its palette (a transparent dot keeps its palette colour). Data
// that ends early or breaks off leaves the remaining dots in colour index 0.
// False for anything that is not a GIF with a frame and a palette, or whose
// frame is larger than maxDots.
bool DecodeGif(const uint8_t* data, std::size_t size, std::size_t maxDots, int& width, int& height,
               std::vector<Colour>& dots);

} // namespace varnel
