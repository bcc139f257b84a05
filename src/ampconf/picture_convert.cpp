#include "ampconf/picture_convert.h"

#include "ampconf/gif_decoder.h"
#include "ampconf/picture_path.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>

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
    int w = std::min(picture.width, maxWidth);
    int h = std::min(picture.height, maxHeight);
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

// Picture files are small; anything this large is not a picture for the
// amplifier and is not read.
constexpr std::size_t kMaxPictureFileBytes = 64u << 20;
// The decoders allocate the whole picture from the size its header claims,
// before reading any dots; a few bytes could otherwise ask for gigabytes.
constexpr uint32_t kMaxPictureSide = 16384;
constexpr uint64_t kMaxPictureDots = 8192u * 4096u;

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
    // A directory, a device or a pipe is no picture, and reading one could
    // block or never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes.clear();
    unsigned char chunk[65536];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (bytes.size() + n > kMaxPictureFileBytes) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok;
}

uint32_t Be16(const unsigned char* p) {
    return (uint32_t(p[0]) << 8) | p[1];
}
uint32_t Be32(const unsigned char* p) {
    return (Be16(p) << 16) | Be16(p + 2);
}
uint32_t Le16(const unsigned char* p) {
    return (uint32_t(p[1]) << 8) | p[0];
}
uint32_t Le32(const unsigned char* p) {
    return (Le16(p + 2) << 16) | Le16(p);
}

bool SizeAcceptable(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
           w * h <= kMaxPictureDots;
}

bool JpegSizeAcceptable(const std::vector<unsigned char>& b) {
    std::size_t pos = 2;
    while (pos + 4 <= b.size()) {
        if (b[pos] != 0xFF)
            return false;
        unsigned char marker = b[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        uint32_t length = Be16(&b[pos + 2]);
        bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (pos + 9 > b.size())
                return false;
            return SizeAcceptable(Be16(&b[pos + 7]), Be16(&b[pos + 5]));
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return false;
        pos += 2 + length;
    }
    return false;
}

// Tells the format from the file's first bytes (only the four formats the
// amplifier's pictures come in) and refuses sizes no display picture has.
bool CheckPictureHeader(const std::vector<unsigned char>& b, wxBitmapType& type) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 24 && std::equal(kPng, kPng + 8, b.begin())) {
        type = wxBITMAP_TYPE_PNG;
        return SizeAcceptable(Be32(&b[16]), Be32(&b[20]));
    }
    if (b.size() >= 6 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
        type = wxBITMAP_TYPE_GIF; // decoded by our own reader, which checks sizes itself
        return true;
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        type = wxBITMAP_TYPE_JPEG;
        return JpegSizeAcceptable(b);
    }
    if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
        type = wxBITMAP_TYPE_BMP;
        uint32_t header = Le32(&b[14]);
        if (header == 12)
            return SizeAcceptable(Le16(&b[18]), Le16(&b[20]));
        int32_t w = static_cast<int32_t>(Le32(&b[18]));
        int32_t h = static_cast<int32_t>(Le32(&b[22]));
        if (w <= 0 || h == INT32_MIN)
            return false;
        return SizeAcceptable(static_cast<uint64_t>(w), static_cast<uint64_t>(h < 0 ? -h : h));
    }
    return false;
}

} // namespace

void InitPictureDecoders() {
    static std::once_flag once;
    std::call_once(once, [] {
        // wxInitAllImageHandlers leaves BMP to the image module, which only a
        // running wx application initialises; varnelctl and the tests have
        // none. Checks keep a second registration from being reported.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG) || !wxImage::FindHandler(wxBITMAP_TYPE_JPEG) ||
            !wxImage::FindHandler(wxBITMAP_TYPE_GIF))
            wxInitAllImageHandlers();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
            wxImage::AddHandler(new wxBMPHandler);
    });
}

bool DecodePicture(const std::string& storedPath, DecodedPicture& out) {
    out = DecodedPicture{};
    std::string path = ResolvePicturePath(storedPath);
    if (path.empty())
        return false;
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    if (!CheckPictureHeader(bytes, type))
        return false;
    if (type == wxBITMAP_TYPE_GIF) {
        if (DecodeGif(bytes.data(), bytes.size(), kMaxPictureDots, out.width, out.height, out.dots))
            return true;
        out = DecodedPicture{};
        return false;
    }
    InitPictureDecoders();
    wxImage image;
    {
        // A damaged file is an ordinary outcome here, not something to pop up
        // a log window for.
        wxLogNull quiet;
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        if (!image.LoadFile(stream, type) || !image.IsOk())
            return false;
    }
    int w = image.GetWidth();
    int h = image.GetHeight();
    const unsigned char* rgb = image.GetData();
    if (w <= 0 || h <= 0 || rgb == nullptr)
        return false;
    out.width = w;
    out.height = h;
    out.dots.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < out.dots.size(); ++i)
        out.dots[i] = Colour::Rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return true;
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
    if (height < width && width > kAccentMaxSide) {
        height = height * kAccentMaxSide / width;
        width = kAccentMaxSide;
    } else if (height >= width && height > kAccentMaxSide) {
        width = width * kAccentMaxSide / height;
        height = kAccentMaxSide;
    }
}

