#include "meter_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace varnel;

namespace {
// Needle position as the PC computes it with no meter gain: 0 to 800, 600 at
// the meter's zero level.
double Position(int32_t reading) {
    if (reading <= 0)
        return 0;
    const double level = 200.0 * std::log(reading / 48768.0);
    return level > 200 ? 800 : std::max(level, -600.0) + 600;
}
} // namespace

TEST(MeterSignal, NeedlesSweepTheScaleLikeMusic) {
    MeterSignal signal(7);
    const int frames = 20 * 180; // three minutes at 20 frames a second
    int quiet = 0, loud = 0, pinned = 0, peakBelowVu = 0, stillFrames = 0;
    int32_t lastLeft = -1;
    for (int i = 0; i < frames; ++i) {
        const MeterReadings r = signal.Next(0.05);
        ASSERT_GE(std::min({r.rightVu, r.leftVu, r.rightPeak, r.leftPeak}), 0);
        const double left = Position(r.leftVu);
        quiet += left < 250;
        loud += left > 560;
        pinned += left >= 800;
        peakBelowVu += r.leftPeak < r.leftVu || r.rightPeak < r.rightVu;
        stillFrames += r.leftVu == lastLeft;
        lastLeft = r.leftVu;
    }
    // Quiet passages and loud choruses both happen, neither dominates, and
    // the needle is not stuck against the end stop.
    EXPECT_GT(quiet, frames / 50);
    EXPECT_GT(loud, frames / 50);
    EXPECT_LT(quiet + loud, frames * 9 / 10);
    EXPECT_LT(pinned, frames / 20);
    EXPECT_EQ(peakBelowVu, 0);
    EXPECT_LT(stillFrames, frames / 10);
}

TEST(MeterSignal, ChannelsDifferButFollowTheSameProgramme) {
    MeterSignal signal(3);
    int differ = 0;
    double sumGap = 0;
    const int frames = 2000;
    for (int i = 0; i < frames; ++i) {
        const MeterReadings r = signal.Next(0.05);
        differ += r.leftVu != r.rightVu;
        sumGap += std::abs(Position(r.leftVu) - Position(r.rightVu));
    }
    EXPECT_GT(differ, frames * 9 / 10);
    EXPECT_LT(sumGap / frames, 80) << "the channels play different music";
}
