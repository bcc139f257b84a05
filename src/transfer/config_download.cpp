/*
 * Writes a configuration or a whole backup into the amplifier's EEPROM, one block in flight at a
 * time. Start and StartRestore fill bytes and reach Launch, either directly or after HeaderRead
 * has judged the amplifier's header. From then on OnFrame and Advance drive the run, and step
 * decides what a frame or a passed deadline means: BlockDone moves on, Retry sends the block
 * again. Ends after Launch go through Conclude, which raises the N flag again; earlier ones go
 * through EndBeforeWriting. Nothing here waits or keeps a timer, so the caller must pass in the
 * frames and the time.
 */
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

// A download and a restore run the same way; only what they say differs.
// Ends are said in sentences of their own (each translated whole); these
// words go into the monitor's lines.
struct Wording {
    const char* caption;
    const char* noun;    // "download", "restore"
    const char* capNoun; // at the start of a sentence
};
constexpr Wording kDownloadWords{N_("Amp Configuration"), "download", "Download"};
constexpr Wording kRestoreWords{N_("Restore Amp Configuration"), "restore", "Restore"};

// One decimal is kept: 12340 ms becomes "12.3 s".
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

// The sentence is built twice from one format, in English with the English phrase and translated
// with the translated phrase, so neither text mixes languages.
Said RestoreHeaderRefusal(const Said& problem) {
    // The problem is a phrase of the sentence, already in each language.
    const char* format = N_("The file is not a configuration backup: %s. Nothing was sent. If you "
                            "are sure it is the amplifier's whole EEPROM, restore it anyway "
                            "(varnelctl restore --force).");
    return Said{FormatText(format, problem.english.c_str()),
                FormatText(Tr(format), problem.shown.c_str())};
}

// The verify reports to verifyListener, not to the caller's listener. Its frames, texts and
// progress are passed straight on, but its end comes back to VerifyEnded, so that the listener
// hears one end for the whole run.
ConfigDownload::ConfigDownload(FrameSender& sender, TransferListener& listener)
    : RangeRead(sender, listener), verify(sender, verifyListener) {}

void ConfigDownload::VerifyListener::LogFrame(const uint8_t* frame, std::size_t count,
                                              char direction) {
    run.listener.LogFrame(frame, count, direction);
}

void ConfigDownload::VerifyListener::LogText(const std::string& text, const std::string& direction,
                                             bool timed) {
    run.listener.LogText(text, direction, timed);
}

void ConfigDownload::VerifyListener::Progress(const TransferProgress& progress) {
    run.listener.Progress(progress);
}

void ConfigDownload::VerifyListener::Finished(const TransferEnd& end) {
    // The verify began as the writing ended; its end is timed from there.
    run.VerifyEnded(end, run.startMs + run.downloadMs + end.elapsedMs);
}

// A refusal returns before blockCount or bytes change. The data is copied out of the image, so
// later edits to the configuration do not reach a run that is under way.
Result ConfigDownload::Prepare(AmpDownData& image) {
    if (const TransferEnd refused = ImageRefusal(image, sender); !refused.Ok())
        return Refuse(refused).AsResult();
    // Rounded up to whole blocks: an image that ends one byte into its fourth block makes 4
    // blocks, one that ends exactly after the third makes 3. The image's bytes must reach to the
    // end of that last block, as the copy below takes it whole.
    blockCount = (image.imageEnd + kBlockSize - 1) / kBlockSize;
    bytes.assign(image.imageBytes.begin(),
                 image.imageBytes.begin() + std::size_t(blockCount) * kBlockSize);
    return Result::Success();
}

// Unlike Start, which replaces a running transfer, this refuses while one is active: Prepare would
// overwrite the bytes that SendBlock is still sending from.
Result ConfigDownload::Check(AmpDownData& image) {
    if (active)
        return Refuse(Words(restoring).caption, Say("A download, restore or verify is running."))
            .AsResult();
    return Prepare(image);
}

