#include "ampedit/ui/amp_setting.h"
#include "common/ui/dialog_focus.h"

#include "ampconf/picture_convert.h"
#include "ampedit/ui/amp_indicators.h"
#include "ampedit/ui/hardware_setting.h"
#include "ampedit/ui/jacket_list.h"
#include "ampedit/ui/level_meter_setting.h"
#include "ampedit/ui/operation_disp.h"
#include "ampedit/ui/remocon_regist.h"
#include "ampedit/ui/startup_display_setting.h"
#include "ampedit/ui/volume_change_disp.h"
#include "ampedit/ui/volume_setting.h"
#include "common/ui/control_size.h"
#include "common/utf8_text.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// The page that fills a tab panel; null for the pages this version does not
// have yet, whose tabs stay empty.
AmpSettingPage* MakePage(AmpPage page, wxWindow* panel) {
    switch (page) {
    case AmpPage::Hardware:
        return new HardwareSetting(panel);
    case AmpPage::StartupDisplay:
        return new StartupDisplaySetting(panel);
    case AmpPage::OperationDisplay:
        return new OperationDisp(panel);
    case AmpPage::VolumeChangeDisplay:
        return new VolumeChangeDisp(panel);
    case AmpPage::VolumeFont:
        return new VolumeSetting(panel);
    case AmpPage::LevelMeter:
        return new LevelMeterSetting(panel);
    case AmpPage::Indicators:
        return new AmpIndicators(panel);
    case AmpPage::Jackets:
        return new JacketList(panel);
    case AmpPage::RemoteControl:
        return new RemoConRegist(panel);
    default:
        return nullptr;
    }
}

const char* InnerNotebookName(TabHome home) {
    return home == TabHome::Displays ? "ID_MUTTING" : "ID_NOTEBOOK2";
}

} // namespace

AmpSetting::AmpSetting(wxWindow* parent, AmpSettingRecord& record, DownloadHook download)
    : wxDialog(parent, wxID_ANY, _(kAmpSettingTitle), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "AmpSetting"),
      downloadHook_(std::move(download)) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    BuildNotebooks();
    column->Add(outer_, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto makeButton = [this, buttons](const wxString& label, const char* name) {
        auto* b = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, name);
        buttons->Add(b, 0, wxALL, 5);
        return b;
    };
    load_ = makeButton(_("Load Definition"), "ID_LOAD");
    save_ = makeButton(_("Save Definition"), "ID_SAVE");
    download_ = makeButton(_("Download"), "ID_DOWNLOAD");
    default_ = makeButton(_("Reset to Default"), "ID_DEFAULT");
    close_ = makeButton(_("Close"), "ID_CLOSE");
    column->Add(buttons, 0, wxLEFT | wxRIGHT, 5);

    status_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE, "ID_STATUSLINE");
    status_->SetMinSize(wxSize(-1, status_->GetCharHeight() + 4));
    column->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    FitChildrenToTheirSizers(this);
    SetSizerAndFit(column);

    if (!downloadHook_) {
        download_->Enable(false);
        download_->SetToolTip(_("Not available yet: this version cannot send the configuration "
                                "to the amplifier. Use \"Save Definition\" to keep it."));
    }
    // Escape goes through the same question as _("Close").
    SetEscapeId(close_->GetId());
    TakeKeyboardWhenShown(this);

    Bind(wxEVT_INIT_DIALOG, &AmpSetting::OnInitDialog, this);
    Bind(wxEVT_CLOSE_WINDOW, &AmpSetting::OnCloseWindow, this);
    load_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoad(); });
    save_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); });
    download_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDownload(); });
    default_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefault(); });
    close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseProcedure(); });

    SetRecord(&record);
}