bool LoadBackground(const std::string& storedPath, PictureSlot& slot) {
    DecodedPicture picture;
    if (!DecodePicture(storedPath, picture)) {
        FillBlack(slot, 0, kBackgroundDots);
        return false;
    }
    const Colour white = Colour::Rgb(255, 255, 255);
    for (int y = 0; y < kDisplayHeight; ++y) {
        for (int x = 0; x < kDisplayWidth; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * kDisplayWidth + x;
            if (i >= slot.size())
                return true;
            slot[i] = (x < picture.width && y < picture.height) ? picture.At(x, y) : white;
        }
    }
    return true;
}

bool LoadAccent(AmpSettingRecord& record, const std::string& storedPath) {
    DecodedPicture picture;
    if (!DecodePicture(storedPath, picture)) {
        record.accentWidth = 0;
        record.accentHeight = 0;
        return false;
    }
    int w = picture.width;
    int h = picture.height;
    FitAccentSize(w, h);
    if (w <= 0 || h <= 0) {
        // Scaled to nothing (a 100 x 1 line): no accent at all.
        record.accentWidth = 0;
        record.accentHeight = 0;
        return true;
    }
    for (int y = 0; y < h; ++y) {
        int sy = static_cast<int>(static_cast<long long>(y) * picture.height / h);
        for (int x = 0; x < w; ++x) {
            int sx = static_cast<int>(static_cast<long long>(x) * picture.width / w);
            std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (i < record.accentPixels.size())
                record.accentPixels[i] = picture.At(sx, sy);
        }
    }
    record.accentWidth = w;
    record.accentHeight = h;
    return true;
}

bool LoadGlyph(AmpSettingRecord& record, int glyph, bool large, const std::string& storedPath) {
    if (glyph < 0 || glyph >= kGlyphCount)
        return false;
    GlyphSize& size = record.glyphSizes[glyph];
    int32_t& width = large ? size.largeWidth : size.smallWidth;
    int32_t& height = large ? size.largeHeight : size.smallHeight;
    PictureSlot& slot = large ? record.largeGlyphPixels : record.smallGlyphPixels;
    std::size_t slotDots = large ? kLargeGlyphSlotDots : kSmallGlyphSlotDots;
    std::size_t start = slotDots * glyph;
    DecodedPicture picture;
    if (!DecodePicture(storedPath, picture)) {
        width = height = 0;
        FillBlack(slot, start, slotDots);
        return false;
    }
    StorePacked(picture, large ? kLargeGlyphMaxSide : kSmallGlyphMaxWidth,
                large ? kLargeGlyphMaxSide : kSmallGlyphMaxHeight, slot, start, slotDots, width,
                height);
    return true;
}

void LoadGlyphs(AmpSettingRecord& record, int suffixIndex) {
    for (int i = 0; i < kGlyphCount; ++i) {
        LoadGlyph(record, i, false, GlyphFileName(record.fontDirectory, i, false, suffixIndex));
        LoadGlyph(record, i, true, GlyphFileName(record.fontDirectory, i, true, suffixIndex));
    }
}

bool LoadMeterBar(AmpSettingRecord& record, int bar, const std::string& storedPath) {
    if (bar != 0 && bar != 1)
        return false;
    int32_t& width = bar == 0 ? record.meterBarHWidth : record.meterBarVWidth;
    int32_t& height = bar == 0 ? record.meterBarHHeight : record.meterBarVHeight;
    std::size_t start = bar == 0 ? 0 : kMeterBarVStart;
    DecodedPicture picture;
    if (!DecodePicture(storedPath, picture)) {
        width = height = 0;
        FillBlack(record.meterPixels, start, kMeterBarSlotDots);
        return false;
    }
    bool portrait = picture.width < picture.height;
    StorePacked(picture, portrait ? kMeterBarShortSide : kMeterBarLongSide,
                portrait ? kMeterBarLongSide : kMeterBarShortSide, record.meterPixels, start,
                kMeterBarSlotDots, width, height);
    return true;
}

bool LoadIcon(AmpSettingRecord& record, int slot, const std::string& storedPath) {
    if (slot < 0 || slot >= kIconSlotCount)
        return false;
    IconSize& size = record.iconSizes[slot];
    std::size_t start = kIconSlotDots * slot;
    DecodedPicture picture;
    if (!DecodePicture(storedPath, picture)) {
        size.width = size.height = 0;
        FillBlack(record.iconPixels, start, kIconSlotDots);
        return false;
    }
    StorePacked(picture, kIconMaxWidth, kIconMaxHeight, record.iconPixels, start, kIconSlotDots,
                size.width, size.height);
    return true;
}

void LoadIcons(AmpSettingRecord& record) {
    for (int i = 0; i < kIconsInUse; ++i)
        LoadIcon(record, i, IconFileName(record.indicatorDirectory, i, record.indicatorSuffix));
}

void ConvertAllPictures(AmpSettingRecord& record) {
    LoadBackground(record.startupImageFile, record.startupPixels);
    LoadBackground(record.operationImageFile, record.operationPixels);
    LoadBackground(record.changeImageFile, record.changePixels);
    LoadAccent(record, record.accentImageFile);
    LoadGlyphs(record, record.fontSuffix);
    LoadMeterBar(record, 0, record.meterBarHFile);
    LoadMeterBar(record, 1, record.meterBarVFile);
    LoadIcons(record);
}

} // namespace varnel
