// What the display checker shows, without a window: its modes, the states
// its radio groups choose, and the frame it copies to the screen. It reads the
// record and never changes it.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "ampconf/display_renderer.h"

#include <array>

namespace varnel {

enum class CheckerMode {
    UserChoice = 0, // the two "Show ..." boxes choose the screen
    Operation = 1,
    VolumeChange = 2,
};

constexpr int kCheckerVolumeMin = -121;
constexpr int kCheckerVolumeMax = 10;

// The radio buttons of one group, in layout order, with the value each stands
// for (the communication group's order is not its value order).
struct CheckerRadio {
    const char* label;
    const char* name;
    int value;
};
enum class CheckerGroup { Frequency, Input, OverCurrentLeft, OverCurrentRight, Communication };
struct CheckerRadioGroup {
    CheckerGroup group;
    const CheckerRadio* radios;
    int count;
};
extern const std::array<CheckerRadioGroup, 5> kCheckerRadioGroups;

// Stores a group's chosen value into the state.
void SetCheckerState(DisplayState& state, CheckerGroup group, int value);

// The frame for the mode and boxes: the operation screen and then the
// volume-change screen over it, each when the mode or its box asks for it;
// black when neither is shown.
void DrawCheckerFrame(DisplayBuffer& buffer, const AmpSettingRecord& record, CheckerMode mode,
                      bool showOperation, bool showVolumeChange, const DisplayState& state);

} // namespace varnel
