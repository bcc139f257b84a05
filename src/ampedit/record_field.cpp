/*
 * Moves values between a control and the record by way of a field's row. ShownValue and StoreValue
 * apply the same range, but differ on a choice outside it.
 */
#include "ampedit/record_field.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace varnel {

FieldRange RangeOf(const RecordField& field, const AmpSettingRecord& record) {
    return field.rangeFor ? field.rangeFor(record) : field.range;
}

// Limits only what is shown: a maximum level of 10000 under an upper limit of 0 shows 0 while the
// record keeps 10000.
int ShownValue(const RecordField& field, AmpSettingRecord& record) {
    const int value = field.read(record);
    const FieldRange range = RangeOf(field, record);
    switch (field.kind) {
    case FieldKind::Spin:
        // std::clamp needs its low end no higher than its high end, so an inverted range collapses
        // to min.
        return std::clamp(value, range.min, std::max(range.min, range.max));
    case FieldKind::Choice:
        return value >= range.min && value <= range.max ? value : -1;
    case FieldKind::Box:
        return value != 0 ? 1 : 0;
    }
    return value;
}

void StoreValue(const RecordField& field, AmpSettingRecord& record, int controlValue) {
    const FieldRange range = RangeOf(field, record);
    int value = controlValue;
    switch (field.kind) {
    case FieldKind::Spin:
        value = std::clamp(value, range.min, std::max(range.min, range.max));
        break;
    case FieldKind::Choice:
        // Nothing chosen arrives as -1 and stores the first position.
        value = value >= range.min && value <= range.max ? value : range.min;
        break;
    case FieldKind::Box:
        value = value != 0 ? 1 : 0;
        break;
    }
    field.store(record, value);
}

RecordPart PartOf(const RecordField& field, AmpSettingRecord& record) {
    return field.partFor ? field.partFor(record) : field.part;
}

// The first match wins, and the reference lives only as long as the table.
const RecordField& FieldNamed(const FieldTable& table, const char* name) {
    for (const RecordField& field : table)
        if (std::strcmp(field.name, name) == 0)
            return field;
    throw std::logic_error(std::string("no field row for ") + name);
}

} // namespace varnel
