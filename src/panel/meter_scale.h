// The level meter's drawing arithmetic: the dB scale as rays between an outer
// and an inner point per mark, the needle ray for a level, the peak needle's
// fall, the read-outs and the legend. Levels are tenths of a dB; points are
// client pixels of a 320 x 240 window; every fraction truncates toward zero.
#pragma once

#include "panel/face_logic.h"
#include "panel/selector_geometry.h"

#include <string>
#include <vector>

namespace varnel {

constexpr int kMeterMarks = 32;
constexpr int kMeterEndValue = 100; // a mark above this ends the scale

struct MeterRay {
    Point outer; // nearer the bottom of the window
    Point inner;
    bool operator==(const MeterRay& o) const { return outer == o.outer && inner == o.inner; }
};

// The point n/16 of the way from a ray's outer to its inner end.
Point RayFraction(const MeterRay& ray, int sixteenths);

struct ScaleMark {
    int value = 0;  // dB
    Point tickFrom; // 9/16 of the ray
    Point tickTo;   // 11/16
    bool tickRed = false;
    std::string label;
    bool hasSegment = false; // a segment to the next mark's tick
    Point segmentTo;
    bool segmentRed = false;
};
// The marks in drawing order, -60 to +10.
std::vector<ScaleMark> MeterScale();
// Top-left corner of a mark's label of the given text size.
Point MeterLabelPosition(const ScaleMark& mark, Size text);
// The five lines of the tapered bar under the scale, from the first mark's
// midpoint to the last one's.
std::vector<MeterRay> MeterBaseBar();

// The ray a needle for `level` lies on, between the two marks round it.
MeterRay NeedleRay(int level);
// Short thick peak needle and long VU needle, as line ends.
MeterRay PeakNeedle(int level);
MeterRay VuNeedle(int level);
bool PeakNeedleRed(int level);

// Needle levels and the fixed fall-off of the peak needle.
struct MeterNeedles {
    int vuLevel = -1000;
    int peakLevel = -1000;
    int peakFall = 5;
    // The peak falls by peakFall per update unless a higher one arrives.
    void SetLevels(int vu, int peak);
};

std::string PeakReadout(int peakLevel); // "PM:-20.50"
std::string VuReadout(int vuLevel);     // "VU:-20.50"
std::string GainLegend(int meterGain);  // "+20.0dB"

// The "CSD" lamp: green while clear; red or pale red by blink phase.
Colour MeterLampColour(bool alarm, bool blink);

// Positions that depend on the drawing area and the text sizes.
struct MeterLegend {
    Point vuText;
    Point ppmText;
    Rect separator; // a horizontal line: x, y, width
    Point gainText;
    Point channelText;
    Point csdText;
    Rect lamp; // bounding box of the circle
};
MeterLegend MeterLegendLayout(Size area, Size vuText, Size ppmText, Size channelText, Size csdText);

} // namespace varnel
