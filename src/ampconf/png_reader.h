// PNG read with libpng directly rather than through the toolkit: rows come
// one by one, so a view of the top rows of a picture stored in order stops
// there, and the library's messages are caught instead of going to stderr.
#pragma once

#include "ampconf/picture_decoder.h"

#include <cstdint>
#include <cstdio>

namespace varnel {

// Reads from an open file positioned at its start, or from memory when file
// is null. Dots are what the toolkit's reader gives (palette and grey
// expanded, 16-bit samples cut to their high byte, no gamma applied), with
// alpha and tRNS transparency shown as the display shows it.
PictureRead ReadPng(std::FILE* file, const uint8_t* data, std::size_t size,
                    const PictureView& view);

} // namespace varnel
