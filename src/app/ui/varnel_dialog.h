// The main window: the view of the program's session (ControlSession, which
// owns the records, the ports, the link, the transfers, Auto Detect and Auto
// Close). A small borderless window that holds the monitor, the floating
// panels, the panel manager and the credit roll, carries the pop-up menu from
// which every tool is opened, and runs the 25 ms tick. It is shown
// modelessly (see VarnelApp).
// The class is split over files by job: varnel_dialog.cpp (building, the
// tick, the credit roll, its own events), varnel_dialog_menu.cpp (the menu
// and its commands), varnel_dialog_panels.cpp (the floating panels),
// varnel_dialog_transfers.cpp (what the session reports, and the commands
// that start a transfer) and varnel_dialog_startup.cpp (options, placement,
// the screenshot).
#pragma once

#include "app/app_options.h"
#include "app/control_session.h"
#include "common/ui/dialog_home.h"
#include "common/ui/window_drag.h"
#include "link/link_session.h"
#include "link/monitor_log_file.h"
#include "panel/dlg_manager.h"
#include "panel/pc_setting_record.h"
#include "panel/placement_watch.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <array>
#include <atomic>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxToggleButton;

namespace varnel {

class PortHistory;
class CreditPanel;
class DemoAmplifier;
class TransferControl;
class AmpFace;
class SelectorDialog;
class MeterDialog;
class VolRoundDialog;
class VolSlideDialog;
class FloatingPanel;

class VarnelDialog : public wxDialog, public SessionListener, public PanelOwner {
public:
    // The floating panels' slots in the panel manager, in the order the row
    // docks them.
    enum PanelSlot : int {
        kFrontSlot,
        kSelectorSlot,
        kLeftMeterSlot,
        kRightMeterSlot,
        kRoundSlot,
        kSlideSlot,
        kSlotCount
    };

    // `options` are the command line's: a port to open, the demo, the
    // scripted close and screenshot. `logFile`, the --log file already
    // opened, goes to the monitor before the start-up port is opened, so the
    // handshake is in it.
    VarnelDialog(wxWindow* parent, wxWindowID id, const AppOptions& options = {},
                 std::unique_ptr<MonitorLogFile> logFile = nullptr);
    ~VarnelDialog() override;

    // The pop-up menu; the floating panels show it on a right-button press.
    wxMenu* GetPopupMenu() const { return mainMenu.popup.get(); }
    // The communication monitor, created hidden; "CommHistory" shows it.
    PortHistory* Monitor() const { return portHistory; }
    ControlSession& Session() { return *session; }
    const LinkSession& Link() const { return session->Link(); }
    // The configuration the editor edits and the transfers send.
    AmpSettingRecord& AmpSettings() { return session->AmpSettings(); }
    // The first two ticks have placed the window and fitted it.
    bool StartupDone() const { return place.phase == StartupPhase::Done; }
    // Every open panel stands at its place beside this window as the X
    // server has it now (under a window manager, moves land a moment later).
    bool PanelsInPlace() const;
    // Scroll position of the credit roll, in pixels.
    int CreditPosition() const;

    // The floating panels, for those who watch them (tests, benchmarks).
    AmpFace* FrontPanel() const { return panels.front; }
    SelectorDialog* SelectorWindow() const { return panels.selector; }
    MeterDialog* LeftMeter() const { return panels.leftMeter; }
    MeterDialog* RightMeter() const { return panels.rightMeter; }
    VolRoundDialog* RoundVolumeWindow() const { return panels.round; }
    VolSlideDialog* SlideVolumeWindow() const { return panels.slide; }
    const DlgManager& PanelManager() const { return panelManager; }
    const PcSettingRecord& PcSettings() const { return session->PcSettings(); }
    // What "FPGA Update" does once its file dialog has given a file.
    void UpdateFirmwareFrom(const std::string& mcsPath);

    // The power and port dialog; a press on the front panel opens it.
    void OpenPowerDialog();

