// The main window's transfer commands: the configuration download and its
// verify, the restore of a backed-up image, the read-back, the refresh
// request, the firmware update and the flash erase, and the jacket dialog. Each command starts the
// core's transfer, shows a refusal in a message box, and opens a progress window for the long ones;
// the transfer's frames go to the monitor, its end to the progress window, and a failure also to a
// message box.
//
// The transfers are paced by the amplifier's answers: the main window hands
// every answer in as it arrives (OnFrame) and calls Tick for the time-outs.
// A firmware command borrows the link for its whole run (lendLink), so the
// link supervision neither speaks nor takes its answers meanwhile.
//
// Its boxes and questions open over the window the command came from (the
// DialogHome), which has the keyboard back once they close; its progress
// window stands over that window too.
//
// With "back up first" chosen, the runner's download begins as a backup of
// the amplifier's fitted EEPROM, shown in the same window; the runner writes
// its file and only then starts the download.
#pragma once

#include "transfer/frame_sender.h"
#include "transfer/transfer_runner.h"
#include "transfer/ui/transfer_progress_dialog.h"

#include <wx/event.h>
#include <wx/weakref.h>

#include <chrono>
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
class SerialPort;

class TransferControl : public wxEvtHandler, private TransferListener {
public:
    // "Back up the amplifier's configuration first", kept by the owner
    // between runs: read when a download starts, changed from its window.
    struct BackupChoice {
        std::function<bool()> isOn;
        std::function<void(bool on)> keep;
    };

    // `owner` keeps the progress window for the program's run; `home`
    // names the window the commands come from.
    TransferControl(wxWindow* owner, DialogHome& home, SerialPort& linkPort, PortHistory& monitor,
                    const AmpSettingRecord& record, std::function<void(bool lent)> lendLink,
                    BackupChoice backupChoice = {});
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

    // An answer from the amplifier ('d', 'u', 't', 'i'), as it arrives.
    void OnFrame(const uint8_t* frame, std::size_t count);
    // Time-outs and resends; the main window's tick.
    void Tick();

    TransferKind Running() const { return runner.Running(); }
    // The progress window of the transfer running or last run, while it is open.
    TransferProgressDialog* ProgressWindow() const { return progressWindow.get(); }

private:
    // TransferListener
    void LogFrame(const uint8_t* frame, std::size_t count, char direction) override;
    void LogText(const std::string& text, const std::string& direction, bool timed) override;
    void Progress(const TransferProgress& progress) override;
    void Warning(const std::string& caption, const std::string& text, bool awaitsAnswer) override;
    void BackupWritten(const std::string& path) override;
    void Finished(const TransferEnd& end) override;

    int64_t NowMs() const;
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
    SerialPortSender sender;
    PortHistory& monitor;
    const AmpSettingRecord& record;
    std::function<void(bool)> lendLink;
    BackupChoice backupChoice;
    TransferRunner runner{sender, *this};
    // Built by the first download and kept for the program's run.
    std::unique_ptr<AmpDownData> downloadImage;
    TransferKind started = TransferKind::None;
    // The window's "Verify after download", kept for the next window.
    bool verifyAfterChoice = true;
    bool lastCanCancel = true;
    wxWeakRef<TransferProgressDialog> progressWindow;
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
};

} // namespace varnel
