// JPEG read with libjpeg directly rather than through the toolkit: rows come
// one by one, so a view of the top rows stops decoding there (a 17.9
// megapixel photo's top 128 rows take a few milliseconds, the whole picture
// hundreds), and the library's messages are caught instead of going to stderr.
#pragma once

#include "ampconf/picture_decoder.h"

#include <cstdint>
#include <cstdio>

namespace varnel {

// Reads from an open file positioned at its start, or from memory when file
// is null. Dots come out as the toolkit's reader gives them (RGB for every
// colour space but CMYK, which is taken as Adobe's inverted form), then as the
// display shows them.
PictureRead ReadJpeg(std::FILE* file, const uint8_t* data, std::size_t size,
                     const PictureView& view);

} // namespace varnel
