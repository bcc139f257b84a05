/*
 * Computes where a level meter's scale, needles and legend go, and the texts and colours they use;
 * the drawing itself is left to the caller. The value table and the two point tables share one
 * index, so entry i of each describes the same mark. DrawnMarks decides how much of them counts,
 * and the scale, the base bar and the needles all stop at that same last mark. PeakNeedle and
 * VuNeedle both start from NeedleRay and cut or extend the ray it finds. MeterNeedles holds the
 * only state that lasts between updates.
 */
#include "panel/meter_scale.h"

#include <cstdio>
#include <cstdlib>

namespace varnel {

namespace {

// The scale, ended by a value above 100; the rest of the 32 entries are zero.
const int kValues[kMeterMarks] = {-60, -40, -30, -20, -10, -6, -3, 0, 4, 10, 999};
const Point kOuter[kMeterMarks] = {{55, 140},  {88, 140},  {105, 140}, {130, 140},
                                   {152, 140}, {178, 140}, {200, 140}, {226, 140},
                                   {248, 140}, {260, 140}, {330, 140}};
const Point kInner[kMeterMarks] = {{20, 80},  {60, 80},  {90, 80},  {120, 80}, {150, 80}, {180, 80},
                                   {210, 80}, {240, 80}, {265, 80}, {290, 80}, {330, 80}};

MeterRay Ray(int i) {
    return {kOuter[i], kInner[i]};
}

// Marks drawn: those up to the end value, at most 31.
int DrawnMarks() {
    // Stops at the 999 entry, giving 10 marks, indices 0 to 9. Without that entry the zeros that
    // fill the table would count as marks.
    int n = 0;
    while (n < kMeterMarks - 1 && kValues[n] <= kMeterEndValue)
        ++n;
    return n;
}

Point Between(Point a, Point b, int thousandths) {
    // Multiplies before dividing, because thousandths / 1000 on its own would be 0 for every step
    // short of the far end.
    return {a.x + thousandths * (b.x - a.x) / 1000, a.y + thousandths * (b.y - a.y) / 1000};
}

std::string Format(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

Point RayFraction(const MeterRay& ray, int sixteenths) {
    return {ray.outer.x + sixteenths * (ray.inner.x - ray.outer.x) / 16,
            ray.outer.y + sixteenths * (ray.inner.y - ray.outer.y) / 16};
}

std::vector<ScaleMark> MeterScale() {
    std::vector<ScaleMark> marks;
    const int count = DrawnMarks();
    // The segment towards 4 is the first red one, so the tick at 0 is still drawn in the normal
    // colour and the ticks at 4 and 10 in red.
    bool penRed = false; // a tick takes the pen the previous segment left
    for (int i = 0; i < count; ++i) {
        ScaleMark m;
        m.value = kValues[i];
        m.tickFrom = RayFraction(Ray(i), 9);
        m.tickTo = RayFraction(Ray(i), 11);
        m.tickRed = penRed;
        // Only the first label keeps its minus sign: the scale reads -60, 40, 30 and so on,
        // through 0, to 4 and 10.
        m.label = std::to_string(i == 0 ? kValues[i] : std::abs(kValues[i]));
        // The last mark has no following mark to join, so its segment fields keep their defaults.
        if (i + 1 < count) {
            m.hasSegment = true;
            m.segmentTo = RayFraction(Ray(i + 1), 9);
            m.segmentRed = kValues[i + 1] > 0;
            penRed = m.segmentRed;
        }
        marks.push_back(m);
    }
    return marks;
}

Point MeterLabelPosition(const ScaleMark& mark, Size text) {
    return {mark.tickTo.x - text.width / 2, mark.tickTo.y - text.height - 4};
}

std::vector<MeterRay> MeterBaseBar() {
    const int last = DrawnMarks() - 1;
    const Point a = RayFraction(Ray(0), 8);
    const Point b = RayFraction(Ray(last), 8);
    std::vector<MeterRay> lines;
    for (int n = 0; n < 5; ++n) {
        // Runs from -2 to 2, so each line starts one pixel further right and ends one further left
        // than the line above: the first goes from x 36 to 277, the last from 40 to 273.
        const int taper = n - 2;
        lines.push_back({{a.x + taper, a.y + n + 1}, {b.x - taper, b.y + n + 1}});
    }
    return lines;
}

MeterRay NeedleRay(int level) {
    const int count = DrawnMarks();
    // Levels are tenths of a dB and marks whole dB, hence the factor 10. Levels beyond either end
    // rest on the end ray, which also guarantees that the search below stops at a drawn mark.
    if (level <= 10 * kValues[0])
        return Ray(0);
    if (level > 10 * kValues[count - 1])
        return Ray(count - 1);
    int k = 1;
    while (10 * kValues[k] < level)
        ++k;
    const int low = 10 * kValues[k - 1];
    // Position between the two marks in thousandths. Level -350 lies between -400 and -300, so f
    // is 50 * 1000 / 100 = 500 and the outer end is x 88 + 500 * 17 / 1000 = 96. Neighbouring
    // values must differ, or this divides by zero.
    const int f = (level - low) * 1000 / (10 * kValues[k] - low);
    return {Between(kOuter[k - 1], kOuter[k], f), Between(kInner[k - 1], kInner[k], f)};
}

MeterRay PeakNeedle(int level) {
    const MeterRay r = NeedleRay(level);
    const Point from = RayFraction(r, 1);
    // Going back 11/16 from the inner end leaves the tip about 5/16 along the ray, well short of
    // the ticks at 9/16.
    const Point to = {r.inner.x - 11 * (r.inner.x - r.outer.x) / 16,
                      r.inner.y - 11 * (r.inner.y - r.outer.y) / 16};
    return {from, to};
}

MeterRay VuNeedle(int level) {
    const MeterRay r = NeedleRay(level);
    // Carries the needle 3/16 of the ray's length beyond its inner end: at level 100 the ray ends
    // at (290, 80) and the needle at (295, 69).
    const Point past = {r.inner.x + 3 * (r.inner.x - r.outer.x) / 16,
                        r.inner.y + 3 * (r.inner.y - r.outer.y) / 16};
    return {r.outer, past};
}

bool PeakNeedleRed(int level) {
    return level > 0;
}

void MeterNeedles::SetLevels(int vu, int peak) {
    vuLevel = vu;
    // The fall is applied before the comparison, so a steady peak holds the needle still. With the
    // needle at -100 and a new peak of -200 it moves to -105. The speed of the fall depends on how
    // often this is called.
    peakLevel -= peakFall;
    if (peakLevel < peak)
        peakLevel = peak;
}

std::string PeakReadout(int peakLevel) {
    return Format("PM:%3.2f", peakLevel / 10.0);
}

std::string VuReadout(int vuLevel) {
    return Format("VU:%3.2f", vuLevel / 10.0);
}

std::string GainLegend(int meterGain) {
    return Format("+%2.1fdB", meterGain / 10.0);
}

Colour MeterLampColour(bool alarm, bool blink) {
    if (!alarm)
        return Colour::Rgb(96, 255, 108);
    return blink ? Colour::Rgb(240, 160, 160) : Colour::Rgb(255, 48, 48);
}

MeterLegend MeterLegendLayout(Size area, Size vuText, Size ppmText, Size channelText,
                              Size csdText) {
    MeterLegend l;
    const int cx = area.width / 2;
    const int ly = area.height * 17 / 20;
    l.vuText = {cx - vuText.width / 2, ly - 4 - vuText.height};
    l.ppmText = {cx - ppmText.width / 2, ly + 4};
    l.separator = {{cx - 20, ly}, {40, 0}};
    l.gainText = {area.width * 7 / 10, ly - ppmText.height / 2};
    l.channelText = {cx - channelText.width / 2, area.height / 16};
    const int w = csdText.width;
    const int h = csdText.height;
    l.csdText = {cx - w / 2 + 10 - h, area.height * 19 / 32};
    // Halving and doubling makes the diameter even, so the circle has a whole-pixel radius: a text
    // height of 15 gives 14.
    const int d = 2 * (h / 2);
    l.lamp = {{l.csdText.x + w + h - h / 2, h * 17 / 32 + area.height * 19 / 32 - h / 2}, {d, d}};
    return l;
}

} // namespace varnel
