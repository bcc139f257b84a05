// The transfers of the main window's menu, one at a time: the configuration
// download or its verify, the EEPROM read-back, the backup of the EEPROM and
// its restore, and the firmware update or the flash erase. Frames from the link and the time go to
// the one running.
//
// A download may back up first: the amplifier's fitted EEPROM range is read
// and written to a file, and only then does the download begin, in the same
// run (one start, one end). A backup that fails, is cancelled or cannot be
// written ends the run there, before anything is written to the amplifier,
// and the end says so. A download chosen again while one writes starts over
// without a backup: the amplifier then holds half of it, nothing worth
// backing up.
//
// A run holds the line it sends on (FrameSender::Hold) from its start to its
// end, which names it to whoever would close or reopen the port meanwhile.
//
// Two transfers at once would take each other's answers ('u' serves the
// download's confirmations, its verify and the read-back alike), so starting
// one kind while another runs is refused and says which one runs. Starting
// the same kind again starts it over, as the menu commands always have (a
// firmware command only until its erase has begun).
#pragma once

#include "transfer/config_download.h"
#include "transfer/eeprom_backup.h"
#include "transfer/firmware_update.h"
#include "transfer/read_back.h"

#include <cstdint>
#include <string>

namespace varnel {

enum class TransferKind { None, Download, Verify, ReadBack, Firmware, Erase, Backup, Restore };

// "Amp Configuration", "Verify Amp Configuration", ...: the menu entry that
// starts it.
const char* TransferTitle(TransferKind kind);

// The monitor's line for a transfer's end, one line whatever the message
// holds: "AMP CONFIGURATION:VERIFIED <message>", or FAILED, CANCELLED,
// REFUSED, DONE (ended well, nothing verified).
std::string TransferEndLine(TransferKind kind, const TransferEnd& end);

class TransferRunner : public PacedRun, private TransferListener {
public:
    TransferRunner(FrameSender& sender, TransferListener& listener);

    // Each returns the transfer's own refusal, or refuses while another kind
    // runs; Refusal() then holds the caption and message to show.
    // With options.backupFirst the image is checked, then backed up (`image`
    // must outlive the run); an image the download refuses is refused at
    // once, not after a backup the user waited for.
    Result StartDownload(AmpDownData& image, const DownloadOptions& options, int64_t nowMs);
    Result StartVerify(AmpDownData& image, int64_t nowMs);
    // `dataNeeded` false: answers with their address alone are taken (the menu's).
    Result StartReadBack(uint32_t address, uint32_t length, int64_t nowMs, bool dataNeeded = true);
    Result StartFirmware(const std::string& mcsPath, int64_t nowMs, FlashTiming timing = {});
    Result StartErase(int64_t nowMs, FlashTiming timing = {});
    // The fitted EEPROM range (length 0) or `length` bytes from address 0.
    Result StartBackup(uint32_t length, int64_t nowMs);
    // A backup's bytes written back as a download writes its image.
    Result StartRestore(std::vector<uint8_t> image, const DownloadOptions& options, int64_t nowMs);

    void OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) override;
    void Advance(int64_t nowMs) override;
    // Asks the running transfer to stop; fails with the reason where it
    // cannot (a firmware write whose erase has begun) or when none runs.
    Result Cancel(int64_t nowMs) override;
    bool Active() const override { return Running() != TransferKind::None; }
    // The end of the last run, as the listener heard it.
    const TransferEnd& End() const override { return lastEnd; }
    // The running download's or restore's "verify after"; nothing otherwise.
    void SetVerifyAfter(bool on);
    // The user's word on the warning the running download waits on.
    Result Answer(bool goOn, int64_t nowMs);

    // The kind running now; None once it has ended.
    TransferKind Running() const;
    // A firmware command runs: the link must be left to it alone.
    bool HoldsLink() const;
    bool CanCancel() const;
    // The download runs its backup still: nothing is written to the amplifier yet.
    bool BackingUp() const { return backupStage && Running() == TransferKind::Download; }
    // The file the last download backed up into; empty when it did not.
    const std::string& BackupPath() const { return backupPath; }
    // When Advance next has something to do; -1 while nothing is pending.
    int64_t NextDeadlineMs() const override;
    const TransferEnd& Refusal() const { return refusal; }

    // The download and the restore, with the verify that follows them.
    const ConfigDownload& Download() const { return download; }
    // The verify on its own.
    const ConfigVerify& Verify() const { return verify; }
    const ReadBack& Reader() const { return readBack; }
    const EepromBackup& Backup() const { return backup; }
    const FirmwareUpdate& Firmware() const { return firmware; }

private:
    Transfer* Current();
    const Transfer* Current() const;
    // Refuses `wanted` while another kind runs; true when it may start.
    bool MayStart(TransferKind wanted);
    Result Started(TransferKind started, Result result, const Transfer& transfer);
    Result StartBackupFirst(AmpDownData& image, const DownloadOptions& options, int64_t nowMs);
    // The backup stage has ended: its file written and the download started,
    // or the run ended saying why.
    void AfterBackup(const TransferEnd& backupEnd);
    void StopBeforeDownload(TransferEnd stopped);
    // The line is held while a run goes, and let go before its end is told
    // (whoever hears it may close the port).
    void HoldLine();
    void End(TransferEnd end);

    // TransferListener: what the transfers say goes to `outer`, but for the
    // end of a backup that a download follows.
    void LogFrame(const uint8_t* frame, std::size_t count, char direction) override;
    void LogText(const std::string& text, const std::string& direction, bool timed) override;
    void Progress(const TransferProgress& progress) override;
    void Warning(const std::string& caption, const std::string& text, bool awaitsAnswer) override;
    void Finished(const TransferEnd& end) override;

    TransferListener& outer;
    FrameSender& line;
    ConfigDownload download;
    ConfigVerify verify;
    ReadBack readBack;
    EepromBackup backup;
    FirmwareUpdate firmware;
    TransferKind kind = TransferKind::None;
    TransferEnd refusal;
    TransferEnd lastEnd;
    // The time of the call being handled: a download that follows its backup
    // starts from inside the backup's end.
    int64_t nowMs = 0;
    bool backupStage = false;
    AmpDownData* pendingImage = nullptr;
    DownloadOptions pendingOptions;
    std::string backupPath;
};

} // namespace varnel
