#include "panel/ui/pc_setting.h"
#include "common/ui/dialog_focus.h"

#include "common/ui/control_size.h"
#include "panel/pc_setting_record.h"
#include "panel/ui/pc_com_set.h"
#include "panel/ui/pc_main_set.h"

#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <iterator>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// The language choice's entries, in order. A language's own name is not
// translated: a reader finds it whatever language the window speaks.
struct LanguageEntry {
    UiLanguage language;
    const char* label;
    bool translated;
};
const LanguageEntry kLanguages[] = {
    {UiLanguage::System, N_("System"), true},
    {UiLanguage::English, "English", false},
    {UiLanguage::Japanese, "日本語", false},
};

} // namespace

PcSetting::PcSetting(wxWindow* parent, PcSettingRecord& pcRecord, LinkSession& link,
                     std::string file)
    : wxDialog(parent, wxID_ANY, _("PC Setting"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER,
               "ID_PCSETTING"),
      record(pcRecord), settingsFile(std::move(file)) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    pages = new wxNotebook(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize, 0,
                           "ID_NOTEBOOK1");
    comPage = new PcComSet(pages, link, record);
    mainPage = new PcMainSet(pages, record);
    pages->AddPage(comPage, _("Communication"));
    pages->AddPage(mainPage, _("Main Panel"));
    // The volume and meter windows keep no settings of their own (the
    // volume control's style and track are on the Main Panel page, the
    // meters' gain is in the menu): no tab is shown for them, since an empty
    // one looks broken.
    pages->SetSelection(1);
    outer->Add(pages, 1, wxEXPAND | wxALL, 5);

    auto* languageRow = new wxBoxSizer(wxHORIZONTAL);
    languageRow->Add(new wxStaticText(this, wxID_ANY, _("Language"), wxDefaultPosition,
                                      wxDefaultSize, 0, "ID_LANGUAGELABEL"),
                     0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    languageChoice = new wxChoice(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                                  0, nullptr, 0, wxDefaultValidator, "ID_LANGUAGE");
    for (const LanguageEntry& e : kLanguages) {
        languageChoice->Append(e.translated ? _(e.label) : wxString::FromUTF8(e.label));
        if (e.language == record.language)
            languageChoice->SetSelection(languageChoice->GetCount() - 1);
    }
    languageRow->Add(languageChoice, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    languageRow->Add(new wxStaticText(this, wxID_ANY, _("Takes effect at the next start."),
                                      wxDefaultPosition, wxDefaultSize, 0, "ID_LANGUAGENOTE"),
                     0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    outer->Add(languageRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    languageChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        const int index = e.GetSelection();
        if (index >= 0 && index < static_cast<int>(std::size(kLanguages)))
            record.language = kLanguages[index].language;
    });
    FitChildrenToTheirSizers(this);
    // 800 x 600 at least, and wider where a page needs it (the Main Panel's
    // Volume tab does in either language).
    GrowToBest(pages, wxSize(800, 600));
    SetSizerAndFit(outer);

    // Escape closes like the close box: nothing is thrown away.
    CloseOnEscape(this, [this] { CloseKeeping(); });
    TakeKeyboardWhenShown(this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseKeeping(); });
}

void PcSetting::CloseKeeping() {
    saveError.clear();
    if (!settingsFile.empty()) {
        const Result saved = SavePcSettings(settingsFile, record);
        if (!saved) {
            saveError = saved.Message();
            wxMessageBox(wxString::FromUTF8(saveError), _("PC Setting"), wxOK | wxICON_WARNING,
                         this);
        }
    }
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

} // namespace varnel