bool ConfigDownload::AnswersPending() const {
    // A block of the run being replaced, or of one that gave up, may still be
    // answered; its 'd' must not pass for the first block's.
    return confirmNext || (active && (step == Step::AwaitAck || step == Step::AwaitConfirm));
}

Result ConfigDownload::Start(AmpDownData& image, const DownloadOptions& options, int64_t nowMs) {
    // Asked first, because BeginRun and Launch reset the step and the flags this answer is read
    // from.
    const bool answersPending = AnswersPending();
    if (Result ready = Prepare(image); !ready)
        return ready;
    restoring = false;
    if (!options.dumpPath.empty()) {
        // A dump that fails is only logged; the download goes on without it.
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

// The checks run from the image itself to the link, and each one returns before restoring, bytes
// or blockCount change. forceRestore skips only the header check; the size check and the open link
// are still required.
Result ConfigDownload::StartRestore(std::vector<uint8_t> image, const DownloadOptions& options,
                                    int64_t nowMs) {
    const bool answersPending = AnswersPending();
    if (const std::string problem = RestoreSizeProblem(image.size()); !problem.empty())
        return Refuse(kRestoreWords.caption,
                      "The image to restore " + problem + ". Nothing was sent.")
            .AsResult();
    if (!options.forceRestore) {
        if (const Said problem = RestoreHeaderProblem(image); !problem.english.empty())
            return Refuse(kRestoreWords.caption, RestoreHeaderRefusal(problem)).AsResult();
    }
    if (!sender.IsOpen())
        return Refuse(kNotConnectedCaption, kNotConnectedText).AsResult();
    restoring = true;
    bytes = std::move(image);
    // This division drops a partial last block, where Prepare rounds up, so it counts on a size of
    // whole blocks.
    blockCount = static_cast<uint32_t>(bytes.size() / kBlockSize);
    if (options.checkFitted)
        CheckFittedThenLaunch(options, answersPending, nowMs);
    else
        Launch(options, answersPending, nowMs);
    return Result::Success();
}

// Clears the counters of an earlier run for the time before Launch, so that a run which ends
// during the header check does not report the blocks of the last one. Launch clears them again
// when the writing starts.
void ConfigDownload::BeginRun(TransferPhase first, int64_t nowMs) {
    Begin(first, nowMs);
    cancelRequested = false;
    current = 0;
    blocksDone = 0;
    resends = 0;
    blocksSent = 0;
    downloadMs = 0;
}

void ConfigDownload::CheckFittedThenLaunch(const DownloadOptions& options, bool answersPending,
                                           int64_t nowMs) {
    BeginRun(TransferPhase::Checking, nowMs);
    // The header arrives through later OnFrame calls, after Start has returned, so the options and
    // the pending answers are kept here for HeaderRead and Answer to hand to Launch.
    launchOptions = options;
    launchAnswersPending = answersPending;
    step = Step::ReadHeader;
    Log(std::string("Configuration ") + Words(restoring).noun +
        ": reading the amplifier's header to find its fitted EEPROMs");
    ReadRange(0, kBlockSize, nowMs);
}

// Decides what follows the header check; a null fitted means that the answers came without data. A
// restore that is too long for the amplifier's range fails here, since its bytes cannot be cut to
// fit. A download is only warned about, as the user may be fitting the second EEPROM now.
void ConfigDownload::HeaderRead(const uint8_t* fitted, int64_t nowMs) {
    // Without its header the amplifier is only sure to have the first EEPROM.
    const BackupRange amplifier = fitted ? BackupRangeOf(*fitted) : BackupRange();
    if (fitted)
        Log("The amplifier's header names " + amplifier.what + " (fitted-EEPROM byte 0x" +
            HexDigits(*fitted, 2) + ")");
    else
        Log("The amplifier's header could not be read: its read answers carry no data");
    if (restoring) {
        if (Said tooLong = RestoreTooLongText(bytes.size(), amplifier); !tooLong.english.empty()) {
            TransferEnd failed;
            failed.status = TransferStatus::Failed;
            failed.Tell(std::move(tooLong));
            EndBeforeWriting(failed, nowMs);
            return;
        }
        Launch(launchOptions, launchAnswersPending, nowMs);
        return;
    }
    // The warning needs a size that came from the header; a range that is merely assumed does not
    // raise it.
    if (amplifier.fromHeader && amplifier.bytes == kOneEepromBytes) {
        const std::string text = SecondEepromWarningText();
        Log(text);
        if (launchOptions.askBeforeSecondEeprom) {
            // The step is set before the listener is told, so a Cancel made from inside Warning
            // already finds the question open. A deadline of -1 means none: the run stays here
            // until Answer or Cancel is called, however long the user takes.
            step = Step::AwaitAnswer;
            deadlineMs = -1;
            listener.Warning(Words(restoring).caption, text, true);
            return;
        }
        listener.Warning(Words(restoring).caption, text, false);
    }
    Launch(launchOptions, launchAnswersPending, nowMs);
}

// Going on uses the options kept by CheckFittedThenLaunch; a refusal ends the run as cancelled
// before writing. Outside the question the call fails and changes nothing.
Result ConfigDownload::Answer(bool goOn, int64_t nowMs) {
    if (!AwaitingAnswer())
        return Result::Failure("No question of a download is waiting for an answer.");
    if (goOn) {
        Log("Going on with the download, as the user chose");
        Launch(launchOptions, launchAnswersPending, nowMs);
    } else {
        CancelBeforeWriting(nowMs);
    }
    return Result::Success();
}

// The way out for runs that end before Launch. The address is set to 0 because no block was
// reached, and the step goes to Idle before the listener hears of the end.
void ConfigDownload::EndBeforeWriting(TransferEnd ended, int64_t nowMs) {
    ended.caption = Words(restoring).caption;
    ended.address = 0;
    Log(ended.message);
    step = Step::Idle;
    Finish(ended, nowMs);
}

void ConfigDownload::CancelBeforeWriting(int64_t nowMs) {
    TransferEnd cancelled;
    cancelled.status = TransferStatus::Cancelled;
    cancelled.Tell(restoring ? Say("Restore cancelled before anything was written; the amplifier "
                                   "holds what it held.")
                             : Say("Download cancelled before anything was written; the amplifier "
                                   "holds what it held."));
    EndBeforeWriting(cancelled, nowMs);
}

// Starts the writing: sets the timeouts from the line speed, clears the run's counters, lowers the
// N flag and sends the first block. A failure in here is reported through Fail to the listener,
// not to the caller, which has no return value to look at.
void ConfigDownload::Launch(const DownloadOptions& options, bool answersPending, int64_t nowMs) {
    Begin(restoring ? TransferPhase::Restoring : TransferPhase::Downloading, nowMs);
    verifyAfter = options.verifyAfter;
    // A negative write time counts as 0, so it cannot shorten the timeouts below.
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
    // With answers of an earlier run still possible, even the first block is confirmed by reading
    // it back.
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
    // Once lowered, the flag stays owed until a closing frame raises it. A failed send here must
    // not clear what an earlier run left lowered, hence the "or".
    flagLowered = flagLowered || lowered;
    if (!lowered || !SendBlock(nowMs)) {
        Fail(LinkLost(LostAt::Address, 0), nowMs); // started; the failure went to the listener
        return;
    }
    DownloadProgress(nowMs);
}

// Blocks are counted from 0 in the code and from 1 in texts, so block 0 of 8 reads "block 1 of 8".
std::string ConfigDownload::Where(uint32_t block) const {
    return EepromAddressText(Address(block)) + " (block " + std::to_string(block + 1) + " of " +
           std::to_string(blockCount) + ")";
}

void ConfigDownload::DownloadProgress(int64_t nowMs) {
    ReportProgress(blocksDone, blockCount, uint64_t(blocksDone) * kBlockSize,
                   uint64_t(blockCount) * kBlockSize, nowMs, true);
}

// Sends the current block and sets the step and deadline for its answer. With confirmNext set, a
// read of the same address follows the write at once and the block counts as done only when the
// data comes back equal. Returns false when a frame could not be sent; the caller then has to end
// the run, as the step and deadline are left as they were.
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

// Takes the run past a block that was acknowledged or read back equal. The order matters:
// confirmNext is worked out from step and confirmReads before confirmReads is cleared and
// SendBlock changes the step.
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
    // The last block is looked at before a cancel: if the cancel came while that block was on its
    // way, everything is written and the run ends as finished, not as cancelled.
    if (current + 1 >= blockCount) {
        FinishDownload(nowMs);
        return;
    }
    if (cancelRequested) {
        TransferEnd cancelled;
        cancelled.status = TransferStatus::Cancelled;
        cancelled.caption = Words(restoring).caption;
        // The first address not written. With current at 4 of 10 blocks, the text says "after
        // block 5 of 10" and the address is that of the sixth block.
        cancelled.address = Address(current + 1);
        cancelled.blocks = blocksDone;
        cancelled.bytes = uint64_t(blocksDone) * kBlockSize;
        const std::string last = EepromAddressText(Address(current + 1) - 1);
        cancelled.Tell(restoring ? Say("Restore cancelled after block %u of %u: 0x000000 to %s "
                                       "are written, the rest is not. Restore the backup again "
                                       "to complete it.",
                                       unsigned(current + 1), unsigned(blockCount), last.c_str())
                                 : Say("Download cancelled after block %u of %u: 0x000000 to %s "
                                       "are written, the rest is not. Download again to "
                                       "complete the configuration.",
                                       unsigned(current + 1), unsigned(blockCount), last.c_str()));
        Log(cancelled.message);
        Conclude(cancelled, nowMs);
        return;
    }
    ++current;
    if (!SendBlock(nowMs))
        Fail(LinkLost(LostAt::Address, Address(current)), nowMs);
}

// Sends the current block again, or gives up once tries has reached kTries; tries counts the first
// sending too. A requested cancel does not stop the repeats: it takes effect in BlockDone, once
// the block is known to be written.
void ConfigDownload::Retry(const Said& why, int64_t nowMs) {
    if (tries >= kTries) {
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.reason = EndReason::NoAnswer;
        const std::string where = Where(current);
        // The reason is a sentence of its own in each language.
        const auto said = [&](const std::string& reason) {
            return restoring ? Say("The amplifier did not acknowledge the block at %s after %d "
                                   "tries; the restore stopped there (%s). The blocks before it "
                                   "are written.",
                                   where.c_str(), kTries, reason.c_str())
                             : Say("The amplifier did not acknowledge the block at %s after %d "
                                   "tries; the download stopped there (%s). The blocks before it "
                                   "are written.",
                                   where.c_str(), kTries, reason.c_str());
        };
        failed.Tell({said(why.english).english, said(why.shown).shown});
        Fail(failed, nowMs);
        return;
    }
    ++resends;
    // From the second sending on, an acknowledgement proves nothing, as it may belong to the
    // first. The block is therefore settled by its read-back.
    confirmNext = true;
    Log("Block at " + EepromAddressText(Address(current)) + ": " + why.english +
        "; sending it again (try " + std::to_string(tries + 1) + " of " + std::to_string(kTries) +
        ")");
    if (!SendBlock(nowMs))
        Fail(LinkLost(LostAt::Address, Address(current)), nowMs);
}

void ConfigDownload::FinishDownload(int64_t nowMs) {
    uint8_t frame[kShortFrameLength];
    // The flag is raised only after the status request has gone out. If either frame fails,
    // flagLowered stays set, and Conclude, reached through Fail, tries once more to raise it.
    if (Send(frame, BuildShortFrame(frame, cmd::StatusRequest, 1)) &&
        Send(frame, BuildFlagFrame(frame, cmd::NFlag, true))) {
        flagLowered = false;
    } else {
        Fail(LinkLost(LostAt::ClosingFrames, Address(current)), nowMs);
        return;
    }
    // Taken before the verify begins, so the time reported for writing leaves the verify out.
    // VerifyListener::Finished also adds it to startMs to place the verify's end: a start at 1000,
    // 60000 ms of writing and 5000 ms of verifying give 66000.
    downloadMs = nowMs - startMs;
    const std::string summary = std::to_string(blockCount) + " blocks, " +
                                std::to_string(std::size_t(blockCount) * kBlockSize) + " bytes, " +
                                Seconds(downloadMs);
    Log(std::string("Configuration ") + Words(restoring).noun + " finished: " + summary);
    // A cancel that came during the last block skips the verify, though the blocks are all written
    // and reported so.
    if (verifyAfter && !cancelRequested) {
        StartVerifyPhase(nowMs);
        return;
    }
    TransferEnd done;
    done.caption = Words(restoring).caption;
    done.blocks = blockCount;
    done.bytes = uint64_t(blockCount) * kBlockSize;
    const std::string took = Seconds(downloadMs);
    done.Tell(restoring ? Say("Restored %u blocks (%llu bytes) in %s.", unsigned(blockCount),
                              static_cast<unsigned long long>(done.bytes), took.c_str())
                        : Say("Downloaded %u blocks (%llu bytes) in %s.", unsigned(blockCount),
                              static_cast<unsigned long long>(done.bytes), took.c_str()));
    Conclude(done, nowMs);
}

// The step is set before the verify starts, because OnFrame and Advance pass frames and time to it
// by that step, and VerifyEnded ignores an end that arrives in any other.
void ConfigDownload::StartVerifyPhase(int64_t nowMs) {
    EnterPhase(TransferPhase::Verifying, nowMs);
    step = Step::Verifying;
    verify.StartAfterWrite(
        bytes, restoring ? ConfigVerify::Of::Restore : ConfigVerify::Of::Download, nowMs);
}

// Joins the verify's end to the run's. A failed or cancelled verify keeps its own message and gets
// the number of blocks written; a good one is replaced by a sentence with both times.
void ConfigDownload::VerifyEnded(TransferEnd end, int64_t nowMs) {
    if (step != Step::Verifying)
        return; // a verify that a restart has left behind
    if (!end.Ok()) {
        // The verify has logged its end; the blocks written stand.
        end.blocks = blocksDone;
        Conclude(std::move(end), nowMs);
        return;
    }
    TransferEnd done;
    done.caption = Words(restoring).caption;
    done.blocks = blockCount;
    done.bytes = uint64_t(blockCount) * kBlockSize;
    done.verified = true;
    const std::string written = Seconds(downloadMs), verified = Seconds(end.elapsedMs);
    done.Tell(restoring ? Say("Restored %u blocks (%llu bytes) in %s and verified them in %s.",
                              unsigned(blockCount), static_cast<unsigned long long>(done.bytes),
                              written.c_str(), verified.c_str())
                        : Say("Downloaded %u blocks (%llu bytes) in %s and verified them in %s.",
                              unsigned(blockCount), static_cast<unsigned long long>(done.bytes),
                              written.c_str(), verified.c_str()));
    Conclude(done, nowMs);
}

// Sorts frames by type and then by step. Frames under 2 bytes are dropped, as the type is in the
// second byte.
void ConfigDownload::OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) {
    if (!active || count < 2)
        return;
    if (frame[1] == cmd::WriteBlockAck) {
        // An acknowledgement is matched by the step alone, with no address compared. While a
        // read-back is awaited it is ignored, since it could belong to an earlier sending.
        if (step == Step::AwaitAck)
            BlockDone(nowMs);
        else
            Ignore();
        return;
    }
    if (frame[1] != cmd::ReadBlockAnswer)
        return;
    if (step == Step::Verifying)
        verify.OnFrame(frame, count, nowMs);
    else if (Reading())
        RangeRead::OnFrame(frame, count, nowMs); // the header
    else
        OnConfirmAnswer(frame, count, nowMs);
}

