#include "app/ui/varnel_dialog.h"

#include "ampconf/picture_convert.h"

#include "ampedit/ui/amp_setting.h"
#include "app/ui/credit.h"
#include "app/ui/demo_amplifier.h"
#include "common/ui/control_size.h"
#include "common/utf8_text.h"
#include "link/ui/port_history.h"
#include "link/ui/port_setting.h"
#include "link/ui/power_swith.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/pc_setting.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"
#include "transfer/eeprom_backup.h"
#include "transfer/progress_view.h"
#include "transfer/ui/transfer_control.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/region.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace varnel {

namespace {

constexpr int kTickMs = 25;
// Frames handled before the GUI thread looks at its other events again.
constexpr std::size_t kFramesPerTurn = 16;
constexpr int kStartupSpeed = 115200;
// Ticks after the start-up has placed the windows before the screenshot, so
// the toolkit has drawn them.
constexpr int kScreenshotDelayTicks = 8;
// How often the panels' places are checked against where the window
// manager put them.
constexpr int kPlacementCheckTicks = 4;
// Panel slots.
constexpr int kFrontSlot = 0;
constexpr int kLeftMeterSlot = 2;
constexpr int kRightMeterSlot = 3;
constexpr int kRoundSlot = 4;
constexpr int kSlideSlot = 5;

wxRect MainScreen() {
    return wxDisplay(static_cast<unsigned>(0)).GetGeometry();
}

} // namespace

// The pop-up menu, in order.
const std::vector<VarnelDialog::MenuEntry>& VarnelDialog::MenuTable() {
    using W = VarnelDialog;
    static const std::vector<MenuEntry> table = {
        {"Meter Panel", wxITEM_CHECK,
         [](W& w, bool on) {
             w.OpenPanels({kLeftMeterSlot, kRightMeterSlot}, on);
         },
         &W::meterPanelItem},
        {"Slider Volume", wxITEM_CHECK, [](W& w, bool on) { w.OpenPanels({kSlideSlot}, on); },
         &W::sliderVolumeItem},
        {"Jacket Download", wxITEM_NORMAL, [](W& w, bool) { w.transfers->JacketDownload(); },
         nullptr},
        {"Show Credit", wxITEM_CHECK, [](W& w, bool on) { w.ShowCredit(on); }, &W::showCreditItem},
        {"Credit Height", wxITEM_NORMAL, [](W& w, bool) { w.SwitchCreditHeight(); }, nullptr},
        {nullptr, wxITEM_SEPARATOR, nullptr, nullptr},
        {"PC Setting", wxITEM_NORMAL, [](W& w, bool) { w.OpenPcSetting(); }, nullptr},
        {"Amp Setting", wxITEM_NORMAL, [](W& w, bool) { w.OpenAmpSetting(); }, nullptr},
        {"Amp Configuration", wxITEM_NORMAL, [](W& w, bool) { w.transfers->Download(); }, nullptr},
        {"Verify Amp Configuration", wxITEM_NORMAL, [](W& w, bool) { w.transfers->Verify(); },
         nullptr},
        {"Restore Amp Configuration…", wxITEM_NORMAL, [](W& w, bool) { w.RestoreConfiguration(); },
         nullptr},
        {"PortSetting", wxITEM_NORMAL, [](W& w, bool) { w.OpenPortSetting(); }, nullptr},
        {"FPGA Update", wxITEM_NORMAL, [](W& w, bool) { w.UpdateFirmware(); }, nullptr},
        {"Erase FPGA ROM", wxITEM_NORMAL, [](W& w, bool) { w.transfers->EraseFirmware(); },
         nullptr},
        {nullptr, wxITEM_SEPARATOR, nullptr, nullptr},
        {"CommHistory", wxITEM_CHECK, [](W& w, bool on) { w.ToggleCommHistory(on); },
         &W::commHistoryItem},
        {"TEST1 statusReport", wxITEM_NORMAL, [](W& w, bool) { (void)w.link.SendStatusReport(); },
         nullptr},
        {"TEST2 RefreshConf", wxITEM_NORMAL, [](W& w, bool) { w.transfers->Refresh(); }, nullptr},
        {"TEST3 upload", wxITEM_NORMAL, [](W& w, bool) { w.transfers->ReadBack(); }, nullptr},
        {"Minimize", wxITEM_NORMAL, [](W& w, bool) { w.Iconize(true); }, nullptr},
        {nullptr, wxITEM_SEPARATOR, nullptr, nullptr},
        {"SetGain +40db", wxITEM_NORMAL, [](W& w, bool) { w.SetMeterGain(400); }, nullptr},
        {"SetGain +20dB", wxITEM_NORMAL, [](W& w, bool) { w.SetMeterGain(200); }, nullptr},
        {"SetGain 0dB", wxITEM_NORMAL, [](W& w, bool) { w.SetMeterGain(0); }, nullptr},
        {nullptr, wxITEM_SEPARATOR, nullptr, nullptr},
        {"Close", wxITEM_NORMAL, [](W& w, bool) { w.Close(); }, nullptr},
    };
    return table;
}