    void ShowNotConnectedMessage();

    // One tick of the 25 ms timer. A benchmark that times the tick stops the
    // timer and calls it itself.
    void MainTick();
    void StopTickTimer() { timer.Stop(); }
    // When a received frame is handled. The program's way: as soon as the
    // reader has it, except the meter frames, which come many times a
    // second and wait for the next tick, so they wake the program no more
    // than the tick does. Benchmarks compare it with every frame at once
    // and with every frame in the tick.
    enum class FrameArrival { InTheTick, AllButMeters, All };
    void HandleFramesOnArrival(FrameArrival how);

private:
    // The first tick places the windows, the second fits this window round
    // them; then the start-up is done.
    enum class StartupPhase { Place, Fit, Done };

    // What a menu item does.
    using MenuHandler = void (*)(VarnelDialog& window, bool checked);
    // The pop-up menu, the command of each item, and the check items whose
    // marks follow what they show.
    struct MainMenu {
        std::unique_ptr<wxMenu> popup;
        std::map<int, MenuHandler> handlers; // by item id
        wxMenuItem* meterPanel = nullptr;
        wxMenuItem* sliderVolume = nullptr;
        wxMenuItem* roundVolume = nullptr;
        wxMenuItem* inputSelector = nullptr;
        wxMenuItem* alwaysOnTop = nullptr;
        wxMenuItem* showCredit = nullptr;
        wxMenuItem* commHistory = nullptr;
    };
    // One entry of the pop-up menu.
    struct MenuEntry {
        const char* label; // one of main_menu's
        wxItemKind kind;
        MenuHandler handler;
        wxMenuItem* MainMenu::*keep; // where the item is kept, or nullptr
    };
    static const std::vector<MenuEntry>& MenuTable();

    // SessionListener: to the monitor, the meters and the transfers' windows.
    void LogFrame(const uint8_t* frame, char direction) override;
    void LogText(const std::string& text, const std::string& direction, bool timed) override;
    void LogMeterFrame(const uint8_t* frame) override;
    void MeterLevels(int rightVu, int rightPeak, int leftVu, int leftPeak) override;
    void Trouble(const std::string& line) override;
    void LogFrame(const uint8_t* frame, std::size_t count, char direction) override;
    void Progress(const TransferProgress& progress) override;
    void Warning(const std::string& caption, const std::string& text, bool awaitsAnswer) override;
    void BackupWritten(const std::string& path) override;
    void Finished(const TransferEnd& end) override;

    // PanelOwner
    Point ScreenPosition() const override;
    Size OuterSize() const override;
    void SetClientSize(Size s) override;
    using wxDialog::SetClientSize;
    int CreditHeight() const override;
    Point AnchorWindowPosition() const override;
    int MaxRowWidth() const override;

