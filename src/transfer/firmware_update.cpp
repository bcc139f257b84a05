/*
 * Erases the FPGA's flash and, for an update, writes a firmware image to it one block at a time.
 * The start methods meet in Prepare, which only arms the run; the first Advance sends the erase.
 * From then on each FlashDone frame moves the run forward, first from erasing to writing and then
 * from block to block, with one request out at a time. A FlashError frame, a passed deadline or a
 * lost link ends it through Conclude, as success does, while Cancel finishes by itself and works
 * only before the erase. blocksDone is both the count of confirmed blocks and the index of the
 * next.
 */
#include "transfer/firmware_update.h"

#include "common/translatable.h"
#include "link/frame_codec.h"

#include <cstdio>

namespace varnel {

namespace {

constexpr const char* kUpdateCaption = N_("FPGA Update");
constexpr const char* kEraseCaption = N_("Erase FPGA ROM");
constexpr const char* kBusyText =
    N_("A firmware command is already running; it must end before another can start.");

std::string Seconds(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(ms) / 1000.0);
    return text;
}

// %g drops trailing zeros, so a limit of 10000 ms reads "10 s" and one of 500 ms "0.5 s".
std::string WholeSeconds(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", double(ms) / 1000.0);
    return text;
}

} // namespace

FirmwareUpdate::FirmwareUpdate(FrameSender& sender, TransferListener& listener)
    : Transfer(sender, listener) {}

// Busy and the port are tested before the file is read, so a bad file is reported only when an
// update could start. The overload repeats both tests because it can also be called directly with
// an image.
Result FirmwareUpdate::StartUpdate(const std::string& mcsPath, int64_t nowMs, FlashTiming timing) {
    if (Busy())
        return Refuse(kUpdateCaption, kBusyText).AsResult();
    if (!sender.IsOpen())
        return Refuse(kNotConnectedCaption, kNotConnectedText).AsResult();
    ResultOf<FirmwareImage> read = ReadMcsFile(mcsPath);
    if (!read) {
        Log(read.Message());
        return Refuse(kUpdateCaption, read.Message()).AsResult();
    }
    return StartUpdate(std::move(*read), mcsPath, nowMs, timing);
}

Result FirmwareUpdate::StartUpdate(FirmwareImage checked, const std::string& name, int64_t nowMs,
                                   FlashTiming timing, uint8_t sectors) {
    if (Busy())
        return Refuse(kUpdateCaption, kBusyText).AsResult();
    if (!sender.IsOpen())
        return Refuse(kNotConnectedCaption, kNotConnectedText).AsResult();
    const std::size_t area = std::size_t(sectors) * kFlashSectorBytes;
    // The image must fill the erased sectors exactly. Zero sectors are refused separately: an
    // empty image would match them, and SendBlock would then divide by a block count of 0.
    if (sectors == 0 || checked.bytes.size() != area)
        return Refuse(kUpdateCaption,
                      Say("The firmware image holds %zu bytes; the flash area written is %zu. "
                          "Nothing was sent.",
                          checked.bytes.size(), area))
            .AsResult();
    // Set before Prepare, which takes the block count from it; the captions and the N flag
    // handling in Conclude depend on it too.
    eraseOnly = false;
    fileName = name;
    image = std::move(checked);
    Prepare(nowMs, timing, sectors);
    return Result::Success();
}

Result FirmwareUpdate::StartErase(int64_t nowMs, FlashTiming timing, uint8_t sectors) {
    if (Busy())
        return Refuse(kEraseCaption, kBusyText).AsResult();
    if (!sender.IsOpen())
        return Refuse(kNotConnectedCaption, kNotConnectedText).AsResult();
    eraseOnly = true;
    fileName.clear();
    image = FirmwareImage();
    // Zero sectors become one here, whereas an update refuses them.
    Prepare(nowMs, timing, sectors == 0 ? 1 : sectors);
    return Result::Success();
}

void FirmwareUpdate::Prepare(int64_t nowMs, FlashTiming timing, uint8_t sectors) {
    sectorCount = sectors;
    // The waits the flash has always been given: a hundred polls a sector,
    // 100 ms apart for the erase and 5 ms apart for a block.
    eraseLimitMs = timing.eraseLimitMs > 0 ? timing.eraseLimitMs : int64_t(sectors) * 10000;
    // Applies to each block, although it grows with the number of sectors: two sectors give 20000
    // ms for the erase and 1000 ms for every single block.
    blockLimitMs = timing.blockLimitMs > 0 ? timing.blockLimitMs : int64_t(sectors) * 500;
    blockCount = eraseOnly ? 0 : static_cast<uint32_t>(image.bytes.size() / kBlockSize);
    blocksDone = 0;
    lastPercent = 0;
    Begin(TransferPhase::Checking, nowMs);
    step = Step::Ready;
    // Between this point and that Advance nothing has been sent, which is the only time Cancel can
    // still stop the run.
    deadlineMs = nowMs; // the erase goes out on the next Advance
    Progress(nowMs);
}

