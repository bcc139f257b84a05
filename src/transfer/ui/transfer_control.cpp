#include "transfer/ui/transfer_control.h"

#include "ampconf/amp_down_data.h"
#include "common/ui/dialog_home.h"
#include "common/utf8_text.h"
#include "link/ui/port_history.h"
#include "transfer/mcs_file.h"
#include "transfer/progress_view.h"
#include "transfer/ui/image_download_dlg.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// A transfer that ends while the user looks elsewhere (another program
// active, or this one minimised) asks for attention rather than taking the
// screen or bringing the minimised windows back.
void BringForward(wxTopLevelWindow* window, wxWindow* owner) {
    const wxWindow* top = owner ? wxGetTopLevelParent(owner) : nullptr;
    const auto* ownerTop = dynamic_cast<const wxTopLevelWindow*>(top);
    const bool minimised = ownerTop && ownerTop->IsIconized();
    if (wxTheApp->IsActive() && !minimised)
        window->Raise();
    else
        window->RequestUserAttention();
}

// Captions and messages that core keeps as marked English texts are looked
// up in the catalogue; a message with a name or a number in it comes as it is.
void ShowBox(wxWindow* parent, const std::string& caption, const std::string& message, long icon) {
    wxMessageBox(_(message), _(caption), wxOK | wxCENTRE | icon, parent);
}

} // namespace

TransferControl::TransferControl(wxWindow* owner, DialogHome& home, TransferRunner& runner,
                                 FrameSender& line, std::function<int64_t()> clock,
                                 PortHistory& monitor, const AmpSettingRecord& record,
                                 BackupChoice backupChoice)
    : owner(owner), home(home), runner(runner), sender(line), clock(std::move(clock)),
      monitor(monitor), record(record), backupChoice(std::move(backupChoice)) {}

TransferControl::~TransferControl() = default;

// A transfer refused before it starts is said in the monitor as well as in
// the box, so the log file tells every attempt's outcome.
bool TransferControl::CheckConnected(TransferKind kind) {
    if (sender.IsOpen())
        return true;
    Refuse(kind, kNotConnectedCaption, kNotConnectedText);
    return false;
}

void TransferControl::Refuse(TransferKind kind, const std::string& caption,
                             const std::string& message) {
    TransferEnd refusal;
    refusal.status = TransferStatus::Refused;
    refusal.message = message;
    monitor.LogText(TransferEndLine(kind, refusal), monitor::kMessage, true);
    // Not being connected is a state to fix, not a fault.
    const bool notConnected = caption == kNotConnectedCaption;
    ShowBox(home.Window(), caption, message, notConnected ? 0 : wxICON_ERROR);
}

// ---------------------------------------------------------------------------
// Menu commands

bool TransferControl::Start(TransferKind kind, const std::function<Result()>& start) {
    // A start may end at once (the link lost on the first frame), and its
    // end must be told as this kind's.
    const TransferKind before = started;
    started = kind;
    if (!start()) {
        started = before;
        const TransferEnd& refusal = runner.Refusal();
        Refuse(kind, refusal.caption, refusal.message);
        return false;
    }
    return true;
}

std::string TransferControl::DownloadDetail(uint32_t blocks) const {
    return ToUtf8(
        wxString::Format(_("%u blocks of 128 bytes into the amplifier's EEPROM; the first "
                           "128 KiB also written to %s."),
                         static_cast<unsigned>(blocks), kRomDumpFileName));
}

void TransferControl::Download() {
    if (!CheckConnected(TransferKind::Download))
        return;
    if (!downloadImage)
        downloadImage = std::make_unique<AmpDownData>(record);
    verifyAfterChoice = true;
    DownloadOptions options;
    options.verifyAfter = true;
    options.backupFirst = backupChoice.isOn && backupChoice.isOn();
    if (!Start(TransferKind::Download,
               [&] { return runner.StartDownload(*downloadImage, options, NowMs()); }))
        return;
    OpenProgressWindow(TransferKind::Download, DownloadDetail(runner.Download().BlockCount()));
    if (runner.BackingUp() && progressWindow)
        progressWindow->ShowBackup(
            ToUtf8(_("First the amplifier's configuration is backed up; nothing "
                     "is written to it before the backup's file is.")));
}

