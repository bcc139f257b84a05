// How a transfer puts frames on the link, and how a blocking caller takes
// frames and time off it. The live link's serial port stands behind both;
// tests put a recorder or a port on a simulated amplifier there.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

class SerialPort;

class FrameSender {
public:
    virtual ~FrameSender() = default;
    virtual bool IsOpen() const = 0;
    // Writes one whole frame; false when the port is closed or the write failed.
    virtual bool SendFrame(const uint8_t* frame, std::size_t count) = 0;
    // Line speed in baud, for the time-outs; 0 when unknown.
    virtual unsigned LineSpeed() const = 0;
    // Why the last write failed, for the user; empty when unknown.
    virtual std::string LastError() const { return {}; }
};

// The live link: the link port of the port manager, or varnelctl's port.
class SerialPortSender : public FrameSender {
public:
    explicit SerialPortSender(SerialPort& port) : port(port) {}
    bool IsOpen() const override;
    bool SendFrame(const uint8_t* frame, std::size_t count) override;
    unsigned LineSpeed() const override;
    std::string LastError() const override;

private:
    SerialPort& port;
};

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
