#include "app/ui/varnel_dialog.h"

#include "app/ui/credit.h"
#include "app/ui/demo_amplifier.h"
#include "link/ui/port_history.h"
#include "link/ui/port_setting.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

namespace varnel {

namespace {

// The pop-up menu, in order. An empty label is a separator.
struct MenuEntry {
    const char* label;
    wxItemKind kind;
};
const MenuEntry kMenu[] = {
    {"Meter Panel", wxITEM_CHECK},
    {"Slider Volume", wxITEM_CHECK},
    {"Jacket Download", wxITEM_NORMAL},
    {"Show Credit", wxITEM_CHECK},
    {"Credit Height", wxITEM_NORMAL},
    {"", wxITEM_SEPARATOR},
    {"PC Setting", wxITEM_NORMAL},
    {"Amp Setting", wxITEM_NORMAL},
    {"Amp Configuration", wxITEM_NORMAL},
    {"PortSetting", wxITEM_NORMAL},
    {"FPGA Update", wxITEM_NORMAL},
    {"Erase FPGA ROM", wxITEM_NORMAL},
    {"", wxITEM_SEPARATOR},
    {"CommHistory", wxITEM_CHECK},
    {"TEST1 statusReport", wxITEM_NORMAL},
    {"TEST2 RefreshConf", wxITEM_NORMAL},
    {"TEST3 upload", wxITEM_NORMAL},
    {"Minimize", wxITEM_NORMAL},
    {"", wxITEM_SEPARATOR},
    {"SetGain +40db", wxITEM_NORMAL},
    {"SetGain +20dB", wxITEM_NORMAL},
    {"SetGain 0dB", wxITEM_NORMAL},
    {"", wxITEM_SEPARATOR},
    {"Close", wxITEM_NORMAL},
};

// Entries whose windows are not part of the program yet: shown, but disabled.
const char* const kNotYetAvailable[] = {
    "Meter Panel",       "Slider Volume", "Jacket Download", "PC Setting",   "Amp Setting",
    "Amp Configuration", "FPGA Update",   "Erase FPGA ROM",  "TEST3 upload",
};

constexpr int kTickMs = 25;

} // namespace

VarnelDialog::VarnelDialog(wxWindow* parent, wxWindowID id, const AppOptions& options)
    : panelManager(this, 6), link(portManager, *this) {
    // Borderless, no caption; the panels placed on it are what the user sees.
    Create(parent, id, "wxWidgets app", wxDefaultPosition, wxDefaultSize,
           wxBORDER_NONE | wxTRANSPARENT_WINDOW);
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

    Bind(wxEVT_TIMER, &VarnelDialog::OnTimer, this, timer.GetId());
    Bind(wxEVT_INIT_DIALOG, &VarnelDialog::OnInitDialog, this);
    Bind(wxEVT_MOVE, &VarnelDialog::OnMove, this);
    Bind(wxEVT_PAINT, &VarnelDialog::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &VarnelDialog::OnClose, this);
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

    credit = std::make_unique<Credit>();
    // The floating panels register here as they become part of the program;
    // the input selector (slot 1) shows the docked state of the others.
    panelManager.SetRepaintSlot(1);

    portHistory = new PortHistory(this);

    // Frames are handled as they arrive rather than at the next tick; one
    // posted call at a time is enough, it drains the whole queue.
    portManager.linkPort.SetFrameNotifier([this] {
        if (!arrivalPosted.exchange(true))
            CallAfter(&VarnelDialog::OnFramesArrived);
    });

    closeTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            if (!screenshotFile.empty()) {
                wxScreenDC screen;
                const wxSize size = screen.GetSize();
                wxBitmap shot(size);
                wxMemoryDC mem(shot);
                mem.Blit(0, 0, size.x, size.y, &screen, 0, 0);
                mem.SelectObject(wxNullBitmap);
                shot.SaveFile(screenshotFile, wxBITMAP_TYPE_PNG);
            }
            Close();
        },
        closeTimer.GetId());
    ApplyOptions(options);
}

VarnelDialog::~VarnelDialog() {
    timer.Stop();
    closeTimer.Stop();
    portManager.linkPort.SetFrameNotifier(nullptr);
    portManager.linkPort.Close();
    demo.reset();
}

void VarnelDialog::BuildMenu() {
    popupMenu = std::make_unique<wxMenu>();
    for (const MenuEntry& e : kMenu) {
        if (e.kind == wxITEM_SEPARATOR) {
            popupMenu->AppendSeparator();
            continue;
        }
        const int id = wxWindow::NewControlId();
        popupMenu->Append(id, e.label, "", e.kind);
        menuLabels[id] = e.label;
    }
    for (const char* label : kNotYetAvailable)
        popupMenu->Enable(MenuId(label), false);
}

