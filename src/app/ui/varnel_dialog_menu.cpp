// The main window's pop-up menu and its commands: what each entry does, the
// menu built in main_menu's order, and the dialogs and windows its entries
// open.
#include "app/ui/varnel_dialog.h"

#include "ampedit/ui/amp_setting.h"
#include "app/main_menu.h"
#include "app/ui/credit.h"
#include "app/ui/credit_panel.h"
#include "common/ui/desktop_window.h"
#include "common/utf8_text.h"
#include "link/ui/port_history.h"
#include "link/ui/port_setting.h"
#include "link/ui/power_swith.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/floating_panel.h"
#include "panel/ui/pc_setting.h"
#include "transfer/ui/transfer_control.h"

#include "common/ui/translation.h"

#include <algorithm>
#include <cstring>

namespace varnel {

// What each entry of the pop-up menu does; the menu's order is main_menu's.
const std::vector<VarnelDialog::MenuEntry>& VarnelDialog::MenuTable() {
    using W = VarnelDialog;
    namespace menu = main_menu;
    static const std::vector<MenuEntry> table = {
        {menu::kMeterPanel, wxITEM_CHECK,
         [](W& w, bool on) {
             w.OpenPanels({kLeftMeterSlot, kRightMeterSlot}, on);
         },
         &MainMenu::meterPanel},
        {menu::kSliderVolume, wxITEM_CHECK, [](W& w, bool on) { w.OpenPanels({kSlideSlot}, on); },
         &MainMenu::sliderVolume},
        {menu::kRoundVolume, wxITEM_CHECK, [](W& w, bool on) { w.OpenPanels({kRoundSlot}, on); },
         &MainMenu::roundVolume},
        {menu::kInputSelector, wxITEM_CHECK,
         [](W& w, bool on) { w.OpenPanels({kSelectorSlot}, on); }, &MainMenu::inputSelector},
        {menu::kAlwaysOnTop, wxITEM_CHECK, [](W& w, bool on) { w.KeepPanelsOnTop(on); },
         &MainMenu::alwaysOnTop},
        {menu::kJacketDownload, wxITEM_NORMAL, [](W& w, bool) { w.transfers->JacketDownload(); },
         nullptr},
        {menu::kShowCredit, wxITEM_CHECK, [](W& w, bool on) { w.ShowCredit(on); },
         &MainMenu::showCredit},
        {menu::kCreditHeight, wxITEM_NORMAL, [](W& w, bool) { w.SwitchCreditHeight(); }, nullptr},
        {menu::kPcSetting, wxITEM_NORMAL, [](W& w, bool) { w.OpenPcSetting(); }, nullptr},
        {menu::kAmpSetting, wxITEM_NORMAL, [](W& w, bool) { w.OpenAmpSetting(); }, nullptr},
        {menu::kAmpConfiguration, wxITEM_NORMAL, [](W& w, bool) { w.transfers->Download(); },
         nullptr},
        {menu::kVerifyAmpConfiguration, wxITEM_NORMAL, [](W& w, bool) { w.transfers->Verify(); },
         nullptr},
        {menu::kRestoreAmpConfiguration, wxITEM_NORMAL,
         [](W& w, bool) { w.RestoreConfiguration(); }, nullptr},
        {menu::kPortSetting, wxITEM_NORMAL, [](W& w, bool) { w.OpenPortSetting(); }, nullptr},
        {menu::kFpgaUpdate, wxITEM_NORMAL, [](W& w, bool) { w.UpdateFirmware(); }, nullptr},
        {menu::kEraseFpgaRom, wxITEM_NORMAL, [](W& w, bool) { w.transfers->EraseFirmware(); },
         nullptr},
        {menu::kCommHistory, wxITEM_CHECK, [](W& w, bool on) { w.ToggleCommHistory(on); },
         &MainMenu::commHistory},
        {menu::kStatusReport, wxITEM_NORMAL,
         [](W& w, bool) { (void)w.session->Link().SendStatusReport(); }, nullptr},
        {menu::kRefreshConf, wxITEM_NORMAL, [](W& w, bool) { w.transfers->Refresh(); }, nullptr},
        {menu::kUpload, wxITEM_NORMAL, [](W& w, bool) { w.transfers->ReadBack(); }, nullptr},
        {menu::kMinimize, wxITEM_NORMAL, [](W& w, bool) { w.Iconize(true); }, nullptr},
        {menu::kGainPlus40, wxITEM_NORMAL, [](W& w, bool) { w.SetMeterGain(400); }, nullptr},
        {menu::kGainPlus20, wxITEM_NORMAL, [](W& w, bool) { w.SetMeterGain(200); }, nullptr},
        {menu::kGain0, wxITEM_NORMAL, [](W& w, bool) { w.SetMeterGain(0); }, nullptr},
        {menu::kClose, wxITEM_NORMAL, [](W& w, bool) { w.Close(); }, nullptr},
    };
    return table;
}

void VarnelDialog::BuildMenu() {
    mainMenu.popup = std::make_unique<wxMenu>();
    for (const char* label : main_menu::kOrder) {
        if (label == main_menu::kSeparator) {
            mainMenu.popup->AppendSeparator();
            continue;
        }
        const auto& table = MenuTable();
        const auto e = std::find_if(table.begin(), table.end(), [label](const MenuEntry& entry) {
            return std::strcmp(entry.label, label) == 0;
        });
        wxCHECK2(e != table.end(), continue); // every entry has its command
        wxMenuItem* item =
            mainMenu.popup->Append(wxWindow::NewControlId(), _(e->label), wxEmptyString, e->kind);
        mainMenu.handlers[item->GetId()] = e->handler;
        if (e->keep)
            mainMenu.*e->keep = item;
    }
}

void VarnelDialog::OnMenu(wxCommandEvent& event) {
    const auto it = mainMenu.handlers.find(event.GetId());
    if (it == mainMenu.handlers.end()) {
        event.Skip();
        return;
    }
    const wxMenuItem* item = mainMenu.popup->FindItem(event.GetId());
    it->second(*this, item && item->IsCheckable() && item->IsChecked());
}

void VarnelDialog::ToggleCommHistory(bool show) {
    mainMenu.commHistory->Check(show);
    if (show) {
        // Centred at the top of the monitor the program stands on.
        const ScreenArea screen = MonitorAt(GroupCentre());
        const wxSize size = portHistory->GetSize();
        portHistory->Move(screen.origin.x + (screen.size.width - size.x) / 2, screen.origin.y + 20);
        portHistory->Show();
    } else {
        portHistory->Hide();
    }
}

void VarnelDialog::ShowCredit(bool show) {
    mainMenu.showCredit->Check(show);
    if (show) {
        creditPanel->Show();
        // The roll stands alone; the panels open now come back after it.
        std::vector<int> open;
        for (int i = 0; i < panelManager.SlotCount(); ++i) {
            if (panelManager.IsOpen(i))
                open.push_back(i);
            panelManager.SetOpen(i, false);
        }
        creditPanel->KeepPanels(std::move(open));
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_DOUBLE);
    } else {
        creditPanel->Hide();
        std::vector<int> reopened = creditPanel->TakePanels();
        if (reopened.empty())
            reopened.push_back(kFrontSlot);
        for (int slot : reopened)
            panelManager.SetOpen(slot, true);
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_NONE);
    }
    ShowPanelMarks();
    panelManager.LayOutApplyAndFit();
}

