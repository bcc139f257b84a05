/*
 * Formats messages and passes their text through one lookup function shared by the whole process.
 * Say formats the same values twice, once with the format as written and once with its looked-up
 * form.
 */
#include "common/translatable.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace varnel {

namespace {

std::atomic<TextLookup> installed{nullptr};

} // namespace

void SetTextLookup(TextLookup lookup) {
    installed = lookup;
}

std::string Tr(const char* english) {
    // Read once, so that a change of lookup between the test and the call cannot make it null.
    const TextLookup lookup = installed;
    return lookup ? lookup(english) : std::string(english);
}

namespace {

std::string VFormat(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    // This pass only counts, and uses up args, hence the copy for the second. "abc" counts 3 and
    // needs a buffer of 4 with its closing zero.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

} // namespace

std::string FormatText(const std::string& format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format.c_str(), args);
    va_end(args);
    return text;
}

Said Say(const char* format, ...) {
    Said said;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    said.english = VFormat(format, args);
    said.shown = VFormat(Tr(format).c_str(), again);
    va_end(again);
    va_end(args);
    return said;
}

} // namespace varnel
