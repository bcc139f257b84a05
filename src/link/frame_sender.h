// How a transfer puts frames on the link. The live link's port stands behind
// it (lent by the link session while a transfer runs, or varnelctl's own
// port); tests put a recorder or a port on a simulated amplifier there.
#pragma once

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
    // A run holds the port from its start to its end: `holder` names it
    // (a window title) to whoever asks to close or reopen the port
    // meanwhile, and `wholeLink` keeps the link's own frames off the line
    // (a firmware command). A sender nobody else shares ignores both.
    virtual void Hold(const char* holder, bool wholeLink) {
        (void)holder;
        (void)wholeLink;
    }
    virtual void Release() {}
};

// A port of one's own: varnelctl's, or a test's.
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

} // namespace varnel
