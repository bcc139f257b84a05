// The part the picture readers share: which rows and columns a view keeps,
// and how a decoded dot becomes a kept one. Readers hand rows over as they
// decode them, in any order and more than once (interlaced pictures); the
// collector keeps the dots of the rows the view wants.
#pragma once

#include "ampconf/picture_decoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnel {

// A dot with its opacity (0 transparent, 255 opaque) as the display shows
// it: over black, the colour of an unlit dot.
inline Colour OverBlack(uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) {
    if (alpha == 255)
        return Colour::Rgb(r, g, b);
    auto blend = [alpha](uint8_t c) { return static_cast<uint8_t>((c * alpha + 127) / 255); };
    return Colour::Rgb(blend(r), blend(g), blend(b));
}

class DotCollector {
public:
    DotCollector(int width, int height, const PictureView& view) {
        picture_.width = width;
        picture_.height = height;
        int keptW = width;
        int keptH = height;
        if (view.cut == PictureView::Cut::ScaleToFit) {
            FitInSquare(keptW, keptH, view.maxWidth);
        } else {
            keptW = std::min(width, view.maxWidth);
            keptH = std::min(height, view.maxHeight);
        }
        if (keptW <= 0 || keptH <= 0)
            keptW = keptH = 0;
        picture_.keptWidth = keptW;
        picture_.keptHeight = keptH;
        picture_.dots.assign(static_cast<std::size_t>(keptW) * keptH, Colour::Rgb(0, 0, 0));
        // Scaled: kept dot x is the nearest, source column x * width / keptW.
        const bool scaled = view.cut == PictureView::Cut::ScaleToFit;
        columns_.resize(keptW);
        for (int x = 0; x < keptW; ++x)
            columns_[x] = scaled ? static_cast<int>(static_cast<int64_t>(x) * width / keptW) : x;
        keptRowOf_.assign(height > 0 ? height : 0, -1);
        for (int y = 0; y < keptH; ++y) {
            const int source =
                scaled ? static_cast<int>(static_cast<int64_t>(y) * height / keptH) : y;
            keptRowOf_[source] = y;
            rowsNeeded_ = source + 1;
        }
    }

    // One past the last source row the view keeps: a reader of rows in order
    // may stop there.
    int RowsNeeded() const { return rowsNeeded_; }
    bool Keeps(int y) const {
        return y >= 0 && y < static_cast<int>(keptRowOf_.size()) && keptRowOf_[y] >= 0;
    }

    // Takes source row y; dotAt(column) gives that column's colour.
    template <typename DotAt> void TakeRow(int y, DotAt dotAt) {
        if (!Keeps(y))
            return;
        Colour* out =
            picture_.dots.data() + static_cast<std::size_t>(keptRowOf_[y]) * columns_.size();
        for (int column : columns_)
            *out++ = dotAt(column);
    }

    // A row of 8-bit red, green, blue, alpha.
    void TakeRgbaRow(int y, const uint8_t* rgba) {
        TakeRow(y, [rgba](int x) {
            const uint8_t* p = rgba + 4 * static_cast<std::size_t>(x);
            return OverBlack(p[0], p[1], p[2], p[3]);
        });
    }

    DecodedPicture Finish() { return std::move(picture_); }

private:
    DecodedPicture picture_;
    std::vector<int> columns_;
    std::vector<int> keptRowOf_;
    int rowsNeeded_ = 0;
};

// What a reader reports once decoding is over: its refusal if it refused,
// the damage if it failed (`format` names the data, as "PNG"), else the dots
// it kept.
inline PictureRead EndOfRead(const std::string& refusal, bool decoded, const char* format,
                             const std::string& error, std::optional<DotCollector>& rows) {
    PictureRead read;
    if (!refusal.empty()) {
        read.status = PictureRead::Status::Refused;
        read.problem = refusal;
        return read;
    }
    if (!decoded) {
        read.status = PictureRead::Status::Undecodable;
        read.problem = std::string("the ") + format + " data is damaged (" + error + ")";
        return read;
    }
    read.status = PictureRead::Status::Decoded;
    read.picture = rows->Finish();
    return read;
}

} // namespace varnel
