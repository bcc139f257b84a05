// One row of a page's field table: which control shows a field of the
// record, how the field reads as the control's number and how that number is
// stored back. The generic code of the pages fills every control from its
// row and stores every user's change through it, so a field is described
// once, not created, bound and loaded in three places.
//
// The number is what the control holds: a spin's value, a choice's position
// (-1 for none), a box's or a HIGH/LOW pair's 1 or 0. A record may hold
// anything a definition file carried: a spin shows it clamped to its range,
// a choice shows nothing for a value past its entries; the record is not
// changed by showing unless the row's reading says so.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "ampedit/record_model.h"

#include <functional>
#include <utility>
#include <vector>

namespace varnel {

enum class FieldKind {
    Spin,   // a number within the row's range
    Choice, // a position among the row's entries (min 0, max the last)
    Box,    // ticked or not; also a HIGH/LOW pair, HIGH ticked
};

struct FieldRange {
    int min;
    int max;
};

struct RecordField {
    RecordField(const char* name, FieldKind kind, FieldRange range,
                std::function<int(AmpSettingRecord&)> read,
                std::function<void(AmpSettingRecord&, int)> store,
                RecordPart part = RecordPart::Undrawn)
        : name(name), kind(kind), range(range), read(std::move(read)), store(std::move(store)),
          part(part) {}

    const char* name; // the control's window name
    FieldKind kind;
    FieldRange range; // choices: 0 to the last position; boxes: 0 to 1
    // The field as the control's number, before the range is applied. It may
    // normalise the record, as the interval choice does.
    std::function<int(AmpSettingRecord&)> read;
    // Stores a number within the range.
    std::function<void(AmpSettingRecord&, int)> store;
    // What the previews draw of the field.
    RecordPart part = RecordPart::Undrawn;
    // For a range that follows other fields (the level spins follow the chip's
    // limits); none keeps `range`.
    std::function<FieldRange(const AmpSettingRecord&)> rangeFor;
    // For a field drawn only in some states (a hidden item's place); none
    // means `part` always.
    std::function<RecordPart(AmpSettingRecord&)> partFor;
    // Storing changes what other controls of the page show (a chip's levels):
    // the page shows the record again after it.
    bool showsAgain = false;
};

using FieldTable = std::vector<RecordField>;

FieldRange RangeOf(const RecordField& field, const AmpSettingRecord& record);
// The number the control shows for the record's field.
int ShownValue(const RecordField& field, AmpSettingRecord& record);
// Stores the control's number: a spin's is clamped to the range, no choice
// stores the first entry, any number but 0 ticks a box.
void StoreValue(const RecordField& field, AmpSettingRecord& record, int controlValue);
// What a stored edit of the field changed, for the record as it now is.
RecordPart PartOf(const RecordField& field, AmpSettingRecord& record);
// The row of the control `name`; a page binds only names its table has.
const RecordField& FieldNamed(const FieldTable& table, const char* name);

// Rows for the common shapes: a whole-number field kept as it is shown, a
// flag kept as 1 or 0.
template <typename T>
RecordField NumberField(const char* name, T AmpSettings::*member, FieldRange range,
                        RecordPart part = RecordPart::Undrawn) {
    return {name,
            FieldKind::Spin,
            range,
            [member](AmpSettingRecord& r) { return static_cast<int>(r.*member); },
            [member](AmpSettingRecord& r, int v) { r.*member = static_cast<T>(v); },
            part};
}
template <typename T>
RecordField FlagField(const char* name, T AmpSettings::*member,
                      RecordPart part = RecordPart::Undrawn) {
    return {name,
            FieldKind::Box,
            {0, 1},
            [member](AmpSettingRecord& r) { return r.*member != 0 ? 1 : 0; },
            [member](AmpSettingRecord& r, int v) { r.*member = static_cast<T>(v); },
            part};
}
// A choice whose position is the stored number.
template <typename T>
RecordField PositionField(const char* name, T AmpSettings::*member, int entries,
                          RecordPart part = RecordPart::Undrawn) {
    return {name,
            FieldKind::Choice,
            {0, entries - 1},
            [member](AmpSettingRecord& r) { return static_cast<int>(r.*member); },
            [member](AmpSettingRecord& r, int v) { r.*member = static_cast<T>(v); },
            part};
}

} // namespace varnel
