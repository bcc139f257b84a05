#include "ampedit/hardware_setting_logic.h"

#include <algorithm>
#include <cstdio>

namespace varnel {

namespace {

// PGA2311: +31.5 dB to -95.5 dB in its data sheet; the user levels start
// where the other chips' do, so a chip change does not surprise the ear.
constexpr std::array<ChipPreset, 5> kChipPresets = {{
    {31500, -95500, 10000, -95500},
    {31500, -111500, 10000, -111500},
    {0, -95000, 0, -95000},
    {0, -78000, 0, -78000},
    {31500, -95500, 10000, -95500},
}};

constexpr int kMaxLevelFloorDb = -20;
constexpr int kMinLevelCeilingDb = -60;

} // namespace

uint8_t RateForSelection(int selection) {
    if (selection < 0 || selection >= static_cast<int>(kRateChoices.size()))
        return kRateChoices[0].value;
    return kRateChoices[static_cast<std::size_t>(selection)].value;
}

int RateSelection(uint8_t stored) {
    const int v = static_cast<int8_t>(stored);
    int i = v / 5 - 1;
    if (i < 0)
        return 0;
    if (i > 3) {
        i = i / 2 + 2;
        if (i > 7)
            i = 8;
    }
    return i;
}

uint8_t IntervalForSelection(int selection) {
    if (selection < 0 || selection >= static_cast<int>(kIntervalChoices.size()))
        return kIntervalChoices[0].value;
    return kIntervalChoices[static_cast<std::size_t>(selection)].value;
}

int NormaliseInterval(uint8_t& controlInterval) {
    for (std::size_t i = 0; i < kIntervalChoices.size(); ++i)
        if (kIntervalChoices[i].value == controlInterval)
            return static_cast<int>(i);
    controlInterval = kIntervalChoices[0].value;
    return 0;
}

bool ChipPresetFor(int chip, ChipPreset& preset) {
    if (chip < 0 || chip >= static_cast<int>(kChipPresets.size()))
        return false;
    preset = kChipPresets[static_cast<std::size_t>(chip)];
    return true;
}

bool ApplyChipPreset(AmpSettingRecord& record, int chip) {
    ChipPreset p;
    if (!ChipPresetFor(chip, p))
        return false;
    record.volumeUpperLimit = p.upperLimit;
    record.volumeLowerLimit = p.lowerLimit;
    record.volumeMaxLevel = p.maxLevel;
    record.volumeMinLevel = p.minLevel;
    return true;
}

bool ChipAddressShown(int chip) {
    return chip == kChipMuses72320 || chip == kChipNjw1159d;
}

bool SmoothGroupShown(uint8_t volumeControlType) {
    return volumeControlType != 0;
}

std::string LimitText(const char* prefix, int32_t levelMdb) {
    char text[64];
    std::snprintf(text, sizeof text, "%s = %3.1f dB", prefix, levelMdb / 1000.0);
    return text;
}

SpinRange MaxLevelRange(const AmpSettingRecord& record) {
    SpinRange r;
    r.min = kMaxLevelFloorDb;
    r.max = std::max(record.volumeUpperLimit / 1000, r.min);
    r.value = record.volumeMaxLevel / 1000;
    return r;
}

SpinRange MinLevelRange(const AmpSettingRecord& record) {
    SpinRange r;
    r.max = kMinLevelCeilingDb;
    r.min = std::min(record.volumeLowerLimit / 1000, r.max);
    r.value = record.volumeMinLevel / 1000;
    return r;
}

} // namespace varnel
