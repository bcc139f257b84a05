#include "link/serial_port.h"

#include <chrono>
#include <cstring>

namespace varnel {

using Clock = std::chrono::steady_clock;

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
    reader = std::thread([this] { Entry(); });
}

SerialPort::~SerialPort() {
    stopping = true;
    isOpen = false;
    device.Wake();
    {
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

bool SerialPort::Open(const std::string& name, unsigned speed) {
    if (isOpen)
        Close();
    const std::string full = SerialDevice::FullName(name);
    {
        std::lock_guard<std::mutex> lk(nameLock);
        portName = full;
        lastError.clear();
    }
    baudRate = speed;
    std::string error;
    bool ok;
    {
        std::lock_guard<std::mutex> lk(deviceLock);
        ok = device.Open(full, speed, &error);
        if (ok) {
            lost = false;
            ++openGeneration;
            isOpen = true;
        }
        stateChanged.notify_all();
    }
    DiscardQueued();
    if (!ok) {
        std::lock_guard<std::mutex> lk(nameLock);
        lastError = error;
    }
    return ok;
}

void SerialPort::Close() {
    if (!isOpen)
        return;
    isOpen = false;
    // Pull the reader out of its wait; once it lets go of deviceLock it is out
    // of every device call and will not touch the device again until reopened.
    device.Wake();
    {
        std::lock_guard<std::mutex> lk(deviceLock);
        device.Close();
    }
    DiscardQueued();
}

bool SerialPort::Reopen() { return Open(GetPortName(), baudRate); }

std::string SerialPort::GetPortName() const {
    std::lock_guard<std::mutex> lk(nameLock);
    return portName;
}

std::string SerialPort::GetLastError() const {
    std::lock_guard<std::mutex> lk(nameLock);
    return lastError;
}

bool SerialPort::Write(const uint8_t* bytes, std::size_t count) {
    if (!isOpen)
        return false;
    std::size_t written = 0;
    std::string error;
    const bool ok = device.Write(bytes, count, &written, &error);
    bytesWritten = static_cast<uint32_t>(written);
    if (!ok) {
        {
            std::lock_guard<std::mutex> lk(nameLock);
            lastError = error;
        }
        Close();
    }
    return ok;
}

bool SerialPort::IsQueueEmpty() const {
    std::lock_guard<std::mutex> q(queueLock);
    return receivedQueue.head == nullptr;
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
    }
    if (!b) {
        *count = 0;
        return false;
    }
    const std::size_t n = b->count < capacity ? b->count : capacity;
    std::memcpy(destination, b->data, n);
    *count = n;
    {
        std::lock_guard<std::mutex> q(queueLock);
        freeList.Append(b);
    }
    queueChanged.notify_all();
    return true;
}

void SerialPort::SetFrameNotifier(std::function<void()> n) {
    std::lock_guard<std::mutex> lk(notifierLock);
    notifier = std::move(n);
}

void SerialPort::DiscardQueued() {
    {
        std::lock_guard<std::mutex> q(queueLock);
        while (FrameBuffer* b = receivedQueue.Take())
            freeList.Append(b);
    }
    queueChanged.notify_all();
}

SerialPort::FrameBuffer* SerialPort::TakeFreeBuffer() {
    // With every buffer waiting on the received queue the reader waits here;
    // the bytes stay in the driver meanwhile, so nothing is lost.
    std::unique_lock<std::mutex> q(queueLock);
    queueChanged.wait(q, [&] { return freeList.head != nullptr || stopping || !isOpen; });
    return freeList.Take();
}

void SerialPort::Entry() {
    FrameBuffer* filling = nullptr;
    std::size_t index = 0;
    uint64_t seenGeneration = 0;
    Clock::time_point lastByte = Clock::now();
    uint8_t chunk[512];

    std::unique_lock<std::mutex> lk(deviceLock);
    while (!stopping) {
        if (!isOpen || lost) {
            index = 0; // a partial frame does not survive a close
            stateChanged.wait(lk, [&] { return stopping || (isOpen && !lost); });
            continue;
        }
        if (seenGeneration != openGeneration) {
            seenGeneration = openGeneration;
            index = 0;
        }
        if (!filling) {
            lk.unlock();
            filling = TakeFreeBuffer();
            lk.lock();
            continue;
        }

        int timeout = -1;
        if (index > 0) {
            const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  Clock::now() - lastByte)
                                  .count();
            timeout = idle >= kSilenceDropMs ? 0 : int(kSilenceDropMs - idle);
        }
        ++wakeups;
        const SerialDevice::Wait w = device.WaitReadable(timeout);
        if (w == SerialDevice::Wait::Woken)
            continue;
        if (w == SerialDevice::Wait::Lost) {
            // Unplugged: stop touching the device until it is closed or
            // reopened. The next write fails and closes the port.
            lost = true;
            continue;
        }
        if (w == SerialDevice::Wait::Timeout) {
            if (index > 0 && Clock::now() - lastByte >= std::chrono::milliseconds(kSilenceDropMs))
                index = 0;
            continue;
        }
        const long n = device.Read(chunk, sizeof chunk);
        if (n < 0) {
            lost = true;
            continue;
        }
        if (n == 0)
            continue;
        const auto now = Clock::now();
        if (index > 0 && now - lastByte >= std::chrono::milliseconds(kSilenceDropMs))
            index = 0;
        lastByte = now;

        for (long i = 0; i < n; ++i) {
            filling->data[index++] = chunk[i];
            if (index > 1 && index == filling->data[0]) {
                filling->count = static_cast<uint32_t>(index);
                {
                    std::lock_guard<std::mutex> q(queueLock);
                    receivedQueue.Append(filling);
                }
                queueChanged.notify_all();
                filling = nullptr;
                index = 0;
                {
                    std::lock_guard<std::mutex> nl(notifierLock);
                    if (notifier)
                        notifier();
                }
                if (i + 1 < n) {
                    lk.unlock();
                    filling = TakeFreeBuffer();
                    lk.lock();
                    if (!filling || !isOpen)
                        break; // closed while waiting: the rest is discarded anyway
                }
            } else if (index >= kFrameDataSize) {
                // No frame is this long: whatever this was, it is not a frame.
                index = 0;
            }
        }
    }
    if (filling) {
        std::lock_guard<std::mutex> q(queueLock);
        freeList.Append(filling);
    }
}

} // namespace varnel
