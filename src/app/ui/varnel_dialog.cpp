// The main window itself: what it owns and builds, the tick that drives
// everything, the credit roll it shows while no panel is docked, and its own
// mouse, paint and close events. The menu, the panels, the transfers and the
// start-up live in the varnel_dialog_*.cpp files beside this one.
#include "app/ui/varnel_dialog.h"

#include "app/ui/credit_panel.h"
#include "app/ui/demo_amplifier.h"
#include "common/ui/control_size.h"
#include "link/ui/port_history.h"
#include "panel/face_logic.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/floating_panel.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"
#include "transfer/ui/transfer_control.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "common/ui/translation.h"

namespace varnel {

VarnelDialog::VarnelDialog(wxWindow* parent, wxWindowID id, const AppOptions& options,
                           std::unique_ptr<MonitorLogFile> logFile)
    : session(std::make_unique<ControlSession>(*this)), panelManager(this, kSlotCount) {
    // Borderless, no caption; the panels placed on it are what the user sees,
    // and its shape follows them (ShapeToPanels).
    Create(parent, id, _("Varnel Control"), wxDefaultPosition, wxDefaultSize,
           wxBORDER_NONE | wxTRANSPARENT_WINDOW | wxFRAME_SHAPED);
    SetClientSize(226, 82);
    place.mainAt = GetPosition();
    // Only the credit roll ever shows of this window (see ShapeToPanels);
    // dark, in case a pixel of it is seen while a panel moves.
    SetBackgroundColour(*wxBLACK);
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    BuildMenu();
    timer.SetOwner(this);
    timer.Start(LinkSession::kTickMs);
    BuildPanels();
    BindEvents();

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
    BuildTransfers();

    script.paintReport = std::getenv("VARNEL_PAINT_COUNT") != nullptr;
    LoadSettings();
    HandleFramesOnArrival(FrameArrival::AllButMeters);
    ApplyOptions(options);
}

VarnelDialog::~VarnelDialog() {
    timer.Stop();
    script.closeTimer.Stop();
    HandleFramesOnArrival(FrameArrival::InTheTick);
    // The toolkit destroys the panels after the members they reach (the
    // panel manager, the menu): they let go of them first.
    for (FloatingPanel* panel :
         std::initializer_list<FloatingPanel*>{panels.front, panels.selector, panels.leftMeter,
                                               panels.rightMeter, panels.round, panels.slide}) {
        panel->AttachTo(nullptr, -1);
        panel->SetMenuHandler({});
    }
    panels.front->SetPowerPressHandler({});
    // The program is ending: the port closes whoever holds it.
    session.reset();
    script.demo.reset();
    // The monitor outlives this window's members; what its log file reports
    // from here on has no window to show.
    portHistory->SetLogFileFailureHandler({});
}

void VarnelDialog::BuildPanels() {
    BuildToolPanel();
    creditPanel = new CreditPanel(this);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(tools.panel, 0, wxEXPAND);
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
    tools.panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    tools.panel->SetName("ID_TOOLPANEL");
    using Action = void (*)(VarnelDialog & window, wxCommandEvent & event);
    struct Tool {
        const char* label; // nullptr: the stretch between the two groups
        const char* name;
        wxSize minimum;
        bool toggle;
        Action action;                 // nullptr for a panel toggle, which its slot serves
        std::optional<PanelSlot> slot; // the panel the toggle opens and closes
    };
    const Tool row[] = {
        {"S", "ID_SELECTORCONTROL", {16, 24}, true, nullptr, kSelectorSlot},
        {"L", "ID_METERCONTROL", {16, 24}, true, nullptr, kLeftMeterSlot},
        {"R", "ID_METERRIGHTCONTROL", {16, 24}, true, nullptr, kRightMeterSlot},
        {"Vr", "ID_VOLUMECONTROL", {16, 24}, true, nullptr, kRoundSlot},
        {"Vs", "ID_SLIDERCONTROL", {16, 24}, true, nullptr, kSlideSlot},
        {nullptr, nullptr, {}, false, nullptr, std::nullopt},
        {N_("Setup"),
         "ID_SETUPAMP",
         {40, 24},
         false,
         [](VarnelDialog& w, wxCommandEvent&) { w.OpenAmpSetting(); },
         std::nullopt},
        {N_("HST"),
         "ID_HISTORYCONTROL",
         {24, 24},
         true,
         [](VarnelDialog& w, wxCommandEvent& e) { w.ToggleCommHistory(e.IsChecked()); },
         std::nullopt},
        {N_("Bye"),
         "ID_GOODBY",
         {32, 24},
         false,
         [](VarnelDialog& w, wxCommandEvent&) { w.Close(); },
         std::nullopt},
    };
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (const Tool& t : row) {
        if (!t.label) {
            sizer->AddStretchSpacer();
            continue;
        }
        wxControl* control =
            t.toggle ? static_cast<wxControl*>(new wxToggleButton(
                           tools.panel, wxID_ANY, _(t.label), wxDefaultPosition, wxDefaultSize,
                           wxBU_EXACTFIT, wxDefaultValidator, t.name))
                     : new wxButton(tools.panel, wxID_ANY, _(t.label), wxDefaultPosition,
                                    wxDefaultSize, wxBU_EXACTFIT, wxDefaultValidator, t.name);
        SetSizeAtLeast(control, t.minimum);
        if (t.action)
            control->Bind(t.toggle ? wxEVT_TOGGLEBUTTON : wxEVT_BUTTON,
                          [this, action = t.action](wxCommandEvent& e) { action(*this, e); });
        if (t.slot) {
            tools.toggles[*t.slot] = static_cast<wxToggleButton*>(control);
            control->Bind(wxEVT_TOGGLEBUTTON, [this, slot = *t.slot](wxCommandEvent& e) {
                OpenPanels({slot}, e.IsChecked());
            });
        }
        sizer->Add(control);
    }
    tools.panel->SetSizer(sizer);
    SetSizeAtLeast(tools.panel, wxSize(200, 22));
    tools.panel->Hide();
}

void VarnelDialog::BindEvents() {
    Bind(wxEVT_TIMER, &VarnelDialog::OnTimer, this, timer.GetId());
    script.closeTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &VarnelDialog::OnCloseTimer, this, script.closeTimer.GetId());
    Bind(wxEVT_INIT_DIALOG, &VarnelDialog::OnInitDialog, this);
    Bind(wxEVT_MOVE, &VarnelDialog::OnMove, this);
    Bind(wxEVT_PAINT, &VarnelDialog::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &VarnelDialog::OnClose, this);
    Bind(wxEVT_ICONIZE, &VarnelDialog::OnIconize, this);
    Bind(wxEVT_MENU, &VarnelDialog::OnMenu, this);
    for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(tools.panel),
                        static_cast<wxWindow*>(creditPanel)}) {
        w->Bind(wxEVT_RIGHT_DOWN, &VarnelDialog::OnRightDown, this);
        drag.AddHandle(w);
        w->Bind(wxEVT_ERASE_BACKGROUND, &VarnelDialog::OnEraseBackground, this);
    }
}

