// The PC settings dialog: a notebook with the "Communication" and "Main
// Panel" pages (and the two pages the volume and meter windows will take),
// and under it the windows' language, which the next start uses.
// There is no OK or Cancel: every change is made at once, and closing the
// window (its close box or Escape) keeps them all and writes them to the
// settings file for the next run.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxChoice;
class wxNotebook;

namespace varnel {

class PcComSet;
class PcMainSet;
class PcSettingRecord;
class LinkSession;

class PcSetting : public wxDialog {
public:
    // `settingsFile` empty: changes last for this run only.
    PcSetting(wxWindow* parent, PcSettingRecord& record, LinkSession& link,
              std::string settingsFile);

    PcComSet* ComPage() const { return comPage; }
    PcMainSet* MainPage() const { return mainPage; }
    wxNotebook* Pages() const { return pages; }
    wxChoice* LanguageChoice() const { return languageChoice; }
    // The outcome of the last write, empty when it worked.
    const std::string& SaveError() const { return saveError; }

    // Keeps the changes and closes (the close box and Escape).
    void CloseKeeping();

private:
    PcSettingRecord& record;
    std::string settingsFile;
    std::string saveError;
    wxNotebook* pages = nullptr;
    PcComSet* comPage = nullptr;
    PcMainSet* mainPage = nullptr;
    wxChoice* languageChoice = nullptr;
};

} // namespace varnel
