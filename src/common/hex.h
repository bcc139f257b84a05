// Hexadecimal text in both directions: the one place where digits are
// written and read, for the monitor, the definition file, the EEPROM dump,
// the simulator's log and the firmware file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// Appends two upper-case digits.
inline void AppendHexByte(std::string& out, uint8_t value) {
    out += kUpperHexDigits[value >> 4];
    out += kUpperHexDigits[value & 0x0F];
}

// `digits` upper-case digits of value, most significant first (1 to 8).
std::string HexDigits(uint32_t value, int digits);

// Bytes as two-digit pairs with `separator` between them (none when 0).
std::string HexBytes(const uint8_t* bytes, std::size_t count, char separator = ' ');

// Strict: the value of one hexadecimal digit of either case, or -1.
int HexDigitValue(char c);

// Reads exactly `digits` strict digits (1 to 8) from text; false if any is
// not hexadecimal.
bool ParseHex(const char* text, int digits, uint32_t& value);

// Lenient, as the definition file has always been read: any character
// counts, one at or below '9' by its low four bits, any other by its low four
// bits plus 9 (so both cases of A to F read as 10 to 15, and a stray
// letter may carry into the next digit, as it always has).
uint32_t LenientHexDigitValue(char c);
// Reads `digits` (1 to 8) characters leniently as a big-endian number into
// value and returns the position after them. Eight digits give the full 32
// bits, so two's complement text reads back as the negative number it was.
const char* ReadLenientHex(const char* text, int digits, uint32_t& value);

} // namespace varnel
