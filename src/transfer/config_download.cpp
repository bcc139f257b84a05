#include "transfer/config_download.h"

#include "ampconf/amp_down_data.h"
#include "ampconf/image_layout.h"
#include "common/hex.h"
#include "link/frame_codec.h"
#include "transfer/eeprom_backup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace varnel {

namespace {

constexpr const char* kVerifyCaption = "Verify Amp Configuration";

// A download and a restore run the same way; only what they say differs.
struct Wording {
    const char* caption;
    const char* noun;    // "download", "restore"
    const char* capNoun; // at the start of a sentence
    const char* done;    // "Downloaded"
    const char* again;   // what completes a run that stopped half-way
    const char* ours;    // what the amplifier's bytes are compared with
};
constexpr Wording kDownloadWords{"Amp Configuration",
                                 "download",
                                 "Download",
                                 "Downloaded",
                                 "Download again to complete the configuration.",
                                 "the configuration"};
constexpr Wording kRestoreWords{"Restore Amp Configuration",
                                "restore",
                                "Restore",
                                "Restored",
                                "Restore the backup again to complete it.",
                                "the backup"};

std::string Seconds(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(ms) / 1000.0);
    return text;
}

std::string ByteText(uint8_t value) {
    return "0x" + HexDigits(value, 2);
}

const Wording& Words(bool restoring) {
    return restoring ? kRestoreWords : kDownloadWords;
}

std::string SecondEepromWarningText() {
    return N_("The configuration names a second EEPROM (0x20000 - 0x3FFFF), but the amplifier's "
           "header says only the first (0x00000 - 0x1FFFF) is fitted. If you are fitting a "
           "second EEPROM now, go on. Otherwise the blocks from 0x020000 on go to a part that "
           "is not there, or over the start of the first EEPROM: choose \"NONE\" for the second "
           "EEPROM on the Hardware page of Amp Setting instead. Nothing has been written yet.");
}

} // namespace

std::string RestoreHeaderRefusal(const std::string& problem) {
    return "The file is not a configuration backup: " + problem +
           ". Nothing was sent. If you are sure it is the amplifier's whole EEPROM, restore it "
           "anyway (varnelctl restore --force).";
}

std::string TooLargeText(uint32_t needed, uint32_t fitted) {
    std::string text = "The configuration needs " + std::to_string(needed) +
                       " bytes of EEPROM, but the fitted EEPROM";
    if (fitted < kImageSize)
        return text + " holds " + std::to_string(fitted) +
               " bytes. If your Varnel has a second EEPROM, choose its type under \"EEPROM "
               "(0x20000 - 0x3FFFF)\" on the Hardware page of Amp Setting; otherwise use smaller "
               "pictures. Nothing was sent.";
    return text + "s hold " + std::to_string(fitted) +
           " bytes. Use smaller pictures (the volume digits, icons, accent picture or meter "
           "bars). Nothing was sent.";
}

ConfigDownload::ConfigDownload(FrameSender& sender, TransferListener& listener)
    : Transfer(sender, listener),
      reader([this](const uint8_t* f, std::size_t n) { return Send(f, n); }) {}

Result ConfigDownload::Prepare(AmpDownData& image) {
    image.BuildImage();
    if (image.imageLimit == 0)
        return Refuse("EEPROM not found",
                      "Your Varnel has no EEPROM.\nPlease choose EEPROM type, and try again later.")
            .AsResult();
    if (!image.Fits())
        return Refuse("Configuration too large", TooLargeText(image.imageEnd, image.imageLimit))
            .AsResult();
    if (!sender.IsOpen())
        return Refuse(kNotConnectedCaption, kNotConnectedText).AsResult();
    blockCount = (image.imageEnd + kBlockSize - 1) / kBlockSize;
    bytes.assign(image.imageBytes.begin(),
                 image.imageBytes.begin() + std::size_t(blockCount) * kBlockSize);
    return Result::Success();
}