VarnelDialog::VarnelDialog(wxWindow* parent, wxWindowID id, const AppOptions& options,
                           std::unique_ptr<MonitorLogFile> logFile)
    : panelManager(this, 6), link(portManager, *this) {
    // Borderless, no caption; the panels placed on it are what the user sees,
    // and its shape follows them (ShapeToPanels).
    Create(parent, id, "wxWidgets app", wxDefaultPosition, wxDefaultSize,
           wxBORDER_NONE | wxTRANSPARENT_WINDOW | wxFRAME_SHAPED);
    SetClientSize(226, 82);
    SetBackgroundColour(wxColour(255, 0, 0));
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    BuildMenu();
    timer.SetOwner(this);
    timer.Start(kTickMs);
    BuildPanels();
    mcsFileDialog = std::make_unique<wxFileDialog>(this, "Select file", "", "",
                                                   "MCS files (*.mcs)|*.mcs| All Files (*.*)|*.*",
                                                   wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    BindEvents();

    credit = std::make_unique<Credit>();
    // The defaults come with their pictures, as `varnelctl defaults` writes
    // them: a definition saved or downloaded before a page names a new
    // picture then carries every default one, the volume-change background
    // included (its page converts only a picture the user selects).
    ConvertAllPictures(ampSettingRecord);
    BuildFloatingPanels();
    portHistory = new PortHistory(this);
    if (logFile) {
        portHistory->SetLogFile(std::move(logFile));
        // A log nobody can write any more is said on the terminal, where the
        // user who asked for it started the program, and in the monitor.
        portHistory->SetLogFileFailureHandler([this](const std::string& message) {
            std::fprintf(stderr, "varnel: %s\n", message.c_str());
            ToggleCommHistory(true);
        });
    }
    TransferControl::BackupChoice backupChoice;
    backupChoice.isOn = [this] { return pcSettingRecord.backupBeforeDownload; };
    backupChoice.keep = [this](bool on) { KeepBackupChoice(on); };
    transfers = std::make_unique<TransferControl>(
        this, portManager.linkPort, *portHistory, ampSettingRecord,
        [this](bool lent) { link.LendToFirmware(lent); }, std::move(backupChoice));
    link.SetPortHolder([this] { return std::string(TransferTitle(transfers->Running())); });

    LoadSettings();
    HandleFramesOnArrival(true);
    ApplyOptions(options);
}

void VarnelDialog::BuildFloatingPanels() {
    // The windows that show the PC's volume, mute and meter gain are views
    // of the one the link holds and sends.
    PcVolume& pc = link.Volume();
    frontPanel = new AmpFace(this, ampSettingRecord, pc);
    selectorWindow = new SelectorDialog(this);
    leftMeter = new MeterDialog(this, pc, "LEFT");
    rightMeter = new MeterDialog(this, pc, "RIGHT");
    roundVolumeWindow = new VolRoundDialog(this, pc);
    slideVolumeWindow = new VolSlideDialog(this, pc);
    FloatingPanel* const bySlot[] = {frontPanel, selectorWindow,    leftMeter,
                                     rightMeter, roundVolumeWindow, slideVolumeWindow};
    for (int slot = 0; slot < static_cast<int>(std::size(bySlot)); ++slot) {
        FloatingPanel* panel = bySlot[slot];
        panelManager.RegisterPanel(slot, panel);
        panel->AttachTo(&panelManager, slot);
        panel->SetMenuHandler([this, panel](wxPoint screen) {
            menuPanel = panel;
            PopupMenu(popupMenu.get(), ScreenToClient(screen));
        });
    }
    // The input selector shows the docked state of the others as lamps.
    panelManager.SetRepaintSlot(1);
    frontPanel->SetPowerPressHandler([this] { OpenPowerDialog(); });
}

void VarnelDialog::HandleFramesOnArrival(bool on) {
    if (!on) {
        portManager.linkPort.SetFrameNotifier(nullptr);
        return;
    }
    // One posted call at a time is enough: it drains the whole queue.
    portManager.linkPort.SetFrameNotifier([this] {
        if (!arrivalPosted.exchange(true))
            CallAfter(&VarnelDialog::OnFramesArrived);
    });
}

VarnelDialog::~VarnelDialog() {
    timer.Stop();
    closeTimer.Stop();
    HandleFramesOnArrival(false);
    // The toolkit destroys the panels after the members they reach (the
    // panel manager, the menu): they let go of them first.
    for (FloatingPanel* panel :
         std::initializer_list<FloatingPanel*>{frontPanel, selectorWindow, leftMeter, rightMeter,
                                               roundVolumeWindow, slideVolumeWindow}) {
        panel->AttachTo(nullptr, -1);
        panel->SetMenuHandler({});
    }
    frontPanel->SetPowerPressHandler({});
    detector.reset();
    // The program is ending: the port closes whoever holds it.
    link.SetPortHolder({});
    (void)link.ClosePort();
    demo.reset();
    // The monitor outlives this window's members; what its log file reports
    // from here on has no window to show.
    portHistory->SetLogFileFailureHandler({});
}

void VarnelDialog::BuildMenu() {
    popupMenu = std::make_unique<wxMenu>();
    for (const MenuEntry& e : MenuTable()) {
        if (e.kind == wxITEM_SEPARATOR) {
            popupMenu->AppendSeparator();
            continue;
        }
        wxMenuItem* item =
            popupMenu->Append(wxWindow::NewControlId(), FromUtf8(e.label), "", e.kind);
        menuHandlers[item->GetId()] = e.handler;
        if (e.keep)
            this->*e.keep = item;
    }
}

void VarnelDialog::BuildPanels() {
    BuildToolPanel();
    creditPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(140, 40), wxBORDER_NONE);
    creditPanel->SetName("ID_DLGPANEL");
    creditPanel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    creditPanel->Hide();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(toolPanel, 0, wxEXPAND);
    column->Add(creditPanel, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(column, 1, wxEXPAND);
    SetSizer(row);
    row->Fit(this);
    SetClientSize(226, 82);
}

// A row of shortcuts the program keeps hidden; its width is the smallest the
// main window may become.
void VarnelDialog::BuildToolPanel() {
    toolPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    toolPanel->SetName("ID_TOOLPANEL");
    using Action = void (*)(VarnelDialog & window, wxCommandEvent & event);
    struct Tool {
        const char* label; // nullptr: the stretch between the two groups
        const char* name;
        wxSize minimum;
        bool toggle;
        Action action; // nullptr for a panel toggle, which its slot serves
        int slot;      // the panel slot the toggle opens and closes, or -1
    };
    const Tool row[] = {
        {"S", "ID_SELECTORCONTROL", {16, 24}, true, nullptr, 1},
        {"L", "ID_METERCONTROL", {16, 24}, true, nullptr, kLeftMeterSlot},
        {"R", "ID_METERRIGHTCONTROL", {16, 24}, true, nullptr, kRightMeterSlot},
        {"Vr", "ID_VOLUMECONTROL", {16, 24}, true, nullptr, kRoundSlot},
        {"Vs", "ID_SLIDERCONTROL", {16, 24}, true, nullptr, kSlideSlot},
        {nullptr, nullptr, {}, false, nullptr, -1},
        {"Setup",
         "ID_SETUPAMP",
         {40, 24},
         false,
         [](VarnelDialog& w, wxCommandEvent&) { w.OpenAmpSetting(); },
         -1},
        {"HST",
         "ID_HISTORYCONTROL",
         {24, 24},
         true,
         [](VarnelDialog& w, wxCommandEvent& e) { w.ToggleCommHistory(e.IsChecked()); },
         -1},
        {"Bye",
         "ID_GOODBY",
         {32, 24},
         false,
         [](VarnelDialog& w, wxCommandEvent&) { w.Close(); },
         -1},
    };
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    for (const Tool& t : row) {
        if (!t.label) {
            tools->AddStretchSpacer();
            continue;
        }
        wxControl* control =
            t.toggle ? static_cast<wxControl*>(new wxToggleButton(
                           toolPanel, wxID_ANY, t.label, wxDefaultPosition, wxDefaultSize,
                           wxBU_EXACTFIT, wxDefaultValidator, t.name))
                     : new wxButton(toolPanel, wxID_ANY, t.label, wxDefaultPosition, wxDefaultSize,
                                    wxBU_EXACTFIT, wxDefaultValidator, t.name);
        SetSizeAtLeast(control, t.minimum);
        if (t.action)
            control->Bind(t.toggle ? wxEVT_TOGGLEBUTTON : wxEVT_BUTTON,
                          [this, action = t.action](wxCommandEvent& e) { action(*this, e); });
        if (t.slot >= 0) {
            slotToggles[t.slot] = static_cast<wxToggleButton*>(control);
            control->Bind(wxEVT_TOGGLEBUTTON, [this, slot = t.slot](wxCommandEvent& e) {
                OpenPanels({slot}, e.IsChecked());
            });
        }
        tools->Add(control);
    }
    toolPanel->SetSizer(tools);
    SetSizeAtLeast(toolPanel, wxSize(200, 22));
    toolPanel->Hide();
}

void VarnelDialog::BindEvents() {
    Bind(wxEVT_TIMER, &VarnelDialog::OnTimer, this, timer.GetId());
    closeTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &VarnelDialog::OnCloseTimer, this, closeTimer.GetId());
    Bind(wxEVT_INIT_DIALOG, &VarnelDialog::OnInitDialog, this);
    Bind(wxEVT_MOVE, &VarnelDialog::OnMove, this);
    Bind(wxEVT_PAINT, &VarnelDialog::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &VarnelDialog::OnClose, this);
    Bind(wxEVT_ICONIZE, &VarnelDialog::OnIconize, this);
    Bind(wxEVT_MENU, &VarnelDialog::OnMenu, this);
    for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(toolPanel),
                        static_cast<wxWindow*>(creditPanel)}) {
        w->Bind(wxEVT_RIGHT_DOWN, &VarnelDialog::OnRightDown, this);
        w->Bind(wxEVT_LEFT_DOWN, &VarnelDialog::OnLeftDown, this);
        w->Bind(wxEVT_MOTION, &VarnelDialog::OnMouseMove, this);
        w->Bind(wxEVT_LEFT_UP, &VarnelDialog::OnLeftUp, this);
        w->Bind(wxEVT_MOUSE_CAPTURE_LOST, &VarnelDialog::OnCaptureLost, this);
        w->Bind(wxEVT_ERASE_BACKGROUND, &VarnelDialog::OnEraseBackground, this);
    }
    creditPanel->Bind(wxEVT_PAINT, &VarnelDialog::OnCreditPaint, this);
}

