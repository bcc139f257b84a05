// The application icon's PNG files, compiled into the program from
// packaging/icons (the build writes the arrays).
#pragma once

#include <cstddef>

namespace varnel {

struct EmbeddedPng {
    const unsigned char* bytes;
    std::size_t size;
};

extern const EmbeddedPng kAppIconPngs[];
extern const int kAppIconPngCount;

} // namespace varnel
