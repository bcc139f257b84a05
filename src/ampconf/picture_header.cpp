/*
 * Finds a picture's format and size by looking at a few bytes, and words the reasons for not
 * reading one. ReadPictureHeader matches the signature and passes on to one parser per format,
 * which fetches bytes by offset through the caller's reader, so files and memory share the same
 * code. BMP and PNG have their size at a fixed place; JPEG and GIF have to be walked block by
 * block to reach it. A parser that runs out of data still reports the format, with sizeFound
 * false, and PictureSizeProblem turns that or a size out of range into a sentence.
 */
#include "ampconf/picture_header.h"

#include "common/byte_order.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace varnel {

namespace {

bool At(const PictureByteReader& read, uint64_t offset, uint8_t* out, std::size_t count) {
    return read(offset, out, count);
}

PictureHeader WithSize(PictureFormat format, int64_t width, int64_t height) {
    PictureHeader h;
    h.format = format;
    h.sizeFound = true;
    h.width = width;
    h.height = height;
    return h;
}

PictureHeader SizeNotFound(PictureFormat format) {
    PictureHeader h;
    h.format = format;
    return h;
}

PictureHeader PngHeader(const PictureByteReader& read) {
    // Signature, then the IHDR chunk: length, type, width, height.
    uint8_t b[16];
    if (!At(read, 8, b, sizeof b) || std::memcmp(b + 4, "IHDR", 4) != 0)
        return SizeNotFound(PictureFormat::Png);
    // The read began after the 8 signature bytes, so b holds the chunk length at 0, its type at 4,
    // the width at 8 and the height at 12.
    return WithSize(PictureFormat::Png, ReadBe32(b + 8), ReadBe32(b + 12));
}

PictureHeader BmpHeader(const PictureByteReader& read) {
    uint8_t b[12];
    // Skips the 14-byte file header. The first four bytes read give the length of the header that
    // follows, and 12 marks the old form.
    if (!At(read, 14, b, sizeof b))
        return SizeNotFound(PictureFormat::Bmp);
    // The old OS/2 header has 16-bit sizes; every later one 32-bit signed,
    // with a negative height for rows stored top-down.
    if (ReadLe32(b) == 12)
        return WithSize(PictureFormat::Bmp, ReadLe16(b + 4), ReadLe16(b + 6));
    int64_t w = static_cast<int32_t>(ReadLe32(b + 4));
    int64_t h = static_cast<int32_t>(ReadLe32(b + 8));
    // Negated as a 64-bit number, so even the lowest 32-bit height, -2147483648, turns positive
    // without overflow. A negative width is left as it is, and PictureSizeProblem reports it as
    // damage.
    return WithSize(PictureFormat::Bmp, w, h < 0 ? -h : h);
}

// C4, C8 and CC lie in the same range but start no frame; C4, for one, holds Huffman tables, whose
// bytes would be taken for a size.
bool IsJpegFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

PictureHeader JpegHeader(const PictureByteReader& read) {
    uint64_t pos = 2;
    // Each step moves forward by at least one byte, so the walk ends with the
    // data; the count only caps a file made of millions of empty segments.
    for (int steps = 0; steps < 100000; ++steps) {
        uint8_t b[4];
        if (!At(read, pos, b, 2) || b[0] != 0xFF)
            break;
        // Kept apart because the read of the segment length below overwrites b.
        const uint8_t marker = b[1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // These markers stand alone with no length after them, so the walk steps over their two
        // bytes only.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || !At(read, pos + 2, b, 2))
            break; // image data or the end before any frame header
        const uint32_t length = ReadBe16(b);
        // The length counts its own two bytes, so anything below 2 is damage.
        if (length < 2)
            break;
        if (IsJpegFrameMarker(marker)) {
            uint8_t f[5]; // precision, height, width
            if (!At(read, pos + 4, f, sizeof f))
                break;
            // The height comes before the width in the file: 08 00 80 00 A0 is a picture 160 wide
            // and 128 high.
            return WithSize(PictureFormat::Jpeg, ReadBe16(f + 3), ReadBe16(f + 1));
        }
        // The marker's two bytes are not part of the length: a segment at 2 with length 16 is
        // followed by the next marker at 20.
        pos += 2 + length;
    }
    return SizeNotFound(PictureFormat::Jpeg);
}

PictureHeader GifHeader(const PictureByteReader& read) {
    // The logical screen may differ from the first frame, which is what the
    // reader decodes, so the frame's own size is the one that counts.
    uint8_t b[9];
    if (!At(read, 10, b, 1))
        return SizeNotFound(PictureFormat::Gif);
    // The signature and the screen description take 13 bytes. A global colour table may follow,
    // its size in the low three bits of the flags: 7 gives 3 * 256 = 768 bytes, so the blocks
    // start at 781.
    uint64_t pos = 13;
    if (b[0] & 0x80)
        pos += 3u * (2u << (b[0] & 7));
    for (;;) {
        if (!At(read, pos, b, 1))
            break;
        if (b[0] == 0x21) { // extension: label, then sub-blocks up to an empty one
            pos += 2;
            for (;;) {
                if (!At(read, pos, b, 1))
                    return SizeNotFound(PictureFormat::Gif);
                // Steps over the length byte and the data it announces; for the empty block that
                // is one byte, which leaves pos at the next block.
                pos += 1 + b[0];
                if (b[0] == 0)
                    break;
            }
            continue;
        }
        if (b[0] != 0x2C || !At(read, pos + 1, b, 8))
            break; // the trailer or junk before any frame
        // After the 0x2C come left, top, width and height, two bytes each, so the width is at 4
        // and the height at 6.
        return WithSize(PictureFormat::Gif, ReadLe16(b + 4), ReadLe16(b + 6));
    }
    return SizeNotFound(PictureFormat::Gif);
}

std::string Megapixels(int64_t dots) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(dots) / 1e6);
    return text;
}

} // namespace

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp:
        return "BMP";
    case PictureFormat::Gif:
        return "GIF";
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Unknown:
        break;
    }
    return "unknown";
}

