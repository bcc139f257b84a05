// The configuration download into the amplifier's EEPROM, and the restore of
// a backup, which writes the same way. Once the last block is in, the run
// goes on to the verify (ConfigVerify) when asked to, and ends when it ends:
// the listener hears one end for the run.
//
// Download: 'N' 0, then one 'D' block of 128 bytes at a time from address 0,
// each sent when the amplifier has acknowledged the one before with 'd', then
// '2' 1 and 'N' 1. Nothing goes out for an image the amplifier cannot hold:
// no EEPROM chosen, or pictures reaching past the fitted EEPROMs. Once 'N' 0
// has gone out, every end of the run sends 'N' 1 (a failure and a cancel as
// much as the last block), so the amplifier is never left flagged as being
// configured; only a lost link keeps it from going out, and the end says so.
//
// A 'd' carries no address, so acknowledgements are counted strictly: one
// for the one block outstanding, and a 'd' with nothing outstanding is
// ignored. A block not acknowledged in time is sent again (a 'D' to the same
// address stores the same bytes); once a block has been sent twice, a late
// 'd' of the first copy could pass for the next block's, so such a block is
// instead confirmed by reading it back ('U', whose answer names its address
// and shows the bytes) and every 'd' is ignored until that answer is in. The
// first block of a run that replaces a running one, or follows one that gave
// up, is confirmed the same way. Three tries, then the download stops and
// names the address. The amplifier is taken to answer in the order it is
// asked, as a serial device does. An amplifier whose read answers end after
// the address echo cannot confirm a block: once a second read of it came
// back short too, the run ends saying so.
//
// Restore: the raw bytes of a backup, sent from address 0 exactly as a
// download sends its image (the same acknowledgements, resends, read-back
// confirmations, tries and 'N' frames), and verified against those bytes.
// A backup whose own header is not a configuration's is refused unless
// forced. Before anything is written the amplifier's header is read: a
// backup longer than the EEPROMs it names is refused, since on an amplifier
// that does not decode the top address bit its second half would land on
// the header and pictures of the first. A download for two EEPROMs to an
// amplifier whose header names one is warned about first, and waits for the
// user's word where the caller can ask.
#pragma once

#include "transfer/config_verify.h"
#include "transfer/range_read.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

class AmpDownData;

struct DownloadOptions {
    // Read the range back and compare once the last block is acknowledged.
    bool verifyAfter = true;
    // Where the text dump of the first EEPROM goes; empty for none.
    std::string dumpPath = "romDump.txt";
    // The amplifier's time to store one block, on top of the line time.
    int deviceWriteMs = 10;
    // Read the amplifier's header before writing and check what it says is
    // fitted: a restore longer than that is refused; a download for two
    // EEPROMs to an amplifier whose header names one is warned about.
    bool checkFitted = true;
    // That warning waits for Answer (a window asks); false: it is said and
    // the download goes on (a command line that cannot ask).
    bool askBeforeSecondEeprom = true;
    // Restore a backup even though its own header is not a configuration's.
    bool forceRestore = false;
    // The runner's download only: read the amplifier's fitted EEPROM range
    // and write it to a file before anything is written to it.
    bool backupFirst = false;
    // That file; empty: a name with the date and time in BackupFolder().
    std::string backupPath;
};

class ConfigDownload : public RangeRead {
public:
    static constexpr int kTries = 3;
    static constexpr int64_t kShortestTimeoutMs = 300;
    // Reads of a block to confirm answered without data before the
    // amplifier is taken to give none.
    static constexpr int kShortAnswersForNoData = 2;

    ConfigDownload(FrameSender& sender, TransferListener& listener);

    // Builds the image from its record, refuses what cannot be sent, writes
    // the dump and sends 'N' 0 and the first block. Starting again while
    // active rebuilds and starts over from address 0.
    Result Start(AmpDownData& image, const DownloadOptions& options, int64_t nowMs);
    // Writes `image` (a whole number of 128-byte blocks, at most 256 KiB)
    // back from address 0 as a download writes its image; the options' verify
    // compares with these bytes, and no dump is written. Refuses (sending
    // nothing) a size that cannot be restored or a closed port.
    Result StartRestore(std::vector<uint8_t> image, const DownloadOptions& options, int64_t nowMs);
    // The refusals Start would give `image`, sending nothing and changing
    // nothing of a run; BlockCount() then counts the image's blocks.
    Result Check(AmpDownData& image);
    // The user's word on a warning that waits (Warning with awaitsAnswer):
    // go on writing, or end the run with nothing written.
    Result Answer(bool goOn, int64_t nowMs);
    bool AwaitingAnswer() const { return active && step == Step::AwaitAnswer; }

