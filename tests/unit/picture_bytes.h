// Picture files built byte by byte, for the cases the toolkit's writers
// cannot make: PNG in every colour type and depth, with tRNS and interlacing;
// GIF with a transparent colour; headers that claim any size. The PNG data is
// stored uncompressed and the GIF codes never grow, so each file's dots are
// exactly what the test asked for, whatever reader checks them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnel::test {

inline void PutBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}
inline void PutLe16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void PutLe32(std::string& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

inline uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
    std::string out;
    PutBe32(out, static_cast<uint32_t>(data.size()));
    out += type + data;
    PutBe32(out, Crc32(type + data));
    return out;
}

inline std::string PngSignature() {
    return std::string("\x89PNG\r\n\x1a\n", 8);
}

// Only the signature and a header claiming width x height: enough to be
// refused for its size.
inline std::string PngHeaderOnly(uint32_t width, uint32_t height) {
    std::string ihdr;
    PutBe32(ihdr, width);
    PutBe32(ihdr, height);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    return PngSignature() + PngChunk("IHDR", ihdr) + std::string(64, '\0');
}

struct PngShape {
    int width = 1;
    int height = 1;
    int colourType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
    std::string palette; // PLTE payload: red, green, blue per entry
    std::string trns;    // tRNS payload, as the colour type has it
    // Sample `channel` of dot (x, y), 0 to 2^depth - 1.
    std::function<int(int x, int y, int channel)> sample;
};

inline int PngChannels(int colourType) {
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// One stored row: filter type 0, then the samples packed big-endian.
inline std::string PngRow(const PngShape& layout, int y, int x0, int xStep) {
    std::string row(1, '\0');
    const int channels = PngChannels(layout.colourType);
    uint32_t bits = 0;
    int bitCount = 0;
    for (int x = x0; x < layout.width; x += xStep) {
        for (int c = 0; c < channels; ++c) {
            const uint32_t v = static_cast<uint32_t>(layout.sample(x, y, c));
            bits = (bits << layout.depth) | v;
            bitCount += layout.depth;
            while (bitCount >= 8) {
                row += static_cast<char>((bits >> (bitCount - 8)) & 0xFF);
                bitCount -= 8;
            }
        }
    }
    if (bitCount > 0)
        row += static_cast<char>((bits << (8 - bitCount)) & 0xFF);
    return row;
}

inline std::string PngBytes(const PngShape& layout) {
    std::string raw;
    if (!layout.interlaced) {
        for (int y = 0; y < layout.height; ++y)
            raw += PngRow(layout, y, 0, 1);
    } else {
        static const int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : kPass) {
            if (p[0] >= layout.width)
                continue; // an empty pass has no rows at all
            for (int y = p[1]; y < layout.height; y += p[3])
                raw += PngRow(layout, y, p[0], p[2]);
        }
    }
    // A zlib stream of stored blocks.
    std::string z("\x78\x01", 2);
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z += static_cast<char>(at + n == raw.size() ? 1 : 0);
        PutLe16(z, static_cast<uint32_t>(n));
        PutLe16(z, static_cast<uint32_t>(~n & 0xFFFF));
        z += raw.substr(at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(z, (b << 16) | a);

    std::string ihdr;
    PutBe32(ihdr, layout.width);
    PutBe32(ihdr, layout.height);
    ihdr += static_cast<char>(layout.depth);
    ihdr += static_cast<char>(layout.colourType);
    ihdr += std::string(2, '\0');
    ihdr += static_cast<char>(layout.interlaced ? 1 : 0);
    std::string out = PngSignature() + PngChunk("IHDR", ihdr);
    if (!layout.palette.empty())
        out += PngChunk("PLTE", layout.palette);
    if (!layout.trns.empty())
        out += PngChunk("tRNS", layout.trns);
    return out + PngChunk("IDAT", z) + PngChunk("IEND", "");
}

struct GifSpec {
    int width = 1;
    int height = 1;
    std::vector<uint32_t> palette; // 0xRRGGBB, 4 to 256 entries, a power of two
    std::vector<uint8_t> indices;  // width x height, row by row
    int transparentIndex = -1;
    std::string beforeFrame; // extension blocks to put before the graphic control block
    // The frame's size as written; the screen and the data follow width x height.
    int frameWidth = -1;
    int frameHeight = -1;
};

inline std::string GifBytes(const GifSpec& layout) {
    int tableBits = 1;
    while ((1u << tableBits) < layout.palette.size())
        ++tableBits;
    std::string out = "GIF89a";
    PutLe16(out, layout.width);
    PutLe16(out, layout.height);
    out += static_cast<char>(0x80 | (tableBits - 1));
    out += std::string(2, '\0');
    for (std::size_t i = 0; i < (1u << tableBits); ++i) {
        const uint32_t c = i < layout.palette.size() ? layout.palette[i] : 0;
        out += static_cast<char>(c >> 16);
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c);
    }
    out += layout.beforeFrame;
    if (layout.transparentIndex >= 0)
        out += std::string("\x21\xF9\x04\x01\x00\x00", 6) +
               static_cast<char>(layout.transparentIndex) + std::string(1, '\0');
    out += '\x2C';
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, layout.frameWidth >= 0 ? layout.frameWidth : layout.width);
    PutLe16(out, layout.frameHeight >= 0 ? layout.frameHeight : layout.height);
    out += '\0';
    // Codes of a fixed width: a clear code before every two indices keeps
    // the table from growing into the next width.
    const int minCodeSize = std::max(2, tableBits);
    const int width = minCodeSize + 1;
    const uint32_t clear = 1u << minCodeSize;
    std::string data;
    uint32_t bits = 0;
    int bitCount = 0;
    auto put = [&](uint32_t code) {
        bits |= code << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    for (std::size_t i = 0; i < layout.indices.size(); ++i) {
        if (i % 2 == 0)
            put(clear);
        put(layout.indices[i]);
    }
    put(clear + 1);
    if (bitCount > 0)
        data += static_cast<char>(bits & 0xFF);
    out += static_cast<char>(minCodeSize);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out += static_cast<char>(n);
        out += data.substr(at, n);
    }
    return out + std::string("\0\x3B", 2);
}

// A BMP header (file and info header, 24 bits a dot) claiming width x height,
// followed by `dataBytes` zero bytes.
inline std::string BmpHeaderOnly(int32_t width, int32_t height, std::size_t dataBytes) {
    std::string out = "BM";
    PutLe32(out, static_cast<uint32_t>(54 + dataBytes));
    PutLe32(out, 0);
    PutLe32(out, 54);
    PutLe32(out, 40);
    PutLe32(out, static_cast<uint32_t>(width));
    PutLe32(out, static_cast<uint32_t>(height));
    PutLe16(out, 1);
    PutLe16(out, 24);
    out += std::string(24, '\0');
    return out + std::string(dataBytes, '\0');
}

// The start of a JPEG: an application segment of `appBytes`, then a frame
// header claiming width x height, then nothing of the picture.
inline std::string JpegHeaderOnly(int width, int height, std::size_t appBytes) {
    std::string out("\xFF\xD8\xFF\xE1", 4);
    out += static_cast<char>((appBytes + 2) >> 8);
    out += static_cast<char>((appBytes + 2) & 0xFF);
    out += std::string(appBytes, 'x');
    out += std::string("\xFF\xC0\x00\x11\x08", 5);
    out += static_cast<char>(height >> 8);
    out += static_cast<char>(height & 0xFF);
    out += static_cast<char>(width >> 8);
    out += static_cast<char>(width & 0xFF);
    out += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return out + std::string("\xFF\xD9", 2);
}

} // namespace varnel::test
