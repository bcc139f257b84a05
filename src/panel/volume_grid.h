// The volume windows' rule: every volume sits on a grid of 0.25 dB between
// -111.50 dB, shown as "MUTE", and +31.50 dB or the user's maximum level,
// whichever is lower; the round knob's click zones and wheel step. Values
// are hundredths of a dB.
#pragma once

#include <string>

namespace varnel {

constexpr int kVolumeGrid = 25;
constexpr int kMuteVolume = -11150;
constexpr int kTopVolume = 3150;

// The top of a window's range under the user's maximum level: the highest
// grid value at or below it, never under MUTE nor over +31.50 dB.
int GridTop(int upperBound);
// The value a request becomes (truncated toward zero onto the grid, then
// held between MUTE and `top`, a grid value); the controls show the same value.
int SnapVolume(int requested, int top = kTopVolume);
// A grid step of `step` from `from` (held inside the range first, as the
// controls show it), within MUTE and `top`.
int GridStepFrom(int from, int step, int top);
// "MUTE" for the bottom value, otherwise "%3.2f" of the value in dB.
std::string VolumeText(int stored);

enum class Channel { Left, Right };

// A left press on the round window, in screen pixels: the knob answers in a
// square of side 2r round the window's centre (cx, cy), a dB louder right of
// the centre line and quieter left of it, with a dead band of 5 pixels.
enum class KnobPress { Outside, Louder, Quieter, DeadBand };
KnobPress RoundKnobPress(int cx, int cy, int radius, int mx, int my);
constexpr int kKnobClickStep = 100;
// One wheel event with the pointer inside the round window.
int RoundWheelStep(int rotation);

} // namespace varnel
