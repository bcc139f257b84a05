// One serial port with its own reader thread.
//
// The reader cuts the byte stream into frames by their leading length byte and
// queues each complete frame for the GUI thread. A partial frame is dropped
// after 110 ms without a byte, and one that would pass 264 bytes is dropped
// when it gets there. The link port also skips starts that cannot be one of
// the amplifier's frames (SetAmpFraming) and keeps the skipped bursts for the
// monitor. Frame buffers are allocated once and only circulate between the
// free list and the received queue.
#pragma once

#include "common/result.h"
#include "link/frame_assembler.h"
#include "link/link_port.h"
#include "link/serial_device.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace varnel {

class SerialPort final : public LinkPort {
public:
    static constexpr std::size_t kBufferCount = 256;
    static constexpr std::size_t kFrameDataSize = 264;

    SerialPort();
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens `name` ("ttyUSB0", "/dev/ttyUSB0", "ttyUSB0:") exclusively at `speed`.
    // Closes first if open. Queued frames are discarded either way. The name
    // and speed are kept even when the open fails, for a later Reopen.
    Result Open(const std::string& name, unsigned speed) override;
    // Does nothing (and does not wait) when the port is not open.
    void Close() override;
    Result Reopen() override;

    bool IsOpen() const override { return isOpen.load(); }
    // Open, but the device has gone away (unplugged); writes will fail.
    bool IsLost() const override { return isOpen.load() && lost.load(); }
    // Counts successful opens: tells a fresh opening from the one before.
    uint64_t OpenGeneration() const override { return openGeneration.load(); }
    std::string GetPortName() const override;
    unsigned GetBaudRate() const override { return baudRate; }
    // Text of the last failed open or write, for the user: after a write
    // failed and closed the port, this says why.
    std::string GetLastError() const override;

    // Writes and waits until the bytes have left; closes the port on failure.
    // Any thread may write; a close or open on another thread waits for the
    // write to finish with the device.
    bool Write(const uint8_t* bytes, std::size_t count) override;
    uint32_t GetBytesWritten() const { return bytesWritten; }

    bool IsQueueEmpty() const override;
    std::size_t QueuedFrames() const override;
    // Takes the oldest frame; copies at most `capacity` bytes.
    bool TakeFrame(uint8_t* destination, std::size_t capacity, std::size_t* count) override;
    // As TakeFrame, but waits up to `timeoutMs` for a frame to arrive.
    bool WaitFrame(uint8_t* destination, std::size_t capacity, std::size_t* count, int timeoutMs);

    // Called on the reader thread, outside any lock, after a frame is queued.
    // Keep it short and thread-safe (post to the GUI thread). With
    // `notifiedCommand`, only frames whose command byte it accepts call it;
    // the others wait in the queue for the owner's own polling.
    void SetFrameNotifier(std::function<void()> notifier,
                          std::function<bool(uint8_t command)> notifiedCommand = {}) override;

    // Frames from the amplifier only: a start whose command byte is not one
    // of its answers, or whose length does not fit it, is skipped a byte at a
    // time (FrameAssembler::Framing::AmpFrames). Off by default, where any
    // length byte starts a frame. Takes effect at the next Open.
    void SetAmpFraming(bool on) override { ampFraming = on; }
    // Since construction: bytes the reader skipped in search of a frame
    // start, the bursts they came in, and the frames it queued. Any thread.
    uint64_t SkippedBytes() const override { return skippedBytes.load(); }
    uint64_t SkipBursts() const override { return skipBursts.load(); }
    uint64_t FramesQueued() const override { return framesQueued.load(); }
    // The oldest burst of skipped bytes not yet taken, once every frame that
    // arrived before it has been taken, so a caller logging both keeps them
    // in the order they came. Bursts go with the queued frames at a close or
    // an open.
    bool TakeSkippedRun(SkippedRun* out) override;

    // How often the reader thread has woken up since construction (benchmarks).
    uint64_t ReaderWakeups() const { return wakeups.load(); }

    // Runs at the end of every Open, once the opening is published (tests
    // that need a frame to arrive just then).
    void SetAfterOpen(std::function<void()> hook) { afterOpen = std::move(hook); }

private:
    struct FrameBuffer {
        FrameBuffer* next = nullptr;
        uint32_t count = 0;
        uint8_t data[kFrameDataSize] = {};
    };
    struct Queue {
        FrameBuffer* head = nullptr;
        FrameBuffer* tail = nullptr;
        void Append(FrameBuffer* b);
        FrameBuffer* Take();
    };

    void Entry();
    // One wait on the device and the bytes it brought, cut into frames.
    void ReadOnce(std::unique_lock<std::mutex>& lk, FrameAssembler& assembler, uint64_t generation);
    // Queues the assembled frame once a buffer is free; false when the port
    // was closed or reopened meanwhile (the frame is then dropped).
    bool QueueFrame(std::unique_lock<std::mutex>& lk, const FrameAssembler& assembler,
                    uint64_t generation);
    FrameBuffer* TakeFreeBuffer();
    void DiscardQueued();
    // Keeps a burst the assembler just ended for TakeSkippedRun.
    void KeepSkippedRun(const SkippedRun& run, uint64_t generation);
    void CountSkipped(const FrameAssembler& assembler);

    SerialDevice device;
    std::string portName;
    unsigned baudRate = 0;
    uint32_t bytesWritten = 0;
    std::string lastError;
    mutable std::mutex nameLock; // portName and lastError, read from any thread

    FrameBuffer* buffers = nullptr; // all kBufferCount, allocated once
    mutable std::mutex queueLock;
    std::condition_variable queueChanged; // a frame queued or a buffer freed
    Queue receivedQueue;
    Queue freeList;
    // Skipped bursts waiting for the monitor, in a fixed ring (the reader
    // allocates nothing); when it is full the newest takes the counts of
    // later ones. Each waits until `afterFrames` frames have been taken.
    struct SkipReport {
        uint64_t afterFrames = 0;
        SkippedRun run;
    };
    static constexpr std::size_t kSkipReports = 16;
    SkipReport skipReports[kSkipReports];
    std::size_t skipFirst = 0;
    std::size_t skipCount = 0;
    uint64_t framesTaken = 0; // taken or discarded; guarded by queueLock
    std::atomic<uint64_t> framesQueued{0};
    std::atomic<uint64_t> skippedBytes{0};
    std::atomic<uint64_t> skipBursts{0};
    std::atomic<bool> ampFraming{false};

    // Open/close hand-shake with the reader: the reader holds deviceLock while
    // it is inside any call on the device, so Close can release the device
    // only once the reader is out.
    std::mutex deviceLock;
    std::condition_variable stateChanged;
    std::atomic<bool> isOpen{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> lost{false}; // the device went away under the reader
    std::atomic<uint64_t> openGeneration{0};

    // Held while the device is written; Open and Close take it after
    // deviceLock. Never held while waiting for deviceLock.
    std::mutex writeLock;

    struct Notifier {
        std::function<void()> call;
        std::function<bool(uint8_t)> wants;
    };
    std::mutex notifierLock;
    std::shared_ptr<const Notifier> notifier;
    std::function<void()> afterOpen;
    std::atomic<uint64_t> wakeups{0};
    std::thread reader;
};

} // namespace varnel
