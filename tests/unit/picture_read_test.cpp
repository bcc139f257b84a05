/*
 * Holds the picture reader against the wxWidgets decoders and against itself. Pictures are
 * generated from repeatable noise, decoded once by wxImage as the reference and once by the
 * reader, and compared dot by dot. Partial views are compared with the reader's own whole picture
 * instead, while the header and limit tests look at sizes and need no decoded dots. Both helpers
 * that use wxImage call InitPictureDecoders first.
 */
#include "ampconf/picture_decoder.h"
#include "ampconf/picture_header.h"

#include "picture_bytes.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if VARNEL_HAVE_LIBJPEG
#include <jpeglib.h>
#endif

using namespace varnel;

namespace {

// What the toolkit decodes from the bytes, shown over black: the reference
// the readers of our own must match dot for dot.
std::vector<Colour> ToolkitDots(const std::string& bytes, wxBitmapType type, int& w, int& h) {
    InitPictureDecoders();
    wxImage image;
    // The stream reads straight from the string's buffer without copying it, so the bytes must
    // outlive the stream.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    EXPECT_TRUE(image.LoadFile(stream, type));
    w = image.GetWidth();
    h = image.GetHeight();
    std::vector<Colour> dots;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            // Over black only the colour's own share remains, c * a / 255. Adding 127 rounds to
            // the nearest value: c = 3 with a = 128 gives (384 + 127) / 255 = 2, where plain
            // division would give 1.
            auto over = [a](int c) { return static_cast<uint8_t>((c * a + 127) / 255); };
            dots.push_back(Colour::Rgb(over(image.GetRed(x, y)), over(image.GetGreen(x, y)),
                                       over(image.GetBlue(x, y))));
        }
    return dots;
}

PictureRead ReadBytes(const std::string& bytes, const PictureView& view) {
    return ReadPictureBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), view);
}

// Returns -1 for lists of different length, so a check against 0 fails then too and the loop never
// reads past the shorter list. One count also keeps a failure to a single line instead of one per
// dot.
int Mismatches(const std::vector<Colour>& a, const std::vector<Colour>& b) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// A sample that differs from dot to dot and channel to channel.
int Busy(int x, int y, int c, int depth) {
    // The arithmetic is unsigned, so large products wrap around instead of overflowing. The result
    // depends on the arguments alone, which lets a test ask again for a sample it has already
    // stored.
    const unsigned v = (x * 2654435761u) ^ (y * 40503u) ^ (c * 977u) ^ (x * y * 7919u);
    // The mask keeps the sample within its depth: 0 to 15 at depth 4, 0 to 65535 at depth 16. For
    // x = 0, y = 0, c = 1 the value is 977 >> 7 = 7, which depth 2 cuts to 3.
    return static_cast<int>((v >> 7) & ((1u << depth) - 1));
}

// JPEG loses detail, so the saved file does not hold these exact samples. Callers therefore
// compare two decodings of the file, not the file with Busy. Green is a smooth ramp beside noisy
// red and blue.
std::string NoisyJpeg(const test::ScratchDir& dir, int w, int h) {
    InitPictureDecoders();
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, Busy(x, y, 0, 8), (x + y) & 0xFF, Busy(x, y, 2, 8) / 2);
    const std::string path = dir.File("noisy.jpg");
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_JPEG));
    return path;
}

} // namespace

