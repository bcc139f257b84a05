#include "ampconf/gif_decoder.h"

#include <algorithm>
#include <array>

namespace varnel {

namespace {

class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Has(std::size_t n) const { return size_ - pos_ >= n; }
    uint8_t Byte() { return Has(1) ? data_[pos_++] : 0; }
    uint16_t Le16() {
        uint16_t lo = Byte();
        return static_cast<uint16_t>(lo | (Byte() << 8));
    }
    void Skip(std::size_t n) { pos_ += Has(n) ? n : size_ - pos_; }
    const uint8_t* Here() const { return data_ + pos_; }

    // Skips a chain of sub-blocks up to and including its terminator.
    void SkipSubBlocks() {
        while (Has(1)) {
            uint8_t n = Byte();
            if (n == 0)
                return;
            Skip(n);
        }
    }

    // The sub-blocks' payload, joined.
    std::vector<uint8_t> SubBlocks() {
        std::vector<uint8_t> out;
        while (Has(1)) {
            uint8_t n = Byte();
            if (n == 0)
                break;
            std::size_t take = Has(n) ? n : size_ - pos_;
            out.insert(out.end(), Here(), Here() + take);
            Skip(take);
        }
        return out;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

using Palette = std::vector<Colour>;

Palette ReadPalette(Reader& in, uint8_t flags) {
    Palette palette;
    if (!(flags & 0x80))
        return palette;
    std::size_t count = std::size_t{2} << (flags & 7);
    if (!in.Has(3 * count))
        return palette;
    palette.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t r = in.Byte();
        uint8_t g = in.Byte();
        uint8_t b = in.Byte();
        palette.push_back(Colour::Rgb(r, g, b));
    }
    return palette;
}

// Variable-length LZW as GIF uses it, into `indices` (already sized); stops at
// the end code, at the end of the data, at a code that cannot be valid, or
// when every dot is filled.
void Lzw(const std::vector<uint8_t>& data, int minCodeSize, std::vector<uint8_t>& indices) {
    constexpr int kMaxCodes = 4096;
    std::array<uint16_t, kMaxCodes> prefix{};
    std::array<uint8_t, kMaxCodes> suffix{};
    std::array<uint8_t, kMaxCodes> first{};
    std::array<uint8_t, kMaxCodes + 1> stack{};

    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        suffix[i] = static_cast<uint8_t>(i);
        first[i] = static_cast<uint8_t>(i);
    }
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;

    std::size_t out = 0;
    std::size_t bitPos = 0;
    const std::size_t totalBits = data.size() * 8;
    while (out < indices.size() && bitPos + codeSize <= totalBits) {
        int code = 0;
        for (int i = 0; i < codeSize; ++i, ++bitPos)
            code |= ((data[bitPos >> 3] >> (bitPos & 7)) & 1) << i;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return;
        if (previous < 0) {
            if (code >= clear)
                return; // a first code must be a plain colour index
            indices[out++] = static_cast<uint8_t>(code);
            previous = code;
            continue;
        }
        int walk;
        uint8_t firstOfCode;
        if (code < next) {
            walk = code;
            firstOfCode = first[code];
        } else if (code == next && next < kMaxCodes) {
            walk = previous; // the string of previous, then its own first index
            firstOfCode = first[previous];
        } else {
            return;
        }
        // Unwind the string onto the stack, then copy it out in order.
        std::size_t depth = 0;
        if (code == next)
            stack[depth++] = firstOfCode;
        while (walk >= clear && depth < stack.size()) {
            stack[depth++] = suffix[walk];
            walk = prefix[walk];
        }
        if (depth < stack.size())
            stack[depth++] = static_cast<uint8_t>(walk);
        while (depth > 0 && out < indices.size())
            indices[out++] = stack[--depth];

        if (next < kMaxCodes) {
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = firstOfCode;
            first[next] = first[previous];
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
}

} // namespace

bool DecodeGif(const uint8_t* data, std::size_t size, std::size_t maxDots, GifFrame& frame) {
    frame = GifFrame{};
    Reader in(data, size);
    if (!in.Has(13) || in.Byte() != 'G' || in.Byte() != 'I' || in.Byte() != 'F')
        return false;
    in.Skip(3); // version
    in.Skip(4); // logical screen size: the frame's own size is what we show
    uint8_t screenFlags = in.Byte();
    in.Skip(2); // background index, aspect
    Palette global = ReadPalette(in, screenFlags);
    int transparentIndex = -1;

    while (in.Has(1)) {
        uint8_t tag = in.Byte();
        if (tag == 0x21) {
            uint8_t label = in.Byte();
            // A graphic control block names the next frame's transparent
            // index; a later one replaces it.
            if (label == 0xF9 && in.Has(6) && in.Here()[0] == 4) {
                const uint8_t* block = in.Here();
                transparentIndex = (block[1] & 1) ? block[4] : -1;
            }
            in.SkipSubBlocks();
            continue;
        }
        if (tag != 0x2C)
            return false; // trailer or junk before any frame
        if (!in.Has(9))
            return false;
        in.Skip(4); // frame position
        int w = in.Le16();
        int h = in.Le16();
        uint8_t flags = in.Byte();
        if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * h > maxDots)
            return false;
        Palette local = ReadPalette(in, flags);
        Palette& palette = local.empty() ? global : local;
        if (palette.empty() || !in.Has(1))
            return false;
        int minCodeSize = in.Byte();
        if (minCodeSize < 2 || minCodeSize > 8)
            return false;
        std::vector<uint8_t> stored(static_cast<std::size_t>(w) * h, 0);
        Lzw(in.SubBlocks(), minCodeSize, stored);

        frame.width = w;
        frame.height = h;
        frame.palette = std::move(palette);
        frame.transparentIndex = transparentIndex;
        if (!(flags & 0x40)) {
            frame.indices = std::move(stored);
            return true;
        }
        // Interlaced frames store rows in four passes.
        frame.indices.assign(stored.size(), 0);
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        std::size_t from = 0;
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < h; y += kStep[pass], from += w)
                std::copy_n(stored.begin() + from, w,
                            frame.indices.begin() + static_cast<std::size_t>(y) * w);
        return true;
    }
    return false;
}

} // namespace varnel