void VarnelDialog::SetMeterGain(int tenthsDb) {
    session->Link().Volume().SetMeterGain(tenthsDb);
}

void VarnelDialog::OpenPowerDialog() {
    // WRITE closes the dialog before the firmware update starts: its
    // progress window must take input (Cancel), which a modal dialog would
    // keep from it.
    bool writeFirmware = false;
    int result = wxID_CANCEL;
    {
        // Over the panel the user pressed, which has the keyboard back after.
        PowerSwith* shown = nullptr;
        PowerSwith dialog(panels.front, session->Link(), [&] {
            writeFirmware = true;
            if (shown->IsModal())
                shown->EndModal(wxID_CANCEL);
            else
                shown->Hide();
        });
        shown = &dialog;
        dialog.CentreOnParent();
        DialogHome::Inside inside(dialogHome, &dialog);
        result = dialog.ShowModal();
    }
    // "EXIT Appl." ends the program.
    if (result == wxID_CLOSE)
        Close();
    else if (writeFirmware)
        UpdateFirmware();
}

int VarnelDialog::RunDialog(wxDialog& dialog, bool monitorRests) {
    const bool monitorShown = monitorRests && portHistory->IsShown();
    if (monitorShown)
        portHistory->Hide();
    int result = wxID_CANCEL;
    {
        DialogHome::Inside inside(dialogHome, &dialog);
        result = dialog.ShowModal();
    }
    // Where the user left it, and without taking the keyboard, which goes
    // back to the window the menu came from.
    if (monitorShown)
        portHistory->ShowWithoutActivating();
    return result;
}

// The dialog writes the settings file as it closes.
void VarnelDialog::OpenPcSetting() {
    PcSetting dialog(DialogParent(), session->PcSettings(), session->Link(),
                     DefaultPcSettingFile());
    dialog.CentreOnParent();
    RunDialog(dialog, true);
}

// "Download" in the dialog starts the configuration download, which builds
// its image from the record the dialog edits; its progress window opens over
// the dialog.
void VarnelDialog::OpenAmpSetting() {
    AmpSetting dialog(DialogParent(), session->AmpSettings(),
                      [this](AmpSettingRecord&) { transfers->Download(); });
    RunDialog(dialog, true);
}

// Dialogs open over the panel whose menu opened them (the front panel when
// that is gone), not over this window, which the user never sees.
wxWindow* VarnelDialog::MenuHome() const {
    if (menuPanel && menuPanel->IsShown())
        return menuPanel;
    if (panels.front && panels.front->IsShown())
        return panels.front;
    return const_cast<VarnelDialog*>(this);
}

void VarnelDialog::SwitchCreditHeight() {
    creditPanel->SwitchRollHeight();
    panelManager.LayOutApplyAndFit();
}

void VarnelDialog::OpenPortSetting() {
    PortSetting dialog(DialogParent(), session->Link());
    dialog.CentreOnParent();
    RunDialog(dialog, false);
}

} // namespace varnel