void VarnelDialog::OnTimer(wxTimerEvent&) {
    MainTick();
}

void VarnelDialog::MainTick() {
    UpdateCreditPanelVisibility();
    StartupStep();
    if (++panels.blinkTicks > 20) {
        panels.blinkTicks = 0;
        panels.leftMeter->SetAlarmBlink(panels.blinkPhase);
        panels.rightMeter->SetAlarmBlink(panels.blinkPhase);
        panels.blinkPhase = !panels.blinkPhase;
    }
    if (panelManager.OpenDockedCount() == 0)
        creditPanel->Step();
    KeepPanelsInPlace();
    session->Tick();
    if (script.screenshotTicks > 0 && --script.screenshotTicks == 0)
        TakeScreenshot();
    if (script.paintReport)
        ReportPaints();
}

void VarnelDialog::ReportPaints() {
    const long long nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    if (nowMs - script.paintReportAtMs < 1000)
        return;
    script.paintReportAtMs = nowMs;
    std::fprintf(stderr,
                 "varnel: paints at %lld ms: front %ld selector %ld left-meter %ld right-meter "
                 "%ld round %ld\n",
                 nowMs, panels.front->Paints(), panels.selector->Paints(),
                 panels.leftMeter->Paints(), panels.rightMeter->Paints(), panels.round->Paints());
}

void VarnelDialog::UpdateCreditPanelVisibility() {
    const bool show = panelManager.OpenDockedCount() == 0;
    if (creditPanel->IsShown() != show) {
        creditPanel->Show(show);
        Layout();
    }
}

int VarnelDialog::CreditPosition() const {
    return creditPanel->Position();
}

int VarnelDialog::CreditHeight() const {
    return creditPanel->RollHeight();
}

// Sent when the window is shown.
void VarnelDialog::OnInitDialog(wxInitDialogEvent&) {
    panelManager.SetAnchor(AnchorWindowPosition());
    panelManager.SetMinOwnerWidth(tools.panel->GetSize().x);
    panelManager.MeasureAndLayout();
    tools.panel->Hide();
    creditPanel->Show(panelManager.OpenDockedCount() == 0);
    Layout();
}

void VarnelDialog::OnRightDown(wxMouseEvent&) {
    ShowMonitorMark();
    PopupMenu(mainMenu.popup.get());
}

// The window manager tells of a move: the next tick looks at the places.
void VarnelDialog::OnMove(wxMoveEvent& event) {
    event.Skip();
    place.lookDue = true;
}

void VarnelDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}

// Auto Close rests the port while the program is minimised.
void VarnelDialog::OnIconize(wxIconizeEvent& event) {
    event.Skip();
    session->SetMinimised(event.IsIconized());
}

// The program ends with this window: destroying it ends the event loop.
void VarnelDialog::OnClose(wxCloseEvent& event) {
    // Not half way through a transfer.
    if (event.CanVeto()) {
        if (const Result may = session->MayEnd(); !may) {
            event.Veto();
            ShowEndRefused(may);
            return;
        }
    }
    closing = true;
    if (event.CanVeto())
        event.Veto(false);
    timer.Stop();
    script.closeTimer.Stop();
    Destroy();
}

} // namespace varnel
