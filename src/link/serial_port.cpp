/*
 * Runs one thread that turns the bytes of a serial device into frames for other threads to take;
 * writes go out on the caller's thread. A fixed set of buffers circulates from the free list
 * through the reader to the received queue, then to the taker and back. The reader holds
 * deviceLock except while it waits for a buffer or for the port to open, or calls the notifier.
 * Open and Close take deviceLock before writeLock. queueLock guards both lists and the skipped
 * runs, nameLock the name and last error.
 */
#include "link/serial_port.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace varnel {

namespace {

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void SerialPort::Queue::Append(FrameBuffer* b) {
    b->next = nullptr;
    if (tail)
        tail->next = b;
    else
        head = b;
    tail = b;
}

SerialPort::FrameBuffer* SerialPort::Queue::Take() {
    FrameBuffer* b = head;
    if (b) {
        head = b->next;
        // A tail left on the taken buffer would make the next Append link behind it and leave head
        // null, losing the frame.
        if (!head)
            tail = nullptr;
        b->next = nullptr;
    }
    return b;
}

SerialPort::SerialPort() {
    buffers = new FrameBuffer[kBufferCount]();
    for (std::size_t i = 0; i < kBufferCount; ++i)
        freeList.Append(&buffers[i]);
    // Started last, as the reader takes buffers from the list filled above.
    reader = std::thread([this] { Entry(); });
}

SerialPort::~SerialPort() {
    stopping = true;
    isOpen = false;
    device.Wake();
    {
        // Holding each lock while notifying means a waiter has either seen the flags or is already
        // asleep; otherwise it could miss the call and join would hang.
        std::lock_guard<std::mutex> lk(deviceLock);
        stateChanged.notify_all();
    }
    {
        std::lock_guard<std::mutex> q(queueLock);
        queueChanged.notify_all();
    }
    reader.join();
    device.Close();
    delete[] buffers;
}

Result SerialPort::Open(const std::string& name, unsigned speed) {
    if (isOpen)
        Close();
    const std::string full = SerialDevice::FullName(name);
    {
        std::lock_guard<std::mutex> lk(nameLock);
        portName = full;
        lastError.clear();
    }
    baudRate = speed;
    Result opened = Result::Success();
    {
        std::lock_guard<std::mutex> lk(deviceLock);
        std::lock_guard<std::mutex> w(writeLock);
        opened = device.Open(full, speed);
        // Emptied before the opening is published: from then on the reader
        // may queue the new opening's first frame.
        DiscardQueued();
        if (opened) {
            lost = false;
            // The reader can find isOpen true again after a wait; the new number tells it that the
            // port was reopened meanwhile.
            ++openGeneration;
            isOpen = true;
        }
        stateChanged.notify_all();
    }
    if (afterOpen)
        afterOpen();
    if (!opened) {
        std::lock_guard<std::mutex> lk(nameLock);
        lastError = opened.Message();
    }
    return opened;
}

void SerialPort::Close() {
    if (!isOpen)
        return;
    // Cleared before the wake-up: a reader that still saw an open port would go back to waiting
    // with deviceLock held.
    isOpen = false;
    // Pull the reader out of its wait; once it lets go of deviceLock it is out
    // of every device call and will not touch the device again until reopened.
    device.Wake();
    {
        std::lock_guard<std::mutex> lk(deviceLock);
        // A write on another thread finishes with the device first.
        std::lock_guard<std::mutex> w(writeLock);
        device.Close();
    }
    // Also wakes a reader waiting for a free buffer, which then sees the port closed and gives up
    // its frame.
    DiscardQueued();
}

Result SerialPort::Reopen() {
    return Open(GetPortName(), baudRate);
}

std::string SerialPort::GetPortName() const {
    std::lock_guard<std::mutex> lk(nameLock);
    return portName;
}

std::string SerialPort::GetLastError() const {
    std::lock_guard<std::mutex> lk(nameLock);
    return lastError;
}

bool SerialPort::Write(const uint8_t* bytes, std::size_t count) {
    Result sent = Result::Success();
    {
        // Only writeLock is taken: the reader can hold deviceLock for as long as the line is
        // silent, and a write must not wait for that.
        std::lock_guard<std::mutex> w(writeLock);
        if (!isOpen)
            return false;
        std::size_t written = 0;
        sent = device.Write(bytes, count, &written);
        bytesWritten = static_cast<uint32_t>(written);
    }
    if (!sent) {
        {
            std::lock_guard<std::mutex> lk(nameLock);
            lastError = sent.Message();
        }
        // Called after writeLock is released, as Close takes it again and would deadlock.
        Close();
    }
    return sent.Ok();
}

bool SerialPort::IsQueueEmpty() const {
    std::lock_guard<std::mutex> q(queueLock);
    return receivedQueue.head == nullptr;
}

std::size_t SerialPort::QueuedFrames() const {
    std::lock_guard<std::mutex> q(queueLock);
    std::size_t n = 0;
    for (const FrameBuffer* b = receivedQueue.head; b; b = b->next)
        ++n;
    return n;
}

bool SerialPort::TakeFrame(uint8_t* destination, std::size_t capacity, std::size_t* count) {
    return WaitFrame(destination, capacity, count, 0);
}

bool SerialPort::WaitFrame(uint8_t* destination, std::size_t capacity, std::size_t* count,
                           int timeoutMs) {
    FrameBuffer* b;
    {
        std::unique_lock<std::mutex> q(queueLock);
        if (timeoutMs > 0)
            queueChanged.wait_for(q, std::chrono::milliseconds(timeoutMs),
                                  [&] { return receivedQueue.head != nullptr; });
        b = receivedQueue.Take();
        if (b)
            ++framesTaken;
    }
    if (!b) {
        *count = 0;
        return false;
    }
    // The buffer is on neither list here, so it is copied without the lock. A frame longer than
    // the destination is cut: 10 bytes into room for 8 gives a count of 8.
    const std::size_t n = b->count < capacity ? b->count : capacity;
    std::memcpy(destination, b->data, n);
    *count = n;
    {
        std::lock_guard<std::mutex> q(queueLock);
        freeList.Append(b);
    }
    // Takers and a reader short of buffers wait on the same condition, so all are notified; waking
    // one could pick the wrong thread.
    queueChanged.notify_all();
    return true;
}

void SerialPort::SetFrameNotifier(std::function<void()> n, std::function<bool(uint8_t)> wants) {
    auto shared =
        n ? std::make_shared<const Notifier>(Notifier{std::move(n), std::move(wants)}) : nullptr;
    std::lock_guard<std::mutex> lk(notifierLock);
    notifier = std::move(shared);
}

void SerialPort::DiscardQueued() {
    {
        std::lock_guard<std::mutex> q(queueLock);
        while (FrameBuffer* b = receivedQueue.Take()) {
            freeList.Append(b);
            // Discarded frames count as taken, so framesTaken can still catch up with framesQueued
            // and release later skipped runs.
            ++framesTaken;
        }
        skipCount = 0;
    }
    queueChanged.notify_all();
}

bool SerialPort::TakeSkippedRun(SkippedRun* out) {
    std::lock_guard<std::mutex> q(queueLock);
    // A run is held back until the frames queued before it are taken: kept after 5 queued frames,
    // it comes out once framesTaken is 5.
    if (skipCount == 0 || skipReports[skipFirst].afterFrames > framesTaken)
        return false;
    *out = skipReports[skipFirst].run;
    skipFirst = (skipFirst + 1) % kSkipReports;
    --skipCount;
    return true;
}

void SerialPort::KeepSkippedRun(const SkippedRun& run, uint64_t generation) {
    std::lock_guard<std::mutex> q(queueLock);
    if (!isOpen || openGeneration != generation)
        return;
    if (skipCount == kSkipReports) {
        // Nobody has taken them for a while: the count still tells.
        skipReports[(skipFirst + skipCount - 1) % kSkipReports].run.count += run.count;
        return;
    }
    SkipReport& r = skipReports[(skipFirst + skipCount) % kSkipReports];
    r.afterFrames = framesQueued.load();
    r.run = run;
    ++skipCount;
}

void SerialPort::CountSkipped(const FrameAssembler& assembler) {
    skippedBytes = assembler.SkippedBytes();
    skipBursts = assembler.SkipBursts();
}

SerialPort::FrameBuffer* SerialPort::TakeFreeBuffer() {
    // With every buffer waiting on the received queue the reader waits here;
    // the bytes stay in the driver meanwhile, so nothing is lost.
    std::unique_lock<std::mutex> q(queueLock);
    queueChanged.wait(q, [&] { return freeList.head != nullptr || stopping || !isOpen; });
    // Null when the port closed or the object is going away with no buffer free; QueueFrame then
    // drops the frame.
    return freeList.Take();
}

void SerialPort::Entry() {
    FrameAssembler lengthOnly;
    FrameAssembler ampFrames(FrameAssembler::Framing::AmpFrames);
    FrameAssembler* assembler = &lengthOnly;
    uint64_t seenGeneration = 0;
    std::unique_lock<std::mutex> lk(deviceLock);
    while (!stopping) {
        if (!isOpen || lost) {
            assembler->Reset(); // a partial frame does not survive a close
            // A lost device still counts as open, so the reader sleeps here until an Open
            // succeeds.
            stateChanged.wait(lk, [&] { return stopping || (isOpen && !lost); });
            continue;
        }
        if (seenGeneration != openGeneration) {
            seenGeneration = openGeneration;
            assembler->Reset();
            // The framing is chosen once per opening, so a change of ampFraming takes effect at
            // the next one.
            assembler = ampFraming ? &ampFrames : &lengthOnly;
            assembler->Reset();
        }
        ReadOnce(lk, *assembler, seenGeneration);
    }
}

void SerialPort::ReadOnce(std::unique_lock<std::mutex>& lk, FrameAssembler& assembler,
                          uint64_t generation) {
    // Sleep until bytes come, or until a partial frame's silence runs out.
    int timeoutMs = -1;
    // Rounded up to whole milliseconds: 1500 us left gives (1500 + 999) / 1000 = 2. Rounding down
    // would wake the reader before the silence has run out. A negative expiry leaves the wait
    // without limit.
    if (const int64_t expiry = assembler.ExpiryUs(); expiry >= 0)
        timeoutMs = static_cast<int>(std::max<int64_t>(0, (expiry - NowUs() + 999) / 1000));
    ++wakeups;
    switch (device.WaitReadable(timeoutMs)) {
    case SerialDevice::Wait::Woken:
        return;
    case SerialDevice::Wait::Lost:
        // Unplugged: stop touching the device until it is closed or reopened.
        lost = true;
        return;
    case SerialDevice::Wait::Timeout:
        // The silence also ends a burst of skipped bytes.
        assembler.Expire(NowUs());
        if (const SkippedRun* run = assembler.EndedBurst())
            KeepSkippedRun(*run, generation);
        CountSkipped(assembler);
        return;
    case SerialDevice::Wait::Readable:
        break;
    }
    uint8_t chunk[512];
    const long n = device.Read(chunk, sizeof chunk);
    if (n < 0) {
        lost = true;
        return;
    }
    const int64_t now = NowUs();
    for (long i = 0; i < n; ++i) {
        const bool complete = assembler.Push(chunk[i], now);
        // Kept before the frame it led to, which is queued later.
        if (const SkippedRun* run = assembler.EndedBurst())
            KeepSkippedRun(*run, generation);
        // Closed, or closed and opened again, while waiting for a buffer: the
        // rest of the chunk belongs to the old opening.
        if (complete && !QueueFrame(lk, assembler, generation))
            break;
    }
    CountSkipped(assembler);
}

bool SerialPort::QueueFrame(std::unique_lock<std::mutex>& lk, const FrameAssembler& assembler,
                            uint64_t generation) {
    // Close needs deviceLock; holding it through the wait for a buffer would block Close, which
    // may be what ends that wait.
    lk.unlock();
    FrameBuffer* b = TakeFreeBuffer();
    lk.lock();
    // The port may have closed or reopened while unlocked, so the frame is checked against its own
    // opening and, if stale, its buffer is handed back.
    if (!b || !isOpen || openGeneration != generation) {
        if (b) {
            std::lock_guard<std::mutex> q(queueLock);
            freeList.Append(b);
        }
        return false;
    }
    b->count = static_cast<uint32_t>(assembler.Size());
    std::memcpy(b->data, assembler.Frame(), assembler.Size());
    {
        std::lock_guard<std::mutex> q(queueLock);
        receivedQueue.Append(b);
        ++framesQueued;
    }
    queueChanged.notify_all();
    std::shared_ptr<const Notifier> notify;
    {
        std::lock_guard<std::mutex> nl(notifierLock);
        // The copy keeps the notifier alive through the call, even if SetFrameNotifier replaces it
        // meanwhile.
        notify = notifier;
    }
    // A one-byte frame has no second byte, so the filter is asked about 0; without a filter the
    // notifier is called for each frame.
    const uint8_t command = assembler.Size() > 1 ? assembler.Frame()[1] : 0;
    if (notify && (!notify->wants || notify->wants(command))) {
        // Outside every lock: the notifier may close or reopen the port.
        lk.unlock();
        notify->call();
        lk.lock();
    }
    return true;
}

} // namespace varnel
