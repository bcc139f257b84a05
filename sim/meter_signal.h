// A synthetic programme for the level meters: sections of different loudness
// (quiet passages, verses, loud choruses) with a beat, transients and short
// peaks, slightly different on the two channels, so the needles move as they
// would with music. Deterministic for a given seed.
#pragma once

#include "link/frame_codec.h"

#include <cstdint>

namespace varnel {

class MeterSignal {
public:
    explicit MeterSignal(uint32_t seed = 1);

    // Advances the programme by `seconds` and returns the readings the meter
    // chip would report now (48768 at the meter's zero level).
    MeterReadings Next(double seconds);

    // Level in the PC's meter units, 200 * ln(reading / 48768), for a reading.
    static double LevelOf(int32_t reading);

private:
    double Random(); // 0 to 1
    double Spread(double a, double b) { return a + (b - a) * Random(); }
    void StartSection();
    int32_t ReadingFor(double level) const;

    uint64_t state;
    double sectionLeft = 0;  // seconds
    double target = -300;    // section loudness, meter units
    double loudness = -600;  // smoothed
    double beatPeriod = 0.5; // seconds
    double beatPhase = 0;
    double beatDepth = 60;
    double beatEnvelope = 0;
    double stereo = 0;    // left minus right, meter units, drifting
    double peakFlash = 0; // short transient on the peak readings
    double rightJitter = 0;
    double leftJitter = 0;
};

} // namespace varnel