void AmpSetting::BuildNotebooks() {
    outer_ = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_RIGHT,
                            "ID_NOTEBOOK1");
    wxNotebook* inner = nullptr;
    for (const TabEntry& tab : kAmpSettingTabs) {
        wxNotebook* book = tab.home == TabHome::Outer ? outer_ : inner;
        auto* panel = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                  tab.panelName);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        if (!tab.holdsPage) {
            const TabHome home =
                std::string(tab.label) == "Displays" ? TabHome::Displays : TabHome::Parts;
            inner = new wxNotebook(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP,
                                   InnerNotebookName(home));
            (home == TabHome::Displays ? displays_ : parts_) = inner;
            sizer->Add(inner, 1, wxEXPAND | wxALL, 2);
        } else {
            tabPanels_[Index(tab.page)] = panel;
            AmpSettingPage* page = MakePage(tab.page, panel);
            pages_[Index(tab.page)] = page;
            if (page)
                sizer->Add(page, 1, wxEXPAND);
        }
        panel->SetSizer(sizer);
        book->AddPage(panel, _(tab.label));
    }
    // The size given for the notebook is its least; pages that need more
    // (the theme's controls are larger than the ones it was laid out for)
    // widen it rather than being cut.
    const wxSize best = outer_->GetBestSize();
    outer_->SetMinSize(
        wxSize(std::max(kNotebookMinWidth, best.x), std::max(kNotebookMinHeight, best.y)));
}

AmpSetting::~AmpSetting() = default;

void AmpSetting::SetRecord(AmpSettingRecord* record) {
    record_ = record;
    std::unique_ptr<RecordModel> model = record ? std::make_unique<RecordModel>(*record) : nullptr;
    for (AmpSettingPage* page : pages_)
        if (page)
            page->SetModel(model.get());
    model_ = std::move(model);
}

void AmpSetting::RefreshPages() {
    for (AmpSettingPage* page : pages_)
        if (page)
            page->LoadFromRecord();
    // A later page's showing may convert pictures an earlier page's previews
    // draw (the meter bars, the icons): they all draw the record as it is now.
    if (model_)
        model_->Tell(RecordPart::Everything);
}

void AmpSetting::ShowStatus(const std::string& text) {
    status_->SetLabel(FromUtf8(text));
    status_->SetToolTip(FromUtf8(text));
}

void AmpSetting::CentreOnPrimaryDisplay() {
    const wxRect area = wxDisplay().GetGeometry();
    const wxSize size = GetSize();
    const Point p = CentredOn(area.x, area.y, area.width, area.height, size.x, size.y);
    Move(p.x, p.y);
}

void AmpSetting::OnInitDialog(wxInitDialogEvent&) {
    RefreshPages();
    // Showing the record may change what the pages need (rows shown or
    // hidden); the dialog fits itself again before it is placed.
    Fit();
    CentreOnPrimaryDisplay();
}

void AmpSetting::OnLoad() {
    if (!record_)
        return;
    ShowStatus(LoadDefinitionFile(*record_, DefinitionFilePath()).status);
    // Also after a failure: the pages show whatever the record now holds.
    RefreshPages();
}

void AmpSetting::OnSave() {
    if (!record_)
        return;
    ShowStatus(SaveDefinitionFile(*record_, DefinitionFilePath()).status);
}

void AmpSetting::OnDownload() {
    if (record_ && downloadHook_)
        downloadHook_(*record_);
}

void AmpSetting::OnDefault() {
    if (!record_)
        return;
    wxMessageDialog question(this, _(kResetQuestion), _(kResetCaption),
                             wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    // The toolkit's own Yes and No follow the C library's locale, which the
    // desktop's language need not have installed.
    question.SetYesNoLabels(_("&Yes"), _("&No"));
    if (question.ShowModal() != wxID_YES)
        return;
    // The defaults with their pictures, as the program starts with them.
    record_->ApplyDefaults();
    ConvertAllPictures(*record_);
    RefreshPages();
}

void AmpSetting::OnCloseWindow(wxCloseEvent&) {
    // Never vetoed: the dialog simply stays open when the user keeps it.
    CloseProcedure();
}

void AmpSetting::CloseProcedure() {
    if (record_ && record_->modified) {
        wxMessageDialog question(this, _(kCloseQuestion), _(kCloseCaption),
                                 wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        question.SetYesNoLabels(_(kCloseWithoutSaving), _(kKeepEditing));
        if (question.ShowModal() != wxID_YES)
            return;
        record_->modified = 0;
    }
    EndDialog(0);
}

} // namespace varnel
