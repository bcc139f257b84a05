/*
 * Turns operator text into a number within limits, or into a refusal that quotes the text. The
 * numeric parsers share Refusal() for the sentence and supply their own description of the range.
 * ParseAddress() hands decimal text to ParseWhole() but drops its message, so an address is
 * refused in the same words in both notations.
 */
#include "number_text.h"

#include "common/hex.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace varnel {

namespace {

std::string Refusal(const std::string& name, const std::string& expected, const char* orWord,
                    const std::string& text) {
    std::string message = name + " takes " + expected;
    if (orWord)
        message += std::string(" or ") + orWord;
    return message + ", not \"" + text + "\"";
}

// %g keeps the limits short but rounds to six digits: 1000000 reads as 1e+06.
std::string Decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

} // namespace

ResultOf<long> ParseWhole(const std::string& name, const std::string& text, long min, long max,
                          const char* orWord) {
    char* end = nullptr;
    errno = 0;
    const long v = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
    // The empty test comes first because end is still null then. errno catches values too large
    // for long, which strtol would clamp.
    if (text.empty() || errno != 0 || *end != 0 || v < min || v > max) {
        // Two adjacent limits read as a choice: "0 or 1", or "0, 1 or none" with an extra word.
        const std::string expected =
            max - min == 1
                ? std::to_string(min) + (orWord ? ", " : " or ") + std::to_string(max)
                : "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        return ResultOf<long>::Failure(Refusal(name, expected, orWord, text));
    }
    return v;
}

ResultOf<uint32_t> ParseAddress(const std::string& name, const std::string& text, uint32_t max,
                                const char* orWord) {
    uint32_t v = 0;
    bool ok;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::size_t digits = text.size() - 2;
        // Eight digits fill the 32 bits of v; a ninth might not fit.
        ok = digits <= 8 && ParseHex(text.c_str() + 2, static_cast<int>(digits), v);
    } else {
        const ResultOf<long> whole = ParseWhole(name, text, 0, static_cast<long>(max));
        ok = whole.Ok();
        v = ok ? static_cast<uint32_t>(*whole) : 0;
    }
    if (!ok || v > max)
        return ResultOf<uint32_t>::Failure(
            Refusal(name, "an address from 0 to " + AddressText(max) + " (decimal or 0x hex)",
                    orWord, text));
    return v;
}

ResultOf<double> ParseDecimal(const std::string& name, const std::string& text, double min,
                              double max, const char* unit, const char* orWord) {
    char* end = nullptr;
    const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // A NaN would pass both range comparisons, so isfinite() has to refuse it.
    if (text.empty() || *end != 0 || !std::isfinite(v) || v < min || v > max)
        return ResultOf<double>::Failure(
            Refusal(name, std::string(unit) + " from " + Decimal(min) + " to " + Decimal(max),
                    orWord, text));
    return v;
}

std::string AddressText(uint32_t address) {
    int digits = 1;
    // 0x3FFFF stops at five digits, since a shift by 20 leaves zero. The limit of eight keeps the
    // shift below 32, the width of the type, where the result would be undefined.
    while (digits < 8 && (address >> (4 * digits)) != 0)
        ++digits;
    return "0x" + HexDigits(address, digits);
}

ResultOf<bool> ParseOnOff(const std::string& name, const std::string& text) {
    if (text == "on" || text == "1")
        return true;
    if (text == "off" || text == "0")
        return false;
    return ResultOf<bool>::Failure(name + " takes on or off, not \"" + text + "\"");
}

} // namespace varnel
