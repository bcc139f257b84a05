// The FPGA firmware update and the flash erase.
//
// Update: the .mcs file is read and checked whole (nothing is sent for a bad
// file); then 'N' 1, an 'I' erase for the 512 KiB area, and once the erase
// is answered with 't', one 'T' block of 128 bytes at a time, each sent when
// the one before is answered with 't'. Success waits for the answer to the
// last block; 'N' 0 closes the run whatever its outcome. Erase: the 'I'
// erase alone.
//
// Result codes: 0 success; -2 no answer in time while updating; -3 no
// answer to an erase-only request; any other value is the error code of the
// amplifier's 'i' frame. Time limits: the erase 10 s a sector (80 s), each
// block 0.5 s a sector (4 s).
//
// The erase is sent by the first Advance after Start, so a caller can show
// the checked file and still offer Cancel; from the erase on the flash has
// to be written to the end and Cancel is refused.
#pragma once

#include "transfer/mcs_file.h"
#include "transfer/transfer.h"

#include <cstdint>
#include <string>

namespace varnel {

struct FlashTiming {
    int64_t eraseLimitMs = 0; // 0: 10 s a sector
    int64_t blockLimitMs = 0; // 0: 0.5 s a sector
};

class FirmwareUpdate : public Transfer {
public:
    static constexpr int kNoAnswerWriting = -2;
    static constexpr int kNoAnswerErasing = -3;

    FirmwareUpdate(FrameSender& sender, TransferListener& listener);

    // Reads and checks the file; refuses (sending nothing) a missing or bad
    // file or a closed port.
    Result StartUpdate(const std::string& mcsPath, int64_t nowMs, FlashTiming timing = {});
    // The same with an image already checked; `name` is shown in the monitor.
    Result StartUpdate(FirmwareImage image, const std::string& name, int64_t nowMs,
                       FlashTiming timing = {}, uint8_t sectorCount = kFirmwareSectorCount);
    // Erases the 512 KiB area only.
    Result StartErase(int64_t nowMs, FlashTiming timing = {},
                      uint8_t sectorCount = kFirmwareSectorCount);

    void OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) override;
    void Advance(int64_t nowMs) override;
    // Allowed until the erase is sent; refused after, with the reason.
    Result Cancel(int64_t nowMs) override;
    bool CanCancel() const { return active && step == Step::Ready; }
    // Started again before the erase, a run is replaced; after it, refused.
    bool Busy() const { return active && step != Step::Ready; }
    uint32_t BlocksWritten() const { return blocksDone; }
    uint32_t BlockCount() const { return blockCount; }

private:
    enum class Step { Idle, Ready, Erasing, Writing };

    void Prepare(int64_t nowMs, FlashTiming timing, uint8_t sectors);
    void SendErase(int64_t nowMs);
    bool SendBlock(int64_t nowMs);
    void OnFlashDone(int64_t nowMs);
    void OnError(uint8_t code, int64_t nowMs);
    void OnNoAnswer(int64_t nowMs);
    void Conclude(int code, const Said& message, int64_t nowMs, bool failed = false,
                  EndReason reason = EndReason::None);
    void ConcludeLost(int code, const TransferEnd& lost, int64_t nowMs);
    void Progress(int64_t nowMs);

    bool eraseOnly = false;
    std::string fileName;
    FirmwareImage image;
    uint8_t sectorCount = kFirmwareSectorCount;
    int64_t eraseLimitMs = 0;
    int64_t blockLimitMs = 0;
    uint32_t blockCount = 0;
    uint32_t blocksDone = 0; // blocks answered with 't'
    int lastPercent = 0;
    Step step = Step::Idle;
};

} // namespace varnel
