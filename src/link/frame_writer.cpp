#include "link/frame_writer.h"

#include "link/frame_codec.h"
#include "link/link_port.h"

namespace varnel {

namespace {

// Builds a frame of at most N bytes into the caller's buffer when given (so
// it can be logged), else into one of its own, and writes it on `port`.
// Nothing is built while the port is closed.
template <std::size_t N, typename Build>
bool BuildAndWrite(LinkPort& port, uint8_t* buffer, Build build) {
    if (!port.IsOpen())
        return false;
    uint8_t own[N];
    uint8_t* frame = buffer ? buffer : own;
    return port.Write(frame, build(frame));
}

} // namespace

bool FrameWriter::SendVolume(int32_t leftMdb, int32_t rightMdb, uint8_t* buffer) {
    return BuildAndWrite<kVolumeFrameLength>(
        port, buffer, [&](uint8_t* f) { return BuildVolumeFrame(f, leftMdb, rightMdb); });
}

bool FrameWriter::SendMute(bool flag, uint8_t* buffer) {
    return BuildAndWrite<kShortFrameLength>(
        port, buffer, [&](uint8_t* f) { return BuildFlagFrame(f, cmd::Mute, flag); });
}

bool FrameWriter::SendNFlag(bool flag, uint8_t* buffer) {
    return BuildAndWrite<kShortFrameLength>(
        port, buffer, [&](uint8_t* f) { return BuildFlagFrame(f, cmd::NFlag, flag); });
}

bool FrameWriter::SendCommand(uint8_t* buffer, uint8_t command, uint8_t argument) {
    return BuildAndWrite<kShortFrameLength>(
        port, buffer, [&](uint8_t* f) { return BuildShortFrame(f, command, argument); });
}

bool FrameWriter::SendFrame(const uint8_t* frame, std::size_t count) {
    return port.IsOpen() && port.Write(frame, count);
}

} // namespace varnel
