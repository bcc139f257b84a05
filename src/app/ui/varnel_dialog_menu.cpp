// The main window's pop-up menu and its commands: the table the menu is
// built from, and the dialogs and windows its entries open.
#include "app/ui/varnel_dialog.h"

#include "ampedit/ui/amp_setting.h"
#include "app/ui/credit.h"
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

namespace varnel {

// The pop-up menu, in order.
const std::vector<VarnelDialog::MenuEntry>& VarnelDialog::MenuTable() {
    using W = VarnelDialog;
    static const std::vector<MenuEntry> table = {
        {N_("Meter Panel"), wxITEM_CHECK,
         [](W& w, bool on) {
             w.OpenPanels({kLeftMeterSlot, kRightMeterSlot}, on);
         },
         &W::meterPanelItem},
        {N_("Slider Volume"), wxITEM_CHECK, [](W& w, bool on) { w.OpenPanels({kSlideSlot}, on); },
         &W::sliderVolumeItem},
        {N_("Round Volume"), wxITEM_CHECK, [](W& w, bool on) { w.OpenPanels({kRoundSlot}, on); },
         &W::roundVolumeItem},
        {N_("Input Selector"), wxITEM_CHECK,
         [](W& w, bool on) { w.OpenPanels({kSelectorSlot}, on); }, &W::inputSelectorItem},
        {N_("Always on Top"), wxITEM_CHECK, [](W& w, bool on) { w.KeepPanelsOnTop(on); },
         &W::alwaysOnTopItem},
        {N_("Jacket Download"), wxITEM_NORMAL, [](W& w, bool) { w.transfers->JacketDownload(); },
         nullptr},
        {N_("Show Credit"), wxITEM_CHECK, [](W& w, bool on) { w.ShowCredit(on); },
         &W::showCreditItem},
        {N_("Credit Height"), wxITEM_NORMAL, [](W& w, bool) { w.SwitchCreditHeight(); }, nullptr},
        {nullptr, wxITEM_SEPARATOR, nullptr, nullptr},
        {N_("PC Setting"), wxITEM_NORMAL, [](W& w, bool) { w.OpenPcSetting(); }, nullptr},
        {N_("Amp Setting"), wxITEM_NORMAL, [](W& w, bool) { w.OpenAmpSetting(); }, nullptr},
        {N_("Amp Configuration"), wxITEM_NORMAL, [](W& w, bool) { w.transfers->Download(); },
         nullptr},
        {N_("Verify Amp Configuration"), wxITEM_NORMAL, [](W& w, bool) { w.transfers->Verify(); },
         nullptr},
        {N_("Restore Amp Configuration…"), wxITEM_NORMAL,
         [](W& w, bool) { w.RestoreConfiguration(); }, nullptr},
        {N_("PortSetting"), wxITEM_NORMAL, [](W& w, bool) { w.OpenPortSetting(); }, nullptr},
        {N_("FPGA Update"), wxITEM_NORMAL, [](W& w, bool) { w.UpdateFirmware(); }, nullptr},
        {N_("Erase FPGA ROM"), wxITEM_NORMAL, [](W& w, bool) { w.transfers->EraseFirmware(); },
         nullptr},
        {nullptr, wxITEM_SEPARATOR, nullptr, nullptr},
        {N_("CommHistory"), wxITEM_CHECK, [](W& w, bool on) { w.ToggleCommHistory(on); },
         &W::commHistoryItem},
        {N_("TEST1 statusReport"), wxITEM_NORMAL,
         [](W& w, bool) { (void)w.link.SendStatusReport(); }, nullptr},
        {N_("TEST2 RefreshConf"), wxITEM_NORMAL, [](W& w, bool) { w.transfers->Refresh(); },
         nullptr},
        {N_("TEST3 upload"), wxITEM_NORMAL, [](W& w, bool) { w.transfers->ReadBack(); }, nullptr},
        {N_("Minimize"), wxITEM_NORMAL, [](W& w, bool) { w.Iconize(true); }, nullptr},
        {nullptr, wxITEM_SEPARATOR, nullptr, nullptr},
        {N_("SetGain +40dB"), wxITEM_NORMAL, [](W& w, bool) { w.SetMeterGain(400); }, nullptr},
        {N_("SetGain +20dB"), wxITEM_NORMAL, [](W& w, bool) { w.SetMeterGain(200); }, nullptr},
        {N_("SetGain 0dB"), wxITEM_NORMAL, [](W& w, bool) { w.SetMeterGain(0); }, nullptr},
        {nullptr, wxITEM_SEPARATOR, nullptr, nullptr},
        {N_("Close"), wxITEM_NORMAL, [](W& w, bool) { w.Close(); }, nullptr},
    };
    return table;
}

void VarnelDialog::BuildMenu() {
    popupMenu = std::make_unique<wxMenu>();
    for (const MenuEntry& e : MenuTable()) {
        if (e.kind == wxITEM_SEPARATOR) {
            popupMenu->AppendSeparator();
            continue;
        }
        wxMenuItem* item =
            popupMenu->Append(wxWindow::NewControlId(), _(e.label), wxEmptyString, e.kind);
        menuHandlers[item->GetId()] = e.handler;
        if (e.keep)
            this->*e.keep = item;
    }
}

void VarnelDialog::OnMenu(wxCommandEvent& event) {
    const auto it = menuHandlers.find(event.GetId());
    if (it == menuHandlers.end()) {
        event.Skip();
        return;
    }
    const wxMenuItem* item = popupMenu->FindItem(event.GetId());
    it->second(*this, item && item->IsCheckable() && item->IsChecked());
}

void VarnelDialog::ToggleCommHistory(bool show) {
    commHistoryItem->Check(show);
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
    showCreditItem->Check(show);
    if (show) {
        creditPanel->Show();
        // The roll stands alone; the panels open now come back after it.
        panelsBeforeCredit.clear();
        for (int i = 0; i < panelManager.SlotCount(); ++i) {
            if (panelManager.IsOpen(i))
                panelsBeforeCredit.push_back(i);
            panelManager.SetOpen(i, false);
        }
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_DOUBLE);
    } else {
        creditPanel->Hide();
        if (panelsBeforeCredit.empty())
            panelsBeforeCredit.push_back(kFrontSlot);
        for (int slot : panelsBeforeCredit)
            panelManager.SetOpen(slot, true);
        panelsBeforeCredit.clear();
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_NONE);
    }
    ShowPanelMarks();
    panelManager.LayOutApplyAndFit();
}

