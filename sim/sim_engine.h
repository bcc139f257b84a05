// The simulated amplifier on its serial line, without the line itself: the
// receive path (line-rate pacing, framing, dispatch to the device), the
// answers with their device times, meter frames, the knob, and the faults it
// can be told to commit. Driven by a clock in microseconds that the caller
// passes in, so the same code runs on a pseudo-terminal, in a test or in a
// fuzzer. Not thread-safe: the owner serialises calls.
#pragma once

#include "link/frame_assembler.h"
#include "meter_signal.h"
#include "sim_device.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace varnel {

class SimEngine {
public:
    // Frames read ahead of the emulated line, and answers waiting to go out,
    // are bounded: past these the engine stops taking input, so a PC that
    // floods it meets back-pressure instead of growing the simulator.
    static constexpr std::size_t kMaxRxPending = 4096;
    static constexpr std::size_t kMaxBacklogBytes = 16384;
    // Meter frames are skipped, as a busy device would, past this backlog.
    static constexpr std::size_t kMeterBacklogBytes = 1024;
    // Received frames kept for RecentFrames().
    static constexpr std::size_t kHistoryFrames = 8192;
    // After a client opens the port, frames it did not ask for wait until it
    // has sent a frame or this long has passed, so they do not land in the
    // middle of its open-time purge and leave it with half a frame.
    static constexpr int64_t kQuietAfterOpenUs = 250000;
    static constexpr int64_t kKnobStepUs = 250000;
    // Bytes of a long frame reach the PC in batches at most this far apart;
    // the last byte of a frame is always on time.
    static constexpr int64_t kTxBatchUs = 1000;
    static constexpr int64_t kNever = INT64_MAX;

    // (time, true for a frame sent to the PC, bytes as on the wire)
    using FrameSink = std::function<void(int64_t us, bool tx, const uint8_t* bytes, std::size_t)>;

    struct Stats {
        uint64_t framesReceived = 0;
        uint64_t framesSent = 0;
        uint64_t requests = 0;        // frames that ask for an answer
        uint64_t answersDropped = 0;  // by the drop-every fault
        uint64_t framesCorrupted = 0; // by the corrupt-every fault
        uint64_t framesSilenced = 0;  // not sent while silent or with nobody listening
        uint64_t meterFramesSkipped = 0;
        uint64_t partialsDropped = 0;
    };

    explicit SimEngine(uint32_t seed = 1);

    SimDevice& Device() { return device; }
    const SimDevice& Device() const { return device; }
    void SetFrameSink(FrameSink sink) { frameSink = std::move(sink); }

    // 0 sends everything at once; otherwise every byte takes 10 / baud s.
    void SetBaud(unsigned baud);
    unsigned Baud() const { return baud; }
    void SetMeterRate(int perSecond);
    int MeterRate() const { return meterRate; }
    void SetSilent(bool on) { silent = on; }
    bool Silent() const { return silent; }
    // Goes silent at this engine time; -1 never.
    void SetSilentAtUs(int64_t us) { silentAtUs = us; }
    // No answer to every n-th request (0: answer all).
    void SetDropEvery(unsigned n) { dropEvery = n; }
    unsigned DropEvery() const { return dropEvery; }
    // A flipped or a stray byte in every n-th frame sent (0: none).
    void SetCorruptEvery(unsigned n) { corruptEvery = n; }
    unsigned CorruptEvery() const { return corruptEvery; }
    void SetDemoKnob(bool on) { demoKnob = on; }
    bool DemoKnob() const { return demoKnob; }

    // A client opened or closed the other end of the line.
    void ClientOpened(int64_t nowUs);
    void ClientClosed();
    bool ClientPresent() const { return present; }