void TransferControl::Verify() {
    if (!CheckConnected(TransferKind::Verify))
        return;
    if (!downloadImage)
        downloadImage = std::make_unique<AmpDownData>(record);
    if (!Start(TransferKind::Verify, [&] { return runner.StartVerify(*downloadImage, NowMs()); }))
        return;
    OpenProgressWindow(
        TransferKind::Verify,
        ToUtf8(wxString::Format(_("The amplifier's EEPROM read back and compared with the "
                                  "configuration (%u blocks)."),
                                static_cast<unsigned>(runner.Verify().BlockCount()))));
}

void TransferControl::ReadBack() {
    Start(TransferKind::ReadBack, [&] {
        return runner.StartReadBack(0, varnel::ReadBack::kMenuReadBytes, NowMs(), false);
    });
}

void TransferControl::Refresh() {
    if (runner.HoldsLink()) {
        ShowBox(home.Window(), N_("TEST2 RefreshConf"),
                ToUtf8(wxString::Format(_("%s is running; the amplifier takes no other request "
                                          "until it ends."),
                                        _(TransferTitle(runner.Running())))),
                wxICON_ERROR);
        return;
    }
    const Result sent = RequestRefresh(sender, *this);
    if (sent)
        return;
    if (!sender.IsOpen())
        ShowBox(home.Window(), kNotConnectedCaption, kNotConnectedText, 0);
    else
        ShowBox(home.Window(), N_("TEST2 RefreshConf"), sent.Message(), wxICON_ERROR);
}

void TransferControl::Restore(const std::string& imagePath) {
    if (!CheckConnected(TransferKind::Restore))
        return;
    ResultOf<std::vector<uint8_t>> image = ReadRestoreImage(imagePath);
    if (!image) {
        monitor.LogText("RESTORE:REFUSED, NOTHING SENT " + image.Message(), monitor::kMessage,
                        true);
        ShowBox(home.Window(), kRestoreCaption, image.Message(), wxICON_ERROR);
        return;
    }
    // While another kind runs, the start refuses it, naming what runs.
    const TransferKind running = runner.Running();
    bool force = false;
    const Said oddHeader = RestoreHeaderProblem(*image);
    if (!oddHeader.english.empty() &&
        (running == TransferKind::None || running == TransferKind::Restore)) {
        wxMessageDialog odd(
            home.Window(), FromUtf8(RestoreOddHeaderQuestion(imagePath, oddHeader.shown)),
            _(kRestoreCaption), wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING | wxCENTRE);
        odd.SetOKCancelLabels(_(kRestoreAnywayLabel), _("Cancel"));
        if (odd.ShowModal() != wxID_OK) {
            monitor.LogText(
                "RESTORE:CANCELLED, NOTHING SENT (the file's header: " + oddHeader.english + ")",
                monitor::kMessage, true);
            return;
        }
        force = true;
    }
    if (running == TransferKind::None || running == TransferKind::Restore) {
        wxMessageDialog question(home.Window(), FromUtf8(RestoreQuestion(imagePath, image->size())),
                                 _(kRestoreCaption),
                                 wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING | wxCENTRE);
        question.SetOKCancelLabels(_(kOverwriteLabel), _("Cancel"));
        if (question.ShowModal() != wxID_OK) {
            monitor.LogText("RESTORE:CANCELLED, NOTHING SENT", monitor::kMessage, true);
            return;
        }
    }
    const std::size_t bytes = image->size();
    DownloadOptions options;
    options.verifyAfter = true;
    // The dump shows the configuration the program builds, not an image.
    options.dumpPath.clear();
    options.forceRestore = force;
    verifyAfterChoice = true;
    if (!Start(TransferKind::Restore,
               [&] { return runner.StartRestore(std::move(*image), options, NowMs()); }))
        return;
    OpenProgressWindow(
        TransferKind::Restore,
        ToUtf8(wxString::Format(_("%s\n%u blocks of 128 bytes written back into the amplifier's "
                                  "EEPROM."),
                                FromUtf8(imagePath), static_cast<unsigned>(bytes / 128))));
}

