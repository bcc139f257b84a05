// Whole numbers and decimals typed by the simulator's operator, on its
// command line or its standard input.
#pragma once

#include <string>

namespace varnel {

// The whole text must be a number within [min, max].
bool ParseLong(const std::string& text, long min, long max, long* value);
bool ParseDouble(const std::string& text, double min, double max, double* value);

} // namespace varnel