    void OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) override;
    void Advance(int64_t nowMs) override;
    // Writing: stops once the block on the way is acknowledged (or has
    // failed) and says where; asked again before that, stops at once.
    // Verifying: stops at once.
    Result Cancel(int64_t nowMs) override;
    int64_t NextDeadlineMs() const override;

    // Changes the run's "verify after" while it writes; it counts when the
    // last block is acknowledged.
    void SetVerifyAfter(bool on) { verifyAfter = on; }

    // How long a block may go unacknowledged at the link's speed.
    int64_t AckTimeoutMs() const { return ackTimeoutMs; }
    uint32_t BlockCount() const { return blockCount; }
    uint32_t BlocksAcknowledged() const { return blocksDone; }
    // Blocks sent again after a time-out or a read-back that differed.
    uint32_t Resends() const { return resends; }
    // 'D' frames sent, first copies and resends together.
    uint32_t BlocksSent() const { return blocksSent; }
    // The verify that follows the writing.
    const ConfigVerify& Verify() const { return verify; }

private:
    enum class Step { Idle, ReadHeader, AwaitAnswer, AwaitAck, AwaitConfirm, Verifying };

    // What the verify says goes to the run's listener, but for its end,
    // which the run tells as its own.
    class VerifyListener : public TransferListener {
    public:
        explicit VerifyListener(ConfigDownload& run) : run(run) {}
        void LogFrame(const uint8_t* frame, std::size_t count, char direction) override;
        void LogText(const std::string& text, const std::string& direction, bool timed) override;
        void Progress(const TransferProgress& progress) override;
        void Finished(const TransferEnd& end) override;

    private:
        ConfigDownload& run;
    };

    // The refusals Start gives; fills `bytes` on success.
    Result Prepare(AmpDownData& image);
    bool AnswersPending() const;
    // Sends 'N' 0 and the first block of `bytes`: the start of a download
    // and of a restore alike.
    void Launch(const DownloadOptions& options, bool answersPending, int64_t nowMs);
    // The bookkeeping every run starts with, before its header is read.
    void BeginRun(TransferPhase first, int64_t nowMs);
    // Reads the amplifier's header first; Launch follows once it passes.
    void CheckFittedThenLaunch(const DownloadOptions& options, bool answersPending, int64_t nowMs);
    // `fitted` null: the amplifier's answers carry no data, so its header is unknown.
    void HeaderRead(const uint8_t* fitted, int64_t nowMs);
    // Ends a run that wrote nothing, before its 'N' 0.
    void EndBeforeWriting(TransferEnd ended, int64_t nowMs);
    void CancelBeforeWriting(int64_t nowMs);
    bool SendBlock(int64_t nowMs);
    void BlockDone(int64_t nowMs);
    // `why` is a phrase of the sentence that ends the run after the last try.
    void Retry(const Said& why, int64_t nowMs);
    void FinishDownload(int64_t nowMs);
    void StartVerifyPhase(int64_t nowMs);
    void VerifyEnded(TransferEnd end, int64_t nowMs);
    // A 'u' while writing: the read that confirms the current block.
    void OnConfirmAnswer(const uint8_t* frame, std::size_t count, int64_t nowMs);

    // The read of the amplifier's header.
    void RangeDone(int64_t nowMs) override;
    Said ReadEndText(EndReason why, uint32_t address) const override;
    const char* Caption() const override;
    void ReadEnded(TransferEnd end, int64_t nowMs) override;

    void Fail(TransferEnd failed, int64_t nowMs);
    // An amplifier whose 'u' answers hold no bytes: the confirmation of
    // the current block cannot be done.
    void FailNoReadData(int64_t nowMs);
    // Every end goes through here: 'N' 1 if the run lowered the flag, then
    // the listener hears the end.
    void Conclude(TransferEnd result, int64_t nowMs);
    uint32_t Address(uint32_t block) const { return block * 128; }
    std::string Where(uint32_t block) const;
    void DownloadProgress(int64_t nowMs);

    std::vector<uint8_t> bytes; // the image as it was when the run started
    uint32_t blockCount = 0;
    uint32_t current = 0;    // block being sent
    uint32_t blocksDone = 0; // blocks acknowledged
    int tries = 0;
    // Answers to earlier requests may still be on their way: the current
    // block is confirmed by reading it back.
    bool confirmNext = false;
    int confirmReads = 0; // 'U' sent for the current block
    // Answers to them that ended after the address echo.
    int confirmShortAnswers = 0;
    bool verifyAfter = true;
    bool restoring = false; // the bytes are a backup's, not a built image
    // What the start was given, kept while the header is read.
    DownloadOptions launchOptions;
    bool launchAnswersPending = false;
    bool cancelRequested = false;
    // 'N' 0 went out and 'N' 1 has not yet.
    bool flagLowered = false;
    int deviceWriteMs = 10;
    int64_t ackTimeoutMs = kShortestTimeoutMs;
    int64_t confirmTimeoutMs = kShortestTimeoutMs;
    int64_t downloadMs = 0;
    uint32_t resends = 0;
    uint32_t blocksSent = 0;
    Step step = Step::Idle;
    VerifyListener verifyListener{*this};
    ConfigVerify verify;
};

// The refusal of a backup whose own header is not plausible (RestoreHeaderProblem).
Said RestoreHeaderRefusal(const Said& problem);

} // namespace varnel
