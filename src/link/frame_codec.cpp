#include "link/frame_codec.h"

#include <cstring>

namespace varnel {

void PutU32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

void PutU24(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 16);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value);
}

uint32_t GetU32(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}

uint32_t GetU24(const uint8_t* at) {
    return (uint32_t(at[0]) << 16) | (uint32_t(at[1]) << 8) | at[2];
}

std::size_t BuildVolumeFrame(uint8_t* out, int32_t leftMdb, int32_t rightMdb) {
    out[0] = kVolumeFrameLength;
    out[1] = cmd::Volume;
    PutU32(out + 2, static_cast<uint32_t>(leftMdb + kVolumeWireOffset));
    PutU32(out + 6, static_cast<uint32_t>(rightMdb + kVolumeWireOffset));
    return kVolumeFrameLength;
}

std::size_t BuildShortFrame(uint8_t* out, uint8_t command, uint8_t argument) {
    out[0] = kShortFrameLength;
    out[1] = command;
    out[2] = argument;
    return kShortFrameLength;
}

std::size_t BuildFlagFrame(uint8_t* out, uint8_t command, bool flag) {
    return BuildShortFrame(out, command, flag ? 1 : 0);
}

std::size_t BuildReadBlockFrame(uint8_t* out, uint32_t address) {
    out[0] = kReadBlockFrameLength;
    out[1] = cmd::ReadBlock;
    out[2] = 0;
    PutU24(out + 3, address);
    return kReadBlockFrameLength;
}

std::size_t BuildWriteBlockFrame(uint8_t* out, uint32_t address, const uint8_t* block) {
    out[0] = kWriteBlockFrameLength;
    out[1] = cmd::WriteBlock;
    out[2] = 0;
    PutU24(out + 3, address);
    std::memcpy(out + 6, block, kBlockSize);
    return kWriteBlockFrameLength;
}

std::size_t BuildEraseFrame(uint8_t* out, uint32_t imageSize, uint8_t sectorCount, bool eraseOnly) {
    out[0] = kEraseFrameLength;
    out[1] = cmd::Erase;
    PutU32(out + 2, imageSize);
    out[6] = sectorCount;
    out[7] = eraseOnly ? 1 : 0;
    out[8] = 0;
    out[9] = 0;
    return kEraseFrameLength;
}

std::size_t BuildFirmwareBlockFrame(uint8_t* out, uint32_t offset, const uint8_t* block) {
    out[0] = kFirmwareBlockFrameLength;
    out[1] = cmd::FirmwareBlock;
    PutU32(out + 2, offset);
    std::memcpy(out + 6, block, kBlockSize);
    return kFirmwareBlockFrameLength;
}

std::size_t BuildStatusFrame(uint8_t* out, std::size_t length, int32_t volumeMdb, bool muted,
                             uint8_t nFlag) {
    if (length < kStatusFrameMinLength)
        length = kStatusFrameMinLength;
    if (length > 255)
        length = 255;
    std::memset(out, 0, length);
    out[0] = static_cast<uint8_t>(length);
    out[1] = cmd::Status;
    const uint32_t v = static_cast<uint32_t>(volumeMdb);
    out[6] = static_cast<uint8_t>(v);
    out[7] = static_cast<uint8_t>(v >> 8);
    out[8] = static_cast<uint8_t>(v >> 16);
    out[9] = static_cast<uint8_t>(v >> 24);
    out[22] = muted ? 1 : 0;
    out[25] = nFlag;
    return length;
}

std::size_t BuildMeterFrame(uint8_t* out, const MeterReadings& readings) {
    out[0] = kMeterFrameMinLength;
    out[1] = cmd::Meter;
    PutU32(out + 2, static_cast<uint32_t>(readings.rightVu));
    PutU32(out + 6, static_cast<uint32_t>(readings.leftVu));
    PutU32(out + 10, static_cast<uint32_t>(readings.rightPeak));
    PutU32(out + 14, static_cast<uint32_t>(readings.leftPeak));
    return kMeterFrameMinLength;
}

