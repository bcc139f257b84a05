// Where the session meets the main window: frames handled as they arrive,
// what the session reports routed to the monitor, the meters and the
// transfers' windows, the commands that start a transfer, and closing the
// program while one runs.
#include "app/ui/varnel_dialog.h"

#include "common/ui/control_size.h"
#include "common/utf8_text.h"
#include "link/frame_codec.h"
#include "link/monitor_log.h"
#include "link/ui/port_history.h"
#include "panel/ui/meter_dialog.h"
#include "transfer/eeprom_backup.h"
#include "transfer/progress_view.h"
#include "transfer/ui/transfer_control.h"

#include <wx/msgdlg.h>

#include <filesystem>
#include <system_error>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// Frames handled before the GUI thread looks at its other events again.
constexpr std::size_t kFramesPerTurn = 16;

} // namespace

// The download, verify, read-back and firmware commands, once the monitor
// exists: the windows of the session's transfers.
void VarnelDialog::BuildTransfers() {
    TransferControl::BackupChoice backupChoice;
    backupChoice.isOn = [this] { return session->PcSettings().backupBeforeDownload; };
    backupChoice.keep = [this](bool on) { session->KeepBackupChoice(on); };
    ControlSession& s = *session;
    transfers = std::make_unique<TransferControl>(
        this, dialogHome, s.Transfers(), s.Link().TransferLine(), [&s] { return s.NowMs(); },
        *portHistory, s.AmpSettings(), std::move(backupChoice));
}

void VarnelDialog::HandleFramesOnArrival(FrameArrival how) {
    LinkSession& link = session->Link();
    if (how == FrameArrival::InTheTick) {
        link.SetFrameNotifier(nullptr);
        return;
    }
    std::function<bool(uint8_t)> notified;
    if (how == FrameArrival::AllButMeters)
        notified = [](uint8_t command) { return command != cmd::Meter; };
    // One posted call at a time is enough: it drains the whole queue.
    link.SetFrameNotifier(
        [this] {
            if (!arrivalPosted.exchange(true))
                CallAfter(&VarnelDialog::OnFramesArrived);
        },
        std::move(notified));
}

void VarnelDialog::ShowEndRefused(const Result& refused) {
    wxMessageBox(FromUtf8(refused.Shown()), _(TransferTitle(transfers->Running())),
                 wxOK | wxICON_WARNING | wxCENTRE, DialogParent());
}

void VarnelDialog::ShowNotConnectedMessage() {
    wxMessageBox(_("Please connect to Varnel."), _("Not Connected to Varnel."), wxOK | wxCENTRE,
                 DialogParent());
}

void VarnelDialog::UpdateFirmware() {
    if (!session->Link().IsPortOpen()) {
        ShowNotConnectedMessage();
        return;
    }
    std::string path;
    {
        // Made for each choice, over the window the menu came from; it
        // opens where the last file was.
        wxFileDialog chooser(DialogParent(), _("Select file"), firmwareFolder, wxEmptyString,
                             _("MCS files (*.mcs)|*.mcs|All files (*.*)|*.*"),
                             wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        LimitToScreen(&chooser);
        if (chooser.ShowModal() != wxID_OK)
            return;
        firmwareFolder = chooser.GetDirectory();
        path = ToUtf8(chooser.GetPath());
    }
    if (!path.empty())
        UpdateFirmwareFrom(path);
}

// The chooser opens in the folder the download's backups go to, made if
// it is not there yet, so the last backup is one click away.
void VarnelDialog::RestoreConfiguration() {
    if (!session->Link().IsPortOpen()) {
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
            LogText("RESTORE:NO BACKUP FOLDER " + *backups + " " + ec.message(), monitor::kMessage,
                    true);
    }
    std::string path;
    {
        wxFileDialog chooser(DialogParent(), _(kRestoreCaption), FromUtf8(folder), wxEmptyString,
                             _("EEPROM images (*.bin)|*.bin"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        LimitToScreen(&chooser);
        if (chooser.ShowModal() != wxID_OK)
            return;
        path = ToUtf8(chooser.GetPath());
    }
    if (!path.empty())
        transfers->Restore(path);
}

void VarnelDialog::UpdateFirmwareFrom(const std::string& mcsPath) {
    transfers->UpdateFirmware(mcsPath);
}

void VarnelDialog::OnFramesArrived() {
    arrivalPosted = false;
    // A turn at a time: a download's answers come as fast as it sends, and
    // paints and input must get their turn between them.
    if (session->HandleWaitingFrames(kFramesPerTurn) && !arrivalPosted.exchange(true))
        CallAfter(&VarnelDialog::OnFramesArrived);
}

// SessionListener: what the session reports goes to the monitor, the meters
// and the transfers' windows. (The volume and mute the amplifier reports
// reach the panels through the PC's volume, which they watch.)
void VarnelDialog::LogFrame(const uint8_t* frame, char direction) {
    portHistory->LogFrame(frame, direction);
}

void VarnelDialog::LogText(const std::string& text, const std::string& direction, bool timed) {
    portHistory->LogText(text, direction, timed);
}

void VarnelDialog::LogMeterFrame(const uint8_t* frame) {
    portHistory->LogMeterFrame(frame);
}

void VarnelDialog::Trouble(const std::string& line) {
    ToggleCommHistory(true);
    portHistory->LogText(line, monitor::kMessage, true);
}

void VarnelDialog::MeterLevels(int rightVu, int rightPeak, int leftVu, int leftPeak) {
    panels.rightMeter->SetLevels(rightVu, rightPeak);
    panels.leftMeter->SetLevels(leftVu, leftPeak);
}

void VarnelDialog::LogFrame(const uint8_t* frame, std::size_t count, char direction) {
    transfers->LogFrame(frame, count, direction);
}

void VarnelDialog::Progress(const TransferProgress& progress) {
    transfers->Progress(progress);
}

void VarnelDialog::Warning(const std::string& caption, const std::string& text, bool awaitsAnswer) {
    transfers->Warning(caption, text, awaitsAnswer);
}

void VarnelDialog::BackupWritten(const std::string& path) {
    transfers->BackupWritten(path);
}

void VarnelDialog::Finished(const TransferEnd& end) {
    transfers->Finished(end);
}

} // namespace varnel
