/*
 * Follows pictures from a file to the dot slots of an AmpSettingRecord: decoding by content,
 * cutting or scaling to the slot, packing, the black slot and zero size after a failure, and the
 * warnings gathered in a PictureReport. WritePicture makes ordinary files with the wxWidgets
 * writers, while damaged, oversized and transparent ones are built from bytes. The Source pattern
 * ties a dot's colour to its position, so a shifted or badly packed copy shows up as mismatches.
 * The loaders share one process-wide PictureCache, so its counts are compared as differences.
 */
#include "ampconf/picture_convert.h"

#include "ampconf/picture_cache.h"
#include "picture_bytes.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/palette.h>
#include <wx/quantize.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnel;

namespace {

// A dot colour that tells where in the source picture it came from.
Colour Source(int x, int y) {
    // Red carries the column and green the row, so positions stay distinct up to 256 x 256, more
    // than any slot holds. Blue mixes both with different weights: (200, 150) gives 1400 + 1950 =
    // 3350, of which the low byte is 22.
    return Colour::Rgb(x & 0xFF, y & 0xFF, (x * 7 + y * 13) & 0xFF);
}

const Colour kBlack = Colour::Rgb(0, 0, 0);
const Colour kWhite = Colour::Rgb(255, 255, 255);

// Writes a picture whose dot (x, y) is Source(x, y), or what `paint` gives.
std::string WritePicture(const test::ScratchDir& dir, const std::string& name, int w, int h,
                         wxBitmapType type = wxBITMAP_TYPE_PNG,
                         std::function<Colour(int, int)> paint = Source) {
    // SaveFile below needs an image handler for the type to be registered, so this comes first.
    // Calling it here lets a test run on its own.
    InitPictureDecoders();
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Colour c = paint(x, y);
            image.SetRGB(x, y, c.r, c.g, c.b);
        }
    std::string path = dir.File(name);
    if (type == wxBITMAP_TYPE_GIF) {
        // The GIF writer wants a palette of its own.
        wxImage indexed;
        // Quantize allocates the palette and leaves it to the caller. The image keeps its own
        // reference to the palette's data, so the delete after SetPalette takes nothing from it.
        wxPalette* palette = nullptr;
        // The reduction to 256 colours may shift a dot's colour, so tests that write a GIF this
        // way must not compare it with what `paint` gave.
        EXPECT_TRUE(wxQuantize::Quantize(image, indexed, &palette, 256, nullptr,
                                         wxQUANTIZE_FILL_DESTINATION_IMAGE));
        if (palette) {
            indexed.SetPalette(*palette);
            delete palette;
        }
        image = indexed;
    }
    // ASSERT cannot be used in a function that returns a value, so after a failure the path is
    // still returned and the caller's own checks go on.
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), type)) << path;
    return path;
}

// Fills a whole slot with a recognisable set colour, to see what a writer
// touched and what it left.
void Paint(PictureSlot& slot, const Colour& c) {
    for (Colour& dot : slot)
        dot = c;
}

} // namespace

