/*
 * Runs one transfer at a time for a caller that sees a single listener and a single end. The
 * runner is itself the listener of its transfers: it passes frames, log lines, progress and
 * warnings straight on, and takes Finished to decide whether the run is over. A download with a
 * backup first is one run in two stages: the backup's end leads to writing the file and starting
 * the download. kind and backupStage together select the transfer that receives frames, time and
 * cancels.
 */
#include "transfer/transfer_runner.h"

#include "common/translatable.h"
#include "link/monitor_log.h"

#include <ctime>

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

// A read-back that succeeded gives "EEPROM READ-BACK:DONE Read 1024 bytes from 0x000000." Starting
// with a gap puts one space after the status, and blanks at the end of the message add nothing.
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
    : outer(listener), line(sender), download(sender, *this), verify(sender, *this),
      readBack(sender, *this), backup(sender, *this), firmware(sender, *this) {}

Transfer* TransferRunner::Current() {
    return const_cast<Transfer*>(static_cast<const TransferRunner*>(this)->Current());
}

const Transfer* TransferRunner::Current() const {
    switch (kind) {
    case TransferKind::None:
        return nullptr;
    case TransferKind::Download:
        return backupStage ? static_cast<const Transfer*>(&backup) : &download;
    case TransferKind::Verify:
        return &verify;
    case TransferKind::Restore:
        // A restore is written by the download object, so the two must not overlap; MayStart sees
        // to that by refusing a different kind.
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
    // kind outlives its run, so the transfer itself is asked whether it is still active.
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
    // A second Download passes while one runs; a Restore during a Download, or a second Erase
    // during an Erase, is refused.
    if (running == TransferKind::None || (running == wanted && !flash))
        return true;
    refusal = TransferEnd();
    refusal.status = TransferStatus::Refused;
    refusal.caption = TransferTitle(wanted);
    // The titles are the menu's, in each language.
    const auto said = [](const std::string& runs, const std::string& wants) {
        return Say("%s is still running. Wait for it to end, or cancel it, before starting %s.",
                   runs.c_str(), wants.c_str());
    };
    // The sentence is made twice, with the English titles and with the translated ones, and one
    // language is taken from each, so that neither text mixes the two.
    refusal.Tell({said(TransferTitle(running), TransferTitle(wanted)).english,
                  said(Tr(TransferTitle(running)), Tr(TransferTitle(wanted))).shown});
    return false;
}

Result TransferRunner::Started(TransferKind started, Result result, const Transfer& transfer) {
    // A refusal leaves kind as it was, so the refused start does not displace the run that Current
    // points to.
    if (!result) {
        refusal = transfer.End();
        return result;
    }
    // Finished may already have come from inside the start; HoldLine then finds no active run.
    kind = started;
    HoldLine();
    return result;
}

// A start may end at once (the link lost on the first frame): only a run
// still going holds the line.
void TransferRunner::HoldLine() {
    if (Running() != TransferKind::None)
        line.Hold(TransferTitle(kind), HoldsLink());
}

void TransferRunner::End(TransferEnd end) {
    lastEnd = std::move(end);
    line.Release();
    outer.Finished(lastEnd);
}

Result TransferRunner::StartDownload(AmpDownData& image, const DownloadOptions& options,
                                     int64_t now) {
    // Kept for AfterBackup, which is called through Finished and gets no time of its own.
    nowMs = now;
    if (!MayStart(TransferKind::Download))
        return refusal.AsResult();
    backupPath.clear();
    // A download chosen again once it is past its backup starts over without a new one: the EEPROM
    // may already hold blocks it wrote, which a backup would then save as the old configuration.
    // The test reads backupStage, so it precedes the reset below.
    const bool writing = Running() == TransferKind::Download && !backupStage;
    if (options.backupFirst && !writing)
        return StartBackupFirst(image, options, now);
    backupStage = false;
    return Started(TransferKind::Download, download.Start(image, options, now), download);
}

Result TransferRunner::StartBackupFirst(AmpDownData& image, const DownloadOptions& options,
                                        int64_t now) {
    // The image is checked before the backup, so one that fails the check costs no read and leaves
    // kind and stage untouched.
    if (Result ready = download.Check(image); !ready) {
        refusal = download.End();
        return ready;
    }
    // Only the pointer is kept: the caller's image must live at least until the backup is done and
    // the download has been started from it.
    pendingImage = &image;
    pendingOptions = options;
    const TransferKind before = kind;
    const bool stageBefore = backupStage;
    // Set before the start because a link lost on the first request calls Finished at once, which
    // needs both values to reach AfterBackup. A refusal does not call it, so the old values are
    // put back.
    kind = TransferKind::Download;
    backupStage = true;
    Result started = backup.Start(0, now);
    if (!started) {
        kind = before;
        backupStage = stageBefore;
        refusal = backup.End();
    } else {
        HoldLine();
    }
    return started;
}

// Runs inside the backup's Finished. The stage is cleared first, so the next Finished is taken as
// the end of the whole run. A cancelled, failed or unwritten backup stops here; the download
// starts only after the file has been written.
void TransferRunner::AfterBackup(const TransferEnd& backupEnd) {
    backupStage = false;
    TransferEnd stopped;
    stopped.status = TransferStatus::Failed;
    stopped.reason = EndReason::Backup;
    stopped.caption = TransferTitle(TransferKind::Download);
    stopped.address = backupEnd.address;
    if (backupEnd.status == TransferStatus::Cancelled) {
        stopped.status = TransferStatus::Cancelled;
        stopped.Tell(Say("The backup was cancelled.\nNothing was written to the amplifier: its "
                         "configuration is unchanged."));
        StopBeforeDownload(stopped);
        return;
    }
    // The backup's own sentence goes in, in each language.
    const auto failed = [](const std::string& why) {
        return Say("The backup failed: %s\nNothing was written to the amplifier: its "
                   "configuration is unchanged.",
                   why.c_str());
    };
    const auto notWritten = [](const std::string& why) {
        return Say("The backup could not be written: %s\nNothing was written to the amplifier: "
                   "its configuration is unchanged.",
                   why.c_str());
    };
    if (!backupEnd.Ok()) {
        const std::string shown =
            backupEnd.shown.empty() ? Tr(backupEnd.message.c_str()) : backupEnd.shown;
        stopped.Tell({failed(backupEnd.message).english, failed(shown).shown});
        StopBeforeDownload(stopped);
        return;
    }
    const ResultOf<std::string> path = pendingOptions.backupPath.empty()
                                           ? DefaultBackupPath(std::time(nullptr))
                                           : ResultOf<std::string>(pendingOptions.backupPath);
    const Result written = path ? WriteBackupFile(*path, backup.Bytes()) : path.Status();
    if (!written) {
        stopped.Tell({notWritten(written.Message()).english, notWritten(written.Shown()).shown});
        StopBeforeDownload(stopped);
        return;
    }
    backupPath = *path;
    outer.LogText("BACKUP:WRITTEN " + backupPath, monitor::kMessage, true);
    outer.BackupWritten(backupPath);
    // A link lost during this start has already ended the run through Finished and still returns
    // success, so only a refusal is left to report. The line held since the backup stays held
    // under the same title.
    if (!download.Start(*pendingImage, pendingOptions, nowMs)) {
        // Refused now (the port closed meanwhile): the run's one end says so.
        TransferEnd refused = download.End();
        // Refused is kept for starts that never began; here the backup has already run.
        refused.status = TransferStatus::Failed;
        End(std::move(refused));
    }
}

void TransferRunner::StopBeforeDownload(TransferEnd stopped) {
    outer.LogText("BACKUP:STOPPED, NOTHING WRITTEN TO THE AMPLIFIER", monitor::kMessage, true);
    // This end never went through Finish, so the time is copied from the backup.
    stopped.elapsedMs = backup.End().elapsedMs;
    End(std::move(stopped));
}

void TransferRunner::LogFrame(const uint8_t* frame, std::size_t count, char direction) {
    outer.LogFrame(frame, count, direction);
}

void TransferRunner::LogText(const std::string& text, const std::string& direction, bool timed) {
    outer.LogText(text, direction, timed);
}

void TransferRunner::Progress(const TransferProgress& progress) {
    outer.Progress(progress);
}

void TransferRunner::Warning(const std::string& caption, const std::string& text,
                             bool awaitsAnswer) {
    outer.Warning(caption, text, awaitsAnswer);
}

void TransferRunner::Finished(const TransferEnd& end) {
    // A plain backup ends under its own kind and goes straight to End.
    if (backupStage && kind == TransferKind::Download) {
        AfterBackup(end);
        return;
    }
    End(end);
}

Result TransferRunner::StartVerify(AmpDownData& image, int64_t nowMs) {
    if (!MayStart(TransferKind::Verify))
        return refusal.AsResult();
    return Started(TransferKind::Verify, verify.Start(image, nowMs), verify);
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

void TransferRunner::OnFrame(const uint8_t* frame, std::size_t count, int64_t now) {
    // Stored before the frame goes on, since it may complete the backup and start the download
    // from within this call.
    nowMs = now;
    if (Transfer* t = Current(); t && t->Active())
        t->OnFrame(frame, count, now);
}

void TransferRunner::Advance(int64_t now) {
    nowMs = now;
    if (Transfer* t = Current(); t && t->Active())
        t->Advance(now);
}

Result TransferRunner::Cancel(int64_t now) {
    nowMs = now;
    Transfer* t = Current();
    if (!t || !t->Active())
        return Result::Failure("No transfer is running.");
    return t->Cancel(now);
}

Result TransferRunner::Answer(bool goOn, int64_t now) {
    nowMs = now;
    // While the backup runs, Running already says Download although the download has not started,
    // so that stage is ruled out separately.
    if ((Running() != TransferKind::Download && Running() != TransferKind::Restore) || BackingUp())
        return Result::Failure("No download is waiting for an answer.");
    return download.Answer(goOn, now);
}

void TransferRunner::SetVerifyAfter(bool on) {
    // Tested first, since Running reports Download during the backup as well. With another
    // transfer or none running the call changes nothing.
    if (BackingUp())
        pendingOptions.verifyAfter = on; // for the download still to come
    else if (Running() == TransferKind::Download || Running() == TransferKind::Restore)
        download.SetVerifyAfter(on);
}

} // namespace varnel