void FirmwareUpdate::Progress(int64_t nowMs) {
    ReportProgress(blocksDone, blockCount, uint64_t(blocksDone) * kBlockSize,
                   uint64_t(blockCount) * kBlockSize, nowMs, step == Step::Ready);
}

// An update first switches the N flag on and passes the image's length with the erase; an erase
// alone leaves the flag untouched and passes length 0.
void FirmwareUpdate::SendErase(int64_t nowMs) {
    uint8_t frame[kEraseFrameLength];
    bool sent;
    if (eraseOnly) {
        Log("Erase FPGA Flash Memory");
        sent = Send(frame, BuildEraseFrame(frame, 0, sectorCount, true));
    } else {
        uint8_t flag[kShortFrameLength];
        sent = Send(flag, BuildFlagFrame(flag, cmd::NFlag, true));
        Log("FPGA firmware download start:" + fileName);
        Log("SPI Flash Erase:Start");
        // If the flag frame could not be sent, the erase is not sent either, and the run ends as a
        // lost link.
        sent = sent &&
               Send(frame, BuildEraseFrame(frame, blockCount * kBlockSize, sectorCount, false));
    }
    step = Step::Erasing;
    EnterPhase(TransferPhase::Erasing, nowMs);
    if (!sent) {
        ConcludeLost(eraseOnly ? kNoAnswerErasing : kNoAnswerWriting,
                     LinkLost(LostAt::BeforeErase, 0), nowMs);
        return;
    }
    deadlineMs = nowMs + eraseLimitMs;
    Progress(nowMs);
}

bool FirmwareUpdate::SendBlock(int64_t nowMs) {
    const uint32_t offset = blocksDone * kBlockSize;
    const int percent =
        static_cast<int>(uint64_t(offset) * 100 / (uint64_t(blockCount) * kBlockSize));
    // One mark for each change of the percentage, not for each block: with 1000 blocks the first
    // comes at block 10. With fewer than 100 blocks the percentage can jump by several, but still
    // gives a single mark.
    if (percent != lastPercent) {
        Mark("*");
        lastPercent = percent;
    }
    uint8_t frame[kFirmwareBlockFrameLength];
    if (!Send(frame, BuildFirmwareBlockFrame(frame, offset, image.bytes.data() + offset)))
        return false;
    // Each block gets the full limit anew; the update as a whole has none.
    deadlineMs = nowMs + blockLimitMs;
    return true;
}

void FirmwareUpdate::OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) {
    // Answers count only while an erase or a block is out, so a late one cannot move a run that is
    // still Ready. The length test protects the read of frame[1].
    if (!active || count < 2 || (step != Step::Erasing && step != Step::Writing))
        return;
    if (frame[1] == cmd::FlashDone) {
        OnFlashDone(nowMs);
        return;
    }
    if (frame[1] == cmd::FlashError) {
        uint8_t code = 0;
        if (DecodeFlashError(frame, count, &code))
            OnError(code, nowMs);
        else
            Ignore(); // too short to carry its code: the time limit still runs
    }
}

// The same frame confirms the erase and each block, and only step tells them apart. After the
// erase the code runs on to send block 0; after a block it sends the next, unless that was the
// last.
void FirmwareUpdate::OnFlashDone(int64_t nowMs) {
    if (step == Step::Erasing) {
        if (eraseOnly) {
            Log("FPGA Flash Memory Erased.");
            const std::string took = Seconds(nowMs - startMs);
            Conclude(0,
                     Say("The FPGA flash is erased (%u sectors, %u bytes) in %s.",
                         unsigned(sectorCount), unsigned(sectorCount * kFlashSectorBytes),
                         took.c_str()),
                     nowMs);
            return;
        }
        Log("SPI Flash has erased.");
        step = Step::Writing;
        EnterPhase(TransferPhase::Writing, nowMs);
    } else {
        // Counted on confirmation, not on sending, so after a failure blocksDone * kBlockSize is
        // the offset of the first block not confirmed.
        ++blocksDone;
        if (blocksDone >= blockCount) {
            Progress(nowMs);
            const std::string took = Seconds(nowMs - startMs);
            Conclude(0,
                     Say("Firmware written: %u blocks (%llu bytes) in %s.", unsigned(blockCount),
                         static_cast<unsigned long long>(uint64_t(blockCount) * kBlockSize),
                         took.c_str()),
                     nowMs);
            return;
        }
    }
    Progress(nowMs);
    if (!SendBlock(nowMs))
        ConcludeLost(kNoAnswerWriting, LinkLost(LostAt::FlashOffset, blocksDone * kBlockSize),
                     nowMs);
}

