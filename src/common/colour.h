// A colour in 8-bit channels: a dot of a picture as the editor holds it
// before it becomes RGB565, or a lamp a panel draws.
#pragma once

#include <cstdint>

namespace varnel {

// An unset colour is a dot no picture has written yet; everything that draws
// or encodes it treats it as black, so a fresh or reset record shows black.
struct Colour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool set = false;

    static constexpr Colour Rgb(uint8_t red, uint8_t green, uint8_t blue) {
        return Colour{red, green, blue, true};
    }
    constexpr uint8_t Red() const { return set ? r : 0; }
    constexpr uint8_t Green() const { return set ? g : 0; }
    constexpr uint8_t Blue() const { return set ? b : 0; }
};

constexpr bool operator==(const Colour& a, const Colour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.set == b.set;
}
constexpr bool operator!=(const Colour& a, const Colour& b) {
    return !(a == b);
}

} // namespace varnel
