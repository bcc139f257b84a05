/*
 * Turns raw meter readings into levels for drawing. Each reading becomes a scale position that
 * feeds a running average or a peak hold kept between calls, so both decay by calls to Update, not
 * by time.
 */
#include "link/meter_filter.h"

#include <algorithm>
#include <cmath>

namespace varnel {

double MeterFilter::ScalePosition(int32_t reading, int gainTenthsDb) {
    // The logarithm needs a positive argument; other readings rest at the bottom of the scale.
    if (reading <= 0)
        return 0;
    const double level = 200.0 * std::log(double(reading) / kMeterZeroReading) + gainTenthsDb;
    if (level > 200)
        return 800;
    return std::max(level, -600.0) + 600;
}

MeterFilter::Levels MeterFilter::Update(const MeterReadings& r, int gainTenthsDb) {
    const double rightVu = ScalePosition(r.rightVu, gainTenthsDb);
    const double leftVu = ScalePosition(r.leftVu, gainTenthsDb);
    const double rightPeak = ScalePosition(r.rightPeak, gainTenthsDb);
    const double leftPeak = ScalePosition(r.leftPeak, gainTenthsDb);
    // Settles at ten times the input: at 5000, an input of 500 adds 500 and the tenth taken off is
    // 500.
    rightAverage = static_cast<int>(rightVu + rightAverage - rightAverage / 10);
    leftAverage = static_cast<int>(leftVu + leftAverage - leftAverage / 10);
    // Falling before the comparison lets a steady 800 drop to 790 and return within one call.
    rightPeakHold -= rightPeakHold / 80;
    leftPeakHold -= leftPeakHold / 80;
    if (rightPeak > rightPeakHold)
        rightPeakHold = static_cast<int>(rightPeak);
    if (leftPeak > leftPeakHold)
        leftPeakHold = static_cast<int>(leftPeak);
    return {rightAverage / 10 - 600, rightPeakHold - 600, leftAverage / 10 - 600,
            leftPeakHold - 600};
}

} // namespace varnel
