// The transfers of the main window's menu, one at a time: the configuration
// download or its verify, the EEPROM read-back, the backup of the EEPROM and
// its restore, and the firmware update or the flash erase. Frames from the link and the time go to
// the one running.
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

class TransferRunner {
public:
    TransferRunner(FrameSender& sender, TransferListener& listener);

    // Each returns the transfer's own refusal, or refuses while another kind
    // runs; Refusal() then holds the caption and message to show.
    Result StartDownload(AmpDownData& image, const DownloadOptions& options, int64_t nowMs);
    Result StartVerify(AmpDownData& image, int64_t nowMs);
    // `dataNeeded` false: answers with their address alone are taken (the menu's).
    Result StartReadBack(uint32_t address, uint32_t length, int64_t nowMs,
                         bool dataNeeded = true);
    Result StartFirmware(const std::string& mcsPath, int64_t nowMs, FlashTiming timing = {});
    Result StartErase(int64_t nowMs, FlashTiming timing = {});
    // The fitted EEPROM range (length 0) or `length` bytes from address 0.
    Result StartBackup(uint32_t length, int64_t nowMs);
    // A backup's bytes written back as a download writes its image.
    Result StartRestore(std::vector<uint8_t> image, const DownloadOptions& options, int64_t nowMs);

    void OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs);
    void Advance(int64_t nowMs);
    // Asks the running transfer to stop; fails with the reason where it
    // cannot (a firmware write whose erase has begun) or when none runs.
    Result Cancel(int64_t nowMs);
    // The running download's or restore's "verify after"; nothing otherwise.
    void SetVerifyAfter(bool on);
    // The user's word on the warning the running download waits on.
    Result Answer(bool goOn, int64_t nowMs);

    // The kind running now; None once it has ended.
    TransferKind Running() const;
    // A firmware command runs: the link must be left to it alone.
    bool HoldsLink() const;
    bool CanCancel() const;
    // When Advance next has something to do; -1 while nothing is pending.
    int64_t NextDeadlineMs() const;
    const TransferEnd& Refusal() const { return refusal; }

    // The download, its verify and the restore.
    const ConfigDownload& Download() const { return download; }
    const ReadBack& Reader() const { return readBack; }
    const EepromBackup& Backup() const { return backup; }
    const FirmwareUpdate& Firmware() const { return firmware; }

private:
    Transfer* Current();
    const Transfer* Current() const;
    // Refuses `wanted` while another kind runs; true when it may start.
    bool MayStart(TransferKind wanted);
    Result Started(TransferKind started, Result result, const Transfer& transfer);

    ConfigDownload download;
    ReadBack readBack;
    EepromBackup backup;
    FirmwareUpdate firmware;
    TransferKind kind = TransferKind::None;
    TransferEnd refusal;
};

} // namespace varnel
