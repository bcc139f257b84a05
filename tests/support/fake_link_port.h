// A link port with no wire behind it, for link tests where the wire is not
// the point: it opens the names a test says are there, hands over the frames
// a test gives it as if its reader had cut them, and keeps what is written.
#pragma once

#include "link/link_port.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace varnel::test {

class FakeLinkPort final : public LinkPort {
public:
    using Bytes = std::vector<uint8_t>;

    std::set<std::string> present; // the names that open
    std::vector<Bytes> written;    // every write, in order

    // A frame from the amplifier, queued as the reader would queue it.
    void Deliver(const Bytes& frame) {
        if (!open)
            return;
        queue.push_back(frame);
        ++queued;
        if (notifier)
            notifier();
    }
    // The device goes away under the open port.
    void Unplug() { lost = true; }

    Result Open(const std::string& portName, unsigned speed) override {
        Close();
        name = portName;
        baud = speed;
        if (!present.count(portName)) {
            lastError = "Cannot open " + portName + ": no such port.";
            return Result::Failure(lastError);
        }
        open = true;
        ++generation;
        return Result::Success();
    }
    void Close() override {
        open = false;
        lost = false;
        queue.clear();
    }
    Result Reopen() override { return Open(name, baud); }
    bool IsOpen() const override { return open; }
    bool IsLost() const override { return open && lost; }
    uint64_t OpenGeneration() const override { return generation; }
    std::string GetPortName() const override { return name; }
    unsigned GetBaudRate() const override { return baud; }
    std::string GetLastError() const override { return lastError; }

    bool Write(const uint8_t* bytes, std::size_t count) override {
        if (!open)
            return false;
        written.emplace_back(bytes, bytes + count);
        return true;
    }

    bool IsQueueEmpty() const override { return queue.empty(); }
    std::size_t QueuedFrames() const override { return queue.size(); }
    bool TakeFrame(uint8_t* destination, std::size_t capacity, std::size_t* count) override {
        if (queue.empty() || queue.front().size() > capacity)
            return false;
        const Bytes frame = queue.front();
        queue.pop_front();
        std::copy(frame.begin(), frame.end(), destination);
        *count = frame.size();
        return true;
    }
    bool TakeSkippedRun(SkippedRun*) override { return false; }
    uint64_t SkippedBytes() const override { return 0; }
    uint64_t SkipBursts() const override { return 0; }
    uint64_t FramesQueued() const override { return queued; }

    void SetAmpFraming(bool) override {}
    void SetFrameNotifier(std::function<void()> notify,
                          std::function<bool(uint8_t)> = {}) override {
        notifier = std::move(notify);
    }

private:
    std::string name;
    unsigned baud = 0;
    std::string lastError;
    bool open = false;
    bool lost = false;
    uint64_t generation = 0;
    uint64_t queued = 0;
    std::deque<Bytes> queue;
    std::function<void()> notifier;
};

} // namespace varnel::test