// Every PNG colour type and depth, with and without tRNS, stored in order
// and interlaced, odd sizes so rows end inside a byte: the same dots as the
// toolkit's reader gives.
TEST(PictureRead, PngMatchesTheToolkitInEveryKind) {
    struct Kind {
        int colourType;
        std::vector<int> depths;
    };
    // These are the depths the PNG format allows for grey, RGB, palette, grey with alpha and RGB
    // with alpha, in that order.
    const Kind kinds[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const Kind& k : kinds) {
        for (int depth : k.depths) {
            for (bool interlaced : {false, true}) {
                for (bool trns : {false, true}) {
                    if (trns && (k.colourType == 4 || k.colourType == 6))
                        continue; // tRNS is not allowed with an alpha channel
                    test::PngShape layout;
                    // At depth 1 a row of 13 dots takes two bytes and leaves three bits unused; at
                    // depth 4 it takes six and a half. Neither side is a multiple of 8, so the
                    // interlacing pattern is cut off at the right and bottom edges.
                    layout.width = 13;
                    layout.height = 11;
                    layout.colourType = k.colourType;
                    layout.depth = depth;
                    layout.interlaced = interlaced;
                    layout.sample = [depth](int x, int y, int c) { return Busy(x, y, c, depth); };
                    if (k.colourType == 3) {
                        // The palette gets an entry for each value a sample can take, 2 at depth 1
                        // and 256 at depth 8, so no dot points past its end.
                        for (int i = 0; i < (1 << depth); ++i)
                            for (int c = 0; c < 3; ++c)
                                layout.palette += static_cast<char>(Busy(i, 99, c, 8));
                        // The length is given because the first byte is zero and would end a plain
                        // C string. At depth 1 the palette has two entries and tRNS may not have
                        // more; at greater depths the entries after the fourth stay opaque.
                        if (trns)
                            layout.trns = std::string("\x00\x80\xFF\x10", depth == 1 ? 2 : 4);
                    } else if (trns) {
                        // The colour of dot (0, 0) becomes transparent.
                        for (int c = 0; c < (k.colourType == 2 ? 3 : 1); ++c) {
                            // For grey and RGB, tRNS holds two bytes per channel, high byte first,
                            // whatever the depth. At depth 8 the RGB dot (0, 0) is 0, 7, 15, so
                            // the bytes are 0 0, 0 7, 0 15.
                            const int v = Busy(0, 0, c, depth);
                            layout.trns += static_cast<char>(v >> 8);
                            layout.trns += static_cast<char>(v & 0xFF);
                        }
                    }
                    SCOPED_TRACE("colour type " + std::to_string(k.colourType) + ", depth " +
                                 std::to_string(depth) + (interlaced ? ", interlaced" : "") +
                                 (trns ? ", tRNS" : ""));
                    const std::string bytes = test::PngBytes(layout);
                    int w = 0, h = 0;
                    const std::vector<Colour> expected =
                        ToolkitDots(bytes, wxBITMAP_TYPE_PNG, w, h);
                    const PictureRead read = ReadBytes(bytes, PictureView::Whole());
                    ASSERT_TRUE(read.Ok()) << read.problem;
                    EXPECT_EQ(read.picture.width, w);
                    EXPECT_EQ(read.picture.height, h);
                    EXPECT_EQ(Mismatches(read.picture.dots, expected), 0);
                    // A transparent dot over black must come out black. Palette pictures are left
                    // out because their tRNS lists alphas by index instead of naming one colour.
                    if (trns && k.colourType != 3) {
                        EXPECT_EQ(read.picture.dots[0], Colour::Rgb(0, 0, 0));
                    }
                }
            }
        }
    }
}

// A view keeps the dots the whole picture has at its places, however early
// the reader stopped.
TEST(PictureRead, ViewsKeepTheWholePicturesDots) {
    test::ScratchDir dir;
    test::PngShape layout;
    // Both sides exceed the 160 x 128 corner asked for below, as do those of the 333 x 250 JPEG,
    // so the corner view is never clipped and there are always rows left to skip.
    layout.width = 300;
    layout.height = 410;
    layout.colourType = 6;
    layout.sample = [](int x, int y, int c) { return Busy(x, y, c, 8); };
    struct Case {
        const char* what;
        std::string bytes;
    };
    layout.interlaced = false;
    const std::string inOrder = test::PngBytes(layout);
    layout.interlaced = true;
    const std::string interlaced = test::PngBytes(layout);
    test::ScratchDir jpegDir;
    const std::string jpegPath = NoisyJpeg(jpegDir, 333, 250);
    std::string jpeg;
    {
        std::FILE* f = std::fopen(jpegPath.c_str(), "rb");
        // The byte is held in an int until it has been compared with EOF. As a char, the byte
        // 0xFF, which starts each JPEG marker, could be mistaken for the end of the file.
        for (int c; (c = std::fgetc(f)) != EOF;)
            jpeg += static_cast<char>(c);
        std::fclose(f);
    }
    const Case cases[] = {
        {"PNG in order", inOrder}, {"interlaced PNG", interlaced}, {"JPEG", jpeg}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name has no extension and is reused for each kind of picture, so the format has to
        // come from the bytes.
        dir.Write("p", c.bytes);
        const PictureRead whole = ReadPictureFile(dir.File("p"), PictureView::Whole());
        ASSERT_TRUE(whole.Ok()) << whole.problem;
        const DecodedPicture& all = whole.picture;

        const PictureRead corner = ReadPictureFile(dir.File("p"), PictureView::TopLeft(160, 128));
        ASSERT_TRUE(corner.Ok());
        // A partial view still reports the size of the whole picture in width and height;
        // keptWidth and keptHeight give the part that At can be asked for.
        EXPECT_EQ(corner.picture.width, all.width);
        EXPECT_EQ(corner.picture.height, all.height);
        ASSERT_EQ(corner.picture.keptWidth, 160);
        ASSERT_EQ(corner.picture.keptHeight, 128);
        int mismatches = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 160; ++x)
                mismatches += corner.picture.At(x, y) != all.At(x, y);
        EXPECT_EQ(mismatches, 0);

        const PictureRead fit = ReadPictureFile(dir.File("p"), PictureView::FitSquare(24));
        ASSERT_TRUE(fit.Ok());
        int w = all.width, h = all.height;
        // FitInSquare changes w and h in place from the full size to the fitted one, so the full
        // size has to be read from all afterwards.
        FitInSquare(w, h, 24);
        ASSERT_EQ(fit.picture.keptWidth, w);
        ASSERT_EQ(fit.picture.keptHeight, h);
        mismatches = 0;
        // A fitted view picks dots and does not average them. Each kept place maps back to a
        // source place rounded down: with 410 rows kept as 24, row 23 comes from 23 * 410 / 24 =
        // 392. Any other rounding in the reader would show up here as mismatches.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mismatches += fit.picture.At(x, y) != all.At(x * all.width / w, y * all.height / h);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(PictureRead, JpegMatchesTheToolkit) {
    test::ScratchDir dir;
    // Neither 77 nor 45 is a multiple of 8, so the last JPEG blocks in both directions are only
    // partly inside the picture.
    const std::string path = NoisyJpeg(dir, 77, 45);
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes += static_cast<char>(c);
    std::fclose(f);
    int w = 0, h = 0;
    const std::vector<Colour> expected = ToolkitDots(bytes, wxBITMAP_TYPE_JPEG, w, h);
    const PictureRead read = ReadPictureFile(path, PictureView::Whole());
    ASSERT_TRUE(read.Ok()) << read.problem;
    EXPECT_EQ(Mismatches(read.picture.dots, expected), 0);
}

