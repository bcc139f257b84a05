#include "ampconf/picture_convert.h"

#include "ampconf/picture_cache.h"
#include "ampconf/picture_path.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace varnel {

namespace {

const char* const kGlyphNames[kGlyphCount] = {"0", "1", "2", "3", "4",  "5",       "6",
                                              "7", "8", "9", "-", "db", "infinity"};

const char* const kIconNames[kIconsInUse] = {"44.1",   "88.2",     "176.4",  "48",       "96",
                                             "192",    "kHz",      "USB",    "SPDIF",    "ANALOG",
                                             "normal", "overcurr", "online", "download", "offline"};

// Writes the top-left part of a picture (at most maxWidth x maxHeight) packed
// with its kept width into the slot from `start`, never beyond `capacity`
// colours. Returns the kept size.
void StorePacked(const DecodedPicture& picture, int maxWidth, int maxHeight, PictureSlot& slot,
                 std::size_t start, std::size_t capacity, int32_t& keptWidth, int32_t& keptHeight) {
    int w = std::min(picture.keptWidth, maxWidth);
    int h = std::min(picture.keptHeight, maxHeight);
    if (start >= slot.size())
        w = h = 0;
    capacity = std::min(capacity, slot.size() - std::min(start, slot.size()));
    if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * h > capacity)
        w = h = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            slot[start + static_cast<std::size_t>(y) * w + x] = picture.At(x, y);
    keptWidth = w;
    keptHeight = h;
}

void FillBlack(PictureSlot& slot, std::size_t start, std::size_t count) {
    for (std::size_t i = start; i < start + count && i < slot.size(); ++i)
        slot[i] = Colour::Rgb(0, 0, 0);
}

// Every slot keeps at most this much of its picture's top-left corner (a
// vertical meter bar 32 x 160, a background 160 x 128), so one decoded
// corner serves every slot that names the same file.
const PictureView kCornerView = PictureView::TopLeft(160, 160);
const PictureView kAccentView = PictureView::FitSquare(kAccentMaxSide);

// The picture a stored path names, for the view; null when the file is
// missing, refused or undecodable (the last two told to the report). A
// picture decoded past damage is used, and the damage told.
std::shared_ptr<const PictureRead> Fetch(const std::string& storedPath, const PictureView& view,
                                         PictureReport* report) {
    const std::string path = ResolvePicturePath(storedPath);
    if (path.empty())
        return nullptr;
    std::shared_ptr<const PictureRead> read = PictureCache::Shared().Read(path, view);
    if (report && !read->problem.empty())
        report->Add(path, read->problem);
    return read->Ok() ? read : nullptr;
}

} // namespace

bool DecodePicture(const std::string& storedPath, DecodedPicture& out, PictureReport* report) {
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, PictureView::Whole(), report);
    out = read ? read->picture : DecodedPicture{};
    return read != nullptr;
}

const char* PictureSuffix(int suffixIndex) {
    static const char* const kSuffixes[] = {".bmp", ".gif", ".jpg", ".png"};
    if (suffixIndex < 0 || suffixIndex > 3)
        return kSuffixes[0];
    return kSuffixes[suffixIndex];
}

std::string GlyphFileName(const std::string& directory, int glyph, bool large, int suffixIndex) {
    if (glyph < 0 || glyph >= kGlyphCount)
        return {};
    return directory + "\\" + (large ? "L" : "S") + kGlyphNames[glyph] + PictureSuffix(suffixIndex);
}

std::string IconFileName(const std::string& directory, int slot, int suffixIndex) {
    if (slot < 0 || slot >= kIconsInUse)
        return {};
    return directory + "\\" + kIconNames[slot] + PictureSuffix(suffixIndex);
}

void FitAccentSize(int& width, int& height) {
    FitInSquare(width, height, kAccentMaxSide);
}

bool LoadBackground(const std::string& storedPath, PictureSlot& slot, PictureReport* report) {
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, kCornerView, report);
    if (!read) {
        FillBlack(slot, 0, kBackgroundDots);
        return false;
    }
    const DecodedPicture& picture = read->picture;
    const Colour white = Colour::Rgb(255, 255, 255);
    for (int y = 0; y < kDisplayHeight; ++y) {
        for (int x = 0; x < kDisplayWidth; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * kDisplayWidth + x;
            if (i >= slot.size())
                return true;
            slot[i] = (x < picture.keptWidth && y < picture.keptHeight) ? picture.At(x, y) : white;
        }
    }
    return true;
}

