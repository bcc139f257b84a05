/*
 * Maps the hardware page's controls to record values and back. Choice positions go through lookup
 * tables, and levels are converted between the record's mdB and the spins' whole dB.
 * HardwareFields ties these functions to control names as rows, so the page can read, store and
 * limit each field without knowing its rules. Fields influence one another through the record:
 * storing a chip rewrites the limits and levels, and the level spins take their ranges from those
 * limits the next time they are asked.
 */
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

// The fixed ends of the two level ranges, in whole dB; the other end of each follows the limits in
// the record.
constexpr int kMaxLevelFloorDb = -20;
constexpr int kMinLevelCeilingDb = -60;

} // namespace

uint8_t RateForSelection(int selection) {
    if (selection < 0 || selection >= static_cast<int>(kRateChoices.size()))
        return kRateChoices[0].value;
    return kRateChoices[static_cast<std::size_t>(selection)].value;
}

// Computes the position instead of searching, so that values between entries still find one. Up to
// 20 the entries are 5 apart and v / 5 - 1 is the position: 15 gives 2. From there they are 10
// apart, so the index is halved and shifted: 40 gives 7, then 7 / 2 + 2 = 5. 100 gives 19, then
// 11, which is capped at 8, the last entry. 200 reads as -56 and shows position 0.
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

// The argument is a reference into the record, so merely asking for the position can change it: a
// stored 3 becomes 1 and position 0 is returned.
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

// The user's own maximum and minimum levels are overwritten along with the limits. The lookup
// comes first, so an unknown chip number leaves the record untouched.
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
    // Dividing by 1000.0 keeps the half dB that integer division would lose. A prefix too long for
    // the buffer is cut short by snprintf.
    char text[64];
    std::snprintf(text, sizeof text, "%s = %3.1f dB", prefix, levelMdb / 1000.0);
    return text;
}

// An upper limit of 31500 gives a top of 31; one of -30000 would give -30, below the floor, so the
// top becomes -20. The value is not clamped here; ShownValue and StoreValue do that.
SpinRange MaxLevelRange(const AmpSettingRecord& record) {
    SpinRange r;
    r.min = kMaxLevelFloorDb;
    r.max = std::max(record.volumeUpperLimit / 1000, r.min);
    r.value = record.volumeMaxLevel / 1000;
    return r;
}

// The mirror of MaxLevelRange: the ceiling is fixed and the bottom moves. A lower limit of -78000
// gives -78 to -60, while one of -50000 closes the range at -60.
SpinRange MinLevelRange(const AmpSettingRecord& record) {
    SpinRange r;
    r.max = kMinLevelCeilingDb;
    r.min = std::min(record.volumeLowerLimit / 1000, r.max);
    r.value = record.volumeMinLevel / 1000;
    return r;
}