void TransferControl::UpdateFirmware(const std::string& mcsPath) {
    if (!CheckConnected(TransferKind::Firmware) || !ConfirmFirmwareWrite(mcsPath))
        return;
    if (!Start(TransferKind::Firmware, [&] { return runner.StartFirmware(mcsPath, NowMs()); }))
        return;
    OpenProgressWindow(TransferKind::Firmware,
                       ToUtf8(wxString::Format(
                           _("%s\nWritten into the FPGA's configuration flash: %u blocks of "
                             "128 bytes after an erase of %u sectors."),
                           FromUtf8(mcsPath), static_cast<unsigned>(runner.Firmware().BlockCount()),
                           static_cast<unsigned>(kFirmwareSectorCount))));
    // The erase goes out on the first Advance; the window shows first.
    CallAfter([this] { runner.Advance(NowMs()); });
}

// Nothing is sent before the user has seen what will be written and said
// "Erase and write": the erase cannot be undone. A file that cannot be read,
// or a transfer already running, is said at once instead.
bool TransferControl::ConfirmFirmwareWrite(const std::string& mcsPath) {
    if (runner.Running() != TransferKind::None)
        return true; // the start refuses it, naming what runs
    const ResultOf<FirmwareImage> read = ReadMcsFile(mcsPath);
    if (!read)
        return true; // the start refuses it, with the line at fault
    wxMessageDialog question(home.Window(), FromUtf8(FirmwareWriteQuestion(mcsPath, *read)),
                             _(kFirmwareQuestionCaption),
                             wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING | wxCENTRE);
    question.SetOKCancelLabels(_(kEraseAndWriteLabel), _("Cancel"));
    if (question.ShowModal() == wxID_OK)
        return true;
    monitor.LogText("FPGA UPDATE:CANCELLED BEFORE THE ERASE, NOTHING SENT", monitor::kMessage,
                    true);
    return false;
}

void TransferControl::EraseFirmware() {
    if (!CheckConnected(TransferKind::Erase))
        return;
    if (!Start(TransferKind::Erase, [&] { return runner.StartErase(NowMs()); }))
        return;
    OpenProgressWindow(TransferKind::Erase,
                       ToUtf8(wxString::Format(
                           _("The FPGA's configuration flash erased: %u sectors, %u bytes. The "
                             "FPGA has nothing to boot from until it is written again."),
                           static_cast<unsigned>(kFirmwareSectorCount),
                           static_cast<unsigned>(kFirmwareSectorCount * kFlashSectorBytes))));
    CallAfter([this] { runner.Advance(NowMs()); });
}

void TransferControl::JacketDownload() {
    ImageDownloadDlg dialog(home.Window());
    DialogHome::Inside inside(home, &dialog);
    dialog.ShowModal();
}

// A window left from an earlier run, or from the run this one replaces, goes:
// the new one takes its place over the window the command came from. (A
// finished window still open when the command comes again is closed, not
// brought forward: the user asked for a new run, and the new window says how
// it goes.)
void TransferControl::OpenProgressWindow(TransferKind kind, const std::string& detail) {
    if (progressWindow)
        progressWindow->Destroy();
    const bool configuration = kind == TransferKind::Download || kind == TransferKind::Verify ||
                               kind == TransferKind::Restore;
    TransferProgressDialog::Handlers handlers;
    handlers.cancel = [this] { CancelRequested(); };
    handlers.verifyAfter = [this](bool on) {
        // Held for a download still to come after its backup, too.
        verifyAfterChoice = on;
        runner.SetVerifyAfter(on);
    };
    handlers.backupFirst = [this](bool on) {
        if (backupChoice.keep)
            backupChoice.keep(on);
    };
    TransferProgressDialog::Checks checks;
    checks.showVerifyAfter = kind == TransferKind::Download || kind == TransferKind::Restore;
    checks.verifyAfter = verifyAfterChoice;
    checks.showBackupFirst = kind == TransferKind::Download && backupChoice.keep;
    checks.backupFirst = backupChoice.isOn && backupChoice.isOn();
    auto* window =
        new TransferProgressDialog(owner, TransferTitle(kind),
                                   configuration ? TransferProgressDialog::Kind::Configuration
                                                 : TransferProgressDialog::Kind::Firmware,
                                   detail, checks, handlers);
    progressWindow = window;
    lastCanCancel = true;
    if (!configuration)
        window->ShowCancelOffer(true, FirmwareCancelNote(kind == TransferKind::Erase, true));
    window->ShowOver(home.Window());
}

