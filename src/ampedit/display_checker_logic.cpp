/*
 * Supplies the display checker's radio button tables and draws its frame. A button's value goes
 * through SetCheckerState into one field of a DisplayState, chosen by the button's group.
 * DrawCheckerFrame then draws the record with that state, so a changed state shows only once a
 * frame is drawn again.
 */
#include "ampedit/display_checker_logic.h"

namespace varnel {

namespace {

const CheckerRadio kFrequencyRadios[] = {
    {"44.1K", "ID_SEL441", 0}, {"88.2K", "ID_SEL882", 1}, {"176.4K", "ID_SEL1764", 2},
    {"48K", "ID_SEL48", 3},    {"96K", "ID_SEL96", 4},    {"192K", "ID_SEL192", 5},
};
const CheckerRadio kInputRadios[] = {
    {"USB", "ID_SELUSB", 0},
    {"SPDI/F", "ID_SELSPDIF", 1},
    {"ANALOG", "ID_SELANALOG", 2},
};
const CheckerRadio kOverCurrentLeftRadios[] = {
    {"Normal Left", "ID_CSDNORMALLEFT", 0},
    {"CSD-Left", "ID_CSDOVERLEFT", 1},
};
const CheckerRadio kOverCurrentRightRadios[] = {
    {"Normal Right", "ID_CSDNORMALRIGHT", 0},
    {"CSD-Right", "ID_CSDOVERRIGHT", 1},
};
// The values do not follow the button order here: Offline is second but stands for 2, Download
// third but for 1. Use the entry's value, never its position.
const CheckerRadio kCommunicationRadios[] = {
    {"Online", "ID_ONLINE", 0},
    {"Offline", "ID_OFFLINE", 2},
    {"Download", "ID_DOWNLOAD", 1},
};

// Takes the array by reference, so N is its real length and the counts in the table below follow
// when a button is added.
template <std::size_t N> constexpr int Count(const CheckerRadio (&)[N]) {
    return static_cast<int>(N);
}

} // namespace

const std::array<CheckerRadioGroup, 5> kCheckerRadioGroups = {{
    {CheckerGroup::Frequency, kFrequencyRadios, Count(kFrequencyRadios)},
    {CheckerGroup::Input, kInputRadios, Count(kInputRadios)},
    {CheckerGroup::OverCurrentLeft, kOverCurrentLeftRadios, Count(kOverCurrentLeftRadios)},
    {CheckerGroup::OverCurrentRight, kOverCurrentRightRadios, Count(kOverCurrentRightRadios)},
    {CheckerGroup::Communication, kCommunicationRadios, Count(kCommunicationRadios)},
}};

// A group outside the listed cases changes nothing, and value is stored as given.
void SetCheckerState(DisplayState& state, CheckerGroup group, int value) {
    switch (group) {
    case CheckerGroup::Frequency:
        state.frequencyIndex = value;
        break;
    case CheckerGroup::Input:
        state.inputIndex = value;
        break;
    case CheckerGroup::OverCurrentLeft:
        state.overCurrentLeft = value;
        break;
    case CheckerGroup::OverCurrentRight:
        state.overCurrentRight = value;
        break;
    case CheckerGroup::Communication:
        state.communication = value;
        break;
    }
}

void DrawCheckerFrame(DisplayBuffer& buffer, const AmpSettingRecord& record, CheckerMode mode,
                      bool showOperation, bool showVolumeChange, const DisplayState& state) {
    // Clears what an earlier frame left; with UserChoice and both flags false the result is a
    // black frame.
    buffer.Fill(Colour::Rgb(0, 0, 0));
    // The two flags count only in UserChoice. If both are set there, the second DrawScreen call
    // runs after the first on the same buffer, so the order of these checks decides which one ends
    // up on top.
    if (mode == CheckerMode::Operation || (mode == CheckerMode::UserChoice && showOperation))
        DrawScreen(buffer, record, false, state);
    if (mode == CheckerMode::VolumeChange || (mode == CheckerMode::UserChoice && showVolumeChange))
        DrawScreen(buffer, record, true, state);
}

} // namespace varnel
