// What the link session needs of its port: open, close and reopen it, write
// on it, take the frames its reader cut and the bursts of bytes it skipped,
// and say why it failed. SerialPort is the program's; a test where the wire
// is not the point puts a port of its own there.
#pragma once

#include "common/result.h"
#include "link/frame_assembler.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace varnel {

class LinkPort {
public:
    virtual ~LinkPort() = default;

    virtual Result Open(const std::string& name, unsigned speed) = 0;
    virtual void Close() = 0;
    // Opens the last name at the last speed again.
    virtual Result Reopen() = 0;
    virtual bool IsOpen() const = 0;
    // Open, but the device went away (unplugged).
    virtual bool IsLost() const = 0;
    // Counts the openings: a frame or a state belongs to one of them.
    virtual uint64_t OpenGeneration() const = 0;
    // The name last opened or tried, its speed, and why the last open or
    // write failed.
    virtual std::string GetPortName() const = 0;
    virtual unsigned GetBaudRate() const = 0;
    virtual std::string GetLastError() const = 0;

    // Writes every byte; false (and the port closed when the device is
    // gone) when it could not.
    virtual bool Write(const uint8_t* bytes, std::size_t count) = 0;

    virtual bool IsQueueEmpty() const = 0;
    virtual std::size_t QueuedFrames() const = 0;
    virtual bool TakeFrame(uint8_t* destination, std::size_t capacity, std::size_t* count) = 0;
    // The oldest burst of skipped bytes not yet taken, in its place among the frames.
    virtual bool TakeSkippedRun(SkippedRun* out) = 0;
    virtual uint64_t SkippedBytes() const = 0;
    virtual uint64_t SkipBursts() const = 0;
    virtual uint64_t FramesQueued() const = 0;

    // Skip starts that cannot be one of the amplifier's frames.
    virtual void SetAmpFraming(bool on) = 0;
    // Called (from the reader's thread) after a frame was queued, for the
    // commands `notifies` accepts (all when empty).
    virtual void SetFrameNotifier(std::function<void()> notifier,
                                  std::function<bool(uint8_t command)> notifies = {}) = 0;
};

} // namespace varnel
