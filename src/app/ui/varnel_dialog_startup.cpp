// The main window's start-up: the command line's options and the PC settings
// handed to the session (which opens or looks for the port), the first
// placement of the windows over two ticks, and the screenshot and close the
// scripts ask for.
#include "app/ui/varnel_dialog.h"

#include "app/ui/demo_amplifier.h"
#include "common/ui/desktop_window.h"
#include "link/ui/port_history.h"
#include "panel/ui/meter_dialog.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <cstdio>

namespace varnel {

namespace {

// Ticks after the start-up has placed the windows before the screenshot, so
// the toolkit has drawn them.
constexpr int kScreenshotDelayTicks = 8;

} // namespace

void VarnelDialog::ApplyOptions(const AppOptions& options) {
    if (!options.definitionFile.empty())
        (void)session->LoadDefinitionFile(options.definitionFile);
    script.screenshotFile = options.screenshotFile;
    script.screenshotAtClose = options.closeAfterSeconds > 0;
    if (options.closeAfterSeconds > 0)
        script.closeTimer.StartOnce(static_cast<int>(options.closeAfterSeconds * 1000));
    script.startPanels = options.panels;
    // A demo is there to be watched: the monitor, the meters and both volume
    // windows follow the simulated amplifier.
    if (options.demo) {
        script.startPanels.meters = script.startPanels.round = script.startPanels.slide = true;
        script.startPanels.monitor = true;
    }
    if (script.startPanels.monitor)
        ToggleCommHistory(true);
    if (options.demo) {
        script.demo = std::make_unique<DemoAmplifier>();
        std::string error;
        if (!script.demo->Start(&error)) {
            script.demo.reset();
            std::fprintf(stderr, "varnel: cannot start the demo: %s\n", error.c_str());
            Trouble("ERROR:DEMO " + error);
            return;
        }
        // The demo's amplifier stands where a --port would.
        session->StartLink(script.demo->PortPath());
    } else {
        session->StartLink(options.port);
    }
}

void VarnelDialog::LoadSettings() {
    (void)session->LoadPcSettings();
    mainMenu.alwaysOnTop->Check(session->PcSettings().alwaysOnTop);
    ApplyPanelsOnTop();
}

// Centres the docked group (the front panel alone unless --panels or the demo opens more)
// horizontally, its bottom an eighth of the screen height above the screen's
// bottom; returns the size it was placed by.
Size VarnelDialog::PlaceAtStart() {
    const ScreenArea screen = MonitorOf(*this);
    Size s = panelManager.BoundingSize();
    if (s.width == 0 || s.height == 0)
        s = OuterSize();
    PlaceAt(wxPoint(screen.origin.x + (screen.size.width - s.width) / 2,
                    screen.origin.y + screen.size.height - s.height - screen.size.height / 8));
    return s;
}

void VarnelDialog::StartupStep() {
    if (place.phase == StartupPhase::Place) {
        place.phase = StartupPhase::Fit;
        panelManager.SetOpen(kFrontSlot, true);
        panelManager.SetOpen(kSelectorSlot, script.startPanels.selector);
        panelManager.SetOpen(kLeftMeterSlot, script.startPanels.meters);
        panelManager.SetOpen(kRightMeterSlot, script.startPanels.meters);
        panelManager.SetOpen(kRoundSlot, script.startPanels.round);
        panelManager.SetOpen(kSlideSlot, script.startPanels.slide);
        panels.leftMeter->SetAlarm(false);
        panels.rightMeter->SetAlarm(false);
        ShowPanelMarks();
        // Fitted first, so that without a front panel the window itself is
        // placed at the size it keeps.
        panelManager.LayOutApplyAndFit();
        place.placedBy = PlaceAtStart();
        panelManager.LayOutApplyAndFit();
    } else if (place.phase == StartupPhase::Fit) {
        place.phase = StartupPhase::Done;
        panelManager.LayOutApplyAndFit();
        // On a busy machine the row may not have been measured yet at the
        // first tick: placed by the window's own size then, it is placed
        // again by the row's.
        const Size row = panelManager.BoundingSize();
        if (row.width != 0 && row.height != 0 && !(row == place.placedBy))
            place.placedBy = PlaceAtStart();
        if (!script.screenshotFile.empty() && !script.screenshotAtClose)
            script.screenshotTicks = kScreenshotDelayTicks;
    }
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
    if (!shot.SaveFile(script.screenshotFile, wxBITMAP_TYPE_PNG))
        std::fprintf(stderr, "varnel: cannot write the screenshot %s\n",
                     script.screenshotFile.c_str());
}

void VarnelDialog::OnCloseTimer(wxTimerEvent&) {
    if (!script.screenshotFile.empty())
        TakeScreenshot();
    Close();
}

} // namespace varnel