void VarnelDialog::ApplyOptions(const AppOptions& options) {
    screenshotFile = options.screenshotFile;
    screenshotAtClose = options.closeAfterSeconds > 0;
    if (options.closeAfterSeconds > 0)
        closeTimer.StartOnce(static_cast<int>(options.closeAfterSeconds * 1000));
    if (options.demo) {
        // A demo is there to be watched: show the monitor with it.
        ToggleCommHistory(true);
        demo = std::make_unique<DemoAmplifier>();
        std::string error;
        if (!demo->Start(&error)) {
            demo.reset();
            ReportStartupFailure("ERROR:DEMO " + error, "cannot start the demo: " + error);
            return;
        }
        // The demo's amplifier stands where a --port would.
        StartLink(demo->PortPath());
    } else {
        StartLink(options.port);
    }
}

void VarnelDialog::LoadSettings() {
    const Result loaded = LoadPcSettings(DefaultPcSettingFile(), pcSettingRecord);
    if (!loaded)
        ReportStartupFailure("ERROR:PC SETTINGS " + loaded.Message(),
                             "cannot read the PC settings: " + loaded.Message());
}

// The port named on the command line, else the PC settings' default port,
// else Auto Detect, else nothing until the user opens one.
void VarnelDialog::StartLink(const std::string& commandLinePort) {
    const StartupPort plan = PlanStartupPort(pcSettingRecord.communication, commandLinePort);
    switch (plan.action) {
    case StartupAction::Open:
        OpenAtStartup(plan.port, plan.autoRecovery);
        break;
    case StartupAction::Detect:
        detectedRecovery = plan.autoRecovery;
        detector =
            std::make_unique<PortDetector>(portManager.probePort, DetectCandidates(portManager));
        break;
    case StartupAction::None:
        link.SetAutoRecovery(plan.autoRecovery);
        break;
    }
}