void VarnelDialog::BuildPanels() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);

    // A row of shortcuts the program keeps hidden; its width is the smallest
    // the main window may become.
    toolPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(200, 22), wxBORDER_NONE);
    toolPanel->SetName("ID_TOOLPANEL");
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    struct Toggle {
        const char* label;
        const char* name;
    };
    for (const Toggle& t : {Toggle{"S", "ID_SELECTORCONTROL"}, Toggle{"L", "ID_METERCONTROL"},
                            Toggle{"R", "ID_METERRIGHTCONTROL"}, Toggle{"Vr", "ID_VOLUMECONTROL"},
                            Toggle{"Vs", "ID_SLIDERCONTROL"}}) {
        auto* b =
            new wxToggleButton(toolPanel, wxID_ANY, t.label, wxDefaultPosition, wxSize(16, 24));
        b->SetName(t.name);
        b->Enable(false); // the panels they toggle are not part of the program yet
        tools->Add(b);
    }
    tools->AddStretchSpacer();
    auto* setup = new wxButton(toolPanel, wxID_ANY, "Setup", wxDefaultPosition, wxSize(40, 24));
    setup->SetName("ID_SETUPAMP");
    setup->Enable(false);
    tools->Add(setup);
    auto* history =
        new wxToggleButton(toolPanel, wxID_ANY, "HST", wxDefaultPosition, wxSize(24, 24));
    history->SetName("ID_HISTORYCONTROL");
    history->Bind(wxEVT_TOGGLEBUTTON,
                  [this](wxCommandEvent& e) { ToggleCommHistory(e.IsChecked()); });
    tools->Add(history);
    auto* bye = new wxButton(toolPanel, wxID_ANY, "Bye", wxDefaultPosition, wxSize(32, 24));
    bye->SetName("ID_GOODBY");
    bye->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    tools->Add(bye);
    toolPanel->SetSizer(tools);
    toolPanel->Hide();

    creditPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(140, 40), wxBORDER_NONE);
    creditPanel->SetName("ID_DLGPANEL");
    creditPanel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    creditPanel->Hide();

    column->Add(toolPanel, 0, wxEXPAND);
    column->Add(creditPanel, 1, wxEXPAND);
    row->Add(column, 1, wxEXPAND);
    SetSizer(row);
    row->Fit(this);
    SetClientSize(226, 82);
}

void VarnelDialog::ApplyOptions(const AppOptions& options) {
    screenshotFile = options.screenshot;
    if (options.closeAfter > 0)
        closeTimer.StartOnce(static_cast<int>(options.closeAfter * 1000));
    std::string port = options.port;
    if (options.demo) {
        demo = std::make_unique<DemoAmplifier>();
        std::string error;
        if (demo->Start(&error)) {
            port = demo->PortPath();
        } else {
            LogText("ERROR:DEMO " + error, "M", true);
            demo.reset();
        }
    }
    if (port.empty())
        return;
    // A demo is there to be watched: show the monitor with it.
    if (options.demo)
        ToggleCommHistory(true);
    portManager.AddExtraPortName(port);
    // As the power dialog's "OPEN" does: open, and keep it open.
    link.SetAutoRecovery(true);
    if (const Result opened = link.OpenPort(port, 115200); !opened)
        LogText("OPEN:FAILED " + link.PortName() + " " + opened.Message(), "M", true);
}

int VarnelDialog::MenuId(const wxString& label) const {
    for (const auto& [id, l] : menuLabels)
        if (l == label)
            return id;
    return wxID_NONE;
}

void VarnelDialog::RunMenuCommand(const wxString& label) {
    const int id = MenuId(label);
    wxMenuItem* item = popupMenu->FindItem(id);
    if (!item || !item->IsEnabled())
        return;
    if (item->IsCheckable())
        item->Check(!item->IsChecked());
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetInt(item->IsCheckable() && item->IsChecked() ? 1 : 0);
    e.SetEventObject(this);
    ProcessWindowEvent(e);
}

void VarnelDialog::OnMenu(wxCommandEvent& event) {
    const auto it = menuLabels.find(event.GetId());
    if (it == menuLabels.end()) {
        event.Skip();
        return;
    }
    const wxString& label = it->second;
    const wxMenuItem* item = popupMenu->FindItem(event.GetId());
    const bool checked = item && item->IsCheckable() && item->IsChecked();
    if (label == "Show Credit") {
        ShowCredit(checked);
    } else if (label == "Credit Height") {
        creditHeight = creditHeight > 400 ? 240 : 640;
        FitToPanels();
    } else if (label == "PortSetting") {
        PortSetting dialog(this, link);
        dialog.ShowModal();
    } else if (label == "CommHistory") {
        ToggleCommHistory(checked);
    } else if (label == "TEST1 statusReport") {
        link.SendStatusReport();
    } else if (label == "TEST2 RefreshConf") {
        if (!link.IsPortOpen())
            ShowNotConnectedMessage();
        else
            link.SendRefresh();
    } else if (label == "Minimize") {
        Iconize(true);
    } else if (label == "SetGain +40db") {
        link.SetMeterGain(400);
    } else if (label == "SetGain +20dB") {
        link.SetMeterGain(200);
    } else if (label == "SetGain 0dB") {
        link.SetMeterGain(0);
    } else if (label == "Close") {
        Close();
    }
}