    // How many more bytes Receive takes now.
    std::size_t RxRoom() const;
    // Bytes from the PC, read from the line at `nowUs`.
    void Receive(const uint8_t* bytes, std::size_t count, int64_t nowUs);
    // Does everything that is due by `nowUs`.
    void Advance(int64_t nowUs);
    // Appends the bytes that have left the emulated line by `nowUs`.
    void TakeTransmit(int64_t nowUs, std::vector<uint8_t>* out);
    // When Advance or TakeTransmit next has something to do; kNever if nothing.
    // With `transmitBlocked` (the line cannot take bytes now) the bytes due to
    // be taken do not count: the owner waits for the line instead.
    int64_t NextEventUs(bool transmitBlocked = false) const;

    // The amplifier's own knob and mute button: changes its state and tells
    // the PC with a 'V' or 'M' frame.
    void TurnKnob(int32_t mdb, int64_t nowUs);
    void PressMute(bool on, int64_t nowUs);

    const Stats& Statistics() const { return stats; }
    // Bytes of answers and frames waiting to go out, on the line included.
    std::size_t BacklogBytes() const { return Backlog(); }
    const std::deque<std::vector<uint8_t>>& RecentFrames() const { return history; }

private:
    // A frame and its time: for an answer, when it is due to go out; for a
    // frame from the PC, when its last byte has arrived.
    struct TimedFrame {
        int64_t atUs;
        std::vector<uint8_t> bytes;
    };
    struct LineByte {
        uint8_t byte;
        int64_t atUs;       // fully sent on the emulated line
        int64_t frameEndUs; // when the last byte of its frame is
    };
    // One direction of the paced line. Byte times are counted from the start
    // of a run of back-to-back bytes, not added up byte by byte, so a byte
    // time that is not a whole microsecond (43.4 us at 230400 baud) gathers
    // no rounding error along a frame.
    class LineClock {
    public:
        // When a byte handed over at `readyUs` has fully crossed the line.
        int64_t Next(int64_t readyUs, unsigned baud);
        // The line is idle from `nowUs`, or from the end of the current run
        // before the rate changes.
        void Restart(int64_t nowUs) { runStartUs = nowUs, runBytes = 0; }
        int64_t EndUs(unsigned baud) const;

    private:
        int64_t runStartUs = 0;
        int64_t runBytes = 0;
    };

    // atUs: when its last byte arrived on the line; nowUs: when it is handled.
    void OnFrame(const uint8_t* frame, std::size_t count, int64_t atUs, int64_t nowUs);
    void Queue(int64_t dueUs, const uint8_t* bytes, std::size_t count);
    void PutOnLine(TimedFrame& frame, int64_t nowUs);
    void Corrupt(std::vector<uint8_t>& bytes);
    bool MaySpeakUnasked(int64_t nowUs) const;
    void KnobStep(int64_t nowUs);
    std::size_t Backlog() const { return queuedBytes + txLine.size(); }
    bool InputHeld() const { return Backlog() >= kMaxBacklogBytes; }
    uint32_t Random();

    SimDevice device;
    FrameAssembler assembler;
    MeterSignal meter;
    FrameSink frameSink;
    Stats stats;
    std::deque<std::vector<uint8_t>> history;

    unsigned baud = 0;
    int meterRate = 20;
    bool silent = false;
    int64_t silentAtUs = -1;
    unsigned dropEvery = 0;
    unsigned corruptEvery = 0;
    bool demoKnob = false;

    bool present = false;
    bool heardSinceOpen = false;
    int64_t quietUntilUs = 0;
    int64_t nextMeterUs = 0;
    int64_t lastMeterUs = 0;
    int64_t nextKnobUs = 0;
    unsigned knobStep = 0;
    int64_t busyUntilUs = 0;
    LineClock rxClock;
    LineClock txClock;

    // Frames are cut from the bytes as they are read, each stamped with the
    // time its last byte arrives on the emulated line; the device takes it
    // then. So the device thread wakes once a frame, not once a byte.
    std::deque<TimedFrame> rxFrames;
    std::size_t rxFrameBytes = 0;
    std::deque<TimedFrame> queue; // ordered by due time
    std::size_t queuedBytes = 0;
    std::deque<LineByte> txLine;
    uint64_t rng;
};

} // namespace varnel
