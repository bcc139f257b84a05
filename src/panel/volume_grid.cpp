#include "panel/volume_grid.h"

#include <cstdio>

namespace varnel {

int SnapVolume(int requested) {
    const int b = (requested / kVolumeGrid) * kVolumeGrid;
    if (b < kMuteVolume + 1)
        return kMuteVolume;
    if (b > kTopVolume)
        return kTopVolume;
    return b;
}

std::string VolumeText(int stored) {
    if (stored <= kMuteVolume)
        return "MUTE";
    char text[32];
    std::snprintf(text, sizeof text, "%3.2f", stored / 100.0);
    return text;
}

void SlideVolumes::Set(Channel c, int requested, bool propagate) {
    int& self = c == Channel::Left ? leftVolume : rightVolume;
    int& other = c == Channel::Left ? rightVolume : leftVolume;
    const int b = SnapVolume(requested);
    if (sync && propagate)
        other = SnapVolume(b + other - self);
    self = b;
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
