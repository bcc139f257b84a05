#include "common/ui_language.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace varnel {

namespace {

struct LanguageKey {
    UiLanguage language;
    const char* key;
};

const LanguageKey kLanguageKeys[] = {
    {UiLanguage::System, "system"},
    {UiLanguage::English, "en"},
    {UiLanguage::Japanese, "ja"},
};

} // namespace

const char* UiLanguageKey(UiLanguage language) {
    for (const LanguageKey& k : kLanguageKeys)
        if (k.language == language)
            return k.key;
    return "system";
}

UiLanguage UiLanguageFromKey(const std::string& key) {
    for (const LanguageKey& k : kLanguageKeys)
        if (key == k.key)
            return k.language;
    return UiLanguage::System;
}

std::string DesktopLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* each : {lcAll, lcMessages, lang})
        if (each && *each)
            return each;
    return {};
}

std::string CatalogueLanguage(UiLanguage language, const std::string& desktopLocale) {
    switch (language) {
    case UiLanguage::English:
        return "en";
    case UiLanguage::Japanese:
        return "ja";
    case UiLanguage::System:
        break;
    }
    const std::string name = desktopLocale.substr(0, desktopLocale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en";
    return name;
}

std::vector<std::string> CatalogueSearchPrefixes(const std::string& executableDir) {
    if (executableDir.empty())
        return {};
    const fs::path bin(executableDir);
    std::vector<std::string> prefixes;
#ifdef VARNEL_LOCALE_SUBDIR
    prefixes.push_back((bin / ".." / VARNEL_LOCALE_SUBDIR).lexically_normal().string());
#endif
    // A build folder compiles its catalogues into locale/ at its top, where
    // CMake keeps its cache; the program sits there, the test programs one
    // folder down. An installed program has no such folder round it and
    // looks nowhere else (not in /usr/bin/locale nor /usr/locale).
    for (const fs::path& top : {bin, bin / ".."}) {
        std::error_code error;
        if (fs::is_regular_file(top / "CMakeCache.txt", error)) {
            prefixes.push_back((top / "locale").lexically_normal().string());
            break;
        }
    }
    return prefixes;
}

} // namespace varnel
