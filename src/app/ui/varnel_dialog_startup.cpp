// The main window's start-up: the command line's options, the PC settings,
// the port opened or looked for, the first placement of the windows over two
// ticks, and the screenshot and close the scripts ask for.
#include "app/ui/varnel_dialog.h"

#include "ampconf/definition_file.h"
#include "common/ui/desktop_window.h"
#include "app/ui/demo_amplifier.h"
#include "link/port_setting_logic.h"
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

// "0.8 s" for 800 ms.
std::string SecondsText(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    return text;
}

} // namespace

void VarnelDialog::ApplyOptions(const AppOptions& options) {
    if (!options.definitionFile.empty()) {
        // Said in the monitor either way: what the amplifier will be sent
        // comes from here.
        const ResultOf<DefinitionLoad> loaded =
            LoadDefinition(ampSettingRecord, options.definitionFile);
        if (!loaded || loaded->blocksLoaded == 0) {
            const std::string why =
                loaded ? options.definitionFile + " holds no settings" : loaded.Message();
            ReportStartupFailure("ERROR:DEFINITION " + why, "cannot load the definition: " + why);
        } else {
            LogText("DEFINITION:LOADED " + options.definitionFile + ": " + loaded->message, "M",
                    true);
        }
    }
    screenshotFile = options.screenshotFile;
    screenshotAtClose = options.closeAfterSeconds > 0;
    if (options.closeAfterSeconds > 0)
        closeTimer.StartOnce(static_cast<int>(options.closeAfterSeconds * 1000));
    startPanels = options.panels;
    // A demo is there to be watched: the monitor, the meters and both volume
    // windows follow the simulated amplifier.
    if (options.demo) {
        startPanels.meters = startPanels.round = startPanels.slide = true;
        startPanels.monitor = true;
    }
    if (startPanels.monitor)
        ToggleCommHistory(true);
    if (options.demo) {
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
    alwaysOnTopItem->Check(pcSettingRecord.alwaysOnTop);
    ApplyPanelsOnTop();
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
    const Result opened = link.OpenPort(port, static_cast<int>(kDefaultLinkSpeed));
    if (!opened)
        ReportStartupFailure(
            "OPEN:FAILED " + link.PortName() + " " + opened.Message(),
            "cannot open " + port + ": " + opened.Message() +
                (autoRecovery ? " Trying again every " + SecondsText(LinkSession::kReopenMs) + "."
                              : ""));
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
    if (startupPhase == StartupPhase::Place) {
        startupPhase = StartupPhase::Fit;
        panelManager.SetOpen(kFrontSlot, true);
        panelManager.SetOpen(kSelectorSlot, startPanels.selector);
        panelManager.SetOpen(kLeftMeterSlot, startPanels.meters);
        panelManager.SetOpen(kRightMeterSlot, startPanels.meters);
        panelManager.SetOpen(kRoundSlot, startPanels.round);
        panelManager.SetOpen(kSlideSlot, startPanels.slide);
        leftMeter->SetAlarm(false);
        rightMeter->SetAlarm(false);
        ShowPanelMarks();
        // Fitted first, so that without a front panel the window itself is
        // placed at the size it keeps.
        RelayoutApplyAndFit();
        placedBy = PlaceAtStart();
        RelayoutApplyAndFit();
    } else if (startupPhase == StartupPhase::Fit) {
        startupPhase = StartupPhase::Done;
        FitToPanels();
        // On a busy machine the row may not have been measured yet at the
        // first tick: placed by the window's own size then, it is placed
        // again by the row's.
        const Size row = panelManager.BoundingSize();
        if (row.width != 0 && row.height != 0 && !(row == placedBy))
            placedBy = PlaceAtStart();
        if (!screenshotFile.empty() && !screenshotAtClose)
            screenshotTicks = kScreenshotDelayTicks;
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
    if (!shot.SaveFile(screenshotFile, wxBITMAP_TYPE_PNG))
        std::fprintf(stderr, "varnel: cannot write the screenshot %s\n", screenshotFile.c_str());
}

void VarnelDialog::OnCloseTimer(wxTimerEvent&) {
    if (!screenshotFile.empty())
        TakeScreenshot();
    Close();
}

} // namespace varnel
