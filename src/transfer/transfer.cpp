/*
 * Keeps the bookkeeping that transfers share and drives a run on a blocking caller's thread. Begin
 * opens a run and stamps its start and first phase, ReportProgress measures from the phase stamp,
 * and Finish closes the run and hands the stored end to the listener; a refusal only stores an end
 * and leaves the run state alone. The time is passed in, and only RunToEnd reads a clock, through
 * its frame source. The text helpers turn the same numbers into rates, remaining time and
 * messages.
 */
#include "transfer/transfer.h"

#include "common/hex.h"
#include "common/translatable.h"
#include "link/frame_codec.h"
#include "link/monitor_log.h"
#include "link/port_setting_logic.h"

#include <algorithm>
#include <cstdio>

namespace varnel {

const char* PhaseName(TransferPhase phase) {
    switch (phase) {
    case TransferPhase::Idle:
        return N_("Idle");
    case TransferPhase::Checking:
        return N_("Checking");
    case TransferPhase::Erasing:
        return N_("Erasing");
    case TransferPhase::Writing:
        return N_("Writing");
    case TransferPhase::Downloading:
        return N_("Downloading");
    case TransferPhase::Verifying:
        return N_("Verifying");
    case TransferPhase::Reading:
        return N_("Reading");
    case TransferPhase::BackingUp:
        return N_("Backing up");
    case TransferPhase::Restoring:
        return N_("Restoring");
    case TransferPhase::Done:
        return N_("Done");
    }
    return "";
}

// Zero stands for no rate yet and also covers a clock that has not moved, which would divide by
// zero.
double BytesPerSecond(const TransferProgress& p) {
    if (p.phaseElapsedMs <= 0 || p.bytesDone == 0)
        return 0;
    return double(p.bytesDone) * 1000.0 / double(p.phaseElapsedMs);
}

int64_t TimeLeftMs(const TransferProgress& p) {
    const double rate = BytesPerSecond(p);
    // The byte counts are unsigned, so a total below the done count would wrap in the subtraction
    // below.
    if (rate <= 0 || p.bytesTotal < p.bytesDone)
        return -1;
    // With 1000 of 4000 bytes after 2000 ms the rate is 500 bytes a second and 3000 bytes remain,
    // giving 6000 ms; the 0.5 rounds to the nearest millisecond.
    return static_cast<int64_t>(double(p.bytesTotal - p.bytesDone) * 1000.0 / rate + 0.5);
}

std::string DescribeProgress(const TransferProgress& p) {
    std::string text = PhaseName(p.phase);
    if (p.total == 0)
        return text;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, ": block %u of %u, %llu of %llu bytes", p.done, p.total,
                  static_cast<unsigned long long>(p.bytesDone),
                  static_cast<unsigned long long>(p.bytesTotal));
    text += buffer;
    if (const double rate = BytesPerSecond(p); rate > 0) {
        std::snprintf(buffer, sizeof buffer, ", %.1f KiB/s", rate / 1024.0);
        text += buffer;
        if (const int64_t left = TimeLeftMs(p); left >= 0) {
            // Seconds are rounded up: 5001 ms shows as 6 s, and 0 s appears only at 0 ms.
            std::snprintf(buffer, sizeof buffer, ", %lld s left",
                          static_cast<long long>((left + 999) / 1000));
            text += buffer;
        }
    }
    return text;
}

int64_t LineTimeMs(std::size_t bytes, unsigned baud) {
    if (baud == 0)
        baud = kDefaultLinkSpeed;
    // Adding baud - 1 rounds the division up: 128 bytes at 115200 are 1280 bits, 11.1 ms, and give
    // 12. The 64-bit product keeps large counts from overflowing.
    return static_cast<int64_t>((uint64_t(bytes) * 10 * 1000 + baud - 1) / baud);
}

std::string EepromAddressText(uint32_t address) {
    return "0x" + HexDigits(address, 6);
}

Transfer::Transfer(FrameSender& sender, TransferListener& listener)
    : sender(sender), listener(listener) {}

bool Transfer::Send(const uint8_t* frame, std::size_t count) {
    if (!sender.SendFrame(frame, count))
        return false;
    listener.LogFrame(frame, count, monitor::kSent);
    return true;
}

void Transfer::Log(const std::string& text) {
    listener.LogText(text, monitor::kMessage, true);
}

void Transfer::Mark(const std::string& text) {
    listener.LogText(text, "", false);
}

