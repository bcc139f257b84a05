// Reading one picture file into the dots a conversion keeps of it.
//
// Every slot keeps at most the top-left 160 x 160 dots of its picture and the
// accent a 24 x 24 sampling of the whole, so a reader is told which part it
// is asked for (a view) and keeps only that; where the format allows (JPEG
// and PNG stored row by row) it stops reading after the last row it needs.
//
// Dots are stored as the display shows them: a fully transparent dot is
// black (an unlit OLED dot) and a partly transparent one is blended over
// black, whatever colour the file keeps under it.
#pragma once

#include "common/colour.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

// Which dots of a picture are kept.
struct PictureView {
    enum class Cut {
        TopLeft,    // the top-left part, at most maxWidth x maxHeight
        ScaleToFit, // the nearest dots of the whole, scaled down to fit maxWidth x maxWidth
    };
    Cut cut = Cut::TopLeft;
    int maxWidth = INT_MAX;
    int maxHeight = INT_MAX;

    static PictureView Whole() { return {}; }
    static PictureView TopLeft(int width, int height) { return {Cut::TopLeft, width, height}; }
    static PictureView FitSquare(int side) { return {Cut::ScaleToFit, side, side}; }

    bool operator==(const PictureView& o) const {
        return cut == o.cut && maxWidth == o.maxWidth && maxHeight == o.maxHeight;
    }
};

// Scales a size to fit a square of the given side keeping its proportions, by
// integer arithmetic; sizes that fit are kept (48 x 32 in 24 gives 24 x 16,
// 100 x 1 gives 24 x 0).
void FitInSquare(int& width, int& height, int side);

// The kept dots of a picture.
struct DecodedPicture {
    int width = 0; // the picture's own size
    int height = 0;
    int keptWidth = 0; // the view's part of it
    int keptHeight = 0;
    std::vector<Colour> dots; // keptWidth x keptHeight, row by row

    Colour At(int x, int y) const { return dots[static_cast<std::size_t>(y) * keptWidth + x]; }
};

// What reading one file came to.
struct PictureRead {
    enum class Status {
        Decoded,     // the picture holds the view's dots
        Refused,     // too large to read (file or picture size)
        Undecodable, // not a picture of the four formats, damaged, or not a readable file
    };
    Status status = Status::Undecodable;
    // Why it was refused or undecodable; for a decoded picture, the damage
    // the decoder got past ("Premature end of JPEG file"), or empty.
    std::string problem;
    DecodedPicture picture;

    bool Ok() const { return status == Status::Decoded; }
};

// Registers the toolkit's picture decoders; safe to call any number of times.
// Every reader below calls it, so callers need not.
void InitPictureDecoders();

// Reads the file at path (a real file name, already resolved) for the view.
// The size limits of picture_header.h are checked before anything past the
// header is read. Nothing is written to stderr: the decoders' own messages
// become the problem text.
PictureRead ReadPictureFile(const std::string& path, const PictureView& view);

// The same from bytes in memory (the fuzz target's way in; also the path for
// formats read whole).
PictureRead ReadPictureBytes(const uint8_t* data, std::size_t size, const PictureView& view);

} // namespace varnel
