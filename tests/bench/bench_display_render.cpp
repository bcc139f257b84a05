// Time to draw a full operation display (background, small volume, both
// meters, every indicator) into a 160 x 128 buffer. The goal is a median of
// at most 200 microseconds, so that the pages can redraw on every change.
#include "ampconf/amp_setting_record.h"
#include "ampconf/display_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace varnel;

namespace {

// Every picture filled at its largest size, so the figure is the worst case
// rather than what today's default pictures happen to need.
void FillRecord(AmpSettingRecord& r) {
    auto fill = [](PictureSlot& slot) {
        for (std::size_t i = 0; i < slot.size(); ++i)
            slot[i] = Colour::Rgb(i & 0xFF, (i >> 8) & 0xFF, 0x40);
    };
    fill(r.operationPixels);
    fill(r.smallGlyphPixels);
    fill(r.largeGlyphPixels);
    fill(r.meterPixels);
    fill(r.iconPixels);
    for (GlyphSize& g : r.glyphSizes)
        g = {24, 24, 64, 64};
    r.glyphSizes[kGlyphDb].smallWidth = 36;
    r.glyphSizes[kGlyphInfinity].smallWidth = 36;
    for (IconSize& s : r.iconSizes)
        s = {64, 24};
    r.meterBarHWidth = 160;
    r.meterBarHHeight = 32;
    r.meterBarVWidth = 32;
    r.meterBarVHeight = 160;
    r.meterBarWidth = 32;
    r.operationBackground = 2;
    for (DisplayItem& item : r.operationItems)
        item.shown = 1;
    r.operationItems[kItemMeterRight].shown = 0; // vertical meters
}

} // namespace

int main() {
    AmpSettingRecord record;
    FillRecord(record);
    DisplayBuffer buffer;
    DisplayState state;
    state.volumeDb = -119; // the longest figure
    state.frequencyIndex = 2;

    constexpr int kRounds = 2000;
    std::vector<double> micros;
    micros.reserve(kRounds);
    unsigned checksum = 0;
    for (int i = 0; i < kRounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        DrawScreen(buffer, record, false, state);
        auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        checksum += buffer.At(i % 160, i % 128).r;
    }
    std::sort(micros.begin(), micros.end());
    double median = micros[micros.size() / 2];
    double p95 = micros[micros.size() * 95 / 100];
    std::printf("DrawScreen (operation display, every item, largest pictures): "
                "median %.1f us, 95th percentile %.1f us, best %.1f us over %d rounds\n",
                median, p95, micros.front(), kRounds);
    std::printf("goal: median <= 200 us: %s (ratio %.2f)  [checksum %u]\n",
                median <= 200.0 ? "met" : "MISSED", median / 200.0, checksum);
    return 0;
}
