// Numbers the simulator's operator types, in its options and in its
// commands: one parser, so "--baud 9600" and "baud 9600" take the same text
// and refuse it in the same words. The whole text must be the number, and a
// refusal names what was expected ("--baud takes a whole number from 0 to
// 10000000, not "fast"").
#pragma once

#include "common/result.h"

#include <cstdint>
#include <string>

namespace varnel {

// `name` is the option or command the text was given to; `orWord` is an
// accepted word besides the number ("none", "off"), named in the refusal
// only: the caller tests for it before parsing.

// A whole decimal number within [min, max].
ResultOf<long> ParseWhole(const std::string& name, const std::string& text, long min, long max,
                          const char* orWord = nullptr);
// An address within [0, max], decimal or 0x hexadecimal.
ResultOf<uint32_t> ParseAddress(const std::string& name, const std::string& text, uint32_t max,
                                const char* orWord = nullptr);
// A decimal fraction within [min, max]; `unit` says what it measures ("a
// time in seconds", "dB").
ResultOf<double> ParseDecimal(const std::string& name, const std::string& text, double min,
                              double max, const char* unit, const char* orWord = nullptr);
// An address as ParseAddress reads it back: "0x3FFFF".
std::string AddressText(uint32_t address);

// "on" or "off" (also 1 or 0).
ResultOf<bool> ParseOnOff(const std::string& name, const std::string& text);

} // namespace varnel