const FieldTable& HardwareFields() {
    static const FieldTable table = [] {
        // Adapts a SpinRange function to the rangeFor form, dropping the value. The function
        // pointer is captured by value because the closure outlives this builder.
        auto levelRange = [](SpinRange (*rangeOf)(const AmpSettingRecord&)) {
            return [rangeOf](const AmpSettingRecord& r) {
                const SpinRange s = rangeOf(r);
                return FieldRange{s.min, s.max};
            };
        };
        auto rate = [](const char* name, uint8_t AmpSettings::*member) {
            return RecordField{
                name,
                FieldKind::Choice,
                {0, static_cast<int>(kRateChoices.size()) - 1},
                [member](AmpSettingRecord& r) { return RateSelection(r.*member); },
                [member](AmpSettingRecord& r, int v) { r.*member = RateForSelection(v); }};
        };
        FieldTable t;
        RecordField controlType = PositionField("ID_VOLCTRLTYPE", &AmpSettings::volumeControlType,
                                                static_cast<int>(kVolumeControlNames.size()));
        controlType.showsAgain = true;
        t.push_back(controlType);
        t.push_back({"ID_VOLUMETYPE",
                     FieldKind::Choice,
                     {0, static_cast<int>(kVolumeChipNames.size()) - 1},
                     [](AmpSettingRecord& r) { return static_cast<int>(r.volumeChip); },
                     [](AmpSettingRecord& r, int v) {
                         r.volumeChip = static_cast<uint8_t>(v);
                         // The result can be ignored: StoreValue keeps v within the chip names,
                         // and there is a preset for each of those.
                         ApplyChipPreset(r, v);
                     }});
        t.back().showsAgain = true;
        t.push_back({"ID_VOLAMXLEVEL",
                     FieldKind::Spin,
                     {kMaxLevelFloorDb, 31},
                     [](AmpSettingRecord& r) { return MaxLevelRange(r).value; },
                     [](AmpSettingRecord& r, int v) { r.volumeMaxLevel = LevelFromSpin(v); }});
        // Takes the place of the fixed range above whenever the spin is shown or stored, so the
        // limit follows the chip. These lines must directly follow their push_back, as back()
        // means the newest row.
        t.back().rangeFor = levelRange(&MaxLevelRange);
        t.push_back({"ID_VOLMINLEVEL",
                     FieldKind::Spin,
                     {-120, kMinLevelCeilingDb},
                     [](AmpSettingRecord& r) { return MinLevelRange(r).value; },
                     [](AmpSettingRecord& r, int v) { r.volumeMinLevel = LevelFromSpin(v); }});
        t.back().rangeFor = levelRange(&MinLevelRange);
        t.push_back(NumberField("ID_CHIPADDRESS", &AmpSettings::chipAddress, {0, 15}));
        t.push_back(NumberField("ID_HEADPHONEADJUST", &AmpSettings::headphoneGain, {-20, 20}));
        t.push_back(NumberField("ID_ANALOGADJUST", &AmpSettings::analogGain, {-20, 20}));
        const int eeproms = static_cast<int>(kEepromNames.size());
        t.push_back(PositionField("ID_EEPROM1SEL", &AmpSettings::eeprom1Type, eeproms));
        t.push_back(PositionField("ID_EEPROM2SEL", &AmpSettings::eeprom2Type, eeproms));
        t.push_back(FlagField("ID_POWERENABLE", &AmpSettings::powerControlEnable));
        t.push_back(FlagField("ID_POWERPOLEHIGH", &AmpSettings::powerSavePolarity));
        t.push_back(FlagField("ID_CSDPOLHIGH", &AmpSettings::csdPolarity));
        t.push_back(FlagField("ID_SHUTDOWNPOLHIGH", &AmpSettings::shutdownPolarity));
        t.push_back(FlagField("ID_SHOWSTARTUPDISPLAY", &AmpSettings::showStartupDisplay));
        t.push_back(FlagField("ID_SHOWUNTILEXPIRED", &AmpSettings::showUntilExpired));
        t.push_back(FlagField("ID_SHOWSTATUSFLAG", &AmpSettings::showStatus));
        t.push_back(rate("ID_VOLUMEROCUP", &AmpSettings::rateUp));
        t.push_back(rate("ID_VOLUMEROCDOWN", &AmpSettings::rateDown));
        // Reading this row goes through NormaliseInterval and may therefore rewrite the record,
        // which is one reason the read closures take it as non-const.
        t.push_back(
            {"ID_CONTROLINTERVAL",
             FieldKind::Choice,
             {0, static_cast<int>(kIntervalChoices.size()) - 1},
             [](AmpSettingRecord& r) { return NormaliseInterval(r.controlInterval); },
             [](AmpSettingRecord& r, int v) { r.controlInterval = IntervalForSelection(v); }});
        return t;
    }();
    return table;
}

// Throws std::logic_error for a name without a row. The reference stays valid because the table is
// static.
const RecordField& HardwareField(const char* name) {
    return FieldNamed(HardwareFields(), name);
}

} // namespace varnel