    void BuildMenu();
    void BuildPanels();
    void BuildFloatingPanels();
    void BuildToolPanel();
    void BuildTransfers();
    void BindEvents();
    void ApplyOptions(const AppOptions& options);
    void LoadSettings();
    void StartupStep();
    Size PlaceAtStart();
    void KeepOnScreen();
    Point GroupCentre() const;
    void KeepPanelsInPlace();
    void FollowAnchor();
    void PlaceAt(wxPoint screen);
    // The window the menu was used from: dialogHome's base.
    wxWindow* MenuHome() const;
    wxWindow* DialogParent() const { return dialogHome.Window(); }
    // Runs one of the menu's dialogs modally over the window the menu came
    // from (the home of what it opens meanwhile), the monitor resting where
    // `monitorRests` (it would stand over the dialog) and shown again after
    // without taking the keyboard, which goes back to that window.
    int RunDialog(wxDialog& dialog, bool monitorRests);
    void ShapeToPanels();
    void UpdateCreditPanelVisibility();
    void TakeScreenshot();
    // With VARNEL_PAINT_COUNT set, a line a second on stderr with every
    // panel's paints so far, for the benchmark of the running program.
    void ReportPaints();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCloseTimer(wxTimerEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnClose(wxCloseEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnFramesArrived();

    // Menu commands.
    void ToggleCommHistory(bool show);
    void ShowCredit(bool show);
    void SwitchCreditHeight();
    void OpenPanels(std::initializer_list<PanelSlot> slots, bool open);
    // The menu's check marks and the tool panel's toggles follow the
    // panels' open flags.
    void ShowPanelMarks();
    void ShowMonitorMark();
    void SetMeterGain(int tenthsDb);
    void OpenPcSetting();
    // "Always on Top": the panels above every window, kept in the PC
    // settings; off, they stay above this window only.
    void KeepPanelsOnTop(bool on);
    void ApplyPanelsOnTop();
    void OpenAmpSetting();
    void OpenPortSetting();
    // "Restore Amp Configuration…": an image chosen among the backups, then
    // the transfer.
    void RestoreConfiguration();
    // "FPGA Update": a file chosen, then the transfer.
    void UpdateFirmware();
    // Why closing the program is refused while a transfer runs.
    void ShowEndRefused(const Result& refused);

    // The model; made first, let go first (what it says while it closes
    // the port still finds the monitor).
    std::unique_ptr<ControlSession> session;
    PortHistory* portHistory = nullptr; // child window
    DlgManager panelManager;
    // Where dialogs and boxes open and the keyboard returns; made before the
    // transfers, which open theirs through it.
    DialogHome dialogHome{[this] { return MenuHome(); }};
    // The download, verify, read-back and firmware commands; made once the
    // monitor exists.
    std::unique_ptr<TransferControl> transfers;
    MainMenu mainMenu;
    // The folder the last firmware file was chosen in; the chooser opens there.
    wxString firmwareFolder;
    wxTimer timer;
    // The row of shortcuts the program keeps hidden, and its panel toggles by slot.
    struct Tools {
        wxPanel* panel = nullptr;
        std::array<wxToggleButton*, kSlotCount> toggles{};
    } tools;
    CreditPanel* creditPanel = nullptr;
    // The floating panels, child windows, in slot order, and the meters'
    // alarm blink.
    struct Panels {
        AmpFace* front = nullptr;
        SelectorDialog* selector = nullptr;
        MeterDialog* leftMeter = nullptr;
        MeterDialog* rightMeter = nullptr;
        VolRoundDialog* round = nullptr;
        VolSlideDialog* slide = nullptr;
        int blinkTicks = 0;
        bool blinkPhase = false;
    } panels;
    FloatingPanel* menuPanel = nullptr; // the panel that last showed the menu
    bool closing = false;
    // Where this window stands and how it got there.
    struct Placement {
        StartupPhase phase = StartupPhase::Place;
        Size placedBy; // the size the start-up placed the window by
        int ticks = 0;
        wxPoint mainAt;       // where this window is meant to stand
        PlacementWatch watch; // and where the X server has it
        bool lookDue = false; // a window reported a move
        // The docked panels' slots and rectangles the window's shape was
        // last made of.
        std::vector<std::pair<int, wxRect>> shapeParts;
    } place;

    std::atomic<bool> arrivalPosted{false};
    WindowDrag drag{
        {[this] { return place.mainAt; }, [this](wxPoint to, wxPoint) { PlaceAt(to); }, nullptr}};
    // What the command line asked of this run: the demo, the panels, the
    // screenshot and the close, and the paint report.
    struct Scripted {
        std::unique_ptr<DemoAmplifier> demo;
        StartPanels startPanels; // opened at start: --panels, and everything for the demo
        wxTimer closeTimer;
        std::string screenshotFile;
        bool screenshotAtClose = false;
        int screenshotTicks = -1; // ticks left until the start-up screenshot
        bool paintReport = false;
        long long paintReportAtMs = 0;
    } script;
};

} // namespace varnel
