#include "meter_signal.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {
// Readings below this are reported as silence (the needle rests at the stop).
constexpr double kSilenceLevel = -700;
} // namespace

MeterSignal::MeterSignal(uint32_t seed) : state(0x9E3779B97F4A7C15ull ^ seed) {
    StartSection();
}

double MeterSignal::Random() {
    // xorshift64*: small, fast and the same on every platform.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return double((state * 2685821657736338717ull) >> 11) / double(1ull << 53);
}

void MeterSignal::StartSection() {
    const double kind = Random();
    if (kind < 0.2) { // quiet passage, sometimes a near pause
        target = Spread(-520, -330);
        beatDepth = Spread(0, 30);
        sectionLeft = Spread(2, 5);
    } else if (kind < 0.6) { // verse
        target = Spread(-260, -140);
        beatDepth = Spread(40, 90);
        sectionLeft = Spread(4, 9);
    } else { // chorus
        target = Spread(-110, 10);
        beatDepth = Spread(60, 130);
        sectionLeft = Spread(4, 10);
    }
    beatPeriod = 60.0 / Spread(80, 140);
}

MeterReadings MeterSignal::Next(double seconds) {
    seconds = std::clamp(seconds, 0.0, 1.0);
    sectionLeft -= seconds;
    if (sectionLeft <= 0)
        StartSection();

    // Loudness follows the section with a time constant of about a second,
    // faster when rising (a band coming in) than when falling.
    const double tau = target > loudness ? 0.6 : 1.5;
    loudness += (target - loudness) * (1 - std::exp(-seconds / tau));

    beatPhase += seconds;
    if (beatPhase >= beatPeriod) {
        beatPhase -= beatPeriod;
        beatEnvelope = beatDepth * Spread(0.7, 1.1);
        if (Random() < 0.08)
            peakFlash = Spread(90, 180); // a cymbal crash or a drum fill
    }
    beatEnvelope *= std::exp(-seconds / 0.12);
    peakFlash *= std::exp(-seconds / 0.05);

    stereo += Spread(-1, 1) * 40 * seconds;
    stereo = std::clamp(stereo, -40.0, 40.0);
    rightJitter = 0.6 * rightJitter + Spread(-12, 12);
    leftJitter = 0.6 * leftJitter + Spread(-12, 12);

    const double base = loudness + beatEnvelope;
    const double right = base - stereo / 2 + rightJitter;
    const double left = base + stereo / 2 + leftJitter;
    const double crest = Spread(30, 70);
    MeterReadings r;
    r.rightVu = ReadingFor(right);
    r.leftVu = ReadingFor(left);
    r.rightPeak = ReadingFor(right + crest + peakFlash * Spread(0.6, 1));
    r.leftPeak = ReadingFor(left + crest + peakFlash * Spread(0.6, 1));
    return r;
}

int32_t MeterSignal::ReadingFor(double level) const {
    if (level < kSilenceLevel)
        return 0;
    // Above about +300 units the meter chip saturates.
    const double reading = kMeterZeroReading * std::exp(std::min(level, 300.0) / 200.0);
    return static_cast<int32_t>(reading);
}

double MeterSignal::LevelOf(int32_t reading) {
    if (reading <= 0)
        return -1e9;
    return 200.0 * std::log(double(reading) / kMeterZeroReading);
}

} // namespace varnel