std::size_t BuildReadBlockAnswer(uint8_t* out, uint32_t address, const uint8_t* block) {
    out[0] = static_cast<uint8_t>(6 + kBlockSize);
    out[1] = cmd::ReadBlockAnswer;
    PutU32(out + 2, address);
    std::memcpy(out + 6, block, kBlockSize);
    return 6 + kBlockSize;
}

std::size_t BuildFlashErrorFrame(uint8_t* out, uint8_t code) {
    out[0] = kFlashErrorFrameMinLength;
    out[1] = cmd::FlashError;
    out[2] = 0;
    out[3] = 0;
    out[4] = code;
    return kFlashErrorFrameMinLength;
}

bool FrameIsComplete(const uint8_t* frame, std::size_t count) {
    return frame != nullptr && count >= 2 && frame[0] == count;
}

int32_t WireToHundredths(uint32_t wire) {
    // The offset subtraction is done in 64 bits: a wire value above 2^31 is
    // outside any real volume but must not overflow.
    const int64_t thousandths = int64_t(wire) - kVolumeWireOffset;
    return static_cast<int32_t>(thousandths / 10); // C++ division truncates toward zero
}

bool DecodeVolumeFrame(const uint8_t* frame, std::size_t count, int32_t* hundredths) {
    if (count < kVolumeFrameLength || frame[1] != cmd::Volume)
        return false;
    *hundredths = WireToHundredths(GetU32(frame + 2));
    return true;
}

bool DecodeVolumeFrameMdb(const uint8_t* frame, std::size_t count, int32_t* leftMdb,
                          int32_t* rightMdb) {
    if (count < kVolumeFrameLength || frame[1] != cmd::Volume)
        return false;
    *leftMdb = static_cast<int32_t>(int64_t(GetU32(frame + 2)) - kVolumeWireOffset);
    *rightMdb = static_cast<int32_t>(int64_t(GetU32(frame + 6)) - kVolumeWireOffset);
    return true;
}

bool DecodeArgument(const uint8_t* frame, std::size_t count, uint8_t* argument) {
    if (count < kShortFrameLength)
        return false;
    *argument = frame[2];
    return true;
}

bool DecodeStatusFrame(const uint8_t* frame, std::size_t count, StatusReport* report) {
    if (count < kStatusFrameMinLength || frame[1] != cmd::Status)
        return false;
    const uint32_t raw = uint32_t(frame[6]) | (uint32_t(frame[7]) << 8) |
                         (uint32_t(frame[8]) << 16) | (uint32_t(frame[9]) << 24);
    const int32_t mdb = static_cast<int32_t>(raw);
    report->hasVolume = mdb >= kStatusNoVolumeBelow;
    report->volume = report->hasVolume ? mdb / 10 : 0;
    report->muted = frame[22] != 0;
    report->nFlag = frame[25];
    return true;
}

bool DecodeMeterFrame(const uint8_t* frame, std::size_t count, MeterReadings* readings) {
    if (count < kMeterFrameMinLength || frame[1] != cmd::Meter)
        return false;
    readings->rightVu = static_cast<int32_t>(GetU32(frame + 2));
    readings->leftVu = static_cast<int32_t>(GetU32(frame + 6));
    readings->rightPeak = static_cast<int32_t>(GetU32(frame + 10));
    readings->leftPeak = static_cast<int32_t>(GetU32(frame + 14));
    return true;
}

bool DecodeReadBlockAddress(const uint8_t* frame, std::size_t count, uint32_t* address) {
    if (count < 6 || frame[1] != cmd::ReadBlockAnswer)
        return false;
    *address = (uint32_t(frame[2] | frame[3]) << 16) | (uint32_t(frame[4]) << 8) | frame[5];
    return true;
}

bool DecodeFlashError(const uint8_t* frame, std::size_t count, uint8_t* code) {
    if (count < kFlashErrorFrameMinLength || frame[1] != cmd::FlashError)
        return false;
    *code = frame[4];
    return true;
}

} // namespace varnel