// Handles the read-back of the current block, with three outcomes: equal data completes it,
// different data sends it again, and an answer without data is asked for once more or ends the
// run. An answer for another address is left over from an earlier read and is ignored.
void ConfigDownload::OnConfirmAnswer(const uint8_t* frame, std::size_t count, int64_t nowMs) {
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
            Fail(LinkLost(LostAt::Address, Address(current)), nowMs);
            return;
        }
        // The new read gets a full timeout of its own but does not count as a try, since the block
        // itself was not sent again. Counting it in confirmReads makes BlockDone confirm the next
        // block as well.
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
    // No bound is needed: memcmp has just found a difference, so the loop stops inside the block.
    while (want[i] == got[i])
        ++i;
    Retry(Say("read back %s at %s instead of %s", ByteText(got[i]).c_str(),
              EepromAddressText(Address(current) + static_cast<uint32_t>(i)).c_str(),
              ByteText(want[i]).c_str()),
          nowMs);
}

const char* ConfigDownload::Caption() const {
    return Words(restoring).caption;
}

// The read covered only the first block from address 0, so the index of the fitted byte has to lie
// within it.
void ConfigDownload::RangeDone(int64_t nowMs) {
    HeaderRead(&reader.Data()[image_address::kEepromsFitted], nowMs);
}