#if VARNEL_HAVE_LIBJPEG
// Colour spaces the toolkit's writer does not make: grey, and the inverted
// CMYK of Adobe's programs (which libjpeg marks as such).
TEST(PictureRead, GreyAndCmykJpegMatchTheToolkit) {
    struct Case {
        const char* what;
        J_COLOR_SPACE in;
        int components;
        J_COLOR_SPACE stored;
    };
    // The last two rows feed in the same CMYK samples; they differ in whether libjpeg stores them
    // as they are or converts them to YCCK first.
    const Case cases[] = {{"grey", JCS_GRAYSCALE, 1, JCS_GRAYSCALE},
                          {"CMYK", JCS_CMYK, 4, JCS_CMYK},
                          {"YCCK", JCS_CMYK, 4, JCS_YCCK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int w = 37, h = 21;
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_compress_struct info;
        jpeg_error_mgr err;
        // The error handler has to be in place before jpeg_create_compress, which may already
        // report through it. The standard handler ends the process on a fatal error.
        info.err = jpeg_std_error(&err);
        jpeg_create_compress(&info);
        // With a null buffer, libjpeg allocates the memory itself and grows it as needed; the
        // caller must release it with free.
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = w;
        info.image_height = h;
        info.input_components = c.components;
        info.in_color_space = c.in;
        // The defaults depend on in_color_space, so that is set first. They also choose a stored
        // colour space, so jpeg_set_colorspace has to come after them or its choice would be
        // overwritten.
        jpeg_set_defaults(&info);
        jpeg_set_colorspace(&info, c.stored);
        jpeg_start_compress(&info, TRUE);
        std::vector<unsigned char> row(static_cast<std::size_t>(w) * c.components);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < c.components; ++k)
                    row[x * c.components + k] = static_cast<unsigned char>(Busy(x, y, k, 8));
            JSAMPROW p = row.data();
            jpeg_write_scanlines(&info, &p, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        // The buffer pointer and size are final only once jpeg_finish_compress has run. The bytes
        // are copied here so that the buffer can be freed before decoding.
        const std::string bytes(reinterpret_cast<char*>(out), size);
        std::free(out);

        int ew = 0, eh = 0;
        const std::vector<Colour> expected = ToolkitDots(bytes, wxBITMAP_TYPE_JPEG, ew, eh);
        const PictureRead read = ReadBytes(bytes, PictureView::Whole());
        ASSERT_TRUE(read.Ok()) << read.problem;
        EXPECT_EQ(Mismatches(read.picture.dots, expected), 0);
    }
}
#endif

// The size is found where each format keeps it, however much comes before.
TEST(PictureRead, HeaderGivesFormatAndSize) {
    test::GifSpec gif;
    gif.width = 3;
    gif.height = 2;
    gif.palette = {0, 0, 0, 0};
    gif.indices.assign(6, 0);
    // The frame is deliberately not the 3 x 2 of the GIF's own header, so a reader that took the
    // size from there would fail the 7 x 5 row below.
    gif.frameWidth = 7;
    gif.frameHeight = 5;
    // The lengths are spelled out because the bytes contain zeros. The block announces 11 bytes,
    // the Ns, then a sub-block of three bytes, and a zero length ends it; the reader has to step
    // over all of it to reach the frame.
    gif.beforeFrame = std::string("\x21\xFF\x0B", 3) + std::string(11, 'N') +
                      std::string("\x03\x01\x00\x00\x00", 5); // an application block
    gif.transparentIndex = 1;
    // The 14-byte file header is followed by the old 12-byte info header, whose first field is its
    // own length. Width and height take 16 bits each there, not 32.
    std::string os2Bmp = "BM" + std::string(12, '\0');
    test::PutLe32(os2Bmp, 12);
    test::PutLe16(os2Bmp, 300);
    test::PutLe16(os2Bmp, 200);
    test::PutLe32(os2Bmp, 0);
    std::string fillBytes = test::JpegHeaderOnly(640, 480, 10);
    // Position 2 is just behind the start marker. JPEG allows extra 0xFF bytes before a marker,
    // and they must not be read as a marker or a length.
    fillBytes.insert(2, "\xFF\xFF\xFF");
    struct Case {
        const char* what;
        std::string bytes;
        PictureFormat format;
        bool found;
        int64_t w, h;
    };
    // A negative BMP height means rows stored from the top and is reported as positive. In the
    // rows cut short the format is still recognised, but sizeFound stays false and both sides stay
    // 0.
    const Case cases[] = {
        {"PNG", test::PngHeaderOnly(123, 45), PictureFormat::Png, true, 123, 45},
        {"BMP stored bottom-up", test::BmpHeaderOnly(640, 480, 0), PictureFormat::Bmp, true, 640,
         480},
        {"BMP stored top-down", test::BmpHeaderOnly(640, -480, 0), PictureFormat::Bmp, true, 640,
         480},
        {"OS/2 BMP", os2Bmp, PictureFormat::Bmp, true, 300, 200},
        {"GIF: the first frame's size", test::GifBytes(gif), PictureFormat::Gif, true, 7, 5},
        {"JPEG behind a 60000-byte segment", test::JpegHeaderOnly(5184, 3456, 60000),
         PictureFormat::Jpeg, true, 5184, 3456},
        {"JPEG with fill bytes", fillBytes, PictureFormat::Jpeg, true, 640, 480},
        {"JPEG cut before its frame header", test::JpegHeaderOnly(1, 1, 100).substr(0, 50),
         PictureFormat::Jpeg, false, 0, 0},
        {"PNG cut in its header", test::PngHeaderOnly(1, 1).substr(0, 20), PictureFormat::Png,
         false, 0, 0},
        {"empty", "", PictureFormat::Unknown, false, 0, 0},
        {"TIFF", "II*\0xxxxxxxxxxxxxxxxxxxxxxxxxxxx", PictureFormat::Unknown, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureHeader h =
            ReadPictureHeader(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(h.format, c.format);
        EXPECT_EQ(h.sizeFound, c.found);
        EXPECT_EQ(h.width, c.w);
        EXPECT_EQ(h.height, c.h);
    }
}

TEST(PictureRead, SizeLimitsAreInclusive) {
    struct Case {
        int64_t w, h;
        bool accepted;
    };
    // Two limits meet here: 16384 dots along a side, and an area for which 16384 x 2048 and 8192 x
    // 4096, both 33554432 dots, still pass. 8193 x 4096 keeps within the side limit but has 4096
    // dots too many. A side of zero is refused as well.
    const Case cases[] = {{16384, 2048, true}, {16385, 1, false},   {1, 16385, false},
                          {8192, 4096, true},  {8193, 4096, false}, {5184, 3456, true},
                          {8000, 6000, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        PictureHeader h;
        h.format = PictureFormat::Png;
        h.sizeFound = true;
        h.width = c.w;
        h.height = c.h;
        // The problem text doubles as the verdict: empty means accepted, and otherwise it is
        // printed when the check fails.
        EXPECT_EQ(PictureSizeProblem(h).empty(), c.accepted) << PictureSizeProblem(h);
    }
    // A file of exactly 67108864 bytes is accepted, and one byte more is refused.
    EXPECT_TRUE(PictureFileSizeProblem(64u << 20).empty());
    EXPECT_FALSE(PictureFileSizeProblem((64u << 20) + 1).empty());
}
