/*
 * Fills an amplifier record's fixed dot slots and size fields from the picture files it names. A
 * loader fetches its file through the shared cache, cuts or scales it to the slot's limits and
 * stores the kept size; a failed fetch blanks the slot or its size, unless the dots came from a
 * definition file under the same name, which are left alone. Source numbers tie this together:
 * they index the loadedFromDefinition marks, which MarkLoadedFromDefinition sets from the names,
 * the loaders check and then clear, and KeptWithoutSource reads.
 */
#include "ampconf/picture_convert.h"

#include "ampconf/picture_cache.h"
#include "ampconf/picture_path.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace varnel {

namespace {

// The index is the glyph number, which also picks the size entry and the place in the slot, so a
// changed order would load files into the wrong glyphs.
const char* const kGlyphNames[kGlyphCount] = {"0", "1", "2", "3", "4",  "5",       "6",
                                              "7", "8", "9", "-", "db", "infinity"};

// Indexed by icon slot, as the glyph names are by glyph; slots from kIconsInUse on have no file
// name.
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
    // The sizes are unsigned, so the inner min keeps the subtraction from wrapping when start lies
    // past the slot's end.
    capacity = std::min(capacity, slot.size() - std::min(start, slot.size()));
    // A picture with more dots than the capacity is dropped whole, not cut further: its size
    // becomes 0 x 0 and no dot is written.
    if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * h > capacity)
        w = h = 0;
    // Rows follow each other at the kept width, not at the slot's limit: with w = 10, dot (3, 2)
    // goes to start + 23. A reader needs the stored width to find the rows again.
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
// The view is part of the cache key, so a file used both as accent and in another slot is decoded
// once for each view.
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
    // The returned pointer shares ownership, so the dots stay alive for the caller even if the
    // cache drops the entry meanwhile.
    return read->Ok() ? read : nullptr;
}

// True when the source's dots came from a definition file under this very
// name, so a conversion that cannot read the file leaves them and the size.
bool KeepsDefinitionDots(const AmpSettingRecord& record, int source, const std::string& name) {
    // An empty mark means the dots did not come from a definition. Comparing names ends the
    // protection as soon as the setting names another file.
    const std::string& loaded = record.loadedFromDefinition[static_cast<std::size_t>(source)];
    return !loaded.empty() && loaded == name;
}

// Call this only after KeepsDefinitionDots has been asked, since it erases the mark that the check
// reads.
void Converted(AmpSettingRecord& record, int source) {
    record.loadedFromDefinition[static_cast<std::size_t>(source)].clear();
}

} // namespace

bool DecodePicture(const std::string& storedPath, DecodedPicture& out, PictureReport* report) {
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, PictureView::Whole(), report);
    // On failure out is reset, so a caller reusing the object never sees the previous picture.
    out = read ? read->picture : DecodedPicture{};
    return read != nullptr;
}

// An index outside 0 to 3 falls back to ".bmp"; 2 gives ".jpg".
const char* PictureSuffix(int suffixIndex) {
    static const char* const kSuffixes[] = {".bmp", ".gif", ".jpg", ".png"};
    if (suffixIndex < 0 || suffixIndex > 3)
        return kSuffixes[0];
    return kSuffixes[suffixIndex];
}

// Large glyph 11 with suffix 3 in directory "F" gives "F\Ldb.png". The text must stay exactly
// reproducible, because the definition marks are compared with it as strings. A glyph out of range
// gives an empty name.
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

// Takes the same side limit as kAccentView; change both together.
void FitAccentSize(int& width, int& height) {
    FitInSquare(width, height, kAccentMaxSide);
}