bool ConfigDownload::AnswersPending() const {
    // A block of the run being replaced, or of one that gave up, may still be
    // answered; its 'd' must not pass for the first block's.
    return confirmNext || (active && (step == Step::AwaitAck || step == Step::AwaitConfirm));
}

Result ConfigDownload::Start(AmpDownData& image, const DownloadOptions& options, int64_t nowMs) {
    const bool answersPending = AnswersPending();
    if (Result ready = Prepare(image); !ready)
        return ready;
    restoring = false;
    if (!options.dumpPath.empty()) {
        const Result dumped = image.DumpImage(options.dumpPath);
        if (!dumped)
            Log(dumped.Message());
    }
    // Only a configuration that names a second EEPROM can reach past the
    // first: the amplifier's header is asked only then.
    if (options.checkFitted && image.imageLimit > kOneEepromBytes)
        CheckFittedThenLaunch(options, answersPending, nowMs);
    else
        Launch(options, answersPending, nowMs);
    return Result::Success();
}

Result ConfigDownload::StartRestore(std::vector<uint8_t> image, const DownloadOptions& options,
                                    int64_t nowMs) {
    const bool answersPending = AnswersPending();
    if (const std::string problem = RestoreSizeProblem(image.size()); !problem.empty())
        return Refuse(kRestoreWords.caption,
                      "The image to restore " + problem + ". Nothing was sent.")
            .AsResult();
    if (!options.forceRestore) {
        if (const std::string problem = RestoreHeaderProblem(image); !problem.empty())
            return Refuse(kRestoreWords.caption, RestoreHeaderRefusal(problem)).AsResult();
    }
    if (!sender.IsOpen())
        return Refuse(kNotConnectedCaption, kNotConnectedText).AsResult();
    restoring = true;
    bytes = std::move(image);
    blockCount = static_cast<uint32_t>(bytes.size() / kBlockSize);
    if (options.checkFitted)
        CheckFittedThenLaunch(options, answersPending, nowMs);
    else
        Launch(options, answersPending, nowMs);
    return Result::Success();
}

void ConfigDownload::CheckFittedThenLaunch(const DownloadOptions& options, bool answersPending,
                                           int64_t nowMs) {
    Begin(TransferPhase::Checking, nowMs);
    launchOptions = options;
    launchAnswersPending = answersPending;
    verifyOnly = false;
    cancelRequested = false;
    current = 0;
    blocksDone = 0;
    step = Step::ReadHeader;
    Log(std::string("Configuration ") + Words(restoring).noun +
        ": reading the amplifier's header to find its fitted EEPROMs");
    reader.Prepare(0, kBlockSize, sender.LineSpeed());
    ReportProgress(0, 1, 0, kBlockSize, nowMs, true);
    if (!reader.SendGroup(nowMs)) {
        EndBeforeWriting(TransferStatus::Failed,
                         LinkLostText() + " before the amplifier's header was read.", nowMs);
        return;
    }
    deadlineMs = reader.DeadlineMs();
}

void ConfigDownload::OnHeaderReply(EepromReader::Reply reply, int64_t nowMs) {
    switch (reply) {
    case EepromReader::Reply::Ignored:
        Ignore();
        return;
    case EepromReader::Reply::Stored:
        return;
    case EepromReader::Reply::GroupComplete:
    case EepromReader::Reply::AllComplete:
        HeaderRead(&reader.Data()[image_address::kEepromsFitted], nowMs);
        return;
    case EepromReader::Reply::NoData:
        HeaderRead(nullptr, nowMs);
        return;
    case EepromReader::Reply::LinkLost:
        EndBeforeWriting(TransferStatus::Failed,
                         LinkLostText() + " before the amplifier's header was read.", nowMs);
        return;
    }
}