// Goes by content, never by the file's extension. Each test asks for just the bytes its own
// signature needs, so a file too short for one can still match a later one.
PictureHeader ReadPictureHeader(const PictureByteReader& read) {
    uint8_t b[8];
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (At(read, 0, b, 8) && std::memcmp(b, kPng, 8) == 0)
        return PngHeader(read);
    if (At(read, 0, b, 6) && std::memcmp(b, "GIF", 3) == 0)
        return GifHeader(read);
    if (At(read, 0, b, 4) && b[0] == 0xFF && b[1] == 0xD8)
        return JpegHeader(read);
    if (At(read, 0, b, 2) && b[0] == 'B' && b[1] == 'M')
        return BmpHeader(read);
    return PictureHeader{};
}

PictureHeader ReadPictureHeader(const uint8_t* data, std::size_t size) {
    return ReadPictureHeader([data, size](uint64_t offset, uint8_t* out, std::size_t count) {
        // Testing the offset first keeps size - offset from wrapping below zero. With 8 bytes of
        // data, 4 bytes at offset 5 fail because only 3 are left.
        if (offset > size || size - offset < count)
            return false;
        std::copy_n(data + offset, count, out);
        return true;
    });
}

// The order of the tests matters: a size must be found and positive before it is compared, and
// limiting the sides first keeps the product small, at most 16384 * 16384. 10000 x 5000 passes the
// side limit but is refused for its 50 million dots.
std::string PictureSizeProblem(const PictureHeader& header) {
    const std::string format = PictureFormatName(header.format);
    if (!header.sizeFound)
        return "the " + format + " file ends or breaks off before it gives its size";
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
    if (header.width <= 0 || header.height <= 0)
        return "the " + format + " file gives a size of " + size + " dots; it is damaged";
    if (header.width > kMaxPictureSide || header.height > kMaxPictureSide)
        return "the picture is " + size + " dots; pictures with a side of more than " +
               std::to_string(kMaxPictureSide) + " dots are not read: crop or scale it down";
    const int64_t dots = header.width * header.height;
    if (dots > kMaxPictureDots)
        return "the picture is " + size + " dots (" + Megapixels(dots) +
               " megapixels); pictures of more than 8192 x 4096 dots (" +
               Megapixels(kMaxPictureDots) + " megapixels) are not read: crop or scale it down";
    return {};
}

// A file of exactly the limit is accepted. The size is shown in units of 1048576 bytes, so
// 100000000 bytes read as 95.4 MiB.
std::string PictureFileSizeProblem(uint64_t bytes) {
    if (bytes <= kMaxPictureFileBytes)
        return {};
    char mib[32];
    std::snprintf(mib, sizeof mib, "%.1f", static_cast<double>(bytes) / (1u << 20));
    return "the file is " + std::string(mib) +
           " MiB; picture files of more than 64 MiB are not read: save the picture smaller";
}

} // namespace varnel
