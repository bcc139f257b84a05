// The volume windows' rule: every volume sits on a grid of 0.25 dB between
// -111.50 dB, shown as "MUTE", and +31.50 dB; the slide window's "Sync" moves
// the other channel by the same amount; the round knob's click zones and
// wheel step. Values are hundredths of a dB.
#pragma once

#include <string>

namespace varnel {

constexpr int kVolumeGrid = 25;
constexpr int kMuteVolume = -11150;
constexpr int kTopVolume = 3150;

// The value a request becomes (truncated toward zero onto the grid, then
// held inside the range); the controls show the same value.
int SnapVolume(int requested);
// "MUTE" for the bottom value, otherwise "%3.2f" of the value in dB.
std::string VolumeText(int stored);

enum class Channel { Left, Right };

// The two channels of the slide window and its "Sync" box.
class SlideVolumes {
public:
    int leftVolume = kMuteVolume;
    int rightVolume = kMuteVolume;
    bool sync = true;

    int Get(Channel c) const { return c == Channel::Left ? leftVolume : rightVolume; }
    // Sets one channel from a request. A user's change (propagate) with Sync
    // on moves the other channel by the same number of hundredths.
    void Set(Channel c, int requested, bool propagate);
};

// A left press on the round window, in screen pixels: the knob answers in a
// square of side 2r round the window's centre (cx, cy), a dB louder right of
// the centre line and quieter left of it, with a dead band of 5 pixels.
enum class KnobPress { Outside, Louder, Quieter, DeadBand };
KnobPress RoundKnobPress(int cx, int cy, int radius, int mx, int my);
constexpr int kKnobClickStep = 100;
// One wheel event with the pointer inside the round window.
int RoundWheelStep(int rotation);

} // namespace varnel
