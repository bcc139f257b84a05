// Where the link's frames and the transfers meet the main window: frames
// handled as they arrive, what the link reports routed to the monitor, the
// meters and the transfers, the commands that start a transfer, and the port
// a transfer holds (closing the program, Auto Close while minimised).
#include "app/ui/varnel_dialog.h"

#include "common/ui/control_size.h"
#include "common/utf8_text.h"
#include "link/frame_codec.h"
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
// exists. While one runs it holds the port: the link asks it before the
// user's open or close.
void VarnelDialog::BuildTransfers() {
    TransferControl::BackupChoice backupChoice;
    backupChoice.isOn = [this] { return pcSettingRecord.backupBeforeDownload; };
    backupChoice.keep = [this](bool on) { KeepBackupChoice(on); };
    transfers = std::make_unique<TransferControl>(
        this, dialogHome, portManager.linkPort, *portHistory, ampSettingRecord,
        [this](bool lent) { link.LendToFirmware(lent); }, std::move(backupChoice));
    link.SetPortHolder([this] { return std::string(TransferTitle(transfers->Running())); });
}

// The choice is saved as soon as it is made, as the settings dialog saves
// its own; a file that cannot be written is said in the monitor, and the
// choice holds for this run of the program.
void VarnelDialog::KeepBackupChoice(bool on) {
    pcSettingRecord.backupBeforeDownload = on;
    SaveChoice();
}

void VarnelDialog::SaveChoice() {
    const Result saved = SavePcSettings(DefaultPcSettingFile(), pcSettingRecord);
    if (!saved) {
        ToggleCommHistory(true);
        LogText("ERROR:PC SETTINGS " + saved.Message(), "M", true);
    }
}

void VarnelDialog::HandleFramesOnArrival(FrameArrival how) {
    if (how == FrameArrival::InTheTick) {
        portManager.linkPort.SetFrameNotifier(nullptr);
        return;
    }
    std::function<bool(uint8_t)> notified;
    if (how == FrameArrival::AllButMeters)
        notified = [](uint8_t command) { return command != cmd::Meter; };
    // One posted call at a time is enough: it drains the whole queue.
    portManager.linkPort.SetFrameNotifier(
        [this] {
            if (!arrivalPosted.exchange(true))
                CallAfter(&VarnelDialog::OnFramesArrived);
        },
        std::move(notified));
}

void VarnelDialog::ShowTransferRunningMessage() {
    const TransferKind running = transfers->Running();
    const wxString title = _(TransferTitle(running));
    wxString why;
    if (running == TransferKind::Firmware || running == TransferKind::Erase)
        why = _("The FPGA update is writing the flash. Closing now would leave the FPGA nothing "
                "to boot from; wait until it ends.");
    else if (running == TransferKind::Backup)
        why = _("The amplifier's configuration is being backed up before a download; wait until "
                "the download ends, or cancel it in its progress window.");
    else
        why = wxString::Format(_("%s is running. Closing now would leave the amplifier's "
                                 "configuration half written; wait until it ends, or cancel it "
                                 "in its progress window."),
                               title);
    wxMessageBox(why, title, wxOK | wxICON_WARNING | wxCENTRE, DialogParent());
}

void VarnelDialog::ShowNotConnectedMessage() {
    wxMessageBox(_("Please connect to Varnel."), _("Not Connected to Varnel."), wxOK | wxCENTRE,
                 DialogParent());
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

void VarnelDialog::UpdateFirmware() {
    if (!link.IsPortOpen()) {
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
    if (link.HandleWaitingFrames(kFramesPerTurn) && !arrivalPosted.exchange(true))
        CallAfter(&VarnelDialog::OnFramesArrived);
}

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
    // Nobody reads the meter pane while the program is minimised, and its
    // lines are in no log file: filling it would cost the most of a
    // minimised program.
    if (!minimised)
        portHistory->LogMeterFrame(frame);
}

void VarnelDialog::MeterLevels(int rightVu, int rightPeak, int leftVu, int leftPeak) {
    rightMeter->SetLevels(rightVu, rightPeak);
    leftMeter->SetLevels(leftVu, leftPeak);
}

void VarnelDialog::TransferReply(const uint8_t* frame, std::size_t count) {
    transfers->OnFrame(frame, count);
}

} // namespace varnel
