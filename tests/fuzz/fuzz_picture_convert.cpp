// Arbitrary bytes as a picture: the header check, each reader for the views
// the slots use, then the file converted into every kind of slot and drawn.
// Nothing may crash or touch a dot outside its slot (the slots are heap
// blocks of exactly their size, so AddressSanitizer sees any overrun).
#include "ampconf/amp_setting_record.h"
#include "ampconf/display_renderer.h"
#include "ampconf/picture_cache.h"
#include "ampconf/picture_convert.h"
#include "ampconf/picture_decoder.h"
#include "ampconf/picture_header.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace varnel;

namespace {

std::string TempFile() {
    static std::string path;
    if (path.empty()) {
        char pattern[] = "/tmp/fuzz-picture-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        path = pattern;
    }
    return path;
}

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024)
        return 0;

    // The header alone: what it claims is never trusted beyond the limits.
    const PictureHeader header = ReadPictureHeader(data, size);
    const bool sizeAccepted =
        header.format != PictureFormat::Unknown && PictureSizeProblem(header).empty();
    Check(!sizeAccepted || (header.width <= kMaxPictureSide && header.height <= kMaxPictureSide &&
                            header.width * header.height <= kMaxPictureDots));
    for (const PictureView& view : {PictureView::TopLeft(160, 160), PictureView::FitSquare(24)}) {
        const PictureRead read = ReadPictureBytes(data, size, view);
        const DecodedPicture& p = read.picture;
        Check(!read.Ok() || sizeAccepted);
        Check(p.dots.size() == static_cast<std::size_t>(p.keptWidth) * p.keptHeight);
        Check(p.keptWidth <= view.maxWidth && p.keptHeight <= view.maxHeight);
        Check(read.Ok() || !read.problem.empty());
    }

    const std::string path = TempFile();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    // The same file is rewritten for every input, maybe within one tick of
    // the clock: nothing of the last input may be taken for this one.
    PictureCache::Shared().Clear();
    static AmpSettingRecord record;
    AmpSettingRecord& r = record;
    LoadBackground(path, r.operationPixels);
    LoadAccent(r, path);
    LoadGlyph(r, 0, false, path);
    LoadGlyph(r, 12, true, path);
    LoadIcon(r, 19, path);
    LoadMeterBar(r, 0, path);
    LoadMeterBar(r, 1, path);

    // What the record now claims must fit the slots it describes.
    Check(r.accentWidth >= 0 && r.accentHeight >= 0 && r.accentWidth <= kAccentMaxSide &&
          r.accentHeight <= kAccentMaxSide);
    Check(r.glyphSizes[0].smallWidth <= kSmallGlyphMaxWidth &&
          r.glyphSizes[0].smallHeight <= kSmallGlyphMaxHeight);
    Check(r.glyphSizes[12].largeWidth <= kLargeGlyphMaxSide &&
          r.glyphSizes[12].largeHeight <= kLargeGlyphMaxSide);
    Check(r.iconSizes[19].width <= kIconMaxWidth && r.iconSizes[19].height <= kIconMaxHeight);
    Check(static_cast<std::size_t>(r.meterBarHWidth) * r.meterBarHHeight <= kMeterBarSlotDots);
    Check(static_cast<std::size_t>(r.meterBarVWidth) * r.meterBarVHeight <= kMeterBarSlotDots);

    // Draw with what came out, bars in every orientation.
    DisplayBuffer buffer;
    DisplayState state;
    state.volumeDb = size % 2 ? 10 : -121;
    FillBackground(buffer, 2, Colour{}, r.operationPixels);
    DrawVolume(buffer, r, 80, 64, 0, false);
    DrawVolume(buffer, r, 80, 64, -120, true);
    DrawIcon(buffer, r, 19, 80, 0);
    DrawAccent(buffer, r, 80, 64, 0.5);
    for (bool vertical : {false, true}) {
        r.meterBarHEnable = vertical;
        r.meterBarVEnable = !vertical;
        DrawMeter(buffer, r, vertical, 80, 64, 32, state.volumeDb);
        DrawMeter(buffer, r, !vertical, 80, 64, 32, state.volumeDb);
    }
    return 0;
}
