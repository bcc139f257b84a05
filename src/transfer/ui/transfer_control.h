// The main window's transfer commands: the configuration download and its
// verify, the restore of a backed-up image, the read-back, the refresh
// request, the firmware update and the flash erase, and the jacket dialog. Each command starts the
// core's transfer, shows a refusal in a message box, and opens a progress window for the long ones;
// the transfer's frames go to the monitor, its end to the progress window, and a failure also to a
// message box.
//
// The runner is the session's: the session hands it every answer as it
// arrives and the time-outs each tick, and the runner holds the port it
// sends on while it runs (a firmware command the whole link, so the link
// supervision neither speaks nor takes its answers meanwhile). What the runner
// reports reaches this class through the session's view, which passes on its
// TransferListener calls.
//
// Its boxes and questions open over the window the command came from (the
// DialogHome), which has the keyboard back once they close; its progress
// window stands over that window too.
//
// With "back up first" chosen, the runner's download begins as a backup of
// the amplifier's fitted EEPROM, shown in the same window; the runner writes
// its file and only then starts the download.
#pragma once

#include "link/frame_sender.h"
#include "transfer/transfer_runner.h"
#include "transfer/ui/transfer_progress_dialog.h"

#include <wx/event.h>
#include <wx/weakref.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class wxWindow;

namespace varnel {

class AmpDownData;
class DialogHome;
class AmpSettingRecord;
class PortHistory;

class TransferControl : public wxEvtHandler, public TransferListener {
public:
    // "Back up the amplifier's configuration first", kept by the owner
    // between runs: read when a download starts, changed from its window.
    struct BackupChoice {
        std::function<bool()> isOn;
        std::function<void(bool on)> keep;
    };

    // `owner` keeps the progress window for the program's run; `home`
    // names the window the commands come from. `line` is the port the
    // runner sends on (whether the amplifier is connected, and the refresh
    // request); `clock` the runner's time.
    TransferControl(wxWindow* owner, DialogHome& home, TransferRunner& runner, FrameSender& line,
                    std::function<int64_t()> clock, PortHistory& monitor,
                    const AmpSettingRecord& record, BackupChoice backupChoice = {});
    ~TransferControl() override;
    TransferControl(const TransferControl&) = delete;
    TransferControl& operator=(const TransferControl&) = delete;

    // "Amp Configuration": builds the image from the record (kept for the
    // next run) and downloads it, verifying after unless the user unchecks
    // it; backs the amplifier's configuration up first when that is chosen.
    void Download();
    // "Verify Amp Configuration": compares the amplifier's EEPROM with the image.
    void Verify();
    // "TEST3 upload": the first kilobyte read back into the monitor.
    void ReadBack();
    // "TEST2 RefreshConf": asks the amplifier to reload its configuration.
    void Refresh();
    // "Restore Amp Configuration" once the file is chosen: the image is
    // checked, the user asked, then written back like a download.
    void Restore(const std::string& imagePath);
    // "FPGA Update" once the file is chosen.
    void UpdateFirmware(const std::string& mcsPath);
    // "Erase FPGA ROM".
    void EraseFirmware();
    // "Jacket Download": the jacket picture dialog, for one modal run.
    void JacketDownload();

    TransferKind Running() const { return runner.Running(); }
    // The progress window of the transfer running or last run, while it is open.
    TransferProgressDialog* ProgressWindow() const { return progressWindow.get(); }

    // TransferListener: what the runner reports, passed on by the session's view.
    void LogFrame(const uint8_t* frame, std::size_t count, char direction) override;
    void LogText(const std::string& text, const std::string& direction, bool timed) override;
    void Progress(const TransferProgress& progress) override;
    void Warning(const std::string& caption, const std::string& text, bool awaitsAnswer) override;
    void BackupWritten(const std::string& path) override;
    void Finished(const TransferEnd& end) override;

private:
    int64_t NowMs() const { return clock(); }
    bool CheckConnected(TransferKind kind);
    // Shows what a firmware write will do; true when the user says to go on.
    bool ConfirmFirmwareWrite(const std::string& mcsPath);
    // Starts a transfer of `kind`; false after showing its refusal.
    bool Start(TransferKind kind, const std::function<Result()>& start);
    // A transfer of `kind` that did not start: the monitor line and the box.
    void Refuse(TransferKind kind, const std::string& caption, const std::string& message);
    std::string DownloadDetail(uint32_t blocks) const;
    void OpenProgressWindow(TransferKind kind, const std::string& detail);
    void CancelRequested();
    void ReportEnd(TransferKind kind, TransferEnd end);

    wxWindow* owner;
    DialogHome& home;
    TransferRunner& runner;
    FrameSender& sender;
    std::function<int64_t()> clock;
    PortHistory& monitor;
    const AmpSettingRecord& record;
    BackupChoice backupChoice;
    // Built by the first download and kept for the program's run.
    std::unique_ptr<AmpDownData> downloadImage;
    TransferKind started = TransferKind::None;
    // The window's "Verify after download", kept for the next window.
    bool verifyAfterChoice = true;
    bool lastCanCancel = true;
    wxWeakRef<TransferProgressDialog> progressWindow;
};

} // namespace varnel
