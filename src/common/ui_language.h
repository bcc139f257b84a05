// Which language the windows speak: the desktop's (LC_ALL, then LC_MESSAGES,
// then LANG, as the C library reads them), or one the user chose in the PC
// settings. The source texts are English; another language comes from its
// message catalogue. Nothing here needs the chosen locale to be installed on
// the machine: the catalogue is found by the language's name alone.
#pragma once

#include <string>
#include <vector>

namespace varnel {

enum class UiLanguage { System, English, Japanese };

// The word the PC settings file keeps ("system", "en", "ja"); an unknown or
// missing word reads as System, so an older file starts as it always did.
const char* UiLanguageKey(UiLanguage language);
UiLanguage UiLanguageFromKey(const std::string& key);

// The desktop's locale from the three variables in their order of
// precedence, the first set and not empty (nullptr or "" stands for unset).
std::string DesktopLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The catalogue language for `language`: "en" or "ja" when chosen; for
// System, the desktop locale's language and territory without codeset or
// modifier ("ja_JP.UTF-8" gives "ja_JP", "de_DE@euro" gives "de_DE"), and
// "en" for the C and POSIX locales or none at all.
std::string CatalogueLanguage(UiLanguage language, const std::string& desktopLocale);

// Where the catalogues (<prefix>/<language>/LC_MESSAGES/varnel.mo) are looked
// for, first found first: the installed folder beside the program's binary
// folder, then, only when the program runs from its build folder (the
// folder with CMakeCache.txt, or the one above it for the tests), that
// folder's, so it speaks its languages without being installed.
std::vector<std::string> CatalogueSearchPrefixes(const std::string& executableDir);

} // namespace varnel