TEST(PictureConvert, BackgroundTakesTheTopLeftAndWhitensBeyondASmallPicture) {
    test::ScratchDir dir;
    struct Case {
        const char* what;
        int w, h;
    };
    // The middle case leaves 20480 - 5000 = 15480 of the 160 x 128 dots to be whitened; the other
    // two leave none.
    const Case cases[] = {{"larger than the display", 200, 150},
                          {"smaller than the display", 100, 50},
                          {"exactly the display", 160, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same name, so a picture kept from the case before would show
        // here as mismatches.
        std::string file = WritePicture(dir, "bg.png", c.w, c.h);
        PictureSlot slot(kBackgroundDots);
        ASSERT_TRUE(LoadBackground(file, slot));
        int mismatches = 0;
        for (int y = 0; y < kDisplayHeight; ++y)
            for (int x = 0; x < kDisplayWidth; ++x) {
                Colour expected = (x < c.w && y < c.h) ? Source(x, y) : kWhite;
                // A bool adds 0 or 1, so a broken copy gives one failure with a count rather than
                // one for every dot.
                mismatches += slot[y * kDisplayWidth + x] != expected;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(PictureConvert, MissingOrUndecodableFilesGiveBlackAndZeroSizes) {
    test::ScratchDir dir;
    // The signature is right, so this file passes for a PNG until its chunks are read; the two
    // after it have a picture's suffix but no picture's content.
    dir.Write("garbage.png", "\x89PNG\r\n\x1a\nthis is not really a picture");
    dir.Write("empty.jpg", "");
    dir.Write("text.bmp", "just some text");
    // A well-formed header claiming 100000 x 100000 dots: refused before any
    // decoder allocates for it.
    // Signature, IHDR length and type, 13 bytes of header, a (wrong) CRC.
    const std::string huge(
        "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0"
        "\0\0\0\0",
        33);
    // The bytes 00 01 86 A0 are 65536 + 34304 + 160 = 100000. The literal holds zero bytes, so its
    // length is given by hand: 8 of signature, 8 of length and type, 13 of header and 4 of CRC
    // make 33.
    dir.Write("huge.png", huge + std::string(64, '\0'));
    // Not files at all: a folder, and a pipe that nobody writes (reading it
    // would wait for ever).
    std::filesystem::create_directory(dir.File("folder.png"));
    // Asserted, because without the pipe this case would quietly become a second missing file.
    ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
    const std::string files[] = {dir.File("missing.png"), dir.File("garbage.png"),
                                 dir.File("empty.jpg"),   dir.File("text.bmp"),
                                 dir.File("huge.png"),    dir.File("folder.png"),
                                 dir.File("pipe.png")};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        AmpSettingRecord r;
        // A colour that is neither black nor white tells a slot that was blackened from one that
        // was never touched.
        const Colour stale = Colour::Rgb(1, 2, 3);
        Paint(r.operationPixels, stale);
        Paint(r.smallGlyphPixels, stale);
        Paint(r.largeGlyphPixels, stale);
        Paint(r.meterPixels, stale);
        Paint(r.iconPixels, stale);
        Paint(r.accentPixels, stale);
        // Sizes left over from an earlier picture; a failed load has to bring them back to 0, or
        // old dimensions would go with black dots.
        r.glyphSizes[3] = {5, 5, 5, 5};
        r.iconSizes[4] = {5, 5};

        EXPECT_FALSE(LoadBackground(file, r.operationPixels));
        EXPECT_EQ(r.operationPixels[0], kBlack);
        EXPECT_EQ(r.operationPixels[kBackgroundDots - 1], kBlack);

        EXPECT_FALSE(LoadGlyph(r, 3, false, file));
        EXPECT_FALSE(LoadGlyph(r, 3, true, file));
        EXPECT_EQ(r.glyphSizes[3].smallWidth + r.glyphSizes[3].smallHeight +
                      r.glyphSizes[3].largeWidth + r.glyphSizes[3].largeHeight,
                  0);
        // Exactly glyph 3's slots blacken; the neighbours keep their dots.
        EXPECT_EQ(r.smallGlyphPixels[3 * kSmallGlyphSlotDots], kBlack);
        // With 864 dots to a small slot, glyph 3 owns 2592 to 3455. Both ends must be black, and
        // 2591 and 3456 must still be stale.
        EXPECT_EQ(r.smallGlyphPixels[4 * kSmallGlyphSlotDots - 1], kBlack);
        EXPECT_EQ(r.smallGlyphPixels[4 * kSmallGlyphSlotDots], stale);
        EXPECT_EQ(r.smallGlyphPixels[3 * kSmallGlyphSlotDots - 1], stale);
        EXPECT_EQ(r.largeGlyphPixels[3 * kLargeGlyphSlotDots + 10], kBlack);

        EXPECT_FALSE(LoadIcon(r, 4, file));
        EXPECT_EQ(r.iconSizes[4].width + r.iconSizes[4].height, 0);
        EXPECT_EQ(r.iconPixels[4 * kIconSlotDots], kBlack);
        EXPECT_EQ(r.iconPixels[5 * kIconSlotDots - 1], kBlack);
        EXPECT_EQ(r.iconPixels[5 * kIconSlotDots], stale);

        EXPECT_FALSE(LoadMeterBar(r, 1, file));
        EXPECT_EQ(r.meterBarVWidth + r.meterBarVHeight, 0);
        // Bar 1 runs from kMeterBarVStart to the end of the array and bar 0 lies before it, so the
        // dot just ahead of the start shows whether the blackening stayed inside.
        EXPECT_EQ(r.meterPixels[kMeterBarVStart], kBlack);
        EXPECT_EQ(r.meterPixels[kMeterDots - 1], kBlack);
        EXPECT_EQ(r.meterPixels[kMeterBarVStart - 1], stale) << "horizontal bar touched";

        // The accent keeps its dots; only its size goes.
        EXPECT_FALSE(LoadAccent(r, file));
        EXPECT_EQ(r.accentWidth + r.accentHeight, 0);
        EXPECT_EQ(r.accentPixels[0], stale);
    }
}

TEST(PictureConvert, SizedPicturesAreCutToTheirSlotAndPacked) {
    test::ScratchDir dir;
    struct Case {
        const char* what;
        int w, h;
        // Each case brings its own loader, its way to the stored size and its first dot, so that
        // one loop can check slots kept in different members of the record.
        std::function<bool(AmpSettingRecord&, const std::string&)> load;
        std::function<std::pair<int, int>(const AmpSettingRecord&)> size;
        std::function<const Colour*(const AmpSettingRecord&)> start;
        int keptW, keptH;
    };
    // The offsets are plain numbers rather than the slot constants, so a changed constant fails
    // here instead of agreeing with itself. A slot is as long as its largest picture: 36 x 24 =
    // 864, 64 x 64 = 4096, 64 x 24 = 1536, and 160 x 32 = 5120 for the first bar.
    const Case cases[] = {
        {"small digit 40 x 30", 40, 30,
         [](AmpSettingRecord& r, const std::string& f) { return LoadGlyph(r, 5, false, f); },
         [](const AmpSettingRecord& r) {
             return std::make_pair(r.glyphSizes[5].smallWidth, r.glyphSizes[5].smallHeight);
         },
         [](const AmpSettingRecord& r) { return r.smallGlyphPixels.data() + 5 * 864; }, 36, 24},
        {"large glyph 20 x 20 kept whole", 20, 20,
         [](AmpSettingRecord& r, const std::string& f) { return LoadGlyph(r, 12, true, f); },
         [](const AmpSettingRecord& r) {
             return std::make_pair(r.glyphSizes[12].largeWidth, r.glyphSizes[12].largeHeight);
         },
         [](const AmpSettingRecord& r) { return r.largeGlyphPixels.data() + 12 * 4096; }, 20, 20},
        {"large glyph 70 x 80", 70, 80,
         [](AmpSettingRecord& r, const std::string& f) { return LoadGlyph(r, 0, true, f); },
         [](const AmpSettingRecord& r) {
             return std::make_pair(r.glyphSizes[0].largeWidth, r.glyphSizes[0].largeHeight);
         },
         [](const AmpSettingRecord& r) { return r.largeGlyphPixels.data(); }, 64, 64},
        {"icon 70 x 30", 70, 30,
         [](AmpSettingRecord& r, const std::string& f) { return LoadIcon(r, 19, f); },
         [](const AmpSettingRecord& r) {
             return std::make_pair(r.iconSizes[19].width, r.iconSizes[19].height);
         },
         [](const AmpSettingRecord& r) { return r.iconPixels.data() + 19 * 1536; }, 64, 24},
        {"horizontal bar 200 x 10", 200, 10,
         [](AmpSettingRecord& r, const std::string& f) { return LoadMeterBar(r, 0, f); },
         [](const AmpSettingRecord& r) {
             return std::make_pair(r.meterBarHWidth, r.meterBarHHeight);
         },
         [](const AmpSettingRecord& r) { return r.meterPixels.data(); }, 160, 10},
        {"vertical bar 10 x 200", 10, 200,
         [](AmpSettingRecord& r, const std::string& f) { return LoadMeterBar(r, 1, f); },
         [](const AmpSettingRecord& r) {
             return std::make_pair(r.meterBarVWidth, r.meterBarVHeight);
         },
         [](const AmpSettingRecord& r) { return r.meterPixels.data() + 5120; }, 10, 160},
        {"square bar counts as landscape", 40, 40,
         [](AmpSettingRecord& r, const std::string& f) { return LoadMeterBar(r, 1, f); },
         [](const AmpSettingRecord& r) {
             return std::make_pair(r.meterBarVWidth, r.meterBarVHeight);
         },
         [](const AmpSettingRecord& r) { return r.meterPixels.data() + 5120; }, 40, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = WritePicture(dir, "p.png", c.w, c.h);
        AmpSettingRecord r;
        ASSERT_TRUE(c.load(r, file));
        auto [w, h] = c.size(r);
        // A bar's limits follow the shape of the picture, not the slot number: in slot 1, 10 x 200
        // keeps 10 x 160, while 40 x 40 keeps 40 x 32.
        ASSERT_EQ(w, c.keptW);
        ASSERT_EQ(h, c.keptH);
        const Colour* dots = c.start(r);
        // Rows follow each other at the kept width, not the slot's. Row 1 of the 20 x 20 glyph
        // starts at dot 20 rather than 64, and row 1 of the cut digit at 36 rather than 40.
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mismatches += dots[y * w + x] != Source(x, y);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(PictureConvert, IconSlotOutsideTheTwentyChangesNothing) {
    test::ScratchDir dir;
    std::string file = WritePicture(dir, "i.png", 8, 8);
    AmpSettingRecord r;
    const AmpSettingRecord before = r;
    // The file itself is good, so only the index can cause the refusal. Slot 20 is one past the
    // last. Unlike a file that cannot be read, a bad index must not blacken anything, as there is
    // no slot to blacken.
    EXPECT_FALSE(LoadIcon(r, 20, file));
    EXPECT_FALSE(LoadIcon(r, -1, file));
    for (std::size_t i = 0; i < r.iconPixels.size(); ++i)
        ASSERT_EQ(r.iconPixels[i], before.iconPixels[i]) << i;
}

TEST(PictureConvert, AccentIsScaledToFitByIntegerRule) {
    struct Case {
        int w, h, expectW, expectH;
    };
    // Nothing is enlarged, so 8 x 8 stays. Otherwise the longer side becomes 24 and the other is
    // divided with the remainder dropped: 10 x 40 gives 10 * 24 / 40 = 6, and 100 x 1 gives 24 /
    // 100 = 0.
    const Case cases[] = {{48, 32, 24, 16}, {10, 40, 6, 24},  {8, 8, 8, 8},     {100, 50, 24, 12},
                          {100, 1, 24, 0},  {24, 24, 24, 24}, {25, 25, 24, 24}, {1, 30, 0, 24}};
    test::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // FitAccentSize changes its arguments in place, so it works on copies and the case keeps
        // the size the file is written with.
        int w = c.w, h = c.h;
        FitAccentSize(w, h);
        EXPECT_EQ(w, c.expectW);
        EXPECT_EQ(h, c.expectH);

        AmpSettingRecord r;
        std::string file = WritePicture(dir, "accent.png", c.w, c.h);
        // Loading succeeds even when nothing is left to show, since the file itself was readable.
        // The record then holds 0 x 0, not the 24 x 0 that FitAccentSize gives.
        EXPECT_TRUE(LoadAccent(r, file));
        // A picture that scales to nothing in one direction has no accent.
        bool empty = c.expectW == 0 || c.expectH == 0;
        EXPECT_EQ(r.accentWidth, empty ? 0 : c.expectW);
        EXPECT_EQ(r.accentHeight, empty ? 0 : c.expectH);
    }
}

TEST(PictureConvert, AccentScalingTakesTheNearestDotWithoutSmoothing) {
    test::ScratchDir dir;
    // 48 x 48 in 2 x 2 blocks of distinct colours: halving must keep each
    // block's colour exactly, with no blend of neighbours.
    auto block = [](int x, int y) { return Colour::Rgb((x / 2) * 10, (y / 2) * 10, 200); };
    // Block numbers go up to 23, so red and green reach 230 at most and do not wrap. Averaging
    // neighbours of 10 and 20 would give 15, a value that no block has.
    std::string file = WritePicture(dir, "blocks.png", 48, 48, wxBITMAP_TYPE_PNG, block);
    AmpSettingRecord r;
    ASSERT_TRUE(LoadAccent(r, file));
    ASSERT_EQ(r.accentWidth, 24);
    ASSERT_EQ(r.accentHeight, 24);
    int mismatches = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            mismatches += r.accentPixels[y * 24 + x] != block(2 * x, 2 * y);
    EXPECT_EQ(mismatches, 0);
}

TEST(PictureConvert, DecodesEveryFormatThePagesOffer) {
    test::ScratchDir dir;
    struct Case {
        const char* name;
        wxBitmapType type;
        bool lossless;
    };
    // Only BMP and PNG are checked for exact colours: WritePicture quantises a GIF, and JPEG
    // compression loses detail. For those two the size has to do.
    const Case cases[] = {{"p.bmp", wxBITMAP_TYPE_BMP, true},
                          {"p.png", wxBITMAP_TYPE_PNG, true},
                          {"p.gif", wxBITMAP_TYPE_GIF, false},
                          {"p.jpg", wxBITMAP_TYPE_JPEG, false}};
    // Six white columns, then six black ones, so the two corners compared below also catch a
    // picture that was mirrored left to right.
    auto flat = [](int x, int) { return x < 6 ? Colour::Rgb(255, 255, 255) : kBlack; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = WritePicture(dir, c.name, 12, 5, c.type, flat);
        // The format comes from the content, not the name.
        std::string renamed = dir.File(std::string("renamed-") + c.name + ".dat");
        std::rename(file.c_str(), renamed.c_str());
        DecodedPicture p;
        ASSERT_TRUE(DecodePicture(renamed, p));
        EXPECT_EQ(p.width, 12);
        EXPECT_EQ(p.height, 5);
        if (c.lossless) {
            EXPECT_EQ(p.At(0, 0), Colour::Rgb(255, 255, 255));
            EXPECT_EQ(p.At(11, 4), kBlack);
        }
    }
}

TEST(PictureConvert, FileNamesFollowTheRecordsDirectoriesAndSuffixes) {
    struct Case {
        std::string got, expected;
    };
    // Suffix 0 is .bmp, 1 .gif, 2 .jpg and 3 .png, and -1 falls back to .bmp. S or L in front of a
    // glyph's name tells the small file from the large one. An icon number without a name gives an
    // empty string, not a bare directory.
    const Case cases[] = {
        {GlyphFileName("image\\amp\\num", 11, false, 2), "image\\amp\\num\\Sdb.jpg"},
        {GlyphFileName("image\\amp\\num", 0, true, 2), "image\\amp\\num\\L0.jpg"},
        {GlyphFileName("fonts", 10, false, 3), "fonts\\S-.png"},
        {GlyphFileName("fonts", 12, true, 1), "fonts\\Linfinity.gif"},
        {GlyphFileName("fonts", 7, false, -1), "fonts\\S7.bmp"},
        {IconFileName("image\\amp\\icons", 0, 2), "image\\amp\\icons\\44.1.jpg"},
        {IconFileName("image\\amp\\icons", 14, 2), "image\\amp\\icons\\offline.jpg"},
        {IconFileName("x", 6, 0), "x\\kHz.bmp"},
        {IconFileName("x", 8, 3), "x\\SPDIF.png"},
        {IconFileName("x", 15, 3), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(PictureConvert, GlyphsFollowTheSuffixThePageShows) {
    test::ScratchDir dir;
    WritePicture(dir, "S4.png", 9, 14);
    WritePicture(dir, "L4.png", 30, 40);
    WritePicture(dir, "S4.jpg", 3, 3, wxBITMAP_TYPE_JPEG);
    AmpSettingRecord r;
    r.fontDirectory = dir.Path();
    // Only glyph 4 has files here, so glyph 5 shows that a missing file leaves a width of 0.
    LoadGlyphs(r, 3);
    EXPECT_EQ(r.glyphSizes[4].smallWidth, 9);
    EXPECT_EQ(r.glyphSizes[4].largeHeight, 40);
    EXPECT_EQ(r.glyphSizes[5].smallWidth, 0);
    // The second load runs on the same record, so the 30 x 40 of L4.png has to be cleared and not
    // merely left out.
    LoadGlyphs(r, 2);
    EXPECT_EQ(r.glyphSizes[4].smallWidth, 3);
    EXPECT_EQ(r.glyphSizes[4].largeWidth, 0) << "no L4.jpg";
}

// The shipped pictures are what the defaults name; a renamed or missing file
// would silently give a black display.
TEST(PictureConvert, DefaultRecordFindsEveryShippedPicture) {
    AmpSettingRecord r;
    ConvertAllPictures(r);
    EXPECT_EQ(r.accentWidth, 8);
    EXPECT_EQ(r.accentHeight, 8);
    EXPECT_EQ(r.meterBarHWidth, 160);
    EXPECT_EQ(r.meterBarHHeight, 8);
    EXPECT_EQ(r.meterBarVWidth, 106); // long enough for the default layout, no more
    EXPECT_EQ(r.meterBarVHeight, 8);
    for (int g = 0; g < kGlyphCount; ++g) {
        SCOPED_TRACE("glyph " + std::to_string(g));
        const GlyphSize& s = r.glyphSizes[g];
        // Glyphs up to kGlyphMinus are held to the digits' limit; those after it have a width
        // limit of their own.
        int smallMaxWidth = g <= kGlyphMinus ? kSmallDigitMaxSide : kSmallGlyphMaxWidth;
        EXPECT_GT(s.smallWidth, 0);
        EXPECT_LE(s.smallWidth, smallMaxWidth);
        EXPECT_GT(s.largeWidth, 0);
        // One line box per size, or the figures would not share a baseline.
        EXPECT_EQ(s.smallHeight, r.glyphSizes[0].smallHeight);
        EXPECT_EQ(s.largeHeight, r.glyphSizes[0].largeHeight);
    }
    for (int i = 0; i < kIconsInUse; ++i)
        EXPECT_GT(r.iconSizes[i].width, 0) << "icon " << i;
    // A background that failed to load would be black in its top-left corner
    // and everywhere else; the shipped ones carry something.
    int lit = 0;
    // Counts the dots with any light in them. The bar of 100 is low against the 20480 of a full
    // background, so a mostly dark picture passes and a black one does not.
    for (const Colour& c : r.startupPixels)
        lit += c.Red() + c.Green() + c.Blue() > 0;
    EXPECT_GT(lit, 100);
}

// GIF goes through a reader of our own (the toolkit's overruns its buffers on
// damaged files), so it is checked against an independent writer.
TEST(PictureConvert, GifReaderMatchesTheToolkitsWriter) {
    test::ScratchDir dir;
    // Noise in up to 256 colours fills the LZW table, so the code size grows
    // to 12 bits and the writer has to clear the table on the way.
    auto noise = [](int x, int y) {
        unsigned v = (x * 2654435761u) ^ (y * 40503u) ^ (x * y * 7919u);
        // The masks leave 8 reds, 8 greens and 4 blues, 256 colours together, which is as many as
        // a GIF palette can hold. The unsigned products wrap around, which is well defined and
        // scatters the values.
        return Colour::Rgb((v >> 3) & 0xE0, (v >> 9) & 0xE0, (v >> 15) & 0xC0);
    };
    std::string file = WritePicture(dir, "noise.gif", 90, 70, wxBITMAP_TYPE_GIF, noise);
    // The toolkit reads back the very file that DecodePicture gets, so whatever the quantising
    // changed is the same on both sides.
    wxImage reference;
    ASSERT_TRUE(reference.LoadFile(wxString::FromUTF8(file.c_str()), wxBITMAP_TYPE_GIF));
    DecodedPicture p;
    ASSERT_TRUE(DecodePicture(file, p));
    ASSERT_EQ(p.width, 90);
    ASSERT_EQ(p.height, 70);
    int mismatches = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            mismatches +=
                p.At(x, y) != Colour::Rgb(reference.GetRed(x, y), reference.GetGreen(x, y),
                                          reference.GetBlue(x, y));
    EXPECT_EQ(mismatches, 0);
}

TEST(PictureConvert, GifReaderPutsInterlacedRowsInPlace) {
    // 2 x 17, row y in palette colour y (y * 15, 250 - y * 14, 3 * y).
    std::vector<unsigned char> gif = {
        0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x02, 0x00, 0x11, 0x00, 0x84, 0x00, 0x00,
        0x00, 0xfa, 0x00, 0x0f, 0xec, 0x03, 0x1e, 0xde, 0x06, 0x2d, 0xd0, 0x09, 0x3c,
        0xc2, 0x0c, 0x4b, 0xb4, 0x0f, 0x5a, 0xa6, 0x12, 0x69, 0x98, 0x15, 0x78, 0x8a,
        0x18, 0x87, 0x7c, 0x1b, 0x96, 0x6e, 0x1e, 0xa5, 0x60, 0x21, 0xb4, 0x52, 0x24,
        0xc3, 0x44, 0x27, 0xd2, 0x36, 0x2a, 0xe1, 0x28, 0x2d, 0xf0, 0x1a, 0x30};
    gif.resize(gif.size() + 15 * 3, 0); // the rest of the 32-colour table
    const std::vector<unsigned char> frame = {
        0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x11, 0x00, 0x00, 0x08, 0x29, 0x00, 0x01,
        0x00, 0x08, 0x10, 0x40, 0x80, 0x80, 0x01, 0x03, 0x08, 0x10, 0x28, 0x50, 0xc0, 0x80,
        0x81, 0x03, 0x07, 0x10, 0x20, 0x48, 0x90, 0x40, 0x81, 0x82, 0x05, 0x0b, 0x18, 0x30,
        0x68, 0xd0, 0xc0, 0x81, 0x83, 0x07, 0x0f, 0x20, 0x40, 0x08, 0x08, 0x00, 0x3b};
    // Taken before the frame is appended, while the size still marks where the frame will start.
    // The flags byte follows the separator and four 16-bit fields: 1 + 8 = 9.
    const std::size_t flagsAt = gif.size() + 9;
    gif.insert(gif.end(), frame.begin(), frame.end());
    auto colour = [](int i) { return Colour::Rgb(i * 15, 250 - i * 14, 3 * i); };

    test::ScratchDir dir;
    struct Case {
        const char* what;
        unsigned char flags;
        std::vector<int> storedRowOf; // actual row -> row in the stream
    };
    const Case cases[] = {
        {"in order", 0x00, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        // passes: rows 0 8 16 | 4 12 | 2 6 10 14 | 1 3 5 ... 15
        {"interlaced", 0x40, {0, 9, 5, 10, 3, 11, 6, 12, 1, 13, 7, 14, 4, 15, 8, 16, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only this flag changes between the cases and the stored rows stay as they are. When
        // interlaced, actual row 1 opens the last pass, behind 3 + 2 + 4 rows, so it shows stored
        // row 9.
        gif[flagsAt] = c.flags;
        dir.Write("rows.gif", std::string(gif.begin(), gif.end()));
        DecodedPicture p;
        ASSERT_TRUE(DecodePicture(dir.File("rows.gif"), p));
        ASSERT_EQ(p.height, 17);
        for (int y = 0; y < 17; ++y)
            EXPECT_EQ(p.At(1, y), colour(c.storedRowOf[y])) << "row " << y;
    }
    // Cut off inside the pixel data: what arrived is kept, the rest is
    // colour 0 rather than anything read past the end.
    gif[flagsAt] = 0;
    // The rows are in order again, as the loop had left the interlaced flag set. Dropping 30 bytes
    // leaves 25 of the frame's 55, which ends inside the pixel data.
    gif.resize(gif.size() - 30);
    dir.Write("cut.gif", std::string(gif.begin(), gif.end()));
    DecodedPicture cut;
    ASSERT_TRUE(DecodePicture(dir.File("cut.gif"), cut));
    EXPECT_EQ(cut.At(0, 0), colour(0));
    // This check proves that decoding took place: row 0 is colour 0 anyway, the same as the dots
    // that were filled in.
    EXPECT_EQ(cut.At(0, 1), colour(1));
    EXPECT_EQ(cut.At(1, 16), colour(0));
}

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the raw bytes without skipping white space. A file that cannot be opened gives an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A JPEG whose first Huffman table claims more codes than there can be: the
// library stops with "Bogus Huffman table definition".
std::string BogusHuffmanJpeg(const test::ScratchDir& dir) {
    std::string bytes = ReadBytes(WritePicture(dir, "good.jpg", 16, 16, wxBITMAP_TYPE_JPEG));
    const std::size_t dht = bytes.find("\xFF\xC4");
    EXPECT_NE(dht, std::string::npos);
    // The 16 counts of codes per length start after the marker (2 bytes), the segment length (2)
    // and the table's number (1). At 255 each they claim 4080 codes, where a table has room for
    // 256.
    for (int i = 0; i < 16; ++i)
        bytes[dht + 5 + i] = '\xFF';
    return bytes;
}

// What a process writes to stderr while `run` runs.
std::string StderrOf(const std::function<void()>& run) {
    // Text already waiting in the buffer belongs to the real stderr, so it goes out before the
    // switch.
    std::fflush(stderr);
    // Swapping the descriptor itself also catches what C libraries print, which replacing a C++
    // stream buffer would miss. The duplicate keeps the original reachable so it can be put back.
    const int saved = ::dup(2);
    std::FILE* sink = std::tmpfile();
    ::dup2(::fileno(sink), 2);
    run();
    // Flushed while descriptor 2 still leads to the sink; later the text would land on the real
    // stderr and be missed here.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Descriptor 2 shared the sink's file position, which now stands behind the last byte written.
    std::rewind(sink);
    std::string text;
    // Kept as an int, so that a byte of 0xFF is not taken for EOF.
    for (int c; (c = std::fgetc(sink)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(sink);
    return text;
}

} // namespace

// What the amplifier shows for the files users bring, and what they are told
// when a file cannot be used. Transparent dots show black, as the unlit
// display does, whatever colour the file keeps under them.
TEST(PictureConvert, UsersPicturesGiveTheseDotsAndWarnings) {
    using test::GifBytes;
    using test::GifSpec;
    using test::PngBytes;
    using test::PngShape;
    // White at an alpha of 128 over black: 255 * 128 / 255 = 128.
    const Colour grey128 = Colour::Rgb(128, 128, 128);
    const Colour blue = Colour::Rgb(10, 100, 200);
    const Colour green = Colour::Rgb(0, 200, 0);

    PngShape alpha;
    alpha.width = 3;
    alpha.colourType = 6;
    alpha.sample = [](int x, int, int c) {
        const int dots[3][4] = {{255, 255, 255, 0}, {255, 255, 255, 128}, {10, 100, 200, 255}};
        return dots[x][c];
    };
    PngShape palette;
    palette.width = 3;
    palette.colourType = 3;
    // Entries 0 and 2 are the same white, so only their alpha can make the first dot black and the
    // third white.
    palette.palette = std::string("\xFF\xFF\xFF\x0A\x64\xC8\xFF\xFF\xFF", 9);
    palette.trns = std::string("\x00\xFF", 2); // entry 2 has no tRNS entry: opaque
    palette.sample = [](int x, int, int) { return x; };
    PngShape keyed;
    keyed.width = 3;
    keyed.colourType = 2;
    // tRNS holds 16 bits a channel even at a depth of 8, so 255 is written as 00 FF.
    keyed.trns = std::string("\x00\xFF\x00\xFF\x00\xFF", 6); // white is transparent
    keyed.sample = [](int x, int, int c) {
        return x == 1 ? (c == 0 ? 10 : c == 1 ? 100 : 200) : 255;
    };
    PngShape greyAlpha16;
    greyAlpha16.width = 2;
    greyAlpha16.colourType = 4;
    greyAlpha16.depth = 16;
    // The second alpha, 0x80FF, has 0x80 = 128 as its high byte, so white comes out as the same
    // grey as in the 8-bit case.
    greyAlpha16.sample = [](int x, int, int c) { return c == 0 ? 0xFFFF : x == 0 ? 0 : 0x80FF; };
    GifSpec gif;
    gif.width = 3;
    gif.palette = {0xFFFFFF, 0x00C800, 0x0A64C8, 0x000000};
    gif.indices = {0, 1, 2};
    gif.transparentIndex = 0;
    // Differs from `gif` in the transparent index alone, so white in place of black at dot 0 can
    // have no other cause.
    GifSpec gifOpaque = gif;
    gifOpaque.transparentIndex = -1;
    GifSpec hugeGif;
    hugeGif.width = 10;
    hugeGif.height = 1;
    hugeGif.palette = {0, 0, 0, 0};
    hugeGif.indices.assign(10, 0);
    // The screen is only 10 dots wide, so the refusal has to come from the frame's own width. The
    // height is not set and follows the screen's 1, hence the 16400 x 1 in the warning.
    hugeGif.frameWidth = 16400;
    // The literal is split because a, b and c are hex digits and would be read as part of \x03.
    // The length of 7 keeps the closing zero byte.
    hugeGif.beforeFrame = std::string("\x21\xFE\x03"
                                      "abc\x00",
                                      7); // a comment first

    test::ScratchDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Colour> dots;         // the icon's, row by row; empty: refused, size 0
        std::vector<std::string> warning; // parts of the warning; empty: none
    };
    // Two limits are tried apart. 16400 x 1000 is just 16.4 million dots but has a side over
    // 16384; 8000 x 6000 keeps within that side but has 48 million dots, above 8192 x 4096 =
    // 33554432.
    const Case cases[] = {
        {"PNG with white hidden under transparent dots",
         PngBytes(alpha),
         {kBlack, grey128, blue},
         {}},
        {"palette PNG with tRNS", PngBytes(palette), {kBlack, blue, kWhite}, {}},
        {"RGB PNG with a tRNS colour", PngBytes(keyed), {kBlack, blue, kBlack}, {}},
        {"16-bit grey and alpha PNG", PngBytes(greyAlpha16), {kBlack, grey128}, {}},
        {"GIF with a transparent index", GifBytes(gif), {kBlack, green, blue}, {}},
        {"GIF without one keeps its colours", GifBytes(gifOpaque), {kWhite, green, blue}, {}},
        {"PNG wider than 16384",
         test::PngHeaderOnly(16400, 1000),
         {},
         {"16400 x 1000 dots", "more than 16384"}},
        {"BMP of 48 megapixels",
         test::BmpHeaderOnly(8000, 6000, 100),
         {},
         {"8000 x 6000 dots (48.0 megapixels)", "8192 x 4096"}},
        {"JPEG of 48 megapixels behind a long segment",
         test::JpegHeaderOnly(8000, 6000, 60000),
         {},
         {"8000 x 6000 dots", "8192 x 4096"}},
        {"GIF frame wider than 16384", GifBytes(hugeGif), {}, {"16400 x 1 dots"}},
        {"PNG that claims no width", test::PngHeaderOnly(0, 5), {}, {"0 x 5", "damaged"}},
        {"damaged JPEG", BogusHuffmanJpeg(dir), {}, {"JPEG data is damaged"}},
        {"text", "just some text", {}, {"not a BMP, GIF, JPEG or PNG picture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The suffix names no format, so the reader has only the content to go by.
        dir.Write("icon.pic", c.bytes);
        const std::string file = dir.File("icon.pic");
        AmpSettingRecord r;
        PictureReport report;
        EXPECT_EQ(LoadIcon(r, 0, file, &report), !c.dots.empty());
        if (c.dots.empty()) {
            EXPECT_EQ(r.iconSizes[0].width + r.iconSizes[0].height, 0);
            EXPECT_EQ(r.iconPixels[0], kBlack);
        } else {
            // The pictures are one row high and narrower than an icon slot, so nothing is cut and
            // the product is the number of dots listed.
            EXPECT_EQ(r.iconSizes[0].width * r.iconSizes[0].height,
                      static_cast<int>(c.dots.size()));
            for (std::size_t i = 0; i < c.dots.size(); ++i)
                EXPECT_EQ(r.iconPixels[i], c.dots[i]) << "dot " << i;
        }
        if (c.warning.empty()) {
            EXPECT_TRUE(report.Empty());
            continue;
        }
        // Has to stop the test on failure, since the lines after it use the first warning.
        ASSERT_EQ(report.Warnings().size(), 1u);
        EXPECT_EQ(report.Warnings()[0].file, file);
        for (const std::string& part : c.warning)
            EXPECT_NE(report.Warnings()[0].reason.find(part), std::string::npos)
                << report.Warnings()[0].reason;
    }
}

// The JPEG library's messages used to go to stderr whatever the toolkit's
// logging said; they belong in the report, next to the file they are about.
TEST(PictureConvert, DamagedJpegsPrintNothingAndAreReported) {
    test::ScratchDir dir;
    dir.Write("bogus.jpg", BogusHuffmanJpeg(dir));
    std::string cut = ReadBytes(WritePicture(dir, "whole.jpg", 40, 30, wxBITMAP_TYPE_JPEG));
    // Cut in the middle of the picture data: the top rows arrive.
    const std::size_t data = cut.find("\xFF\xDA");
    ASSERT_NE(data, std::string::npos);
    // Half of what follows the start-of-scan marker is kept, so the headers and tables stay whole.
    // If the marker were at 600 of 1000 bytes, 800 would remain.
    dir.Write("cut.jpg", cut.substr(0, data + (cut.size() - data) / 2));
    AmpSettingRecord r;
    PictureReport report;
    // Both start as the opposite of what is expected, so the checks cannot pass unless the loads
    // really ran.
    bool bogusLoaded = true, cutLoaded = false;
    // The bogus file is loaded first, and the warnings are looked up in that order below.
    const std::string printed = StderrOf([&] {
        bogusLoaded = LoadIcon(r, 0, dir.File("bogus.jpg"), &report);
        cutLoaded = LoadGlyph(r, 0, true, dir.File("cut.jpg"), &report);
    });
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(bogusLoaded);
    EXPECT_TRUE(cutLoaded) << "a cut JPEG still shows what arrived";
    ASSERT_FALSE(report.Empty());
    EXPECT_EQ(report.Warnings()[0].file, dir.File("bogus.jpg"));
#if VARNEL_HAVE_LIBJPEG
    // Read by the library directly, the report has its own words, and the
    // damage it got past too.
    ASSERT_EQ(report.Warnings().size(), 2u);
    EXPECT_NE(report.Warnings()[0].reason.find("Bogus Huffman table definition"),
              std::string::npos);
    EXPECT_EQ(report.Warnings()[1].file, dir.File("cut.jpg"));
    EXPECT_NE(report.Warnings()[1].reason.find("Premature end of JPEG file"), std::string::npos)
        << report.Warnings()[1].reason;
#endif
}

TEST(PictureConvert, AFileOverSixtyFourMebibytesIsRefusedUnread) {
    test::ScratchDir dir;
    // 72 MB of which only the header is written: the rest is a hole, and
    // would read as a valid, very long BMP.
    dir.Write("big.bmp", test::BmpHeaderOnly(4000, 6000, 0));
    // 4000 * 6000 * 3 + 54 = 72000054, exactly the length such a BMP should have. Its 24 million
    // dots are below the limit of 8192 x 4096, so only the length of the file can get it refused.
    ASSERT_EQ(::truncate(dir.File("big.bmp").c_str(), 72000054), 0);
    PictureSlot slot(kBackgroundDots);
    PictureReport report;
    EXPECT_FALSE(LoadBackground(dir.File("big.bmp"), slot, &report));
    // 72000054 / 1048576 is 68.66, shown as 68.7; the limit of 64 MiB is 67108864 bytes.
    ASSERT_EQ(report.Warnings().size(), 1u);
    EXPECT_NE(report.Warnings()[0].reason.find("68.7 MiB"), std::string::npos)
        << report.Warnings()[0].reason;
    EXPECT_NE(report.Warnings()[0].reason.find("more than 64 MiB"), std::string::npos);
}

TEST(PictureConvert, EveryRefusedSlotIsReportedOnceAndMissingFilesAreNot) {
    test::ScratchDir dir;
    dir.Write("huge.png", test::PngHeaderOnly(20000, 20000));
    AmpSettingRecord r;
    r.startupImageFile = dir.File("huge.png");
    r.operationImageFile = dir.File("huge.png");
    // A missing file means a slot without a picture, which is not worth a warning, so this one
    // must not add a fourth.
    r.changeImageFile = dir.File("missing.png");
    r.accentImageFile = dir.File("huge.png");
    PictureReport report;
    ConvertAllPictures(r, &report);
    // The default glyphs, bars and icons are fine; three slots name the
    // refused file.
    ASSERT_EQ(report.Warnings().size(), 3u);
    // Warnings are counted by slot, not by file: the same name comes up three times.
    for (const PictureWarning& w : report.Warnings())
        EXPECT_EQ(w.file, dir.File("huge.png"));
}

TEST(PictureConvert, OneFileForEverySlotIsDecodedOnceAndAChangedOneAgain) {
    // Stored uncompressed, so other dots keep the file's size.
    auto png = [](int shift) {
        test::PngShape layout;
        layout.width = 170;
        layout.height = 130;
        layout.sample = [shift](int x, int y, int c) {
            Colour s = Source(x + shift, y);
            return c == 0 ? s.r : c == 1 ? s.g : s.b;
        };
        return test::PngBytes(layout);
    };
    test::ScratchDir dir;
    dir.Write("bg.png", png(0));
    const std::string file = dir.File("bg.png");
    PictureCache& cache = PictureCache::Shared();
    // Other tests in the same process may have used the shared cache already, so only differences
    // from here on mean anything.
    const PictureCache::Counts before = cache.GetCounts();
    AmpSettingRecord r;
    ASSERT_TRUE(LoadBackground(file, r.startupPixels));
    ASSERT_TRUE(LoadBackground(file, r.operationPixels));
    ASSERT_TRUE(LoadIcon(r, 3, file));
    ASSERT_TRUE(LoadMeterBar(r, 0, file));
    const PictureCache::Counts after = cache.GetCounts();
    // The cache keeps a separate decoding for each view, so one read for four loads also shows
    // that the background, the icon and the bar ask for the same view, though they cut different
    // sizes from it.
    EXPECT_EQ(after.reads - before.reads, 1u);
    EXPECT_EQ(after.hits - before.hits, 3u);
    // Row 1, column 1 of a display 160 dots wide: 160 + 1.
    EXPECT_EQ(r.operationPixels[161], Source(1, 1));

    // Same name, same size, other dots, a new modification time: read again.
    const auto sizeBefore = std::filesystem::file_size(file);
    dir.Write("bg.png", png(1));
    ASSERT_EQ(std::filesystem::file_size(file), sizeBefore);
    // Set by hand because the size is unchanged and a rewrite within one tick of the file system's
    // clock could keep the old time.
    const timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_TRUE(LoadBackground(file, r.operationPixels));
    // The new file is shifted by one column, so the same dot now comes from x = 2; Source(1, 1)
    // here would be the old decoding.
    EXPECT_EQ(r.operationPixels[161], Source(2, 1));
    EXPECT_EQ(cache.GetCounts().reads - after.reads, 1u);
}
