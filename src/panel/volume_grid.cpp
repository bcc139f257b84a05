/*
 * Pure integer arithmetic for the volume windows, in which GridStepFrom builds on SnapVolume, and
 * SnapVolume counts on a top that GridTop has already put on the grid.
 */
#include "panel/volume_grid.h"

#include <algorithm>
#include <cstdio>

namespace varnel {

int GridTop(int upperBound) {
    if (upperBound >= kTopVolume)
        return kTopVolume;
    if (upperBound <= kMuteVolume)
        return kMuteVolume;
    // Down onto the grid, also below zero, where division truncates upward.
    const int below = upperBound % kVolumeGrid;
    // For -1010 the remainder is -10, so 15 is taken off and the result is -1025, not the louder
    // -1000.
    return upperBound - (below < 0 ? below + kVolumeGrid : below);
}

int SnapVolume(int requested, int top) {
    const int b = (requested / kVolumeGrid) * kVolumeGrid;
    if (b < kMuteVolume + 1)
        return kMuteVolume;
    if (b > top)
        return top;
    return b;
}

int GridStepFrom(int from, int step, int top) {
    // A volume above the limit steps from the limit: 3150 with top 1000 and step -25 gives 975.
    return SnapVolume(std::clamp(from, kMuteVolume, top) + step, top);
}

std::string VolumeText(int stored) {
    if (stored <= kMuteVolume)
        return "MUTE";
    char text[32];
    std::snprintf(text, sizeof text, "%3.2f", stored / 100.0);
    return text;
}

KnobPress RoundKnobPress(int cx, int cy, int radius, int mx, int my) {
    if (!(cx - radius < mx && mx < cx + radius && cy - radius < my && my < cy + radius))
        return KnobPress::Outside;
    if (mx > cx + 5)
        return KnobPress::Louder;
    if (mx < cx - 5)
        return KnobPress::Quieter;
    return KnobPress::DeadBand;
}

int RoundWheelStep(int rotation) {
    if (rotation == 0)
        return 0;
    return rotation > 0 ? 300 : -300;
}

} // namespace varnel