void VarnelDialog::OpenAtStartup(const std::string& port, bool autoRecovery) {
    portManager.AddExtraPortName(port);
    link.SetAutoRecovery(autoRecovery);
    const Result opened = link.OpenPort(port, kStartupSpeed);
    if (!opened)
        ReportStartupFailure("OPEN:FAILED " + link.PortName() + " " + opened.Message(),
                             "cannot open " + port + ": " + opened.Message() +
                                 (autoRecovery ? " Trying again every 0.8 s." : ""));
}

// Auto Detect, one step a tick: the windows stay live while each port is tried.
void VarnelDialog::DetectStep() {
    if (!detector)
        return;
    detector->Tick();
    if (!detector->Done())
        return;
    for (const std::string& skipped : detector->Skipped())
        LogText("DETECT:SKIPPED " + skipped, "M", true);
    const std::string found = detector->Found();
    detector.reset();
    if (found.empty()) {
        LogText("DETECT:NO AMPLIFIER ANSWERED", "M", true);
        link.SetAutoRecovery(detectedRecovery);
        return;
    }
    LogText("DETECT:FOUND " + found, "M", true);
    OpenAtStartup(found, detectedRecovery);
}

// Nothing the user cannot see: the reason goes to the terminal, and the
// monitor opens with it without stopping the program.
void VarnelDialog::ReportStartupFailure(const std::string& line, const std::string& reason) {
    std::fprintf(stderr, "varnel: %s\n", reason.c_str());
    ToggleCommHistory(true);
    LogText(line, "M", true);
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

void VarnelDialog::ShowTransferRunningMessage() {
    const TransferKind running = transfers->Running();
    const std::string title = TransferTitle(running);
    std::string why;
    if (running == TransferKind::Firmware || running == TransferKind::Erase)
        why = "The FPGA update is writing the flash. Closing now would leave the FPGA nothing "
              "to boot from; wait until it ends.";
    else if (running == TransferKind::Backup)
        why = "The amplifier's configuration is being backed up before a download; wait until "
              "the download ends, or cancel it in its progress window.";
    else
        why = title + " is running. Closing now would leave the amplifier's configuration half "
                      "written; wait until it ends, or cancel it in its progress window.";
    wxMessageBox(FromUtf8(why), FromUtf8(title), wxOK | wxICON_WARNING | wxCENTRE, this);
}

void VarnelDialog::ShowNotConnectedMessage() {
    wxMessageBox("Please connect to Varnel.", "Not Connected to Varnel.", wxOK | wxCENTRE, this);
}

void VarnelDialog::ToggleCommHistory(bool show) {
    commHistoryItem->Check(show);
    if (show) {
        const wxRect screen = MainScreen();
        const wxSize size = portHistory->GetSize();
        portHistory->Move(screen.x + (screen.width - size.x) / 2, screen.y + 20);
        portHistory->Show();
    } else {
        portHistory->Hide();
    }
}

void VarnelDialog::ShowCredit(bool show) {
    showCreditItem->Check(show);
    if (show) {
        creditPanel->Show();
        for (int i = 0; i < panelManager.SlotCount(); ++i)
            panelManager.SetOpen(i, false);
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_DOUBLE);
    } else {
        creditPanel->Hide();
        panelManager.SetOpen(0, true);
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_NONE);
    }
    ShowPanelMarks();
    RelayoutApplyAndFit();
}