void ConfigDownload::HeaderRead(const uint8_t* fitted, int64_t nowMs) {
    // Without its header the amplifier is only sure to have the first EEPROM.
    const BackupRange amplifier = fitted ? BackupRangeOf(*fitted) : BackupRange();
    if (fitted)
        Log("The amplifier's header names " + amplifier.what + " (fitted-EEPROM byte 0x" +
            HexDigits(*fitted, 2) + ")");
    else
        Log("The amplifier's header could not be read: its read answers carry no data");
    if (restoring) {
        if (const std::string tooLong = RestoreTooLongText(bytes.size(), amplifier);
            !tooLong.empty()) {
            EndBeforeWriting(TransferStatus::Failed, tooLong, nowMs);
            return;
        }
        Launch(launchOptions, launchAnswersPending, nowMs);
        return;
    }
    if (amplifier.fromHeader && amplifier.bytes == kOneEepromBytes) {
        const std::string text = SecondEepromWarningText();
        Log(text);
        if (launchOptions.askBeforeSecondEeprom) {
            step = Step::AwaitAnswer;
            deadlineMs = -1;
            listener.Warning(Words(restoring).caption, text, true);
            return;
        }
        listener.Warning(Words(restoring).caption, text, false);
    }
    Launch(launchOptions, launchAnswersPending, nowMs);
}

Result ConfigDownload::Answer(bool goOn, int64_t nowMs) {
    if (!AwaitingAnswer())
        return Result::Failure("No question of a download is waiting for an answer.");
    if (goOn) {
        Log("Going on with the download, as the user chose");
        Launch(launchOptions, launchAnswersPending, nowMs);
    } else {
        EndBeforeWriting(TransferStatus::Cancelled,
                         std::string(Words(restoring).capNoun) +
                             " cancelled before anything was written; the amplifier holds what "
                             "it held.",
                         nowMs);
    }
    return Result::Success();
}

void ConfigDownload::EndBeforeWriting(TransferStatus status, const std::string& message,
                                      int64_t nowMs) {
    TransferEnd ended;
    ended.status = status;
    ended.caption = Words(restoring).caption;
    ended.message = message;
    Log(message);
    step = Step::Idle;
    Finish(ended, nowMs);
}

void ConfigDownload::Launch(const DownloadOptions& options, bool answersPending, int64_t nowMs) {
    Begin(restoring ? TransferPhase::Restoring : TransferPhase::Downloading, nowMs);
    verifyOnly = false;
    verifyAfter = options.verifyAfter;
    deviceWriteMs = std::max(0, options.deviceWriteMs);
    const unsigned baud = sender.LineSpeed();
    // A 'D' out and its 'd' back, plus the device's write; with a read-back
    // of the block ('U' out, 'u' back) when confirming.
    ackTimeoutMs = std::max<int64_t>(
        kShortestTimeoutMs,
        4 * (LineTimeMs(kWriteBlockFrameLength + kShortFrameLength, baud) + deviceWriteMs));
    confirmTimeoutMs = std::max<int64_t>(
        kShortestTimeoutMs, 4 * (LineTimeMs(kWriteBlockFrameLength + kShortFrameLength +
                                                kReadBlockFrameLength + 6 + kBlockSize,
                                            baud) +
                                 deviceWriteMs));
    current = 0;
    blocksDone = 0;
    tries = 0;
    confirmNext = answersPending;
    confirmReads = 0;
    confirmShortAnswers = 0;
    cancelRequested = false;
    resends = 0;
    blocksSent = 0;
    downloadMs = 0;

    Log(std::string("Configuration ") + Words(restoring).noun +
        " start: " + std::to_string(blockCount) + " blocks (" +
        std::to_string(std::size_t(blockCount) * kBlockSize) + " bytes)");
    uint8_t frame[kShortFrameLength];
    const bool lowered = Send(frame, BuildFlagFrame(frame, cmd::NFlag, false));
    flagLowered = flagLowered || lowered;
    if (!lowered || !SendBlock(nowMs)) {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.message = LinkLostText() + " before the first block was sent.";
        Fail(failed, nowMs); // started; the failure went to the listener
        return;
    }
    DownloadProgress(nowMs);
}

