// Builds the frames the live link sends and writes them on its port.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnel {

class LinkPort;

class FrameWriter {
public:
    explicit FrameWriter(LinkPort& port) : port(port) {}

    // Each builder returns false without building or writing when the port
    // is closed. When `buffer` is given (room for the frame), the frame is
    // built there so the caller can log it.
    bool SendVolume(int32_t leftMdb, int32_t rightMdb, uint8_t* buffer = nullptr);
    bool SendMute(bool flag, uint8_t* buffer = nullptr);
    bool SendNFlag(bool flag, uint8_t* buffer = nullptr);
    bool SendCommand(uint8_t* buffer, uint8_t command, uint8_t argument);
    // Writes a frame built elsewhere (a transfer's).
    bool SendFrame(const uint8_t* frame, std::size_t count);

private:
    LinkPort& port;
};

} // namespace varnel
