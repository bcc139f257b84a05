/*
 * Draws the amplifier's screens into a DisplayBuffer from the setting record and, for the live
 * items, a DisplayState. DrawScreen and the two startup functions first call FillBackground, which
 * covers the display area, and then lay items or accent points on top, so a later drawing covers
 * or blends with an earlier one. Each picture is found through PictureIn, which checks the
 * record's sizes against the slot and hands back a view of the packed dots, empty when they do not
 * fit. Most pictures are then copied by Blit, while meters and blended accents place their dots
 * themselves. The record is only read, and the buffer is the only thing changed.
 */
#include "ampconf/display_renderer.h"

#include <algorithm>
#include <string>

namespace varnel {

namespace {

const Colour kBlack = Colour::Rgb(0, 0, 0);

// A picture packed in a slot, as the record's size fields describe it. Sizes
// come from definition files too, so they are checked against the slot before
// a single dot is read: a picture that would not fit draws nothing.
struct SlotPicture {
    // Points into the record's slot and owns nothing, so the view is good only while that slot is
    // neither resized nor destroyed. Null marks an empty picture, whose sizes then stay 0.
    const Colour* dots = nullptr;
    int width = 0;
    int height = 0;

    bool Empty() const { return dots == nullptr; }
    // Rows are packed at the picture's own width with no padding: in a picture 24 wide, dot (3, 2)
    // is at index 51. There is no range check, so callers must stay inside width and height.
    const Colour& At(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x]; }
};

SlotPicture PictureIn(const PictureSlot& slot, std::size_t start, std::size_t capacity, int width,
                      int height) {
    SlotPicture p;
    // The start must be tested before the subtraction below, which is unsigned and would wrap to a
    // huge capacity if start lay past the end of the slot.
    if (width <= 0 || height <= 0 || start >= slot.size())
        return p;
    capacity = std::min(capacity, slot.size() - start);
    // Multiplied in 64 bits, because two large sizes from a file could overflow an int and come
    // out small enough to pass.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > capacity)
        return p;
    p.dots = slot.data() + start;
    p.width = width;
    p.height = height;
    return p;
}

SlotPicture IconPicture(const AmpSettingRecord& record, int slot) {
    // Tested before the slot number is used as an index or multiplied into an offset; an unknown
    // slot is treated like an empty one.
    if (slot < 0 || slot >= kIconSlotCount)
        return {};
    const IconSize& s = record.iconSizes[slot];
    return PictureIn(record.iconPixels, kIconSlotDots * slot, kIconSlotDots, s.width, s.height);
}

SlotPicture GlyphPicture(const AmpSettingRecord& record, int glyph, bool large) {
    if (glyph < 0 || glyph >= kGlyphCount)
        return {};
    const GlyphSize& s = record.glyphSizes[glyph];
    if (large)
        return PictureIn(record.largeGlyphPixels, kLargeGlyphSlotDots * glyph, kLargeGlyphSlotDots,
                         s.largeWidth, s.largeHeight);
    return PictureIn(record.smallGlyphPixels, kSmallGlyphSlotDots * glyph, kSmallGlyphSlotDots,
                     s.smallWidth, s.smallHeight);
}

// Positions come from the record and may be anything a file held; they are
// worked out in 64 bits so that no sum overflows before the clipping.
void Blit(DisplayBuffer& buffer, const SlotPicture& p, long long left, long long top) {
    for (int y = 0; y < p.height; ++y) {
        long long by = top + y;
        if (by < 0 || by >= buffer.Height())
            continue;
        for (int x = 0; x < p.width; ++x) {
            long long bx = left + x;
            // The range test comes before the narrowing to int; Put clips too, but a 64-bit
            // position cut down first could land inside the buffer by accident.
            if (bx >= 0 && bx < buffer.Width())
                buffer.Put(static_cast<int>(bx), static_cast<int>(by), p.At(x, y));
        }
    }
}

// Far enough outside any buffer that nothing drawn from there can show.
bool OffAnySurface(long long x, long long y) {
    // About a million dots. Callers use this limit to be sure that later sums in plain int, or a
    // cast to int, cannot overflow.
    constexpr long long kFar = 1 << 20;
    return x < -kFar || x > kFar || y < -kFar || y > kFar;
}

int IconWidth(const AmpSettingRecord& record, int slot) {
    SlotPicture p = IconPicture(record, slot);
    return p.Empty() ? 0 : p.width;
}

// Moves from background (u = 0) to accent (u = 1) and drops the fraction: 10 and 15 at 0.5 give
// 12.5, stored as 12. The difference is taken in int because the accent may be the darker of the
// two.
uint8_t Mix(uint8_t background, uint8_t accent, double u) {
    double v = background + u * (static_cast<int>(accent) - static_cast<int>(background));
    return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

// A meter draws its own bar picture when that is enabled, else the other
// one; with neither enabled there is nothing to draw.
SlotPicture MeterBarPicture(const AmpSettingRecord& record, bool vertical) {
    const bool own = vertical ? record.meterBarVEnable : record.meterBarHEnable;
    const bool other = vertical ? record.meterBarHEnable : record.meterBarVEnable;
    if (!own && !other)
        return {};
    // True exactly when the horizontal picture is to be used: a horizontal meter with its own
    // picture, or a vertical one that must borrow. The other two cases fall through to the
    // vertical picture.
    if (own != vertical)
        return PictureIn(record.meterPixels, 0, kMeterBarSlotDots, record.meterBarHWidth,
                         record.meterBarHHeight);
    return PictureIn(record.meterPixels, kMeterBarVStart, kMeterBarSlotDots, record.meterBarVWidth,
                     record.meterBarVHeight);
}

// The preview holds no jacket picture: a grey frame marks its place.
void DrawJacketFrame(DisplayBuffer& buffer, const AmpSettingRecord& record,
                     const DisplayItem& jacket) {
    const long long w = record.jacketWidth;
    const long long h = record.jacketHeight;
    const long long left = jacket.x - w / 2;
    // y counts upward from the bottom edge, hence the subtraction. A 60 x 40 jacket at (80, 64)
    // gets left 50 and top 44, so its border lies on columns 50 and 109 and rows 44 and 83.
    const long long top = kDisplayHeight - static_cast<long long>(jacket.y) - h / 2;
    const Colour fill = Colour::Rgb(48, 48, 48);
    const Colour edge = Colour::Rgb(160, 160, 160);
    // Only the loop limits are clipped. The border test uses the unclipped rectangle, so a frame
    // hanging over the buffer's edge loses that side instead of getting a false border there.
    for (long long yy = std::max(top, 0LL); yy < std::min(top + h, 0LL + buffer.Height()); ++yy)
        for (long long xx = std::max(left, 0LL); xx < std::min(left + w, 0LL + buffer.Width());
             ++xx)
            buffer.Put(static_cast<int>(xx), static_cast<int>(yy),
                       (xx == left || yy == top || xx == left + w - 1 || yy == top + h - 1) ? edge
                                                                                            : fill);
}

} // namespace

// Negative sizes become 0. dots_ is sized from the members already set, which relies on width_ and
// height_ being declared before it in the class.
DisplayBuffer::DisplayBuffer(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      dots_(static_cast<std::size_t>(width_) * height_, kBlack) {}

void DisplayBuffer::Fill(const Colour& c) {
    std::fill(dots_.begin(), dots_.end(), c);
}

void FillBackground(DisplayBuffer& buffer, int kind, const Colour& colour,
                    const PictureSlot& picture) {
    if (kind == 1) {
        buffer.Fill(Colour::Rgb(colour.Red(), colour.Green(), colour.Blue()));
        return;
    }
    if (kind != 2) {
        buffer.Fill(kBlack);
        return;
    }
    // Runs over the display's size, not the buffer's: a smaller buffer gets the top-left part, and
    // dots of a larger one beyond 160 x 128 keep what they had. A picture slot that is too short
    // is filled up with black.
    for (int y = 0; y < kDisplayHeight; ++y) {
        for (int x = 0; x < kDisplayWidth; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * kDisplayWidth + x;
            buffer.Put(x, y, i < picture.size() ? picture[i] : kBlack);
        }
    }
}

std::vector<int> VolumeGlyphs(int volumeDb) {
    if (volumeDb < -119)
        return {kGlyphInfinity};
    std::vector<int> glyphs;
    // A digit's value is its glyph number, so -25 becomes the minus glyph, 2, 5 and then dB.
    for (char c : std::to_string(std::min(volumeDb, 10)))
        glyphs.push_back(c == '-' ? kGlyphMinus : c - '0');
    glyphs.push_back(kGlyphDb);
    return glyphs;
}

// Works in two passes, since the starting column depends on the full width: the first adds up
// widths and spacings, the second places the glyphs. Both must count a missing glyph the same way
// or the figure moves off centre.
void DrawVolume(DisplayBuffer& buffer, const AmpSettingRecord& record, int x, int y, int volumeDb,
                bool large) {
    std::vector<int> glyphs = VolumeGlyphs(volumeDb);
    int spacing = large ? record.largeDigitSpace : record.smallDigitSpace;
    // A missing glyph has width 0 but still takes its spacing, as the
    // amplifier lays the figure out.
    long long total = static_cast<long long>(spacing) * (static_cast<long long>(glyphs.size()) - 1);
    for (int g : glyphs) {
        SlotPicture p = GlyphPicture(record, g, large);
        total += p.Empty() ? 0 : p.width;
    }
    // Three glyphs 10 wide with spacing 2 total 34, so at x = 80 they start at columns 63, 75 and
    // 87.
    long long left = static_cast<long long>(x) - total / 2;
    long long row = kDisplayHeight - static_cast<long long>(y);
    for (int g : glyphs) {
        SlotPicture p = GlyphPicture(record, g, large);
        int w = p.Empty() ? 0 : p.width;
        // Each glyph is centred on the row by its own height, so glyphs of different heights share
        // a middle line, not a baseline.
        if (!p.Empty())
            Blit(buffer, p, left, row - p.height / 2);
        left += w + static_cast<long long>(spacing);
    }
}

void DrawIcon(DisplayBuffer& buffer, const AmpSettingRecord& record, int slot, int x, int y) {
    SlotPicture p = IconPicture(record, slot);
    if (p.Empty())
        return;
    // A 24 x 16 icon at (80, 64) covers columns 68 to 91 and rows 56 to 71.
    Blit(buffer, p, static_cast<long long>(x) - p.width / 2,
         kDisplayHeight - static_cast<long long>(y) - p.height / 2);
}

void DrawIconInBox(DisplayBuffer& buffer, const AmpSettingRecord& record, int slot, int boxWidth,
                   int boxHeight) {
    SlotPicture p = IconPicture(record, slot);
    if (p.Empty())
        return;
    // A picture larger than the box gets a negative corner, so it stays centred and loses its left
    // and top edges. Clipping is to the buffer, not the box, so the other overhang shows if the
    // buffer is bigger than the box.
    Blit(buffer, p, (boxWidth - p.width) / 2, (boxHeight - p.height) / 2);
}

void DrawGlyphInBox(DisplayBuffer& buffer, const AmpSettingRecord& record, int glyph, bool large,
                    int boxWidth, int boxHeight) {
    SlotPicture p = GlyphPicture(record, glyph, large);
    if (p.Empty())
        return;
    Blit(buffer, p, (boxWidth - p.width) / 2, (boxHeight - p.height) / 2);
}

void DrawMeter(DisplayBuffer& buffer, const AmpSettingRecord& record, bool vertical, int x, int y,
               int thickness, int levelDb) {
    // Maps dB to 0..130, one step per dB: -120 and below give 0, 0 dB gives 120, and 10 dB and
    // above give 130. The fill lengths below are scaled by this over 130.
    int level = levelDb > 10 ? 130 : (levelDb <= -121 ? 0 : levelDb + 120);
    const SlotPicture p = MeterBarPicture(record, vertical);
    // The position test also keeps the int sums below from overflowing.
    if (p.Empty() || thickness <= 0 || OffAnySurface(x, y))
        return;
    const int w = p.width;
    const int h = p.height;
    // The longer side of the picture is the bar's length, so a picture lying the wrong way for the
    // meter is turned a quarter. A square one counts as landscape.
    const bool portrait = w < h;
    // The editor allows 1 to 32; a wilder value from a file still draws, but
    // never more rows than could reach any surface.
    const int t = std::min(thickness, 4096);
    const int r = kDisplayHeight - y;
    if (!vertical && !portrait) {
        for (int k = 0; k < t; ++k) {
            // Such a row is above the buffer even before t / 2 is taken off, so skipping it only
            // saves work.
            if (r + k < 0)
                continue;
            for (int i = 0; i < w; ++i)
                if (i <= level * w / 130)
                    buffer.Put(x - w / 2 + i, r + k - t / 2, p.At(i, k % h));
        }
    } else if (!vertical && portrait) {
        for (int k = 0; k < t; ++k) {
            if (r + k < 0)
                continue;
            for (int i = 0; i < h; ++i)
                if (i <= level * h / 130)
                    buffer.Put(x - h / 2 + i, r + k - t / 2, p.At(k % w, h - 1 - i));
        }
    } else if (vertical && portrait) {
        for (int j = 0; j < h; ++j) {
            // Rows are skipped from the top, so the bar fills upward. With h = 130, level 120
            // skips rows 0 to 9, and level 0 skips them all, unlike the horizontal bar.
            if (r + j < 0 || j < (130 - level) * h / 130)
                continue;
            for (int i = 0; i < t; ++i)
                buffer.Put(x - t / 2 + i, r + j - h / 2, p.At(i % w, j));
        }
    } else {
        // Turned landscape picture: row j = 0 is never lit, so column w - j
        // stays inside the picture.
        for (int j = 0; j < w; ++j) {
            // With w = 130 and level 120, rows 11 to 129 are lit from picture columns 119 down to
            // 1. The picture is turned counter-clockwise, its right end at the top.
            if (r + j < 0 || j <= (130 - level) * w / 130)
                continue;
            for (int i = 0; i < t; ++i)
                buffer.Put(x - t / 2 + i, r + j - w / 2, p.At(w - j, i % h));
        }
    }
}

namespace {

// The figure and the "kHz" unit side by side, `freqSpace` apart, the pair
// centred on the item as the amplifier places them.
void DrawFrequency(DisplayBuffer& buffer, const AmpSettingRecord& record, const DisplayItem& freq,
                   int frequencyIndex) {
    // Relies on the frequency icons following kIcon44k1 in the order of the index; the clamp keeps
    // a stray index inside that run.
    const int figure = kIcon44k1 + std::clamp(frequencyIndex, 0, kFrequencyCount - 1);
    const int wf = IconWidth(record, figure);
    const int wk = IconWidth(record, kIconKhz);
    const long long s = record.freqSpace;
    // For a figure 40 wide, a unit 20 wide and a space of 4 at x = 80, xf is 68 and xk is 102. The
    // figure covers columns 48 to 87 and the unit 92 to 111, so the pair is centred on 80.
    const long long xf = freq.x - wk / 2 - s / 2;
    const long long xk = xf + (wk + wf) / 2 + s;
    // Checked before the casts to int, which could otherwise bring a far position back into view.
    // If either icon is that far out, neither is drawn.
    if (OffAnySurface(xf, freq.y) || OffAnySurface(xk, freq.y))
        return;
    DrawIcon(buffer, record, figure, static_cast<int>(xf), freq.y);
    DrawIcon(buffer, record, kIconKhz, static_cast<int>(xk), freq.y);
}

} // namespace

void DrawDisplay(DisplayBuffer& buffer, const AmpSettingRecord& record,
                 const std::array<DisplayItem, kDisplayItemCount>& items, int barThickness,
                 const DisplayState& state) {
    // Drawn first so that the other items lie over the frame where they overlap.
    if (items[kItemJacket].shown)
        DrawJacketFrame(buffer, record, items[kItemJacket]);
    const DisplayItem& large = items[kItemLargeVolume];
    if (large.shown)
        DrawVolume(buffer, record, large.x, large.y, state.volumeDb, true);
    const DisplayItem& small = items[kItemSmallVolume];
    if (small.shown)
        DrawVolume(buffer, record, small.x, small.y, state.volumeDb, false);

    if (items[kItemFrequency].shown)
        DrawFrequency(buffer, record, items[kItemFrequency], state.frequencyIndex);
    const DisplayItem& input = items[kItemInput];
    if (input.shown)
        DrawIcon(buffer, record, kIconInputUsb + std::clamp(state.inputIndex, 0, kInputCount - 1),
                 input.x, input.y);

    const DisplayItem& ocLeft = items[kItemOverCurrentLeft];
    const DisplayItem& ocRight = items[kItemOverCurrentRight];
    // Any non-zero state counts as 1, because the value is added to the normal icon's number and
    // must not reach past the icon after it.
    int left = state.overCurrentLeft ? 1 : 0;
    int right = state.overCurrentRight ? 1 : 0;
    // When both indicators sit on the same spot, one icon is drawn for the two and shows
    // over-current if either side has it. Drawn separately, the right one would cover the left
    // one's warning.
    bool together = ocLeft.shown && ocRight.shown && ocLeft.x == ocRight.x && ocLeft.y == ocRight.y;
    if (ocLeft.shown)
        DrawIcon(buffer, record, kIconCurrentNormal + (together ? (left | right) : left), ocLeft.x,
                 ocLeft.y);
    if (ocRight.shown && !together)
        DrawIcon(buffer, record, kIconCurrentNormal + right, ocRight.x, ocRight.y);

    const DisplayItem& comm = items[kItemCommunication];
    if (comm.shown)
        DrawIcon(buffer, record,
                 kIconOnline + std::clamp(state.communication, 0, kCommunicationStateCount - 1),
                 comm.x, comm.y);

    const DisplayItem& meterLeft = items[kItemMeterLeft];
    const DisplayItem& meterRight = items[kItemMeterRight];
    if (meterLeft.shown || meterRight.shown) {
        // Either flag brings up both bars, and the left item's flag sets their direction: vertical
        // when it is set, horizontal when only the right one's is.
        bool vertical = meterLeft.shown != 0;
        DrawMeter(buffer, record, vertical, meterLeft.x, meterLeft.y, barThickness, state.volumeDb);
        DrawMeter(buffer, record, vertical, meterRight.x, meterRight.y, barThickness,
                  state.volumeDb);
    }
}

double AccentBrightness(const AmpSettingRecord& record, int point, int step) {
    const int high = record.blinkHigh;
    const int low = record.blinkLow;
    // Read as a signed byte, so a stored 255 means -1 and the later points run ahead of the first
    // instead of behind it.
    const int offset = static_cast<int8_t>(record.blinkOffset);
    const int period = high + low;
    // With no cycle at all the point simply stays lit.
    int t = period == 0 ? 0 : (step + period - point * offset) % period;
    switch (record.blinkType) {
    // On and off: with high 10 and low 10, t from 0 to 10 is lit and 11 to 19 is dark.
    case 1:
        return (t >= 0 && t <= high) ? 1.0 : 0.0;
    // Rises to full at t = high, then falls: with high 10 and low 10, t = 5 gives 0.5, 10 gives
    // 1.0 and 15 gives 0.5.
    case 2:
        // The remainder keeps the sign of its left side, so a point whose delay is longer than
        // step + period gets a negative t. It stays dark until the step catches up; type 1 does
        // the same through its t >= 0 test.
        if (t < 0)
            return 0.0;
        // With high 0 there is no rise to divide by, so t = 0 goes straight to full.
        if (t <= high)
            return high == 0 ? 1.0 : static_cast<double>(t) / high;
        return low == 0 ? 0.0 : static_cast<double>(std::max(period - t, 0)) / low;
    default:
        return 1.0;
    }
}

void DrawAccent(DisplayBuffer& buffer, const AmpSettingRecord& record, int left, int top,
                double brightness) {
    SlotPicture p =
        PictureIn(record.accentPixels, 0, kAccentSlotDots, record.accentWidth, record.accentHeight);
    if (p.Empty())
        return;
    const long long x0 = left - p.width / 2;
    const long long y0 = kDisplayHeight - static_cast<long long>(top) - p.height / 2;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            long long bx = x0 + x;
            long long by = y0 + y;
            // Must come before the read below, since At gives an unset colour outside the buffer.
            if (bx < 0 || by < 0 || bx >= buffer.Width() || by >= buffer.Height())
                continue;
            // Blends with what the buffer holds now, so overlapping points build on each other in
            // drawing order, and drawing twice without a new background blends twice.
            Colour under = buffer.At(static_cast<int>(bx), static_cast<int>(by));
            const Colour& a = p.At(x, y);
            buffer.Put(static_cast<int>(bx), static_cast<int>(by),
                       Colour::Rgb(Mix(under.Red(), a.Red(), brightness),
                                   Mix(under.Green(), a.Green(), brightness),
                                   Mix(under.Blue(), a.Blue(), brightness)));
        }
    }
}