Said ConfigDownload::ReadEndText(EndReason, uint32_t at) const {
    // Only the header is read here; a cancel or an answer without data does
    // not end the run with this sentence (ReadEnded).
    return Say("The amplifier did not answer the read of %s after %d tries; nothing was written.",
               EepromAddressText(at).c_str(), EepromReader::kTries);
}

// Sorts the ways a header read can fail. Answers without data still let the run go on with the
// assumed range, a cancel gets the text that nothing was written, and anything else, such as no
// answer at all, ends the run.
void ConfigDownload::ReadEnded(TransferEnd end, int64_t nowMs) {
    // Without its header the amplifier is only sure to have the first EEPROM.
    if (end.reason == EndReason::NoReadData)
        HeaderRead(nullptr, nowMs);
    else if (end.status == TransferStatus::Cancelled)
        CancelBeforeWriting(nowMs);
    else
        EndBeforeWriting(end, nowMs);
}

// While verifying, deadlineMs is left over from the last block, so the verify's own deadline has
// to be given instead.
int64_t ConfigDownload::NextDeadlineMs() const {
    if (active && step == Step::Verifying)
        return verify.NextDeadlineMs();
    return RangeRead::NextDeadlineMs();
}

void ConfigDownload::Advance(int64_t nowMs) {
    if (active && step == Step::Verifying) {
        verify.Advance(nowMs);
        return;
    }
    if (Reading()) {
        RangeRead::Advance(nowMs);
        return;
    }
    // A negative deadline means that none is set, as while the user's answer is awaited. A
    // deadline equal to nowMs has passed.
    if (!active || deadlineMs < 0 || nowMs < deadlineMs)
        return;
    if (step == Step::AwaitAck)
        Retry(Say("no acknowledgement"), nowMs);
    else if (step == Step::AwaitConfirm)
        Retry(Say("no answer to its read-back"), nowMs);
}

