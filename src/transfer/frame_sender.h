// How a blocking caller takes frames and time off the link (varnelctl, the
// tests); the link port stands behind it. FrameSender, how a transfer puts
// frames on the link, is the link's.
#pragma once

#include "link/frame_sender.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

// Where a blocking driver waits for frames and reads the time.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The next received frame within `timeoutMs` (0: only one already there).
    virtual bool WaitFrame(uint8_t* frame, std::size_t capacity, std::size_t* count,
                           int timeoutMs) = 0;
    virtual int64_t NowMs() = 0;
};

class SerialFrameSource : public FrameSource {
public:
    explicit SerialFrameSource(SerialPort& port);
    bool WaitFrame(uint8_t* frame, std::size_t capacity, std::size_t* count,
                   int timeoutMs) override;
    int64_t NowMs() override;

private:
    SerialPort& port;
    std::chrono::steady_clock::time_point start;
};

} // namespace varnel