void VarnelDialog::OpenPanels(std::initializer_list<int> slots, bool open) {
    for (int slot : slots)
        panelManager.SetOpen(slot, open);
    ShowPanelMarks();
    RelayoutApplyAndFit();
}

void VarnelDialog::ShowPanelMarks() {
    meterPanelItem->Check(panelManager.IsOpen(kLeftMeterSlot) &&
                          panelManager.IsOpen(kRightMeterSlot));
    sliderVolumeItem->Check(panelManager.IsOpen(kSlideSlot));
    for (int slot = 1; slot < static_cast<int>(slotToggles.size()); ++slot)
        if (slotToggles[slot])
            slotToggles[slot]->SetValue(panelManager.IsOpen(slot));
}

void VarnelDialog::SetMeterGain(int tenthsDb) {
    link.Volume().SetMeterGain(tenthsDb);
}

void VarnelDialog::OpenPowerDialog() {
    // WRITE closes the dialog before the firmware update starts: its
    // progress window must take input (Cancel), which a modal dialog would
    // keep from it.
    bool writeFirmware = false;
    PowerSwith* shown = nullptr;
    // Over the panel the user pressed, which takes the keyboard back after.
    PowerSwith dialog(frontPanel, portManager, link, [&] {
        writeFirmware = true;
        if (shown->IsModal())
            shown->EndModal(wxID_CANCEL);
        else
            shown->Hide();
    });
    shown = &dialog;
    dialog.CentreOnParent();
    const int result = dialog.ShowModal();
    frontPanel->TakeKeyboard();
    // "EXIT Appl." ends the program.
    if (result == wxID_CLOSE)
        Close();
    else if (writeFirmware)
        UpdateFirmware();
}

// The choice is saved as soon as it is made, as the settings dialog saves
// its own; a file that cannot be written is said in the monitor, and the
// choice holds for this run of the program.
void VarnelDialog::KeepBackupChoice(bool on) {
    pcSettingRecord.backupBeforeDownload = on;
    const Result saved = SavePcSettings(DefaultPcSettingFile(), pcSettingRecord);
    if (!saved) {
        ToggleCommHistory(true);
        LogText("ERROR:PC SETTINGS " + saved.Message(), "M", true);
    }
}

// The monitor would stand over the dialog: it rests while the dialog is up.
// The dialog writes the settings file as it closes.
void VarnelDialog::OpenPcSetting() {
    const bool monitorShown = commHistoryItem->IsChecked();
    ToggleCommHistory(false);
    {
        PcSetting dialog(DialogParent(), pcSettingRecord, portManager, DefaultPcSettingFile());
        dialog.CentreOnParent();
        dialog.ShowModal();
    }
    GiveBackKeyboard();
    if (monitorShown)
        ToggleCommHistory(true);
}

// The monitor rests while the settings dialog is up, as for the PC
// settings. "Download" in the dialog starts the configuration download, which
// builds its image from the record the dialog edits.
void VarnelDialog::OpenAmpSetting() {
    const bool monitorShown = commHistoryItem->IsChecked();
    ToggleCommHistory(false);
    {
        AmpSetting dialog(DialogParent(), ampSettingRecord,
                          [this](AmpSettingRecord&) { transfers->Download(); });
        dialog.ShowModal();
    }
    GiveBackKeyboard();
    if (monitorShown)
        ToggleCommHistory(true);
}

// Dialogs open over the panel whose menu opened them (the front panel when
// that is gone), not over this window, which the user never sees.
wxWindow* VarnelDialog::DialogParent() const {
    if (menuPanel && menuPanel->IsShown())
        return menuPanel;
    if (frontPanel->IsShown())
        return frontPanel;
    return const_cast<VarnelDialog*>(this);
}

// Once a dialog has closed, the panel it opened over is active again, and
// the front panel has the keyboard.
void VarnelDialog::GiveBackKeyboard() {
    wxWindow* parent = DialogParent();
    if (parent == frontPanel)
        frontPanel->TakeKeyboard();
    else if (parent != this)
        parent->Raise();
}

void VarnelDialog::Minimised(bool minimised) {
    if (minimised) {
        if (restingWhileMinimised || !pcSettingRecord.communication.autoClose || !link.IsPortOpen())
            return;
        // A transfer keeps the port until it ends; the tick closes it then,
        // if the program is still minimised.
        if (const Result free = link.MayChangePort(); !free) {
            if (!autoCloseWaiting)
                LogText("AUTO CLOSE:WAITING " + free.Message(), "M", true);
            autoCloseWaiting = true;
            return;
        }
        autoCloseWaiting = false;
        restingWhileMinimised = true;
        portBeforeMinimise = link.PortName();
        speedBeforeMinimise = link.PortSpeed();
        recoveryBeforeMinimise = link.AutoRecovery();
        // Recovery would reopen it at once.
        link.SetAutoRecovery(false);
        (void)link.ClosePort(); // free, as just asked
        LogText("AUTO CLOSE:" + portBeforeMinimise + " CLOSED WHILE MINIMISED", "M", true);
        return;
    }
    autoCloseWaiting = false;
    if (!restingWhileMinimised)
        return;
    restingWhileMinimised = false;
    // Put back as it was, recovery included, even when the port is gone:
    // recovery then keeps trying it.
    const Result reopened = link.OpenPort(portBeforeMinimise, speedBeforeMinimise);
    link.SetAutoRecovery(recoveryBeforeMinimise);
    if (!reopened)
        LogText("OPEN:FAILED " + portBeforeMinimise + " " + reopened.Message(), "M", true);
}