void VarnelDialog::ShowNotConnectedMessage() {
    wxMessageBox("Please connect to Varnel.", "Not Connected to Varnel.", wxOK | wxCENTRE, this);
}

void VarnelDialog::ToggleCommHistory(bool show) {
    popupMenu->Check(MenuId("CommHistory"), show);
    if (show) {
        const wxRect screen = wxDisplay(static_cast<unsigned>(0)).GetGeometry();
        const wxSize size = portHistory->GetSize();
        portHistory->Move(screen.x + (screen.width - size.x) / 2, screen.y + 20);
        portHistory->Show();
    } else {
        portHistory->Hide();
    }
}

void VarnelDialog::ShowCredit(bool show) {
    popupMenu->Check(MenuId("Show Credit"), show);
    if (show) {
        creditPanel->Show();
        for (int i = 0; i < panelManager.SlotCount(); ++i)
            panelManager.SetOpen(i, false);
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_DOUBLE);
        popupMenu->Check(MenuId("Meter Panel"), false);
        popupMenu->Check(MenuId("Slider Volume"), false);
    } else {
        creditPanel->Hide();
        panelManager.SetOpen(0, true);
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_NONE);
    }
    RelayoutApplyAndFit();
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
        blinkPhase = !blinkPhase; // the meter windows' lamps follow this phase
    }
    CreditStep();
    if (syncTicks++ > 4)
        syncTicks = 0; // the volume windows and front panel synchronise here
    link.Tick();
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
        panelManager.SetOpen(0, true);
        for (int i = 1; i < panelManager.SlotCount(); ++i)
            panelManager.SetOpen(i, false);
        // Centre the front panel (or, without one, this window) horizontally,
        // its bottom an eighth of the screen height above the screen's bottom.
        const wxRect screen = wxDisplay(static_cast<unsigned>(0)).GetGeometry();
        Size s = OuterSize();
        if (PanelWindow* front = panelManager.Panel(0))
            s = front->OuterSize();
        Move(screen.x + (screen.width - s.width) / 2,
             screen.y + screen.height - s.height - screen.height / 8);
        RelayoutApplyAndFit();
    } else if (startupStep == 1) {
        startupStep = 2;
        FitToPanels();
    }
}

void VarnelDialog::CreditStep() {
    if (panelManager.OpenDockedCount() != 0)
        return;
    if (++creditTicks > 1) {
        creditTicks = 0;
        ++creditLine;
        credit->position = creditLine;
        if (credit->wrapLimit < creditLine)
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
    link.HandleWaitingFrames();
}

// ---------------------------------------------------------------------------
// LinkListener: what the link reports goes to the monitor and the panels.

void VarnelDialog::LogFrame(const uint8_t* frame, char direction) {
    portHistory->LogFrame(frame, direction);
}

void VarnelDialog::LogText(const std::string& text, const std::string& direction, bool timed) {
    portHistory->LogText(text, direction, timed);
}

void VarnelDialog::LogMeterFrame(const uint8_t* frame) {
    portHistory->LogMeterFrame(frame);
}

void VarnelDialog::VolumeFromAmp(int32_t) {}

void VarnelDialog::MuteFromAmp(bool) {}

void VarnelDialog::MeterLevels(int, int, int, int) {}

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
    wxDialog::SetClientSize(s.width, s.height);
}

Point VarnelDialog::AnchorWindowPosition() const {
    const wxPoint p = creditPanel->GetScreenPosition();
    return {p.x, p.y};
}

// ---------------------------------------------------------------------------
// Events

void VarnelDialog::OnInitDialog(wxInitDialogEvent&) {
    lastPosition = GetScreenPosition();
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
    Move(wxGetMousePosition() - dragOffset);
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
    const wxPoint now = GetScreenPosition();
    panelManager.ShiftAll(now.x - lastPosition.x, now.y - lastPosition.y);
    lastPosition = now;
    panelManager.SetAnchor(AnchorWindowPosition());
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

void VarnelDialog::OnClose(wxCloseEvent& event) {
    closing = true;
    if (event.CanVeto())
        event.Veto(false);
    timer.Stop();
    if (IsModal())
        EndModal(wxID_CLOSE);
    else
        Destroy();
}

} // namespace varnel