// What a cancel does depends on how far the run is. Before writing it ends at once, and during the
// verify it is passed on. During writing the first call only sets a flag, so that BlockDone can
// stop on a block known to be written; a second call does not wait for that block.
Result ConfigDownload::Cancel(int64_t nowMs) {
    if (!active)
        return Result::Failure("No download, restore or verify is running.");
    if (step == Step::ReadHeader || step == Step::AwaitAnswer) {
        CancelBeforeWriting(nowMs);
        return Result::Success();
    }
    if (step == Step::Verifying)
        return verify.Cancel(nowMs);
    if (cancelRequested) {
        // Asked again while the block is still on its way: stop without it.
        TransferEnd cancelled;
        cancelled.status = TransferStatus::Cancelled;
        cancelled.caption = Words(restoring).caption;
        cancelled.address = Address(current);
        cancelled.blocks = blocksDone;
        cancelled.bytes = uint64_t(blocksDone) * kBlockSize;
        const std::string at = EepromAddressText(Address(current));
        // The first block has no address before it, so its text below leaves out the range already
        // written.
        const std::string last = current == 0 ? "" : EepromAddressText(Address(current) - 1);
        const unsigned block = current + 1;
        if (current == 0)
            cancelled.Tell(restoring ? Say("Restore cancelled at once at block %u of %u: the "
                                           "block at %s may or may not be written, and the rest "
                                           "is not. Restore the backup again to complete it.",
                                           block, unsigned(blockCount), at.c_str())
                                     : Say("Download cancelled at once at block %u of %u: the "
                                           "block at %s may or may not be written, and the rest "
                                           "is not. Download again to complete the "
                                           "configuration.",
                                           block, unsigned(blockCount), at.c_str()));
        else
            cancelled.Tell(restoring ? Say("Restore cancelled at once at block %u of %u: 0x000000 "
                                           "to %s are written, the block at %s may or may not "
                                           "be, and the rest is not. Restore the backup again to "
                                           "complete it.",
                                           block, unsigned(blockCount), last.c_str(), at.c_str())
                                     : Say("Download cancelled at once at block %u of %u: "
                                           "0x000000 to %s are written, the block at %s may or "
                                           "may not be, and the rest is not. Download again to "
                                           "complete the configuration.",
                                           block, unsigned(blockCount), last.c_str(), at.c_str()));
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

// Ends a run that failed after Launch began, filling in what the caller left empty. An address of
// 0 counts as not given and becomes the current block's, which is 0 as well while the first block
// is being sent.
void ConfigDownload::Fail(TransferEnd failed, int64_t nowMs) {
    if (failed.caption.empty())
        failed.caption = Caption();
    confirmNext = true; // its unanswered blocks may yet be answered
    if (failed.address == 0)
        failed.address = Address(current);
    failed.blocks = blocksDone;
    failed.bytes = uint64_t(blocksDone) * kBlockSize;
    Log(failed.message);
    Conclude(failed, nowMs);
}

// Used when the read-backs bring no data. Sending the block again would not help, because after a
// repeat only a read-back can settle it, so the run stops without using up its tries.
void ConfigDownload::FailNoReadData(int64_t nowMs) {
    TransferEnd failed;
    failed.status = TransferStatus::Failed;
    failed.reason = EndReason::NoReadData;
    const std::string where = Where(current);
    failed.Tell(restoring
                    ? Say("The amplifier's read answers ('u') carry no data, so the block at %s "
                          "could not be confirmed by reading it back, as the restore does when an "
                          "acknowledgement may have been lost. The restore stopped there; the "
                          "blocks before it are written. Restore again; if acknowledgements keep "
                          "going missing, check the cable and the line speed.",
                          where.c_str())
                    : Say("The amplifier's read answers ('u') carry no data, so the block at %s "
                          "could not be confirmed by reading it back, as the download does when "
                          "an acknowledgement may have been lost. The download stopped there; the "
                          "blocks before it are written. Download again; if acknowledgements keep "
                          "going missing, check the cable and the line speed.",
                          where.c_str()));
    Fail(failed, nowMs);
}

// The common end of runs that reached the writing, good or bad. The flag is raised before Finish,
// so that a failure to raise it can still be added to the result's message. If the send fails,
// flagLowered stays set and the next run that gets here tries again.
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
