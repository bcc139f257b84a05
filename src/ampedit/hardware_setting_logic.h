// What the hardware page decides without a window: the texts of its choices,
// how a choice's position maps to the value the record keeps and back, the
// level presets of each volume chip, the limits of the two level spins and
// which rows are shown; and the page's field table.
//
// The record may hold anything a definition file carried, so every mapping
// back to a choice position lands on an existing entry.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "ampedit/record_field.h"
#include "common/translatable.h"

#include <array>
#include <cstdint>
#include <string>

namespace varnel {

// Choice texts as the page shows them; the two leading blanks line the
// figures up under "10.0 dB" and "100ms".
constexpr std::array<const char*, 2> kVolumeControlNames = {N_("DIRECT"), N_("SMOOTH")};
constexpr std::array<const char*, 5> kVolumeChipNames = {
    "CS3310 (Cirrus Logic)", "MUSES72320 (JRC)", "NJW1159D (JRC)",
    "LM1972M (National Semiconductor)", "PGA2311 (Texas Inst.)"};
constexpr std::array<const char*, 3> kEepromNames = {N_("NONE"), "AT24C1024 (Atmel)",
                                                     "24FC1025 (Microchip)"};

struct ChoiceEntry {
    const char* label;
    uint8_t value;
};
// Rate of change per interval, tenths of a dB.
constexpr std::array<ChoiceEntry, 9> kRateChoices = {{{"  0.5 dB", 5},
                                                      {"  1.0 dB", 10},
                                                      {"  1.5 dB", 15},
                                                      {"  2.0 dB", 20},
                                                      {"  3.0 dB", 30},
                                                      {"  4.0 dB", 40},
                                                      {"  5.0 dB", 50},
                                                      {"  6.0 dB", 60},
                                                      {"10.0 dB", 100}}};
// Smooth-control interval, tens of milliseconds.
constexpr std::array<ChoiceEntry, 4> kIntervalChoices = {
    {{"  10ms", 1}, {"  20ms", 2}, {"  50ms", 5}, {"100ms", 10}}};

enum VolumeChip : int {
    kChipCs3310 = 0,
    kChipMuses72320 = 1,
    kChipNjw1159d = 2,
    kChipLm1972m = 3,
    kChipPga2311 = 4,
};

// The value a rate choice stores; nothing chosen (-1) or a position past the
// table stores the table's first value.
uint8_t RateForSelection(int selection);
// The rate choice position that shows a stored value. Table values map to
// their own entries; others land on a neighbour (25 shows "  3.0 dB", 0 shows
// "  0.5 dB"), read as a signed byte as the amplifier's file format has it.
int RateSelection(uint8_t stored);

uint8_t IntervalForSelection(int selection);
// The interval choice position for the record's value. A value the table does
// not hold is rewritten in the record as 1 (10 ms), which is what it shows.
int NormaliseInterval(uint8_t& controlInterval);

// The chip's data-sheet range and the user levels that go with it, in mdB.
struct ChipPreset {
    int32_t upperLimit;
    int32_t lowerLimit;
    int32_t maxLevel;
    int32_t minLevel;
};
// Sets the four level fields for the chip; false (and nothing changed) for a
// chip number without a preset.
bool ApplyChipPreset(AmpSettingRecord& record, int chip);
bool ChipPresetFor(int chip, ChipPreset& preset);

// Only the chips on the bus with an address have the "Chip Address" row.
bool ChipAddressShown(int chip);
// The smooth-control group is there for every mode but direct.
bool SmoothGroupShown(uint8_t volumeControlType);

// "MAX = 31.5 dB", "MIN = -111.5 dB".
std::string LimitText(const char* prefix, int32_t levelMdb);

struct SpinRange {
    int min;
    int max;
    int value;
};
// "Volume MAX Level": whole dB from -20 up to the chip's upper limit.
// "Volume MIN Level": whole dB from the chip's lower limit up to -60. Levels
// are whole dB, truncated toward zero (-95500 shows -95). A limit that would
// turn a range inside out (from a hand-made file) closes it at its fixed end.
SpinRange MaxLevelRange(const AmpSettingRecord& record);
SpinRange MinLevelRange(const AmpSettingRecord& record);
// The spins show whole dB; the record keeps mdB.
constexpr int32_t LevelFromSpin(int db) {
    return db * 1000;
}

// Every control of the page that edits one field, by its window name: the
// choices, the spins, the boxes and the HIGH/LOW pairs (by HIGH's name).
// Choosing a chip sets its levels, and choosing a control type shows or hides
// the smooth group: both rows show the page again.
const FieldTable& HardwareFields();
// The row of `name`; every name the page binds is there.
const RecordField& HardwareField(const char* name);

} // namespace varnel
