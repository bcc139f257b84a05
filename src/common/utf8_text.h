// UTF-8 std::string to and from the toolkit's strings. The program keeps its
// texts (Japanese ones included) as UTF-8 in the source; these are the only
// conversions. wxBase only, so core may use them too.
#pragma once

#include <wx/string.h>

#include <string>

namespace varnel {

inline wxString FromUtf8(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}
inline wxString FromUtf8(const char* text) {
    return wxString::FromUTF8(text);
}
inline std::string ToUtf8(const wxString& text) {
    return text.utf8_string();
}

} // namespace varnel
