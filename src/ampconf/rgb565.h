// The amplifier's pixel format: 16 bits a dot, red in the top five bits,
// green in the middle six, blue in the low five.
#pragma once

#include "common/colour.h"

#include <cstdint>

namespace varnel {

// Truncates each channel; the amplifier's firmware expects exactly this, so no
// rounding or dithering. An unset colour converts as black.
constexpr uint16_t ToRgb565(const Colour& c) {
    return static_cast<uint16_t>(((c.Red() & 0xF8) << 8) | ((c.Green() & 0xFC) << 3) |
                                 (c.Blue() >> 3));
}

} // namespace varnel
