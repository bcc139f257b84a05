/*
 * Installs a fresh wxTranslations for the chosen language and keeps the outcome in inUse for
 * LanguageInUse to report. UseLanguage adds the search prefixes first, because AddCatalog looks
 * through them, and registers LookUp only once the new translations are in place.
 */
#include "common/ui/translation.h"

#include <wx/stdpaths.h>

#include <cstdlib>
#include <filesystem>

namespace varnel {

namespace {

std::string inUse = "en";

std::string LookUp(const char* english) {
    return Translate(english).utf8_string();
}

void AddSearchPrefixesOnce() {
    // The loader's prefix list is static and outlives each wxTranslations, so one filling serves
    // later language changes too.
    static bool added = false;
    if (added)
        return;
    added = true;
    const std::string exe = wxStandardPaths::Get().GetExecutablePath().utf8_string();
    const std::string dir = std::filesystem::path(exe).parent_path().string();
    for (const std::string& prefix : CatalogueSearchPrefixes(dir))
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(prefix));
}

} // namespace

void UseLanguage(UiLanguage language) {
    AddSearchPrefixesOnce();
    const std::string wanted =
        CatalogueLanguage(language, DesktopLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                                  std::getenv("LANG")));
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxString::FromUTF8(wanted));
    // The source texts are English: for English, nothing is loaded.
    const bool loaded = translations->AddCatalog("varnel", wxLANGUAGE_ENGLISH_US);
    wxTranslations::Set(translations); // takes ownership, replacing any earlier one
    SetTextLookup(&LookUp);
    // The territory is cut off: "ja_JP" is reported as "ja", while "ja" has no underscore and
    // stays whole.
    inUse = loaded ? wanted.substr(0, wanted.find('_')) : "en";
}

std::string LanguageInUse() {
    return inUse;
}

} // namespace varnel
