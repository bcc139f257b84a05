// The shape every transfer shares: commands in (Start on the concrete class,
// Cancel), inputs (OnFrame when a frame from the amplifier arrives, Advance
// for time-outs, the time always passed in, never read) and notifications out
// through a TransferListener. Nothing here sleeps or blocks, so the same
// object runs on the GUI thread paced by frame arrival, or under RunToEnd in
// a command-line program.
//
// Start returns a failure only for a refusal: then nothing was sent, the
// listener hears nothing and End() holds the caption and message to show.
// Once started, the end always comes through the listener's Finished (maybe
// before Start returns, when the link fails at once).
#pragma once

#include "common/translatable.h"
#include "transfer/frame_sender.h"
#include "transfer/transfer_listener.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace varnel {

// The message box the commands that need an open link show without one.
inline constexpr const char* kNotConnectedCaption = N_("Not Connected to Varnel.");
inline constexpr const char* kNotConnectedText = N_("Please connect to Varnel.");

// Milliseconds `bytes` take on a line at `baud` (8-N-1: ten bits a byte),
// rounded up; an unknown speed counts as 115200.
int64_t LineTimeMs(std::size_t bytes, unsigned baud);

// "0x01A2F3": addresses in messages, six digits as the EEPROM's 24 bits.
std::string EepromAddressText(uint32_t address);

// Where a run stood when its link went, for the one sentence that says so.
enum class LostAt {
    Address,       // reading or writing at an address
    Verifying,     // reading back to compare, at an address
    ClosingFrames, // after the last block, before '2' 1 and 'N' 1
    BeforeErase,   // a firmware command, before its erase went out
    FlashOffset,   // writing the flash, at an offset
};

// What RunToEnd drives: one transfer, or the runner with the one it runs.
class PacedRun {
public:
    virtual ~PacedRun() = default;
    virtual void OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) = 0;
    virtual void Advance(int64_t nowMs) = 0;
    virtual Result Cancel(int64_t nowMs) = 0;
    virtual bool Active() const = 0;
    virtual int64_t NextDeadlineMs() const = 0;
    virtual const TransferEnd& End() const = 0;
};

class Transfer : public PacedRun {
public:
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // A frame from the amplifier. Frames the transfer is not waiting for
    // (meters, status, late or duplicated answers) are ignored.
    void OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) override = 0;
    // Does what is due by nowMs: time-outs, resends, a pending first step.
    void Advance(int64_t nowMs) override = 0;
    // Asks the transfer to stop. Fails, with the reason, where stopping now
    // would do harm (a firmware write once the erase has begun).
    Result Cancel(int64_t nowMs) override = 0;

    bool Active() const override { return active; }
    // When Advance next has something to do; -1 while nothing is pending.
    int64_t NextDeadlineMs() const override { return active ? deadlineMs : -1; }
    TransferPhase Phase() const { return phase; }
    // The last end reported (valid once a started transfer is no longer active).
    const TransferEnd& End() const override { return end; }
    // Answers ignored because nobody was waiting for them: stray, late,
    // duplicated, truncated or for another address.
    uint64_t IgnoredFrames() const { return ignoredFrames; }

protected:
    Transfer(FrameSender& sender, TransferListener& listener);

    // Writes and logs one frame; false when the link is gone (the caller
    // then fails with LinkLost).
    bool Send(const uint8_t* frame, std::size_t count);
    void Log(const std::string& text);
    void Mark(const std::string& text);
    // Resets the bookkeeping of a new start.
    void Begin(TransferPhase first, int64_t nowMs);
    void EnterPhase(TransferPhase next, int64_t nowMs);
    void ReportProgress(uint32_t done, uint32_t total, uint64_t bytesDone, uint64_t bytesTotal,
                        int64_t nowMs, bool canCancel);
    // Ends the run and tells the listener; must be the last thing a call does.
    void Finish(TransferEnd result, int64_t nowMs);
    // A refusal: nothing was sent, the transfer did not become active and the
    // listener hears nothing; Start returns it and End() keeps it.
    TransferEnd Refuse(const std::string& caption, const std::string& message);
    TransferEnd Refuse(const std::string& caption, Said message);
    // A refusal made elsewhere (its status Refused), kept as this run's.
    TransferEnd Refuse(TransferEnd refused);
    // The end of a run whose link went, with the port's own reason; the
    // caller adds its caption and counts.
    TransferEnd LinkLost(LostAt at, uint32_t address) const;
    void Ignore() { ++ignoredFrames; }

    FrameSender& sender;
    TransferListener& listener;
    bool active = false;
    int64_t deadlineMs = -1;
    int64_t startMs = 0;

private:
    TransferPhase phase = TransferPhase::Idle;
    int64_t phaseStartMs = 0;
    TransferEnd end;
    uint64_t ignoredFrames = 0;
};

// Drives a started transfer to its end on the calling thread: waits for a
// frame up to the transfer's next deadline, hands it in, advances the time.
// `received` sees every frame first (to log it); it may be empty.
using ReceivedFrameHook = std::function<void(const uint8_t* frame, std::size_t count)>;
const TransferEnd& RunToEnd(PacedRun& transfer, FrameSource& source,
                            const ReceivedFrameHook& received = {});

} // namespace varnel