void Transfer::Begin(TransferPhase first, int64_t nowMs) {
    active = true;
    deadlineMs = -1;
    startMs = nowMs;
    // Drops the previous run's end, so a transfer started again does not carry old counts or
    // messages.
    end = TransferEnd();
    phase = first;
    phaseStartMs = nowMs;
}

void Transfer::EnterPhase(TransferPhase next, int64_t nowMs) {
    phase = next;
    phaseStartMs = nowMs;
}

void Transfer::ReportProgress(uint32_t done, uint32_t total, uint64_t bytesDone,
                              uint64_t bytesTotal, int64_t nowMs, bool canCancel) {
    TransferProgress p;
    p.phase = phase;
    p.done = done;
    p.total = total;
    p.bytesDone = bytesDone;
    p.bytesTotal = bytesTotal;
    p.phaseElapsedMs = nowMs - phaseStartMs;
    p.canCancel = canCancel;
    listener.Progress(p);
}

void Transfer::Finish(TransferEnd result, int64_t nowMs) {
    // Cleared before the listener is told, so that from within Finished the transfer already
    // counts as ended.
    active = false;
    deadlineMs = -1;
    result.elapsedMs = nowMs - startMs;
    // After a failure or a cancel the phase stays where the run stopped.
    if (result.Ok())
        phase = TransferPhase::Done;
    end = std::move(result);
    listener.Finished(end);
}

TransferEnd Transfer::Refuse(const std::string& caption, const std::string& message) {
    TransferEnd refused;
    refused.status = TransferStatus::Refused;
    refused.caption = caption;
    refused.message = message;
    end = refused;
    return refused;
}

TransferEnd Transfer::Refuse(const std::string& caption, Said message) {
    // The plain overload resets the stored end; Tell then fills both the English and the shown
    // text.
    Refuse(caption, "");
    end.Tell(std::move(message));
    return end;
}

TransferEnd Transfer::Refuse(TransferEnd refused) {
    end = std::move(refused);
    return end;
}

TransferEnd Transfer::LinkLost(LostAt at, uint32_t address) const {
    TransferEnd lost;
    lost.status = TransferStatus::Failed;
    lost.reason = EndReason::LinkLost;
    lost.address = address;
    // The port's reason brings its own leading space and brackets, so each sentence reads whole
    // with or without it.
    const std::string why = sender.LastError().empty() ? "" : " (" + sender.LastError() + ")";
    const std::string where = EepromAddressText(address);
    switch (at) {
    case LostAt::Address:
        lost.Tell(Say("The link to the amplifier was lost at %s%s.", where.c_str(), why.c_str()));
        break;
    case LostAt::Verifying:
        lost.Tell(Say("The link to the amplifier was lost while verifying at %s%s.", where.c_str(),
                      why.c_str()));
        break;
    case LostAt::ClosingFrames:
        lost.Tell(Say("The link to the amplifier was lost after the last block, before the closing "
                      "frames ('2' and 'N')%s.",
                      why.c_str()));
        break;
    case LostAt::BeforeErase:
        lost.Tell(Say("The link to the amplifier was lost before the erase was sent%s; nothing was "
                      "changed.",
                      why.c_str()));
        break;
    case LostAt::FlashOffset:
        lost.Tell(Say("The link to the amplifier was lost at offset %s%s. The flash is only partly "
                      "written; run FPGA Update again.",
                      where.c_str(), why.c_str()));
        break;
    }
    return lost;
}

const TransferEnd& RunToEnd(PacedRun& transfer, FrameSource& source,
                            const ReceivedFrameHook& received) {
    // Waits are capped so a transfer whose deadline moves (a cancel, a new
    // phase) is looked at again soon even without frames.
    constexpr int64_t kLongestWaitMs = 100;
    uint8_t frame[kFrameCapacity];
    while (transfer.Active()) {
        int64_t now = source.NowMs();
        const int64_t deadline = transfer.NextDeadlineMs();
        // A deadline 40 ms ahead waits 40 ms, one 500 ms ahead waits 100, and one already past
        // gives 0, so Advance follows at once.
        const int64_t wait =
            deadline < 0 ? kLongestWaitMs : std::clamp<int64_t>(deadline - now, 0, kLongestWaitMs);
        std::size_t count = 0;
        if (source.WaitFrame(frame, sizeof frame, &count, static_cast<int>(wait))) {
            if (received)
                received(frame, count);
            transfer.OnFrame(frame, count, source.NowMs());
        }
        // The frame may have ended the run, and the wait took time, so both are looked at afresh.
        if (transfer.Active())
            transfer.Advance(source.NowMs());
    }
    return transfer.End();
}

} // namespace varnel
