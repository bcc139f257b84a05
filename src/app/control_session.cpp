#include "app/control_session.h"

#include "ampconf/definition_file.h"
#include "ampconf/picture_convert.h"
#include "common/translatable.h"
#include "link/monitor_log.h"
#include "link/port_setting_logic.h"
#include "panel/face_logic.h"

#include <cstdio>

namespace varnel {

namespace {

// "0.8 s" for 800 ms.
std::string SecondsText(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    return text;
}

} // namespace

ControlSession::ControlSession(SessionListener& listener) : view(listener) {
    // The defaults come with their pictures, as `varnelctl defaults` writes
    // them: a definition saved or downloaded before a page names a new
    // picture then carries every default one, the volume-change background
    // included (its page converts only a picture the user selects).
    ConvertAllPictures(ampSettings);
    KeepVolumeBound();
}

ControlSession::~ControlSession() {
    detector.reset();
    // The program is ending: the port closes whoever holds it.
    link.TransferLine().Release();
    (void)link.ClosePort();
}

int64_t ControlSession::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 epoch)
        .count();
}

// ---------------------------------------------------------------------------
// Start-up

Result ControlSession::LoadPcSettings(const std::string& file) {
    Result loaded = varnel::LoadPcSettings(file, pcSettings);
    if (!loaded)
        StartupTrouble("ERROR:PC SETTINGS " + loaded.Message(),
                       "cannot read the PC settings: " + loaded.Message());
    return loaded;
}

Result ControlSession::LoadDefinitionFile(const std::string& path) {
    const ResultOf<DefinitionLoad> loaded = LoadDefinition(ampSettings, path);
    if (!loaded || loaded->blocksLoaded == 0) {
        const std::string why = loaded ? path + " holds no settings" : loaded.Message();
        StartupTrouble("ERROR:DEFINITION " + why, "cannot load the definition: " + why);
        return Result::Failure(why);
    }
    view.LogText("DEFINITION:LOADED " + path + ": " + loaded->message, monitor::kMessage, true);
    return Result::Success();
}

void ControlSession::StartLink(const std::string& commandLinePort) {
    const StartupPort plan = PlanStartupPort(pcSettings.communication, commandLinePort);
    switch (plan.action) {
    case StartupAction::Open:
        OpenAtStartup(plan.port, plan.autoRecovery);
        break;
    case StartupAction::Detect:
        detectedRecovery = plan.autoRecovery;
        detector = std::make_unique<PortDetector>(ports.probePort, DetectCandidates(ports));
        break;
    case StartupAction::None:
        link.SetAutoRecovery(plan.autoRecovery);
        break;
    }
}

void ControlSession::OpenAtStartup(const std::string& port, bool autoRecovery) {
    ports.AddExtraPortName(port);
    link.SetAutoRecovery(autoRecovery);
    const Result opened = link.OpenPort(port, static_cast<int>(kDefaultLinkSpeed));
    if (!opened)
        StartupTrouble("OPEN:FAILED " + link.PortName() + " " + opened.Message(),
                       "cannot open " + port + ": " + opened.Message() +
                           (autoRecovery
                                ? " Trying again every " + SecondsText(LinkSession::kReopenMs) + "."
                                : ""));
}

// One step a tick: the windows stay live while each port is tried.
void ControlSession::DetectStep() {
    if (!detector)
        return;
    detector->Tick();
    if (!detector->Done())
        return;
    for (const std::string& skipped : detector->Skipped())
        view.LogText("DETECT:SKIPPED " + skipped, monitor::kMessage, true);
    const std::string found = detector->Found();
    detector.reset();
    if (found.empty()) {
        view.LogText("DETECT:NO AMPLIFIER ANSWERED", monitor::kMessage, true);
        link.SetAutoRecovery(detectedRecovery);
        return;
    }
    view.LogText("DETECT:FOUND " + found, monitor::kMessage, true);
    OpenAtStartup(found, detectedRecovery);
}

// Nothing the user cannot see: the reason goes to the terminal, and the
// monitor shows the line without stopping the program.
void ControlSession::StartupTrouble(const std::string& line, const std::string& reason) {
    std::fprintf(stderr, "varnel: %s\n", reason.c_str());
    view.Trouble(line);
}

// ---------------------------------------------------------------------------
// Time and frames

void ControlSession::Tick() {
    DetectStep();
    KeepVolumeBound();
    link.Tick();
    runner.Advance(NowMs());
    if (autoCloseWaiting && minimised)
        RestPort();
}

// The user's maximum level bounds every volume command, whichever window
// gives it. The record tells nobody of a change, so each tick (and the start,
// before any window is built) hands it to the volume's owner before anything
// is sent: a change in the settings dialog or a loaded definition holds from
// the next tick on.
void ControlSession::KeepVolumeBound() {
    link.Volume().SetUpperBound(FaceRangeFrom(ampSettings).upper);
}