void VarnelDialog::SetMeterGain(int tenthsDb) {
    link.Volume().SetMeterGain(tenthsDb);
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
        PowerSwith dialog(frontPanel, portManager, link, [&] {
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
    PcSetting dialog(DialogParent(), pcSettingRecord, portManager, DefaultPcSettingFile());
    dialog.CentreOnParent();
    RunDialog(dialog, true);
}

// "Download" in the dialog starts the configuration download, which builds
// its image from the record the dialog edits; its progress window opens over
// the dialog.
void VarnelDialog::OpenAmpSetting() {
    AmpSetting dialog(DialogParent(), ampSettingRecord,
                      [this](AmpSettingRecord&) { transfers->Download(); });
    RunDialog(dialog, true);
}

// Dialogs open over the panel whose menu opened them (the front panel when
// that is gone), not over this window, which the user never sees.
wxWindow* VarnelDialog::MenuHome() const {
    if (menuPanel && menuPanel->IsShown())
        return menuPanel;
    if (frontPanel && frontPanel->IsShown())
        return frontPanel;
    return const_cast<VarnelDialog*>(this);
}

void VarnelDialog::SwitchCreditHeight() {
    creditHeight = creditHeight > 400 ? 240 : 640;
    panelManager.LayOutApplyAndFit();
}

void VarnelDialog::OpenPortSetting() {
    PortSetting dialog(DialogParent(), link);
    dialog.CentreOnParent();
    RunDialog(dialog, false);
}

} // namespace varnel