Result ConfigDownload::StartVerify(AmpDownData& image, int64_t nowMs) {
    if (Result ready = Prepare(image); !ready)
        return ready;
    Begin(TransferPhase::Verifying, nowMs);
    restoring = false;
    verifyOnly = true;
    verifyAfter = true;
    cancelRequested = false;
    blocksDone = 0;
    resends = 0;
    blocksSent = 0;
    downloadMs = 0;
    StartVerifyPhase(nowMs);
    return Result::Success();
}

std::string ConfigDownload::Where(uint32_t block) const {
    return EepromAddressText(Address(block)) + " (block " + std::to_string(block + 1) + " of " +
           std::to_string(blockCount) + ")";
}

void ConfigDownload::DownloadProgress(int64_t nowMs) {
    ReportProgress(blocksDone, blockCount, uint64_t(blocksDone) * kBlockSize,
                   uint64_t(blockCount) * kBlockSize, nowMs, true);
}

bool ConfigDownload::SendBlock(int64_t nowMs) {
    uint8_t frame[kWriteBlockFrameLength];
    const std::size_t n =
        BuildWriteBlockFrame(frame, Address(current), bytes.data() + Address(current));
    if (!Send(frame, n))
        return false;
    ++blocksSent;
    ++tries;
    if (confirmNext) {
        uint8_t read[kReadBlockFrameLength];
        if (!Send(read, BuildReadBlockFrame(read, Address(current))))
            return false;
        ++confirmReads;
        step = Step::AwaitConfirm;
        deadlineMs = nowMs + confirmTimeoutMs;
    } else {
        step = Step::AwaitAck;
        deadlineMs = nowMs + ackTimeoutMs;
    }
    return true;
}

void ConfigDownload::BlockDone(int64_t nowMs) {
    ++blocksDone;
    DownloadProgress(nowMs);
    // Two reads out for this block: the one answered may have been the
    // first, and the rest are still to come. The next block is confirmed
    // too; its own read's answer then settles everything before it.
    confirmNext = step == Step::AwaitConfirm && confirmReads > 1;
    confirmReads = 0;
    confirmShortAnswers = 0;
    tries = 0;
    if (current + 1 >= blockCount) {
        FinishDownload(nowMs);
        return;
    }
    if (cancelRequested) {
        TransferEnd cancelled;
        cancelled.status = TransferStatus::Cancelled;
        cancelled.caption = Words(restoring).caption;
        cancelled.address = Address(current + 1);
        cancelled.blocks = blocksDone;
        cancelled.bytes = uint64_t(blocksDone) * kBlockSize;
        cancelled.message = std::string(Words(restoring).capNoun) + " cancelled after block " +
                            std::to_string(current + 1) + " of " + std::to_string(blockCount) +
                            ": " + EepromAddressText(0) + " to " +
                            EepromAddressText(Address(current + 1) - 1) +
                            " are written, the rest is not. " + Words(restoring).again;
        Log(cancelled.message);
        Conclude(cancelled, nowMs);
        return;
    }
    ++current;
    if (!SendBlock(nowMs)) {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.message = LinkLostText() + " at " + Where(current) + ".";
        Fail(failed, nowMs);
    }
}

void ConfigDownload::Retry(const std::string& why, int64_t nowMs) {
    if (tries >= kTries) {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.message = "The amplifier did not acknowledge the block at " + Where(current) +
                         " after " + std::to_string(kTries) + " tries; the " +
                         Words(restoring).noun + " stopped there (" + why +
                         "). The blocks before it are written.";
        Fail(failed, nowMs);
        return;
    }
    ++resends;
    confirmNext = true;
    Log("Block at " + EepromAddressText(Address(current)) + ": " + why +
        "; sending it again (try " + std::to_string(tries + 1) + " of " + std::to_string(kTries) +
        ")");
    if (!SendBlock(nowMs)) {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.message = LinkLostText() + " at " + Where(current) + ".";
        Fail(failed, nowMs);
    }
}

