// Arbitrary byte streams from the amplifier: cut into frames by the reader's
// assembler (with arbitrary pauses), by length alone and as the PC's reader
// does, then every frame through every decoder and the monitor's line
// formats. The PC's reader must never deliver a frame the amplifier could
// not have sent.
#include "link/frame_assembler.h"
#include "link/frame_codec.h"
#include "link/monitor_log.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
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

void Take(FrameAssembler& assembler, bool complete) {
    if (complete) {
        const uint8_t* f = assembler.Frame();
        const std::size_t n = assembler.Size();
        if (assembler.FramingMode() == FrameAssembler::Framing::AmpFrames &&
            (n != f[0] || !IsAmpFrameStart(f[0], f[1])))
            __builtin_trap();
        DecodeEverything(f, n);
    }
    if (const SkippedRun* run = assembler.EndedBurst())
        FormatSkippedText(run->count, run->shown, run->shownCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FrameAssembler lengthOnly;
    FrameAssembler ampFrames(FrameAssembler::Framing::AmpFrames);
    int64_t now = 0;
    // Even bytes are line data; the odd byte after each says how long the
    // line then stays quiet (in steps of 1 ms, so pauses around the 110 ms
    // limit are reached).
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        for (FrameAssembler* assembler : {&lengthOnly, &ampFrames})
            Take(*assembler, assembler->Push(data[i], now));
        now += int64_t(data[i + 1]) * 1000;
        for (FrameAssembler* assembler : {&lengthOnly, &ampFrames}) {
            assembler->Expire(now);
            Take(*assembler, false);
        }
    }
    // The raw input as one frame, whatever its length byte says.
    if (size > 0)
        DecodeEverything(data, size);
    return 0;
}