void FirmwareUpdate::OnError(uint8_t code, int64_t nowMs) {
    if (step == Step::Erasing) {
        Conclude(code,
                 eraseOnly
                     ? Say("The flash erase failed: the amplifier answered with error code %d.",
                           int(code))
                     : Say("The flash erase failed: the amplifier answered with error code %d; "
                           "nothing was written.",
                           int(code)),
                 nowMs, true, EndReason::Device);
        return;
    }
    // The offset counts from 0 and the block number from 1: with 5 blocks confirmed, the message
    // names offset 5 * kBlockSize and block 6.
    const std::string offset = EepromAddressText(blocksDone * kBlockSize);
    Conclude(code,
             Say("Writing the firmware failed at offset %s (block %u of %u): the amplifier "
                 "answered with error code %d. The flash is only partly written; run FPGA Update "
                 "again.",
                 offset.c_str(), unsigned(blocksDone + 1), unsigned(blockCount), int(code)),
             nowMs, true, EndReason::Device);
}

void FirmwareUpdate::OnNoAnswer(int64_t nowMs) {
    if (step == Step::Erasing) {
        // An update that times out during its erase gets the code for writing; kNoAnswerErasing is
        // kept for an erase on its own.
        const int code = eraseOnly ? kNoAnswerErasing : kNoAnswerWriting;
        const std::string limit = WholeSeconds(eraseLimitMs);
        Conclude(code,
                 eraseOnly ? Say("The amplifier did not answer the flash erase within %s (%d).",
                                 limit.c_str(), code)
                           : Say("The amplifier did not answer the flash erase within %s (%d); "
                                 "nothing was written.",
                                 limit.c_str(), code),
                 nowMs, false, EndReason::NoAnswer);
        return;
    }
    const std::string offset = EepromAddressText(blocksDone * kBlockSize);
    const std::string limit = WholeSeconds(blockLimitMs);
    Conclude(kNoAnswerWriting,
             Say("The amplifier did not answer the firmware block at offset %s (block %u of %u) "
                 "within %s (%d). The flash is only partly written; run FPGA Update again.",
                 offset.c_str(), unsigned(blocksDone + 1), unsigned(blockCount), limit.c_str(),
                 kNoAnswerWriting),
             nowMs, false, EndReason::NoAnswer);
}

void FirmwareUpdate::Advance(int64_t nowMs) {
    if (!active || deadlineMs < 0 || nowMs < deadlineMs)
        return;
    // The one deadline has two meanings: in Ready it is the time to send the erase, and later it
    // is the limit for the answer awaited.
    if (step == Step::Ready)
        SendErase(nowMs);
    else
        OnNoAnswer(nowMs);
}

Result FirmwareUpdate::Cancel(int64_t nowMs) {
    if (!active)
        return Result::Failure("No firmware command is running.");
    if (step != Step::Ready)
        return Result::Failure(
            eraseOnly ? "The erase has begun; it cannot be stopped."
                      : "The erase has begun: the flash must now be written to the end, or the "
                        "FPGA has nothing to boot from.");
    TransferEnd cancelled;
    cancelled.status = TransferStatus::Cancelled;
    cancelled.caption = eraseOnly ? kEraseCaption : kUpdateCaption;
    cancelled.Tell(eraseOnly ? Say("Erase cancelled before the erase; nothing was sent.")
                             : Say("FPGA Update cancelled before the erase; nothing was sent."));
    step = Step::Idle;
    // Calls Finish directly, because Conclude would send an N flag frame for an update although
    // nothing has been sent yet.
    Finish(cancelled, nowMs);
    return Result::Success();
}

void FirmwareUpdate::ConcludeLost(int code, const TransferEnd& lost, int64_t nowMs) {
    Conclude(code, Said{lost.message, lost.shown}, nowMs, false, EndReason::LinkLost);
}

void FirmwareUpdate::Conclude(int code, const Said& message, int64_t nowMs, bool failed,
                              EndReason reason) {
    TransferEnd result;
    result.reason = reason;
    // An 'i' frame is a failure even if the code it carries reads 0.
    result.status = code == 0 && !failed ? TransferStatus::Succeeded : TransferStatus::Failed;
    result.caption = eraseOnly ? kEraseCaption : kUpdateCaption;
    result.code = code;
    result.message = message.english;
    result.shown = message.shown;
    result.blocks = blocksDone;
    result.bytes = uint64_t(blocksDone) * kBlockSize;
    result.address = blocksDone * kBlockSize;
    if (result.status != TransferStatus::Succeeded)
        Log(result.message);
    // The N flag is switched off after failures as well as success. The result of Send is not
    // looked at, since the outcome is already settled by then.
    if (!eraseOnly) {
        Log("FPGA firmware download Finished. (" + std::to_string(code) + ")");
        uint8_t flag[kShortFrameLength];
        if (sender.IsOpen())
            Send(flag, BuildFlagFrame(flag, cmd::NFlag, false));
    }
    // Cleared before Finish, so that a run started while the end is being reported would keep its
    // own step.
    step = Step::Idle;
    Finish(result, nowMs);
}

} // namespace varnel