void ConfigDownload::FinishDownload(int64_t nowMs) {
    uint8_t frame[kShortFrameLength];
    if (Send(frame, BuildShortFrame(frame, cmd::StatusRequest, 1)) &&
        Send(frame, BuildFlagFrame(frame, cmd::NFlag, true))) {
        flagLowered = false;
    } else {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.message =
            LinkLostText() + " after the last block, before the closing frames ('2' and 'N').";
        Fail(failed, nowMs);
        return;
    }
    downloadMs = nowMs - startMs;
    const std::string summary = std::to_string(blockCount) + " blocks, " +
                                std::to_string(std::size_t(blockCount) * kBlockSize) + " bytes, " +
                                Seconds(downloadMs);
    Log(std::string("Configuration ") + Words(restoring).noun + " finished: " + summary);
    if (verifyAfter && !cancelRequested) {
        StartVerifyPhase(nowMs);
        return;
    }
    TransferEnd done;
    done.caption = Words(restoring).caption;
    done.blocks = blockCount;
    done.bytes = uint64_t(blockCount) * kBlockSize;
    done.message = std::string(Words(restoring).done) + " " + std::to_string(blockCount) +
                   " blocks (" + std::to_string(done.bytes) + " bytes) in " + Seconds(downloadMs) +
                   ".";
    Conclude(done, nowMs);
}

void ConfigDownload::StartVerifyPhase(int64_t nowMs) {
    EnterPhase(TransferPhase::Verifying, nowMs);
    step = Step::Verifying;
    recheckedGroup = -1;
    reader.Prepare(0, blockCount * kBlockSize, sender.LineSpeed());
    Log("Configuration verify start: " + std::to_string(blockCount) + " blocks");
    ReportProgress(0, blockCount, 0, uint64_t(blockCount) * kBlockSize, nowMs, true);
    if (!reader.SendGroup(nowMs)) {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.message = LinkLostText() + " before the verify began.";
        Fail(failed, nowMs);
        return;
    }
    deadlineMs = reader.DeadlineMs();
}

void ConfigDownload::OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) {
    if (!active || count < 2)
        return;
    if (frame[1] == cmd::WriteBlockAck) {
        if (step == Step::AwaitAck)
            BlockDone(nowMs);
        else
            Ignore();
        return;
    }
    if (frame[1] == cmd::ReadBlockAnswer)
        OnReadAnswer(frame, count, nowMs);
}

void ConfigDownload::OnReadAnswer(const uint8_t* frame, std::size_t count, int64_t nowMs) {
    if (step == Step::ReadHeader) {
        const EepromReader::Reply reply = reader.OnReply(frame, count, nowMs);
        deadlineMs = reader.DeadlineMs();
        OnHeaderReply(reply, nowMs);
        return;
    }
    if (step == Step::Verifying) {
        const EepromReader::Reply reply = reader.OnReply(frame, count, nowMs);
        deadlineMs = reader.DeadlineMs();
        OnVerifyReply(reply, nowMs);
        return;
    }
    uint32_t address = 0;
    if (step != Step::AwaitConfirm || !DecodeReadBlockAddress(frame, count, &address) ||
        address != Address(current)) {
        Ignore();
        return;
    }
    if (count < kReadBlockAnswerMinLength + kBlockSize) {
        // One short answer may be a frame damaged on its way; a second read
        // answered short too is the amplifier giving no data.
        if (++confirmShortAnswers >= kShortAnswersForNoData) {
            FailNoReadData(nowMs);
            return;
        }
        Log("Block at " + EepromAddressText(Address(current)) +
            ": the answer to its read-back came without data; reading it again");
        uint8_t read[kReadBlockFrameLength];
        if (!Send(read, BuildReadBlockFrame(read, Address(current)))) {
            TransferEnd failed;
            failed.status = TransferStatus::Failed;
            failed.message = LinkLostText() + " at " + Where(current) + ".";
            Fail(failed, nowMs);
            return;
        }
        ++confirmReads;
        deadlineMs = nowMs + confirmTimeoutMs;
        return;
    }
    const uint8_t* want = bytes.data() + Address(current);
    const uint8_t* got = frame + kReadBlockAnswerMinLength;
    if (std::memcmp(want, got, kBlockSize) == 0) {
        BlockDone(nowMs);
        return;
    }
    std::size_t i = 0;
    while (want[i] == got[i])
        ++i;
    Retry("read back " + ByteText(got[i]) + " at " +
              EepromAddressText(Address(current) + static_cast<uint32_t>(i)) + " instead of " +
              ByteText(want[i]),
          nowMs);
}

