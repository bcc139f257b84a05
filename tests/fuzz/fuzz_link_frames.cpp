// Arbitrary byte streams from the amplifier: cut into frames by the reader's
// assembler (with arbitrary pauses), then every frame through every decoder
// and the monitor's line formats.
#include "link/frame_assembler.h"
#include "link/frame_codec.h"
#include "link/monitor_log.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace varnel;

namespace {

void DecodeEverything(const uint8_t* frame, std::size_t count) {
    // Decoders only see what arrived: copy into a buffer of exactly that size
    // so the sanitizer catches any read past it.
    std::vector<uint8_t> exact(frame, frame + count);
    const uint8_t* f = exact.data();
    int32_t v;
    int32_t l, r;
    uint8_t a;
    StatusReport status;
    MeterReadings meters;
    uint32_t address;
    DecodeVolumeFrame(f, count, &v);
    DecodeVolumeFrameMdb(f, count, &l, &r);
    DecodeArgument(f, count, &a);
    DecodeStatusFrame(f, count, &status);
    DecodeMeterFrame(f, count, &meters);
    DecodeReadBlockAddress(f, count, &address);
    DecodeFlashError(f, count, &a);
    FrameIsComplete(f, count);
    FormatFrameLine(f, count, monitor::kReceived, "T");
    FormatMeterLine(f, count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FrameAssembler assembler;
    int64_t now = 0;
    // Even bytes are line data; the odd byte after each says how long the
    // line then stays quiet (in steps of 1 ms, so pauses around the 110 ms
    // limit are reached).
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        if (assembler.Push(data[i], now))
            DecodeEverything(assembler.Frame(), assembler.Size());
        now += int64_t(data[i + 1]) * 1000;
        assembler.Expire(now);
    }
    // The raw input as one frame, whatever its length byte says.
    if (size > 0)
        DecodeEverything(data, size);
    return 0;
}
