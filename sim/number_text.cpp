#include "number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace varnel {

bool ParseLong(const std::string& text, long min, long max, long* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < min || v > max)
        return false;
    *value = v;
    return true;
}

bool ParseDouble(const std::string& text, double min, double max, double* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != 0 || !std::isfinite(v) || v < min || v > max)
        return false;
    *value = v;
    return true;
}

} // namespace varnel