void ConfigDownload::OnVerifyReply(EepromReader::Reply reply, int64_t nowMs) {
    switch (reply) {
    case EepromReader::Reply::Ignored:
        Ignore();
        return;
    case EepromReader::Reply::Stored:
        ReportProgress(reader.BlocksDone(), blockCount, uint64_t(reader.BlocksDone()) * kBlockSize,
                       uint64_t(blockCount) * kBlockSize, nowMs, true);
        return;
    case EepromReader::Reply::GroupComplete:
    case EepromReader::Reply::AllComplete:
        ReportProgress(reader.BlocksDone(), blockCount, uint64_t(reader.BlocksDone()) * kBlockSize,
                       uint64_t(blockCount) * kBlockSize, nowMs, true);
        VerifyGroup(nowMs);
        return;
    case EepromReader::Reply::NoData:
        FailNoReadData(nowMs);
        return;
    case EepromReader::Reply::LinkLost: {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.message = LinkLostText() + " while verifying at " +
                         EepromAddressText(reader.MissingAddress()) + ".";
        Fail(failed, nowMs);
        return;
    }
    }
}

void ConfigDownload::VerifyGroup(int64_t nowMs) {
    const uint32_t first = reader.GroupFirstBlock();
    const std::size_t from = std::size_t(first) * kBlockSize;
    const std::size_t to = from + std::size_t(reader.GroupBlocks()) * kBlockSize;
    const std::vector<uint8_t>& got = reader.Data();
    for (std::size_t a = from; a < to; ++a) {
        if (got[a] == bytes[a])
            continue;
        if (recheckedGroup != first) {
            recheckedGroup = first;
            Log("Verify: " + EepromAddressText(static_cast<uint32_t>(a)) + " read back as " +
                ByteText(got[a]) + " where " + Words(restoring).ours + " has " +
                ByteText(bytes[a]) +
                "; reading it again, in case the answer was damaged on "
                "its way.");
            if (!reader.ReadGroupAgain(nowMs)) {
                TransferEnd failed;
                failed.status = TransferStatus::Failed;
                failed.message = LinkLostText() + " while verifying at " +
                                 EepromAddressText(static_cast<uint32_t>(a)) + ".";
                Fail(failed, nowMs);
                return;
            }
            deadlineMs = reader.DeadlineMs();
            return;
        }
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.caption = kVerifyCaption;
        failed.address = static_cast<uint32_t>(a);
        failed.blocks = blocksDone;
        const std::string at = EepromAddressText(static_cast<uint32_t>(a));
        const std::string what = DescribeImageAddress(bytes, static_cast<uint32_t>(a));
        failed.Tell(restoring ? Say("Verify failed at %s (%s): the amplifier holds %s, the backup "
                                    "has %s.",
                                    at.c_str(), what.c_str(), ByteText(got[a]).c_str(),
                                    ByteText(bytes[a]).c_str())
                              : Say("Verify failed at %s (%s): the amplifier holds %s, the "
                                    "configuration has %s.",
                                    at.c_str(), what.c_str(), ByteText(got[a]).c_str(),
                                    ByteText(bytes[a]).c_str()));
        Fail(failed, nowMs);
        return;
    }
    if (first + reader.GroupBlocks() < blockCount) {
        if (cancelRequested) {
            TransferEnd cancelled;
            cancelled.status = TransferStatus::Cancelled;
            cancelled.caption = kVerifyCaption;
            cancelled.address = reader.BlockAddress(first + reader.GroupBlocks());
            cancelled.Tell(Say("Verify cancelled at %s; everything before it matched.",
                               EepromAddressText(cancelled.address).c_str()));
            Log(cancelled.message);
            Conclude(cancelled, nowMs);
            return;
        }
        const EepromReader::Reply next = reader.NextGroup(nowMs);
        deadlineMs = reader.DeadlineMs();
        OnVerifyReply(next, nowMs);
        return;
    }
    const int64_t verifyMs = nowMs - startMs - downloadMs;
    TransferEnd done;
    done.caption = verifyOnly ? kVerifyCaption : Words(restoring).caption;
    done.blocks = blockCount;
    done.bytes = uint64_t(blockCount) * kBlockSize;
    done.verified = true;
    const std::string range =
        std::to_string(blockCount) + " blocks (" + std::to_string(done.bytes) + " bytes)";
    if (verifyOnly)
        done.Tell(Say("Verified %u blocks (%llu bytes): the amplifier holds this configuration.",
                      unsigned(blockCount), static_cast<unsigned long long>(done.bytes)));
    else
        done.message = Words(restoring).done + (" " + range) + " in " + Seconds(downloadMs) +
                       " and verified them in " + Seconds(verifyMs) + ".";
    Log("Configuration verified: " + range);
    Conclude(done, nowMs);
}