void DrawAccentInBox(DisplayBuffer& buffer, const AmpSettingRecord& record, int boxWidth,
                     int boxHeight) {
    SlotPicture p =
        PictureIn(record.accentPixels, 0, kAccentSlotDots, record.accentWidth, record.accentHeight);
    if (p.Empty())
        return;
    // Copied without blending, so the box shows the accent's own colours whatever was there
    // before.
    Blit(buffer, p, (boxWidth - p.width) / 2, (boxHeight - p.height) / 2);
}

void DrawStartupPreview(DisplayBuffer& buffer, const AmpSettingRecord& record, int step,
                        const std::array<bool, 3>& pointEnabled) {
    // Repainted for each frame; without it DrawAccent would blend onto the previous frame and the
    // points could not fade back.
    FillBackground(buffer, record.startupBackground, record.startupColour, record.startupPixels);
    if (!record.accentEnable)
        return;
    for (int k = 0; k < 3; ++k) {
        // Only the caller's flags choose the points here; the record's own enabled flags are not
        // consulted, unlike in DrawStartupScreen.
        if (!pointEnabled[k])
            continue;
        const AccentPoint& point = record.accentPoints[k];
        DrawAccent(buffer, record, point.left, point.top, AccentBrightness(record, k, step));
    }
}

void DrawStartupScreen(DisplayBuffer& buffer, const AmpSettingRecord& record) {
    FillBackground(buffer, record.startupBackground, record.startupColour, record.startupPixels);
    if (!record.accentEnable)
        return;
    for (int k = 0; k < 3; ++k) {
        const AccentPoint& point = record.accentPoints[k];
        if (point.enabled)
            DrawAccent(buffer, record, point.left, point.top, 1.0);
    }
}

void DrawScreen(DisplayBuffer& buffer, const AmpSettingRecord& record, bool volumeChange,
                const DisplayState& state) {
    // Both screens share one bar thickness and one state; only the background and the item list
    // differ.
    if (volumeChange) {
        FillBackground(buffer, record.changeBackground, record.changeColour, record.changePixels);
        DrawDisplay(buffer, record, record.changeItems, record.meterBarWidth, state);
    } else {
        FillBackground(buffer, record.operationBackground, record.operationColour,
                       record.operationPixels);
        DrawDisplay(buffer, record, record.operationItems, record.meterBarWidth, state);
    }
}

} // namespace varnel
