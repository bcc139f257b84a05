/*
 * Turns values into link frames and back by writing and reading fields at fixed byte offsets,
 * keeping no state between calls. Multi-byte numbers go big-endian except the status volume, which
 * is little-endian. The decoders test the byte count before touching the frame and leave their
 * outputs alone when they return false. They don't compare the length byte with the count;
 * FrameIsComplete does that, and IsAmpFrameStart judges a start from its first two bytes alone.
 */
#include "link/frame_codec.h"

#include "common/byte_order.h"

#include <cstring>

namespace varnel {

std::size_t BuildVolumeFrame(uint8_t* out, int32_t leftMdb, int32_t rightMdb) {
    out[0] = kVolumeFrameLength;
    out[1] = cmd::Volume;
    // The offset makes ordinary negative levels positive on the wire: -80000 becomes 420000, sent
    // as 00 06 68 A0. The sum is made in 32-bit signed arithmetic, so the level must leave room
    // for 500000.
    WriteBe32(out + 2, static_cast<uint32_t>(leftMdb + kVolumeWireOffset));
    WriteBe32(out + 6, static_cast<uint32_t>(rightMdb + kVolumeWireOffset));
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
    // With the zero in byte 2, bytes 2-5 read as one 32-bit address: 0x012380 goes out as 00 01 23
    // 80. Address bits above the low 24 have no place in this frame.
    WriteBe24(out + 3, address);
    return kReadBlockFrameLength;
}

std::size_t BuildWriteBlockFrame(uint8_t* out, uint32_t address, const uint8_t* block) {
    out[0] = kWriteBlockFrameLength;
    out[1] = cmd::WriteBlock;
    out[2] = 0;
    WriteBe24(out + 3, address);
    // The block must supply all 128 bytes and not overlap `out`; 6 bytes of header plus 128 make
    // the 134 in the length byte.
    std::memcpy(out + 6, block, kBlockSize);
    return kWriteBlockFrameLength;
}

std::size_t BuildEraseFrame(uint8_t* out, uint32_t imageSize, uint8_t sectorCount, bool eraseOnly) {
    out[0] = kEraseFrameLength;
    out[1] = cmd::Erase;
    WriteBe32(out + 2, imageSize);
    out[6] = sectorCount;
    // The flag and the size are independent here: a caller that only erases has to pass imageSize
    // 0 itself.
    out[7] = eraseOnly ? 1 : 0;
    out[8] = 0;
    out[9] = 0;
    return kEraseFrameLength;
}

std::size_t BuildFirmwareBlockFrame(uint8_t* out, uint32_t offset, const uint8_t* block) {
    out[0] = kFirmwareBlockFrameLength;
    out[1] = cmd::FirmwareBlock;
    WriteBe32(out + 2, offset);
    std::memcpy(out + 6, block, kBlockSize);
    return kFirmwareBlockFrameLength;
}

std::size_t BuildStatusFrame(uint8_t* out, std::size_t length, int32_t volumeMdb, bool muted,
                             uint8_t nFlag) {
    // The lower limit keeps the flag at byte 25 inside the frame, the upper one lets the length
    // fit its byte: 10 becomes 26, 300 becomes 255. The buffer must hold the adjusted length, and
    // the caller sends the returned count. IsAmpFrameStart refuses a status frame longer than 134.
    if (length < kStatusFrameMinLength)
        length = kStatusFrameMinLength;
    if (length > 255)
        length = 255;
    // Clearing comes before the fields, or it would wipe them.
    std::memset(out, 0, length);
    out[0] = static_cast<uint8_t>(length);
    out[1] = cmd::Status;
    WriteLe32(out + 6, static_cast<uint32_t>(volumeMdb));
    out[22] = muted ? 1 : 0;
    out[25] = nFlag;
    return length;
}

std::size_t BuildMeterFrame(uint8_t* out, const MeterReadings& readings) {
    out[0] = kMeterFrameMinLength;
    out[1] = cmd::Meter;
    // Right comes before left in both pairs. The casts keep the sign bits, so a negative reading
    // survives the trip through DecodeMeterFrame.
    WriteBe32(out + 2, static_cast<uint32_t>(readings.rightVu));
    WriteBe32(out + 6, static_cast<uint32_t>(readings.leftVu));
    WriteBe32(out + 10, static_cast<uint32_t>(readings.rightPeak));
    WriteBe32(out + 14, static_cast<uint32_t>(readings.leftPeak));
    return kMeterFrameMinLength;
}

std::size_t BuildReadBlockAnswer(uint8_t* out, uint32_t address, const uint8_t* block) {
    out[0] = static_cast<uint8_t>(kReadBlockAnswerMinLength + kBlockSize);
    out[1] = cmd::ReadBlockAnswer;
    WriteBe32(out + 2, address);
    std::memcpy(out + kReadBlockAnswerMinLength, block, kBlockSize);
    return kReadBlockAnswerMinLength + kBlockSize;
}

std::size_t BuildFlashErrorFrame(uint8_t* out, uint8_t code) {
    out[0] = kFlashErrorFrameMinLength;
    out[1] = cmd::FlashError;
    out[2] = 0;
    out[3] = 0;
    out[4] = code;
    return kFlashErrorFrameMinLength;
}

uint32_t GetU32(const uint8_t* at) {
    return ReadBe32(at);
}

uint32_t GetU24(const uint8_t* at) {
    return ReadBe24(at);
}

namespace {

// Both bounds are inclusive and count the whole frame, length and command bytes included.
struct AmpFrameLengths {
    uint8_t command;
    std::size_t shortest;
    std::size_t longest;
};

constexpr AmpFrameLengths kAmpFrames[] = {
    {cmd::Volume, kVolumeFrameLength, kVolumeFrameLength},
    {cmd::Mute, kShortFrameLength, kShortFrameLength},
    {cmd::Status, kStatusFrameMinLength, kLongestAmpFrame},
    {cmd::KeepAliveAnswer, kShortestAmpFrame, kLongestAmpFrame},
    {cmd::Meter, kMeterFrameMinLength, kLongestAmpFrame},
    {cmd::WriteBlockAck, kShortestAmpFrame, kLongestAmpFrame},
    {cmd::ReadBlockAnswer, kShortestAmpFrame, kLongestAmpFrame},
    {cmd::FlashDone, kShortestAmpFrame, kLongestAmpFrame},
    {cmd::FlashError, kFlashErrorFrameMinLength, kLongestAmpFrame},
    {cmd::QuietReplyQ, kShortestAmpFrame, kLongestAmpFrame},
    {cmd::QuietReplyR, kShortestAmpFrame, kLongestAmpFrame},
    {cmd::QuietReplyS, kShortestAmpFrame, kLongestAmpFrame},
};

} // namespace

bool IsAmpFrameStart(uint8_t length, uint8_t command) {
    // The first row for a command decides, so a second row for it would have no effect. 'n' with
    // length 17 is refused and with 18 accepted; a command without a row, such as 'N', is refused
    // at any length.
    for (const AmpFrameLengths& f : kAmpFrames)
        if (f.command == command)
            return length >= f.shortest && length <= f.longest;
    return false;
}

// A count above 255 can't match, since the length is a single byte.
bool FrameIsComplete(const uint8_t* frame, std::size_t count) {
    return frame != nullptr && count >= 2 && frame[0] == count;
}

int32_t WireToHundredths(uint32_t wire) {
    // The offset subtraction is done in 64 bits: a wire value above 2^31 is
    // outside any real volume but must not overflow.
    const int64_t thousandths = int64_t(wire) - kVolumeWireOffset;
    // 419995 on the wire is -80005 thousandths and gives -8000, not -8001. Even the largest wire
    // value fits the result after the division.
    return static_cast<int32_t>(thousandths / 10); // C++ division truncates toward zero
}

bool DecodeVolumeFrame(const uint8_t* frame, std::size_t count, int32_t* hundredths) {
    if (count < kVolumeFrameLength || frame[1] != cmd::Volume)
        return false;
    *hundredths = WireToHundredths(ReadBe32(frame + 2));
    return true;
}

bool DecodeVolumeFrameMdb(const uint8_t* frame, std::size_t count, int32_t* leftMdb,
                          int32_t* rightMdb) {
    if (count < kVolumeFrameLength || frame[1] != cmd::Volume)
        return false;
    *leftMdb = static_cast<int32_t>(int64_t(ReadBe32(frame + 2)) - kVolumeWireOffset);
    *rightMdb = static_cast<int32_t>(int64_t(ReadBe32(frame + 6)) - kVolumeWireOffset);
    return true;
}

// The command byte is not looked at, so the caller must already know which frame this is.
bool DecodeArgument(const uint8_t* frame, std::size_t count, uint8_t* argument) {
    if (count < kShortFrameLength)
        return false;
    *argument = frame[2];
    return true;
}

bool DecodeStatusFrame(const uint8_t* frame, std::size_t count, StatusReport* report) {
    if (count < kStatusFrameMinLength || frame[1] != cmd::Status)
        return false;
    // This field carries no 500000 offset, unlike 'V'. The cast restores the sign, which the
    // comparison with the negative limit depends on.
    report->rawMdb = static_cast<int32_t>(ReadLe32(frame + 6));
    report->hasVolume = report->rawMdb >= kStatusNoVolumeBelow;
    // -119999 still counts as a volume and gives -11999; -120000 gives none. The 0 stored then
    // equals a real 0 dB, so hasVolume has to be checked first.
    report->volume = report->hasVolume ? report->rawMdb / 10 : 0;
    report->muted = frame[22] != 0;
    report->nFlag = frame[25];
    return true;
}

bool DecodeMeterFrame(const uint8_t* frame, std::size_t count, MeterReadings* readings) {
    if (count < kMeterFrameMinLength || frame[1] != cmd::Meter)
        return false;
    // Readings are passed on as sent; kMeterZeroReading is not subtracted here.
    readings->rightVu = static_cast<int32_t>(ReadBe32(frame + 2));
    readings->leftVu = static_cast<int32_t>(ReadBe32(frame + 6));
    readings->rightPeak = static_cast<int32_t>(ReadBe32(frame + 10));
    readings->leftPeak = static_cast<int32_t>(ReadBe32(frame + 14));
    return true;
}

// Bytes 2 and 3 are merged with OR, so the high part may stand in either while the other is zero:
// 00 01 23 80 and 01 00 23 80 both give 0x012380. An address of 2^24 or more, with both bytes
// nonzero, would not come back unchanged.
bool DecodeReadBlockAddress(const uint8_t* frame, std::size_t count, uint32_t* address) {
    if (count < kReadBlockAnswerMinLength || frame[1] != cmd::ReadBlockAnswer)
        return false;
    *address = (uint32_t(frame[2] | frame[3]) << 16) | ReadBe16(frame + 4);
    return true;
}

bool DecodeFlashError(const uint8_t* frame, std::size_t count, uint8_t* code) {
    if (count < kFlashErrorFrameMinLength || frame[1] != cmd::FlashError)
        return false;
    *code = frame[4];
    return true;
}

} // namespace varnel