void ConfigDownload::Advance(int64_t nowMs) {
    if (!active || deadlineMs < 0 || nowMs < deadlineMs)
        return;
    switch (step) {
    case Step::AwaitAck:
        Retry("no acknowledgement", nowMs);
        return;
    case Step::AwaitConfirm:
        Retry("no answer to its read-back", nowMs);
        return;
    case Step::Verifying:
        VerifyTimeout(nowMs);
        return;
    case Step::ReadHeader: {
        const ReadTimeout timeout =
            OnReadTime(reader, nowMs, LinkLostText(), "; nothing was written.");
        if (timeout.step == ReadTimeout::Step::Note) {
            Log(timeout.text);
            deadlineMs = reader.DeadlineMs();
        } else if (timeout.step == ReadTimeout::Step::Fail) {
            EndBeforeWriting(TransferStatus::Failed, timeout.text, nowMs);
        }
        return;
    }
    case Step::AwaitAnswer:
    case Step::Idle:
        return;
    }
}

void ConfigDownload::VerifyTimeout(int64_t nowMs) {
    const uint32_t missing = reader.MissingAddress();
    switch (reader.OnTime(nowMs)) {
    case EepromReader::Timeout::NotYet:
        return;
    case EepromReader::Timeout::Resent:
        Log("No answer to the read of " + EepromAddressText(missing) + "; asking again.");
        deadlineMs = reader.DeadlineMs();
        return;
    case EepromReader::Timeout::GaveUp: {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.caption = kVerifyCaption;
        failed.address = missing;
        failed.Tell(Say("Verify stopped: the amplifier did not answer the read of %s after %d "
                        "tries.",
                        EepromAddressText(missing).c_str(), int(EepromReader::kTries)));
        Fail(failed, nowMs);
        return;
    }
    case EepromReader::Timeout::LinkLost: {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.message = LinkLostText() + " while verifying at " + EepromAddressText(missing) + ".";
        Fail(failed, nowMs);
        return;
    }
    }
}

