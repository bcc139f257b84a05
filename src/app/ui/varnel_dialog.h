// The main window: a small borderless window that owns the records, the port
// manager, the monitor, the panel manager and the credit roll, carries the
// pop-up menu from which every tool is opened, and runs the 25 ms tick.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "app/app_options.h"
#include "app/dlg_manager.h"
#include "app/link_session.h"
#include "link/port_manager.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <atomic>
#include <map>
#include <memory>

namespace varnel {

class PortHistory;
class Credit;
class DemoAmplifier;

class VarnelDialog : public wxDialog, public LinkListener, public PanelOwner {
public:
    VarnelDialog(wxWindow* parent, wxWindowID id, const AppOptions& options = {});
    ~VarnelDialog() override;

    // Menu entries by label, for the pop-up menu's users and tests.
    wxMenu* GetPopupMenu() const { return popupMenu.get(); }
    int MenuId(const wxString& label) const;
    // Runs a menu command as if chosen from the pop-up menu.
    void RunMenuCommand(const wxString& label);

    // The re-lay out, apply and fit of the panels around the main window.
    void RelayoutApplyAndFit();
    void ShowNotConnectedMessage();

    // One tick of the 25 ms timer (public so tests can count ticks).
    void MainTick();

    AmpSettingRecord ampSettingRecord;
    PortManager portManager;
    PortHistory* portHistory = nullptr; // child window
    DlgManager panelManager;
    std::unique_ptr<Credit> credit;
    LinkSession link; // link state, volume and mute copies, meter filter
    std::unique_ptr<wxMenu> popupMenu;
    std::unique_ptr<wxFileDialog> mcsFileDialog;
    wxTimer timer;
    wxPanel* toolPanel = nullptr;
    wxPanel* creditPanel = nullptr;
    wxPoint lastPosition;
    bool closing = false;
    int creditHeight = 200;
    int creditLine = 0;
    int creditTicks = 0;
    int blinkTicks = 0;
    bool blinkPhase = false;
    int startupStep = 0;
    int syncTicks = 0;
    bool downloadActive = false;
    bool readBackActive = false;

private:
    // LinkListener
    void LogFrame(const uint8_t* frame, char direction) override;
    void LogText(const std::string& text, const std::string& direction, bool timed) override;
    void LogMeterFrame(const uint8_t* frame) override;
    void VolumeFromAmp(int32_t volume) override;
    void MuteFromAmp(bool muted) override;
    void MeterLevels(int rightVu, int rightPeak, int leftVu, int leftPeak) override;

    // PanelOwner
    Point ScreenPosition() const override;
    Size OuterSize() const override;
    void SetClientSize(Size s) override;
    using wxDialog::SetClientSize;
    int CreditHeight() const override { return creditHeight; }
    Point AnchorWindowPosition() const override;

    void BuildMenu();
    void BuildPanels();
    void ApplyOptions(const AppOptions& options);
    void StartupStep();
    void CreditStep();
    void FitToPanels();
    void UpdateCreditPanelVisibility();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnCreditPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnClose(wxCloseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnFramesArrived();
    void DrawCredit(wxDC& dc);

    void ToggleCommHistory(bool show);
    void ShowCredit(bool show);

    std::map<int, wxString> menuLabels; // id -> label
    std::atomic<bool> arrivalPosted{false};
    wxWindow* dragging = nullptr;
    wxPoint dragOffset;
    std::unique_ptr<DemoAmplifier> demo;
    wxTimer closeTimer;
    std::string screenshotFile;
};

} // namespace varnel
