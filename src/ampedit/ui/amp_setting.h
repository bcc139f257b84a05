// The amp settings dialog: every page of the amplifier's configuration in
// nested notebooks, editing the record it is given in place, with the five
// commands "Load Definition", "Save Definition", "Download", "Reset to
// Default" and "Close".
//
// Its creator builds it for one modal run and destroys it afterwards:
//     AmpSetting dialog(this, ampSettingRecord, downloadHook);
//     dialog.ShowModal();
// Closing asks before unsaved edits are lost; every edit lives in the record,
// so the next opening shows it.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "ampedit/amp_setting_logic.h"
#include "ampedit/record_model.h"

#include <wx/dialog.h>

#include <array>
#include <functional>
#include <memory>

class wxButton;
class wxNotebook;
class wxPanel;
class wxStaticText;

namespace varnel {

class AmpSettingPage;

class AmpSetting : public wxDialog {
public:
    // Starts the configuration download with the record. Without one the
    // "Download" button is there but disabled.
    using DownloadHook = std::function<void(AmpSettingRecord&)>;

    AmpSetting(wxWindow* parent, AmpSettingRecord& record, DownloadHook download = {});
    ~AmpSetting() override;

    // Hands the record (not owned) to the dialog and, through the model that
    // tells every page of each edit, to every page.
    void SetRecord(AmpSettingRecord* record);
    // Every page shows the record again, in the fixed order of the pages.
    void RefreshPages();

    // Null for a page this version does not build yet (its tab is empty).
    AmpSettingPage* Page(AmpPage page) const { return pages_[Index(page)]; }
    wxPanel* TabPanel(AmpPage page) const { return tabPanels_[Index(page)]; }
    wxNotebook* OuterNotebook() const { return outer_; }
    wxNotebook* DisplaysNotebook() const { return displays_; }
    wxNotebook* PartsNotebook() const { return parts_; }
    wxButton* LoadButton() const { return load_; }
    wxButton* SaveButton() const { return save_; }
    wxButton* DownloadButton() const { return download_; }
    wxButton* DefaultButton() const { return default_; }
    wxButton* CloseButton() const { return close_; }
    wxStaticText* StatusLine() const { return status_; }

private:
    static std::size_t Index(AmpPage page) { return static_cast<std::size_t>(page); }
    void BuildNotebooks();
    void ShowStatus(const std::string& text);
    void CentreOnPrimaryDisplay();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnLoad();
    void OnSave();
    void OnDownload();
    void OnDefault();
    void OnCloseWindow(wxCloseEvent& event);
    // Ends the modal run unless there are unsaved edits the user keeps.
    void CloseProcedure();

    AmpSettingRecord* record_ = nullptr;
    std::unique_ptr<RecordModel> model_;
    DownloadHook downloadHook_;
    wxNotebook* outer_ = nullptr;
    wxNotebook* displays_ = nullptr;
    wxNotebook* parts_ = nullptr;
    std::array<wxPanel*, kAmpPageCount> tabPanels_{};
    std::array<AmpSettingPage*, kAmpPageCount> pages_{};
    wxButton* load_ = nullptr;
    wxButton* save_ = nullptr;
    wxButton* download_ = nullptr;
    wxButton* default_ = nullptr;
    wxButton* close_ = nullptr;
    wxStaticText* status_ = nullptr;
};

} // namespace varnel