Result ConfigDownload::Cancel(int64_t nowMs) {
    if (!active)
        return Result::Failure("No download, restore or verify is running.");
    if (step == Step::ReadHeader || step == Step::AwaitAnswer) {
        EndBeforeWriting(TransferStatus::Cancelled,
                         std::string(Words(restoring).capNoun) +
                             " cancelled before anything was written; the amplifier holds what "
                             "it held.",
                         nowMs);
        return Result::Success();
    }
    if (step == Step::Verifying) {
        TransferEnd cancelled;
        cancelled.status = TransferStatus::Cancelled;
        cancelled.caption = kVerifyCaption;
        cancelled.address = reader.MissingAddress();
        cancelled.blocks = blocksDone;
        cancelled.Tell(Say("Verify cancelled at %s; everything before it matched.",
                           EepromAddressText(cancelled.address).c_str()));
        Log(cancelled.message);
        Conclude(cancelled, nowMs);
        return Result::Success();
    }
    if (cancelRequested) {
        // Asked again while the block is still on its way: stop without it.
        TransferEnd cancelled;
        cancelled.status = TransferStatus::Cancelled;
        cancelled.caption = Words(restoring).caption;
        cancelled.address = Address(current);
        cancelled.blocks = blocksDone;
        cancelled.bytes = uint64_t(blocksDone) * kBlockSize;
        const std::string written = current == 0 ? std::string()
                                                 : EepromAddressText(0) + " to " +
                                                       EepromAddressText(Address(current) - 1) +
                                                       " are written, ";
        cancelled.message = std::string(Words(restoring).capNoun) + " cancelled at once at block " +
                            std::to_string(current + 1) + " of " + std::to_string(blockCount) +
                            ": " + written + "the block at " + EepromAddressText(Address(current)) +
                            " may or may not be, and the rest is not. " + Words(restoring).again;
        confirmNext = true; // the block's answers may still come
        Log(cancelled.message);
        Conclude(cancelled, nowMs);
        return Result::Success();
    }
    cancelRequested = true;
    Log(std::string(Words(restoring).capNoun) + " cancel requested: stopping after the block at " +
        EepromAddressText(Address(current)));
    return Result::Success();
}

void ConfigDownload::Fail(TransferEnd failed, int64_t nowMs) {
    if (failed.caption.empty())
        failed.caption = step == Step::Verifying ? kVerifyCaption : Words(restoring).caption;
    if (step != Step::Verifying) {
        confirmNext = true; // its unanswered blocks may yet be answered
        if (failed.address == 0)
            failed.address = Address(current);
        failed.blocks = blocksDone;
        failed.bytes = uint64_t(blocksDone) * kBlockSize;
    }
    Log(failed.message);
    Conclude(failed, nowMs);
}

void ConfigDownload::FailNoReadData(int64_t nowMs) {
    TransferEnd failed;
    failed.status = TransferStatus::Failed;
    const std::string noData = kReadAnswersCarryNoData;
    if (step == Step::Verifying) {
        failed.address = reader.MissingAddress();
        failed.blocks = blocksDone;
        failed.message =
            verifyOnly ? noData + ", so the configuration could not be verified. Nothing in the "
                                  "amplifier was changed; to be sure it holds this configuration, "
                                  "download it again without verify."
                       : noData + ", so the " + Words(restoring).noun +
                             " could not be verified. All " + std::to_string(blockCount) +
                             " blocks were written and each was acknowledged; on this amplifier, " +
                             Words(restoring).noun + " without verify.";
    } else {
        failed.message =
            noData + ", so the block at " + Where(current) +
            " could not be confirmed by reading it back, as the " + Words(restoring).noun +
            " does when an acknowledgement may have been lost. The " + Words(restoring).noun +
            " stopped there; the blocks before it are written. " + Words(restoring).capNoun +
            " again; if acknowledgements "
            "keep going missing, check the cable and the line speed.";
    }
    Fail(failed, nowMs);
}

void ConfigDownload::Conclude(TransferEnd result, int64_t nowMs) {
    step = Step::Idle;
    if (flagLowered) {
        uint8_t frame[kShortFrameLength];
        if (Send(frame, BuildFlagFrame(frame, cmd::NFlag, true))) {
            flagLowered = false;
        } else {
            const std::string note =
                "The closing 'N' 1 could not be sent, so the amplifier's N flag may still read 0.";
            Log(note);
            result.message += " " + note;
        }
    }
    Finish(result, nowMs);
}

} // namespace varnel
