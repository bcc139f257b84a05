#include "transfer/transfer_runner.h"

#include "common/translatable.h"

#include <cctype>

namespace varnel {

const char* TransferTitle(TransferKind kind) {
    switch (kind) {
    case TransferKind::None:
        return "";
    case TransferKind::Download:
        return N_("Amp Configuration");
    case TransferKind::Verify:
        return N_("Verify Amp Configuration");
    case TransferKind::ReadBack:
        return N_("EEPROM read-back");
    case TransferKind::Firmware:
        return N_("FPGA Update");
    case TransferKind::Erase:
        return N_("Erase FPGA ROM");
    case TransferKind::Backup:
        return N_("Back Up Amp Configuration");
    case TransferKind::Restore:
        return N_("Restore Amp Configuration");
    }
    return "";
}

std::string TransferEndLine(TransferKind kind, const TransferEnd& end) {
    std::string line;
    for (const char* c = TransferTitle(kind); *c; ++c)
        line += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    switch (end.status) {
    case TransferStatus::Succeeded:
        line += end.verified ? ":VERIFIED" : ":DONE";
        break;
    case TransferStatus::Failed:
        line += ":FAILED";
        break;
    case TransferStatus::Cancelled:
        line += ":CANCELLED";
        break;
    case TransferStatus::Refused:
        line += ":REFUSED";
        break;
    }
    // The message on the same line, each run of blanks and line breaks one space.
    bool gap = true;
    for (const char c : end.message) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            gap = true;
            continue;
        }
        if (gap)
            line += ' ';
        gap = false;
        line += c;
    }
    return line;
}

TransferRunner::TransferRunner(FrameSender& sender, TransferListener& listener)
    : download(sender, listener), readBack(sender, listener), backup(sender, listener),
      firmware(sender, listener) {}

Transfer* TransferRunner::Current() {
    return const_cast<Transfer*>(static_cast<const TransferRunner*>(this)->Current());
}

const Transfer* TransferRunner::Current() const {
    switch (kind) {
    case TransferKind::None:
        return nullptr;
    case TransferKind::Download:
    case TransferKind::Verify:
    case TransferKind::Restore:
        return &download;
    case TransferKind::ReadBack:
        return &readBack;
    case TransferKind::Backup:
        return &backup;
    case TransferKind::Firmware:
    case TransferKind::Erase:
        return &firmware;
    }
    return nullptr;
}

TransferKind TransferRunner::Running() const {
    const Transfer* t = Current();
    return t && t->Active() ? kind : TransferKind::None;
}

bool TransferRunner::HoldsLink() const {
    const TransferKind k = Running();
    return k == TransferKind::Firmware || k == TransferKind::Erase;
}

bool TransferRunner::CanCancel() const {
    switch (Running()) {
    case TransferKind::None:
        return false;
    case TransferKind::Firmware:
    case TransferKind::Erase:
        return firmware.CanCancel();
    default:
        return true;
    }
}

int64_t TransferRunner::NextDeadlineMs() const {
    const Transfer* t = Current();
    return t ? t->NextDeadlineMs() : -1;
}

bool TransferRunner::MayStart(TransferKind wanted) {
    const TransferKind running = Running();
    // A download or read-back chosen again starts over, which rewrites the
    // same bytes; a flash command chosen again would erase under a write.
    const bool flash = running == TransferKind::Firmware || running == TransferKind::Erase;
    if (running == TransferKind::None || (running == wanted && !flash))
        return true;
    refusal = TransferEnd();
    refusal.status = TransferStatus::Refused;
    refusal.caption = TransferTitle(wanted);
    refusal.message = std::string(TransferTitle(running)) +
                      " is still running. Wait for it to end, or cancel it, before starting " +
                      TransferTitle(wanted) + ".";
    return false;
}

Result TransferRunner::Started(TransferKind started, Result result, const Transfer& transfer) {
    if (!result) {
        refusal = transfer.End();
        return result;
    }
    kind = started;
    return result;
}

Result TransferRunner::StartDownload(AmpDownData& image, const DownloadOptions& options,
                                     int64_t nowMs) {
    if (!MayStart(TransferKind::Download))
        return refusal.AsResult();
    return Started(TransferKind::Download, download.Start(image, options, nowMs), download);
}

Result TransferRunner::StartVerify(AmpDownData& image, int64_t nowMs) {
    if (!MayStart(TransferKind::Verify))
        return refusal.AsResult();
    return Started(TransferKind::Verify, download.StartVerify(image, nowMs), download);
}

Result TransferRunner::StartReadBack(uint32_t address, uint32_t length, int64_t nowMs,
                                     bool dataNeeded) {
    if (!MayStart(TransferKind::ReadBack))
        return refusal.AsResult();
    return Started(TransferKind::ReadBack, readBack.Start(address, length, nowMs, dataNeeded),
                   readBack);
}

Result TransferRunner::StartFirmware(const std::string& mcsPath, int64_t nowMs,
                                     FlashTiming timing) {
    if (!MayStart(TransferKind::Firmware))
        return refusal.AsResult();
    return Started(TransferKind::Firmware, firmware.StartUpdate(mcsPath, nowMs, timing), firmware);
}

Result TransferRunner::StartErase(int64_t nowMs, FlashTiming timing) {
    if (!MayStart(TransferKind::Erase))
        return refusal.AsResult();
    return Started(TransferKind::Erase, firmware.StartErase(nowMs, timing), firmware);
}

Result TransferRunner::StartBackup(uint32_t length, int64_t nowMs) {
    if (!MayStart(TransferKind::Backup))
        return refusal.AsResult();
    return Started(TransferKind::Backup, backup.Start(length, nowMs), backup);
}

Result TransferRunner::StartRestore(std::vector<uint8_t> image, const DownloadOptions& options,
                                    int64_t nowMs) {
    if (!MayStart(TransferKind::Restore))
        return refusal.AsResult();
    return Started(TransferKind::Restore, download.StartRestore(std::move(image), options, nowMs),
                   download);
}

void TransferRunner::OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) {
    if (Transfer* t = Current(); t && t->Active())
        t->OnFrame(frame, count, nowMs);
}

void TransferRunner::Advance(int64_t nowMs) {
    if (Transfer* t = Current(); t && t->Active())
        t->Advance(nowMs);
}

Result TransferRunner::Cancel(int64_t nowMs) {
    Transfer* t = Current();
    if (!t || !t->Active())
        return Result::Failure("No transfer is running.");
    return t->Cancel(nowMs);
}

Result TransferRunner::Answer(bool goOn, int64_t nowMs) {
    if (Running() != TransferKind::Download && Running() != TransferKind::Restore)
        return Result::Failure("No download is waiting for an answer.");
    return download.Answer(goOn, nowMs);
}

void TransferRunner::SetVerifyAfter(bool on) {
    if (Running() == TransferKind::Download || Running() == TransferKind::Restore)
        download.SetVerifyAfter(on);
}

} // namespace varnel
