#include "panel/ui/pc_setting.h"
#include "common/ui/dialog_focus.h"

#include "common/ui/control_size.h"
#include "panel/pc_setting_record.h"
#include "panel/ui/pc_com_set.h"
#include "panel/ui/pc_main_set.h"

#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

namespace varnel {

PcSetting::PcSetting(wxWindow* parent, PcSettingRecord& pcRecord, PortManager& ports,
                     std::string file)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER,
               "ID_PCSETTING"),
      record(pcRecord), settingsFile(std::move(file)) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    pages = new wxNotebook(this, wxWindow::NewControlId(), wxDefaultPosition, wxSize(800, 600), 0,
                           "ID_NOTEBOOK1");
    comPage = new PcComSet(pages, ports, record);
    mainPage = new PcMainSet(pages, record);
    pages->AddPage(comPage, "Communication");
    pages->AddPage(mainPage, "Main Panel");
    // The volume and meter windows have nothing to set yet.
    for (const char* name : {"Volume Panel", "Meter Panel"}) {
        auto* empty =
            new wxPanel(pages, wxWindow::NewControlId(), wxDefaultPosition, wxSize(754, 213),
                        wxTAB_TRAVERSAL, name[0] == 'V' ? "ID_PANEL3" : "ID_PANEL4");
        empty->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        pages->AddPage(empty, name);
    }
    pages->SetSelection(1);
    outer->Add(pages, 1, wxEXPAND | wxALL, 5);
    FitChildrenToTheirSizers(this);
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
            wxMessageBox(wxString::FromUTF8(saveError), "PC Setting", wxOK | wxICON_WARNING, this);
        }
    }
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

} // namespace varnel