void TransferControl::CancelRequested() {
    const TransferKind kind = runner.Running();
    if (kind == TransferKind::None)
        return;
    const Result cancelled = runner.Cancel(NowMs());
    if (!progressWindow)
        return;
    if (!cancelled)
        progressWindow->ShowCancelAnswer(false, cancelled.Message());
    else if (runner.Running() == TransferKind::Backup || runner.BackingUp())
        progressWindow->ShowCancelAnswer(
            true, ToUtf8(_("Stopping the backup; nothing is written to the amplifier.")));
    else if (runner.Running() != TransferKind::None)
        progressWindow->ShowCancelAnswer(
            true, ToUtf8(_("Stopping once the block on its way is written.")));
}

// ---------------------------------------------------------------------------
// What the transfers report

void TransferControl::LogFrame(const uint8_t* frame, std::size_t count, char direction) {
    monitor.LogFrame(frame, count, direction);
}

void TransferControl::LogText(const std::string& text, const std::string& direction, bool timed) {
    monitor.LogText(text, direction, timed);
}

// The download waits on the amplifier's header: asked once the call that
// reported it has returned, over the progress window, and answered to the
// runner; the window's Cancel answers no as well.
void TransferControl::Warning(const std::string& caption, const std::string& text,
                              bool awaitsAnswer) {
    if (!awaitsAnswer)
        return; // the transfer logs it
    CallAfter([this, caption, text] {
        if (runner.Running() == TransferKind::None)
            return;
        wxWindow* parent =
            progressWindow ? static_cast<wxWindow*>(progressWindow.get()) : home.Window();
        wxMessageDialog question(parent, _(text), _(caption),
                                 wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING | wxCENTRE);
        question.SetOKCancelLabels(_(kDownloadAnywayLabel), _("Cancel"));
        const bool goOn = question.ShowModal() == wxID_OK;
        if (const Result answered = runner.Answer(goOn, NowMs()); !answered)
            monitor.LogText(answered.Message(), monitor::kMessage, true);
    });
}

void TransferControl::BackupWritten(const std::string& path) {
    if (progressWindow)
        progressWindow->ShowBackup(ToUtf8(wxString::Format(_("Backed up to\n%s"), FromUtf8(path))));
}

void TransferControl::Progress(const TransferProgress& progress) {
    if (!progressWindow)
        return;
    progressWindow->ShowProgress(progress);
    const bool firmware = started == TransferKind::Firmware || started == TransferKind::Erase;
    if (firmware && progress.canCancel != lastCanCancel) {
        lastCanCancel = progress.canCancel;
        progressWindow->ShowCancelOffer(progress.canCancel,
                                        FirmwareCancelNote(started == TransferKind::Erase, false));
    }
}

// Called from inside the frame handling or the tick (the runner has let the
// port go already): what the user sees comes once that call has returned, so
// a message box's own event loop never runs inside the link's frame handling.
void TransferControl::Finished(const TransferEnd& end) {
    const TransferKind kind = started;
    monitor.LogText(TransferEndLine(kind, end), monitor::kMessage, true);
    CallAfter([this, kind, end] { ReportEnd(kind, end); });
}

void TransferControl::ReportEnd(TransferKind kind, TransferEnd end) {
    // The way back from a download that went wrong, where it went; a
    // backup that stopped the run says why instead.
    std::string boxMessage = ToUtf8(ShownEnd(end));
    const std::string& backupPath = runner.BackupPath();
    if (progressWindow && end.reason == EndReason::Backup)
        progressWindow->ShowBackup("");
    if (kind == TransferKind::Download && !backupPath.empty()) {
        if (progressWindow)
            progressWindow->ShowBackup(BackupKeptText(backupPath));
        boxMessage = ToUtf8(wxString::Format(_("%s\n\n%s\n\"Restore Amp Configuration\" writes it "
                                               "back."),
                                             ShownEnd(end), FromUtf8(BackupKeptText(backupPath))));
    }
    wxWindow* parent = home.Window();
    // A read-back leaves its bytes in the monitor and has no window.
    if (kind != TransferKind::ReadBack && progressWindow) {
        progressWindow->ShowEnd(end);
        BringForward(progressWindow.get(), owner);
        parent = progressWindow.get();
    }
    if (end.status == TransferStatus::Failed || end.reason == EndReason::Backup)
        ShowBox(parent, end.caption.empty() ? TransferTitle(kind) : end.caption, boxMessage,
                wxICON_ERROR);
}

} // namespace varnel
