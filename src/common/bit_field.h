// Flags packed into bytes, as the EEPROM header and the status frame keep
// them: helpers to read a field and to place a bit or a field, so no caller spells the
// shifts and masks itself.
#pragma once

#include <cstdint>

namespace varnel {

// value with the bit set or cleared.
inline uint8_t WithBit(uint8_t value, int bit, bool on) {
    const auto mask = static_cast<uint8_t>(1u << bit);
    return static_cast<uint8_t>(on ? (value | mask) : (value & ~mask));
}

// `width` bits of value starting at `shift`.
inline uint32_t FieldAt(uint32_t value, int shift, int width) {
    return (value >> shift) & ((1u << width) - 1u);
}
// value with `width` bits at `shift` replaced by field (excess bits dropped).
inline uint32_t WithField(uint32_t value, int shift, int width, uint32_t field) {
    const uint32_t mask = ((1u << width) - 1u) << shift;
    return (value & ~mask) | ((field << shift) & mask);
}

} // namespace varnel