bool LoadBackground(const std::string& storedPath, PictureSlot& slot, PictureReport* report) {
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, kCornerView, report);
    if (!read) {
        // A background has no size field to say "no picture", so a failed one is filled with
        // black.
        FillBlack(slot, 0, kBackgroundDots);
        return false;
    }
    const DecodedPicture& picture = read->picture;
    const Colour white = Colour::Rgb(255, 255, 255);
    for (int y = 0; y < kDisplayHeight; ++y) {
        for (int x = 0; x < kDisplayWidth; ++x) {
            // Rows are a full display width apart, whatever the picture's size. A 100 x 50 picture
            // fills columns 0 to 99 of rows 0 to 49, and the rest turns white.
            std::size_t i = static_cast<std::size_t>(y) * kDisplayWidth + x;
            if (i >= slot.size())
                return true;
            slot[i] = (x < picture.keptWidth && y < picture.keptHeight) ? picture.At(x, y) : white;
        }
    }
    return true;
}

bool LoadBackground(AmpSettingRecord& record, int source, PictureReport* report) {
    PictureSlot* slot = source == kSourceStartup     ? &record.startupPixels
                        : source == kSourceOperation ? &record.operationPixels
                        : source == kSourceChange    ? &record.changePixels
                                                     : nullptr;
    // A source that is no background is turned away before any mark or dot changes.
    if (!slot)
        return false;
    const std::string name = PictureSourceName(record, source);
    // Only marked dots need this early fetch: if it fails they are kept and the mark stays. If it
    // succeeds, the load below fetches the same path and view again, which the cache can normally
    // answer.
    if (KeepsDefinitionDots(record, source, name) && !Fetch(name, kCornerView, report))
        return false;
    Converted(record, source);
    return LoadBackground(name, *slot, report);
}

bool LoadAccent(AmpSettingRecord& record, const std::string& storedPath, PictureReport* report) {
    // The view is the scaled picture itself.
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, kAccentView, report);
    if (!read && KeepsDefinitionDots(record, kSourceAccent, storedPath))
        return false;
    Converted(record, kSourceAccent);
    // The size is zeroed first, so each early return below leaves "no accent"; the old dots may
    // stay in the slot, but no size counts them.
    record.accentWidth = 0;
    record.accentHeight = 0;
    if (!read)
        return false;
    const DecodedPicture& picture = read->picture;
    const int w = picture.keptWidth;
    const int h = picture.keptHeight;
    if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * h > record.accentPixels.size())
        return true; // scaled to nothing (a 100 x 1 line): no accent at all
    // The straight copy counts on the dots being exactly w * h colours packed w to a row, as only
    // that number was checked against the slot.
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
    // Each glyph owns a fixed stretch of the shared slot, so glyph 3 starts at 3 * slotDots
    // however small the ones before it are.
    std::size_t start = slotDots * glyph;
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, kCornerView, report);
    const int source = (large ? kSourceLargeGlyph : kSourceSmallGlyph) + glyph;
    if (!read && KeepsDefinitionDots(record, source, storedPath))
        return false;
    // From here the stretch no longer holds definition dots, whether the file fills it or the
    // failure below blanks it.
    Converted(record, source);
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

// Names are built with the suffix passed in, while the marks use record.fontSuffix. If the two
// differ, say "F\S0.png" against a mark of "F\S0.bmp", the mark does not match and an unreadable
// file blanks the glyph.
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
    // Both bars live in meterPixels; bar 1 begins at kMeterBarVStart, and neither may write more
    // than kMeterBarSlotDots.
    std::size_t start = bar == 0 ? 0 : kMeterBarVStart;
    std::shared_ptr<const PictureRead> read = Fetch(storedPath, kCornerView, report);
    if (!read && KeepsDefinitionDots(record, kSourceMeterBar + bar, storedPath))
        return false;
    Converted(record, kSourceMeterBar + bar);
    if (!read) {
        width = height = 0;
        FillBlack(record.meterPixels, start, kMeterBarSlotDots);
        return false;
    }
    // Portrait or landscape by the whole picture, not the part kept.
    const DecodedPicture& picture = read->picture;
    // A 200 x 400 picture comes back as a 160 x 160 corner, which alone would pass for landscape;
    // its full size makes it portrait, cut to at most 32 x 160. A square picture counts as
    // landscape. The picture decides this, not the bar number.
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
    // The reserved slots have no source of their own.
    if (slot < kIconsInUse) {
        if (!read && KeepsDefinitionDots(record, kSourceIcon + slot, storedPath))
            return false;
        Converted(record, kSourceIcon + slot);
    }
    // A reserved slot has no mark to protect it, so a failed read always blanks it.
    if (!read) {
        size.width = size.height = 0;
        FillBlack(record.iconPixels, start, kIconSlotDots);
        return false;
    }
    StorePacked(read->picture, kIconMaxWidth, kIconMaxHeight, record.iconPixels, start,
                kIconSlotDots, size.width, size.height);
    return true;
}