bool LoadAccent(AmpSettingRecord& record, const std::string& storedPath, PictureReport* report) {
    // The view is the scaled picture itself.
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, kAccentView, report);
    record.accentWidth = 0;
    record.accentHeight = 0;
    if (!read)
        return false;
    const DecodedPicture& picture = read->picture;
    const int w = picture.keptWidth;
    const int h = picture.keptHeight;
    if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * h > record.accentPixels.size())
        return true; // scaled to nothing (a 100 x 1 line): no accent at all
    std::copy(picture.dots.begin(), picture.dots.end(), record.accentPixels.begin());
    record.accentWidth = w;
    record.accentHeight = h;
    return true;
}

bool LoadGlyph(AmpSettingRecord& record, int glyph, bool large, const std::string& storedPath,
               PictureReport* report) {
    if (glyph < 0 || glyph >= kGlyphCount)
        return false;
    GlyphSize& size = record.glyphSizes[glyph];
    int32_t& width = large ? size.largeWidth : size.smallWidth;
    int32_t& height = large ? size.largeHeight : size.smallHeight;
    PictureSlot& slot = large ? record.largeGlyphPixels : record.smallGlyphPixels;
    std::size_t slotDots = large ? kLargeGlyphSlotDots : kSmallGlyphSlotDots;
    std::size_t start = slotDots * glyph;
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, kCornerView, report);
    if (!read) {
        width = height = 0;
        FillBlack(slot, start, slotDots);
        return false;
    }
    StorePacked(read->picture, large ? kLargeGlyphMaxSide : kSmallGlyphMaxWidth,
                large ? kLargeGlyphMaxSide : kSmallGlyphMaxHeight, slot, start, slotDots, width,
                height);
    return true;
}

void LoadGlyphs(AmpSettingRecord& record, int suffixIndex, PictureReport* report) {
    for (int i = 0; i < kGlyphCount; ++i) {
        LoadGlyph(record, i, false, GlyphFileName(record.fontDirectory, i, false, suffixIndex),
                  report);
        LoadGlyph(record, i, true, GlyphFileName(record.fontDirectory, i, true, suffixIndex),
                  report);
    }
}

bool LoadMeterBar(AmpSettingRecord& record, int bar, const std::string& storedPath,
                  PictureReport* report) {
    if (bar != 0 && bar != 1)
        return false;
    int32_t& width = bar == 0 ? record.meterBarHWidth : record.meterBarVWidth;
    int32_t& height = bar == 0 ? record.meterBarHHeight : record.meterBarVHeight;
    std::size_t start = bar == 0 ? 0 : kMeterBarVStart;
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, kCornerView, report);
    if (!read) {
        width = height = 0;
        FillBlack(record.meterPixels, start, kMeterBarSlotDots);
        return false;
    }
    // Portrait or landscape by the whole picture, not the part kept.
    const DecodedPicture& picture = read->picture;
    bool portrait = picture.width < picture.height;
    StorePacked(picture, portrait ? kMeterBarShortSide : kMeterBarLongSide,
                portrait ? kMeterBarLongSide : kMeterBarShortSide, record.meterPixels, start,
                kMeterBarSlotDots, width, height);
    return true;
}

bool LoadIcon(AmpSettingRecord& record, int slot, const std::string& storedPath,
              PictureReport* report) {
    if (slot < 0 || slot >= kIconSlotCount)
        return false;
    IconSize& size = record.iconSizes[slot];
    std::size_t start = kIconSlotDots * slot;
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, kCornerView, report);
    if (!read) {
        size.width = size.height = 0;
        FillBlack(record.iconPixels, start, kIconSlotDots);
        return false;
    }
    StorePacked(read->picture, kIconMaxWidth, kIconMaxHeight, record.iconPixels, start,
                kIconSlotDots, size.width, size.height);
    return true;
}

void LoadIcons(AmpSettingRecord& record, PictureReport* report) {
    for (int i = 0; i < kIconsInUse; ++i)
        LoadIcon(record, i, IconFileName(record.indicatorDirectory, i, record.indicatorSuffix),
                 report);
}

void ConvertAllPictures(AmpSettingRecord& record, PictureReport* report) {
    LoadBackground(record.startupImageFile, record.startupPixels, report);
    LoadBackground(record.operationImageFile, record.operationPixels, report);
    LoadBackground(record.changeImageFile, record.changePixels, report);
    LoadAccent(record, record.accentImageFile, report);
    LoadGlyphs(record, record.fontSuffix, report);
    LoadMeterBar(record, 0, record.meterBarHFile, report);
    LoadMeterBar(record, 1, record.meterBarVFile, report);
    LoadIcons(record, report);
}

} // namespace varnel
