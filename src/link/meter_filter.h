// Smoothing of the amplifier's meter readings into needle and peak positions:
// the needle is a running average over about ten frames, the peak jumps up at
// once and falls back by an eightieth of itself per frame.
#pragma once

#include "link/frame_codec.h"

#include <cstdint>

namespace varnel {

class MeterFilter {
public:
    // Needle and peak levels in tenths of a dB, -600 to 200.
    struct Levels {
        int rightVu, rightPeak, leftVu, leftPeak;
    };
    // Scale position 0..800 of one reading with the gain in tenths of a dB.
    static double ScalePosition(int32_t reading, int gainTenthsDb);
    // Takes one frame's readings and returns the levels to draw.
    Levels Update(const MeterReadings& readings, int gainTenthsDb);

private:
    int rightAverage = 0; // ten times the needle position
    int leftAverage = 0;
    int rightPeakHold = 0;
    int leftPeakHold = 0;
};

} // namespace varnel
