// A picture's format and size, read from the few bytes at the start of its
// file that say them, so that a picture too large to hold is refused before
// the rest of it is read or any decoder allocates for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace varnel {

// The limits on what is read as a picture at all. The decoders allocate the
// whole picture from the size its header claims, so a few bytes could
// otherwise ask for gigabytes; and no picture for a 160 x 128 display comes
// near them.
constexpr uint64_t kMaxPictureFileBytes = 64u << 20;
constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPictureDots = 8192 * 4096;

enum class PictureFormat { Unknown, Bmp, Gif, Jpeg, Png };

// "BMP", "GIF", "JPEG", "PNG"; "unknown" otherwise.
const char* PictureFormatName(PictureFormat format);

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    bool sizeFound = false; // false: the size could not be found (the file is cut or damaged)
    int64_t width = 0;      // as the header claims, not yet checked
    int64_t height = 0;
};

// Reads count bytes at offset into out; false when the data ends before.
using PictureByteReader = std::function<bool(uint64_t offset, uint8_t* out, std::size_t count)>;

// Tells the format from the first bytes (only the four formats pictures for
// the amplifier come in) and finds the size: from the fixed header of BMP and
// PNG, the first frame of a GIF, the frame header of a JPEG after however many
// segments precede it. Reads only what it needs.
PictureHeader ReadPictureHeader(const PictureByteReader& read);
PictureHeader ReadPictureHeader(const uint8_t* data, std::size_t size);

// Empty when a picture of the header's size may be decoded; otherwise why
// not, as a sentence for the user. The format must be known.
std::string PictureSizeProblem(const PictureHeader& header);

// Empty when a file of this many bytes may be read as a picture.
std::string PictureFileSizeProblem(uint64_t bytes);

} // namespace varnel
