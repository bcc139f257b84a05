// Every text a window shows goes through `_()`: the source texts are English,
// written in UTF-8, and the catalogue of the chosen language replaces them.
// wxWidgets' own `_()` reads its argument in the C library's encoding, which
// is plain ASCII when the desktop names a locale this machine has not
// generated; this one always reads UTF-8, so "Restore Amp Configuration…" is
// found in the catalogue whatever the locale. It replaces wxWidgets' macro
// whichever header comes first.
#pragma once

#include "common/translatable.h"
#include "common/ui_language.h"

#include <wx/string.h>
#include <wx/translation.h>

#include <string>

namespace varnel {

inline const wxString& Translate(const char* utf8) {
    return wxGetTranslation(wxString::FromUTF8(utf8));
}
inline const wxString& Translate(const std::string& utf8) {
    return wxGetTranslation(wxString::FromUTF8(utf8.data(), utf8.size()));
}
inline const wxString& Translate(const wxString& text) {
    return wxGetTranslation(text);
}

// Loads the program's catalogue for `language` (System follows the desktop's
// locale) and makes it the one every window uses. A language without a
// catalogue leaves the English source texts. Called once, before the first
// window is built; a window made earlier keeps the texts it was given.
void UseLanguage(UiLanguage language);

// The catalogue language in use ("en" when none was loaded).
std::string LanguageInUse();

} // namespace varnel

#undef _
#define _(text) ::varnel::Translate(text)
