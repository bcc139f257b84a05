// Drawing what the amplifier's 160 x 128 display will show, dot by dot, from
// the record alone. The windows only copy a finished buffer to the screen.
//
// Positions of display items are centres with y counted upward from the
// display's bottom edge, so an item's centre lies on row 128 - y whatever the
// size of the buffer drawn into. Every dot is clipped to the buffer.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "common/colour.h"

#include <array>
#include <vector>

namespace varnel {

// A surface of colours, row by row. 160 x 128 for the display; the setting
// pages use other sizes for their small preview boxes.
class DisplayBuffer {
public:
    DisplayBuffer() : DisplayBuffer(kDisplayWidth, kDisplayHeight) {}
    DisplayBuffer(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Dots outside the buffer are dropped.
    void Put(int x, int y, const Colour& c) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            dots_[static_cast<std::size_t>(y) * width_ + x] = c;
    }
    // Unset outside the buffer.
    Colour At(int x, int y) const {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            return dots_[static_cast<std::size_t>(y) * width_ + x];
        return Colour{};
    }
    void Fill(const Colour& c);

    const std::vector<Colour>& Dots() const { return dots_; }

private:
    int width_;
    int height_;
    std::vector<Colour> dots_;
};

// What the items of a display show: the states the checker lets the user pick.
struct DisplayState {
    int frequencyIndex = 0; // 0..5: 44.1, 88.2, 176.4, 48, 96, 192 kHz
    int inputIndex = 0;     // 0 USB, 1 S/PDIF, 2 analog
    int volumeDb = 0;       // also the level of the meters
    int overCurrentLeft = 0;
    int overCurrentRight = 0;
    int communication = 0; // 0 normal, 1 downloading, 2 offline
};

// kind 2: the 160 x 128 picture; 1: the colour; anything else: black.
void FillBackground(DisplayBuffer& buffer, int kind, const Colour& colour,
                    const PictureSlot& picture);

// The glyph sequence DrawVolume draws: infinity alone below -119, otherwise
// min(volume, 10) in decimal digits and minus, then "dB".
std::vector<int> VolumeGlyphs(int volumeDb);

void DrawVolume(DisplayBuffer& buffer, const AmpSettingRecord& record, int x, int y, int volumeDb,
                bool large);

// The icon centred on the item position (x, y).
void DrawIcon(DisplayBuffer& buffer, const AmpSettingRecord& record, int slot, int x, int y);
// The icon centred in a preview box of the given size, top-left at the origin.
void DrawIconInBox(DisplayBuffer& buffer, const AmpSettingRecord& record, int slot, int boxWidth,
                   int boxHeight);
// A glyph centred in a preview box, as the font page shows it.
void DrawGlyphInBox(DisplayBuffer& buffer, const AmpSettingRecord& record, int glyph, bool large,
                    int boxWidth, int boxHeight);

// One level meter bar; the level is in dB and fills from the left (horizontal)
// or from the bottom (vertical).
void DrawMeter(DisplayBuffer& buffer, const AmpSettingRecord& record, bool vertical, int x, int y,
               int thickness, int levelDb);

// The items of one display over whatever background is already there.
void DrawDisplay(DisplayBuffer& buffer, const AmpSettingRecord& record,
                 const std::array<DisplayItem, kDisplayItemCount>& items, int barThickness,
                 const DisplayState& state);

// Brightness 0..1 of accent point k at preview step s, for the record's blink
// type and cycle. A cycle of length 0 shows the point steadily.
double AccentBrightness(const AmpSettingRecord& record, int point, int step);

// The accent picture centred on (left, 128 - top), mixed with the dots below
// it by the given brightness.
void DrawAccent(DisplayBuffer& buffer, const AmpSettingRecord& record, int left, int top,
                double brightness);

// The accent picture centred in a preview box (the startup page's 24 x 24
// accent view); nothing when it has no size.
void DrawAccentInBox(DisplayBuffer& buffer, const AmpSettingRecord& record, int boxWidth,
                     int boxHeight);

// One frame of the startup page's preview: the startup background and, when
// the accent is enabled, the points whose flag in `pointEnabled` is set, at
// step s of the blink cycle.
void DrawStartupPreview(DisplayBuffer& buffer, const AmpSettingRecord& record, int step,
                        const std::array<bool, 3>& pointEnabled);

// The startup screen with every enabled accent point (of the first three) fully
// lit: what the amplifier shows at the top of its blink cycle.
void DrawStartupScreen(DisplayBuffer& buffer, const AmpSettingRecord& record);

// The operation (false) or volume-change (true) screen: its background, then
// its items.
void DrawScreen(DisplayBuffer& buffer, const AmpSettingRecord& record, bool volumeChange,
                const DisplayState& state);

} // namespace varnel