// Reserved slots are left as they are. The names match those PictureSourceName builds, so marks
// set from it protect the icons here.
void LoadIcons(AmpSettingRecord& record, PictureReport* report) {
    for (int i = 0; i < kIconsInUse; ++i)
        LoadIcon(record, i, IconFileName(record.indicatorDirectory, i, record.indicatorSuffix),
                 report);
}

// Results are ignored so that one bad file does not stop the rest; problems reach the caller
// through the report. Names are passed as references into the record being changed, which works
// because the loaders write only dots, sizes and marks, never the name fields.
void ConvertAllPictures(AmpSettingRecord& record, PictureReport* report) {
    LoadBackground(record, kSourceStartup, report);
    LoadBackground(record, kSourceOperation, report);
    LoadBackground(record, kSourceChange, report);
    LoadAccent(record, record.accentImageFile, report);
    LoadGlyphs(record, record.fontSuffix, report);
    LoadMeterBar(record, 0, record.meterBarHFile, report);
    LoadMeterBar(record, 1, record.meterBarVFile, report);
    LoadIcons(record, report);
}

// Must give the same text the loaders are handed for that source, or marks made from it would stop
// matching. An unknown source gives an empty name.
std::string PictureSourceName(const AmpSettingRecord& record, int source) {
    if (source == kSourceStartup)
        return record.startupImageFile;
    if (source == kSourceOperation)
        return record.operationImageFile;
    if (source == kSourceChange)
        return record.changeImageFile;
    if (source == kSourceAccent)
        return record.accentImageFile;
    // Small glyphs, large glyphs and meter bars follow each other in the numbering, so one range
    // test covers both fonts: kSourceLargeGlyph + 11 becomes large glyph 11.
    if (source >= kSourceSmallGlyph && source < kSourceMeterBar) {
        const bool large = source >= kSourceLargeGlyph;
        const int glyph = source - (large ? kSourceLargeGlyph : kSourceSmallGlyph);
        return GlyphFileName(record.fontDirectory, glyph, large, record.fontSuffix);
    }
    if (source == kSourceMeterBar)
        return record.meterBarHFile;
    if (source == kSourceMeterBar + 1)
        return record.meterBarVFile;
    if (source >= kSourceIcon && source < kPictureSourceCount)
        return IconFileName(record.indicatorDirectory, source - kSourceIcon,
                            record.indicatorSuffix);
    return {};
}

// Call it once the record holds both the definition's dots and its final names, as the current
// name is what gets stored. Sources past the last are skipped, but firstSource must not be
// negative. A source without a name gets an empty mark and so no protection.
void MarkLoadedFromDefinition(AmpSettingRecord& record, int firstSource, int count) {
    for (int source = firstSource; source < firstSource + count && source < kPictureSourceCount;
         ++source)
        record.loadedFromDefinition[static_cast<std::size_t>(source)] =
            PictureSourceName(record, source);
}

std::vector<std::string> KeptWithoutSource(const AmpSettingRecord& record) {
    std::vector<std::string> names;
    for (int source = 0; source < kPictureSourceCount; ++source) {
        const std::string& name = record.loadedFromDefinition[static_cast<std::size_t>(source)];
        // Read through the view the conversion uses, so it finds the file cached.
        const PictureView& view = source == kSourceAccent ? kAccentView : kCornerView;
        // A mark whose name no longer matches the setting is passed over, since those dots would
        // not be kept. The fetch gets no report, so asking this adds no problems to one. Two
        // sources sharing a file list its name twice.
        if (!name.empty() && name == PictureSourceName(record, source) &&
            !Fetch(name, view, nullptr))
            names.push_back(name);
    }
    return names;
}

} // namespace varnel