bool ControlSession::HandleWaitingFrames(std::size_t limit) {
    return link.HandleWaitingFrames(limit);
}

// ---------------------------------------------------------------------------
// Commands

void ControlSession::SetMinimised(bool now) {
    minimised = now;
    if (minimised)
        RestPort();
    else
        WakePort();
}

void ControlSession::RestPort() {
    if (resting || !pcSettings.communication.autoClose || !link.IsPortOpen())
        return;
    // A transfer keeps the port until it ends; the tick closes it then, if
    // the program is still minimised.
    if (const Result free = link.MayChangePort(); !free) {
        if (!autoCloseWaiting)
            view.LogText("AUTO CLOSE:WAITING " + free.Message(), monitor::kMessage, true);
        autoCloseWaiting = true;
        return;
    }
    autoCloseWaiting = false;
    resting = Resting{link.PortName(), link.PortSpeed(), link.AutoRecovery()};
    // Recovery would reopen it at once.
    link.SetAutoRecovery(false);
    (void)link.ClosePort(); // free, as just asked
    view.LogText("AUTO CLOSE:" + resting->port + " CLOSED WHILE MINIMISED", monitor::kMessage,
                 true);
}

void ControlSession::WakePort() {
    autoCloseWaiting = false;
    if (!resting)
        return;
    const Resting was = *resting;
    resting.reset();
    // Put back as it was, recovery included, even when the port is gone:
    // recovery then keeps trying it.
    const Result reopened = link.OpenPort(was.port, was.speed);
    link.SetAutoRecovery(was.recovery);
    if (!reopened)
        view.LogText("OPEN:FAILED " + was.port + " " + reopened.Message(), monitor::kMessage, true);
}

void ControlSession::KeepBackupChoice(bool on) {
    pcSettings.backupBeforeDownload = on;
    (void)SaveChoice();
}

Result ControlSession::SaveChoice(const std::string& file) {
    Result saved = SavePcSettings(file, pcSettings);
    if (!saved)
        view.Trouble("ERROR:PC SETTINGS " + saved.Message());
    return saved;
}

Result ControlSession::MayEnd() const {
    const TransferKind running = runner.Running();
    if (running == TransferKind::None)
        return Result::Success();
    if (running == TransferKind::Firmware || running == TransferKind::Erase) {
        const char* text = N_("The FPGA update is writing the flash. Closing now would leave the "
                              "FPGA nothing to boot from; wait until it ends.");
        return Result::Failure(Said{text, Tr(text)});
    }
    if (running == TransferKind::Backup || runner.BackingUp()) {
        const char* text =
            N_("The amplifier's configuration is being backed up before a download; wait until "
               "the download ends, or cancel it in its progress window.");
        return Result::Failure(Said{text, Tr(text)});
    }
    // The running transfer's name is a window title: the window's language
    // names it too.
    const char* format = N_("%s is running. Closing now would leave the amplifier's "
                            "configuration half written; wait until it ends, or cancel it in its "
                            "progress window.");
    const char* title = TransferTitle(running);
    return Result::Failure(
        Said{FormatText(format, title), FormatText(Tr(format), Tr(title).c_str())});
}

// ---------------------------------------------------------------------------
// What the link and the transfers report

void ControlSession::LogFrame(const uint8_t* frame, char direction) {
    view.LogFrame(frame, direction);
}

void ControlSession::LogText(const std::string& text, const std::string& direction, bool timed) {
    view.LogText(text, direction, timed);
}

void ControlSession::LogMeterFrame(const uint8_t* frame) {
    // Nobody reads the meter pane while the program is minimised, and its
    // lines are in no log file: filling it would cost the most of a
    // minimised program.
    if (!minimised)
        view.LogMeterFrame(frame);
}

void ControlSession::MeterLevels(int rightVu, int rightPeak, int leftVu, int leftPeak) {
    view.MeterLevels(rightVu, rightPeak, leftVu, leftPeak);
}

void ControlSession::TransferReply(const uint8_t* frame, std::size_t count) {
    runner.OnFrame(frame, count, NowMs());
}

void ControlSession::LinkChanged() {
    view.LinkChanged();
}

void ControlSession::LogFrame(const uint8_t* frame, std::size_t count, char direction) {
    view.LogFrame(frame, count, direction);
}

void ControlSession::Progress(const TransferProgress& progress) {
    view.Progress(progress);
}

void ControlSession::Warning(const std::string& caption, const std::string& text,
                             bool awaitsAnswer) {
    view.Warning(caption, text, awaitsAnswer);
}

void ControlSession::BackupWritten(const std::string& path) {
    view.BackupWritten(path);
}

void ControlSession::Finished(const TransferEnd& end) {
    view.Finished(end);
}

} // namespace varnel
