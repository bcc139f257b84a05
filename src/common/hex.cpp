/*
 * Turns numbers and bytes into upper-case hexadecimal text and back. Reading comes in a strict
 * form that stops at a bad character and a lenient form that gives every character a value.
 */
#include "common/hex.h"

namespace varnel {

std::string HexDigits(uint32_t value, int digits) {
    std::string out(static_cast<std::size_t>(digits), '0');
    // Filled from the right, lowest four bits first: 0x2F in 3 digits writes F, 2, 0 and gives
    // "02F". Higher digits that do not fit are dropped.
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kUpperHexDigits[value & 0x0F];
        value >>= 4;
    }
    return out;
}

std::string HexBytes(const uint8_t* bytes, std::size_t count, char separator) {
    std::string out;
    out.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && separator != '\0')
            out += separator;
        AppendHexByte(out, bytes[i]);
    }
    return out;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseHex(const char* text, int digits, uint32_t& value) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexDigitValue(text[i]);
        if (d < 0)
            return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    // Set only once every digit has passed, so a failed read leaves the caller's value alone.
    value = v;
    return true;
}

uint32_t LenientHexDigitValue(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= '9' ? (u & 0x0Fu) : (u & 0x0Fu) + 9u;
}

const char* ReadLenientHex(const char* text, int digits, uint32_t& value) {
    uint32_t v = 0;
    // Adding, unlike an OR, lets a digit above 15 carry: "1G" gives 1 * 16 + 16 = 32.
    for (int i = 0; i < digits; ++i)
        v = v * 16u + LenientHexDigitValue(text[i]);
    value = v;
    return text + digits;
}

} // namespace varnel