void VarnelDialog::SwitchCreditHeight() {
    creditHeight = creditHeight > 400 ? 240 : 640;
    FitToPanels();
}

void VarnelDialog::OpenPortSetting() {
    {
        PortSetting dialog(DialogParent(), link);
        dialog.CentreOnParent();
        dialog.ShowModal();
    }
    GiveBackKeyboard();
}

void VarnelDialog::UpdateFirmware() {
    if (!link.IsPortOpen()) {
        ShowNotConnectedMessage();
        return;
    }
    if (mcsFileDialog->ShowModal() != wxID_OK)
        return;
    if (const std::string path = ToUtf8(mcsFileDialog->GetPath()); !path.empty())
        UpdateFirmwareFrom(path);
}

// The chooser opens in the folder the download's backups go to, made if
// it is not there yet, so the last backup is one click away.
void VarnelDialog::RestoreConfiguration() {
    if (!link.IsPortOpen()) {
        ShowNotConnectedMessage();
        return;
    }
    std::string folder;
    if (const ResultOf<std::string> backups = BackupFolder(); backups) {
        std::error_code ec;
        std::filesystem::create_directories(*backups, ec);
        if (!ec)
            folder = *backups;
        else
            LogText("RESTORE:NO BACKUP FOLDER " + *backups + " " + ec.message(), "M", true);
    }
    wxFileDialog chooser(DialogParent(), kRestoreCaption, FromUtf8(folder), "",
                         "EEPROM images (*.bin)|*.bin", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    if (const std::string path = ToUtf8(chooser.GetPath()); !path.empty())
        transfers->Restore(path);
}

void VarnelDialog::UpdateFirmwareFrom(const std::string& mcsPath) {
    transfers->UpdateFirmware(mcsPath);
}

void VarnelDialog::RelayoutApplyAndFit() {
    panelManager.LayOutApplyAndFit();
    Layout();
    Refresh();
}

void VarnelDialog::FitToPanels() {
    panelManager.FitOwner(panelManager.BoundingSize());
    Layout();
    Refresh();
}

// A row opened under a front panel that sits near the bottom of the screen
// would hang off it: the window moves up (or left) until the whole group is
// on the screen, and the panels move with it.
void VarnelDialog::KeepOnScreen() {
    const wxRect screen = MainScreen();
    const wxRect now = GetScreenRect();
    wxPoint to = now.GetPosition();
    if (now.GetBottom() > screen.GetBottom())
        to.y = std::max(screen.y, screen.GetBottom() + 1 - now.height);
    if (now.GetRight() > screen.GetRight())
        to.x = std::max(screen.x, screen.GetRight() + 1 - now.width);
    if (to != now.GetPosition())
        PlaceAt(to);
}

// ---------------------------------------------------------------------------
// The tick

void VarnelDialog::OnTimer(wxTimerEvent&) {
    MainTick();
}

void VarnelDialog::MainTick() {
    UpdateCreditPanelVisibility();
    StartupStep();
    if (++blinkTicks > 20) {
        blinkTicks = 0;
        leftMeter->SetAlarmBlink(blinkPhase);
        rightMeter->SetAlarmBlink(blinkPhase);
        blinkPhase = !blinkPhase;
    }
    CreditStep();
    KeepPanelsInPlace();
    DetectStep();
    link.Tick();
    transfers->Tick();
    if (autoCloseWaiting && IsIconized())
        Minimised(true);
    if (screenshotTicks > 0 && --screenshotTicks == 0)
        TakeScreenshot();
}

// Moves this window and remembers where it was put, for a window manager
// that places it elsewhere.
void VarnelDialog::PlaceAt(wxPoint screen) {
    placedAt = screen;
    Move(screen);
}

// A window manager places a window where it likes when it first shows it,
// whatever position was asked for before, and tells of its moves late: every
// few ticks the docked row is laid out again from where this window really
// stands, and a panel found elsewhere than its place is moved back. Not
// while the user drags a window.
void VarnelDialog::KeepPanelsInPlace() {
    if (!StartupDone() || dragging || ++placementTicks < kPlacementCheckTicks)
        return;
    placementTicks = 0;
    for (int slot = 0; slot < panelManager.SlotCount(); ++slot) {
        auto* panel = dynamic_cast<FloatingPanel*>(panelManager.Panel(slot));
        if (panel && panel->IsDragging())
            return;
    }
    if (placedAt && GetScreenPosition() != *placedAt)
        Move(*placedAt);
    FollowAnchor();
    // A window manager may also give a window its frame only once it shows
    // it, which changes the size the row was laid out with.
    if (panelManager.MeasureAndLayout())
        FitToPanels();
    panelManager.PutBackMisplaced();
    ShapeToPanels();
}

bool VarnelDialog::PanelsInPlace() const {
    if (placedAt && GetScreenPosition() != *placedAt)
        return false;
    // The places a layout made now would give, from the sizes and the
    // position the windows have now.
    DlgManager now = panelManager;
    now.SetAnchor(AnchorWindowPosition());
    (void)now.MeasureAndLayout();
    for (int slot = 0; slot < now.SlotCount(); ++slot) {
        const PanelWindow* panel = now.Panel(slot);
        if (panel && now.IsOpen(slot) && !(panel->ScreenPosition() == now.PanelPosition(slot)))
            return false;
    }
    // And this window is fitted round them.
    const wxSize client = GetClientSize();
    return now.OwnerSizeFor(now.BoundingSize()) == Size{client.x, client.y};
}

void VarnelDialog::UpdateCreditPanelVisibility() {
    const bool show = panelManager.OpenDockedCount() == 0;
    if (creditPanel->IsShown() != show) {
        creditPanel->Show(show);
        Layout();
    }
}

void VarnelDialog::StartupStep() {
    if (startupStep == 0) {
        startupStep = 1;
        panelManager.SetOpen(kFrontSlot, true);
        for (int i = 1; i < panelManager.SlotCount(); ++i)
            panelManager.SetOpen(i, false);
        // A demo is there to be watched: the meters and both volume windows
        // follow the simulated amplifier.
        if (demo)
            for (int slot : {kLeftMeterSlot, kRightMeterSlot, kRoundSlot, kSlideSlot})
                panelManager.SetOpen(slot, true);
        leftMeter->SetAlarm(false);
        rightMeter->SetAlarm(false);
        ShowPanelMarks();
        // Fitted first, so that without a front panel the window itself is
        // placed at the size it keeps.
        RelayoutApplyAndFit();
        // Centre the docked group (the front panel alone unless this is the
        // demo) horizontally, its bottom an eighth of the screen height above
        // the screen's bottom.
        const wxRect screen = MainScreen();
        Size s = panelManager.BoundingSize();
        if (s.width == 0 || s.height == 0)
            s = OuterSize();
        PlaceAt(wxPoint(screen.x + (screen.width - s.width) / 2,
                        screen.y + screen.height - s.height - screen.height / 8));
        RelayoutApplyAndFit();
    } else if (startupStep == 1) {
        startupStep = 2;
        FitToPanels();
        if (!screenshotFile.empty() && !screenshotAtClose)
            screenshotTicks = kScreenshotDelayTicks;
    }
}

void VarnelDialog::CreditStep() {
    if (panelManager.OpenDockedCount() != 0)
        return;
    if (++creditTicks > 1) {
        creditTicks = 0;
        ++creditLine;
        credit->SetPosition(creditLine);
        if (credit->WrapLimit() < creditLine)
            creditLine = 0;
    }
    if (creditPanel->IsShown()) {
        wxClientDC dc(creditPanel);
        DrawCredit(dc);
    }
}

void VarnelDialog::DrawCredit(wxDC& dc) {
    if (!credit->IsPrepared())
        credit->Prepare(creditPanel);
    const wxSize client = GetClientSize();
    credit->Draw(dc, client.x, client.y);
}

void VarnelDialog::OnFramesArrived() {
    arrivalPosted = false;
    // A turn at a time: a download's answers come as fast as it sends, and
    // paints and input must get their turn between them.
    if (link.HandleWaitingFrames(kFramesPerTurn) && !arrivalPosted.exchange(true))
        CallAfter(&VarnelDialog::OnFramesArrived);
}

// The whole screen as a PNG, for scripts and the documentation; a failure is
// said on the terminal and changes nothing else.
void VarnelDialog::TakeScreenshot() {
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    wxBitmap shot(size);
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    mem.SelectObject(wxNullBitmap);
    if (!shot.SaveFile(screenshotFile, wxBITMAP_TYPE_PNG))
        std::fprintf(stderr, "varnel: cannot write the screenshot %s\n", screenshotFile.c_str());
}

void VarnelDialog::OnCloseTimer(wxTimerEvent&) {
    if (!screenshotFile.empty())
        TakeScreenshot();
    Close();
}

// ---------------------------------------------------------------------------
// LinkListener: what the link reports goes to the monitor, the meters and
// the transfers. (The volume and mute the amplifier reports reach the panels
// through the PC's volume, which they watch.)

void VarnelDialog::LogFrame(const uint8_t* frame, char direction) {
    portHistory->LogFrame(frame, direction);
}

void VarnelDialog::LogText(const std::string& text, const std::string& direction, bool timed) {
    portHistory->LogText(text, direction, timed);
}

void VarnelDialog::LogMeterFrame(const uint8_t* frame) {
    portHistory->LogMeterFrame(frame);
}

void VarnelDialog::MeterLevels(int rightVu, int rightPeak, int leftVu, int leftPeak) {
    rightMeter->SetLevels(rightVu, rightPeak);
    leftMeter->SetLevels(leftVu, leftPeak);
}

void VarnelDialog::TransferReply(const uint8_t* frame, std::size_t count) {
    transfers->OnFrame(frame, count);
}

// ---------------------------------------------------------------------------
// PanelOwner

Point VarnelDialog::ScreenPosition() const {
    const wxPoint p = GetScreenPosition();
    return {p.x, p.y};
}

Size VarnelDialog::OuterSize() const {
    const wxSize s = GetSize();
    return {s.x, s.y};
}

void VarnelDialog::SetClientSize(Size s) {
    // Every fit, a panel docked by a drag included, keeps the group on the
    // screen.
    wxDialog::SetClientSize(s.width, s.height);
    KeepOnScreen();
    ShapeToPanels();
}

// The window shows only where docked panels cover it: a row wider than the
// front panel, panels of different heights and the picture's keyed corners
// let the desktop through instead of this window's red.
void VarnelDialog::ShapeToPanels() {
    // What the shape is made of: each docked panel's slot and rectangle in
    // this window, counted from the places the panel manager keeps (the
    // windows themselves may not stand there yet under a window manager).
    std::vector<std::pair<int, wxRect>> parts;
    if (panelManager.OpenDockedCount() == 0) {
        // The credit roll fills the window. (An empty region would be the
        // toolkit's way to say so, but GTK keeps the last shape.)
        parts.emplace_back(-1, wxRect(GetSize()));
    } else {
        const Point anchor = panelManager.Anchor();
        const wxPoint origin = wxPoint(anchor.x, anchor.y) - creditPanel->GetPosition();
        for (int slot = 0; slot < panelManager.SlotCount(); ++slot) {
            if (!panelManager.IsOpen(slot) || !panelManager.IsDocked(slot))
                continue;
            auto* panel = dynamic_cast<wxWindow*>(panelManager.Panel(slot));
            if (!panel)
                continue;
            const Point p = panelManager.PanelPosition(slot);
            parts.emplace_back(slot, wxRect(wxPoint(p.x, p.y) - origin, panel->GetSize()));
        }
    }
    if (parts == shapeParts)
        return;
    shapeParts = parts;
    wxRegion covered;
    for (const auto& [slot, rect] : parts) {
        if (slot == kFrontSlot && !frontPanel->Outline().IsEmpty()) {
            wxRegion face = frontPanel->Outline();
            face.Offset(rect.GetPosition());
            covered.Union(face);
        } else {
            covered.Union(rect);
        }
    }
    SetShape(covered);
}

Point VarnelDialog::AnchorWindowPosition() const {
    const wxPoint p = creditPanel->GetScreenPosition();
    return {p.x, p.y};
}

// ---------------------------------------------------------------------------
// Events

// Sent when the window is shown.
void VarnelDialog::OnInitDialog(wxInitDialogEvent&) {
    panelManager.SetAnchor(AnchorWindowPosition());
    panelManager.SetMinOwnerWidth(toolPanel->GetSize().x);
    panelManager.MeasureAndLayout();
    toolPanel->Hide();
    creditPanel->Show(panelManager.OpenDockedCount() == 0);
    Layout();
}

void VarnelDialog::OnRightDown(wxMouseEvent&) {
    PopupMenu(popupMenu.get());
}

void VarnelDialog::OnLeftDown(wxMouseEvent& event) {
    // Follow the pointer while the left button is held.
    auto* source = static_cast<wxWindow*>(event.GetEventObject());
    dragging = source;
    dragOffset = wxGetMousePosition() - GetScreenPosition();
    if (!source->HasCapture())
        source->CaptureMouse();
}

void VarnelDialog::OnMouseMove(wxMouseEvent& event) {
    if (!dragging)
        return;
    if (!event.LeftIsDown()) {
        wxMouseEvent up;
        OnLeftUp(up);
        return;
    }
    PlaceAt(wxGetMousePosition() - dragOffset);
}

void VarnelDialog::OnLeftUp(wxMouseEvent&) {
    if (dragging && dragging->HasCapture())
        dragging->ReleaseMouse();
    dragging = nullptr;
}

void VarnelDialog::OnCaptureLost(wxMouseCaptureLostEvent&) {
    dragging = nullptr;
}

void VarnelDialog::OnMove(wxMoveEvent& event) {
    event.Skip();
    if (closing)
        return;
    FollowAnchor();
}

// The panels move with this window by as much as it moved. Where it stands
// is asked of the X server, through the anchor's origin: under a window
// manager the toolkit's own idea of its position lags behind (it reports
// the position asked for, then the manager's placements one by one).
void VarnelDialog::FollowAnchor() {
    const Point anchor = AnchorWindowPosition();
    const Point was = panelManager.Anchor();
    if (anchor == was)
        return;
    panelManager.ShiftAll(anchor.x - was.x, anchor.y - was.y);
    panelManager.SetAnchor(anchor);
}

void VarnelDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}

void VarnelDialog::OnCreditPaint(wxPaintEvent&) {
    wxPaintDC dc(creditPanel);
    if (panelManager.OpenDockedCount() == 0)
        DrawCredit(dc);
}

// Auto Close rests the port while the program is minimised.
void VarnelDialog::OnIconize(wxIconizeEvent& event) {
    event.Skip();
    Minimised(event.IsIconized());
}

// The program ends with this window: destroying it ends the event loop.
void VarnelDialog::OnClose(wxCloseEvent& event) {
    // Ending the program half way through a transfer would leave its work
    // half done: a firmware write leaves the FPGA nothing to boot from, a
    // download a configuration half old and half new.
    if (event.CanVeto() && transfers->Running() != TransferKind::None) {
        event.Veto();
        ShowTransferRunningMessage();
        return;
    }
    closing = true;
    if (event.CanVeto())
        event.Veto(false);
    timer.Stop();
    closeTimer.Stop();
    Destroy();
}

} // namespace varnel
