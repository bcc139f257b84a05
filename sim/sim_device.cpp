/*
 * Works out how the device reacts to one frame. Handle checks the length, picks a case by the
 * command byte, changes volume, flags or memory, and fills in an answer for the commands that have
 * one. Delays are only reported in the answer; applying them is the caller's part. EEPROM blocks
 * replace what was stored, while flash blocks combine with it until an erase. The settable faults
 * act inside the block and erase handlers.
 */
#include "sim_device.h"

#include <algorithm>
#include <cstring>

namespace varnel {

namespace {

std::size_t ShortAnswer(uint8_t* out, uint8_t command, uint8_t argument) {
    return BuildShortFrame(out, command, argument);
}

} // namespace

SimDevice::SimDevice() : eeprom(kEepromSize, 4096, 0xFF), flash(kFlashSize, kSectorSize, 0xFF) {}

void SimDevice::SetVolume(int32_t mdb) {
    hasVolume = true;
    volumeMdb = mdb;
}

// volumeMdb keeps its old number; status frames look at the flag and send kNoVolume instead.
void SimDevice::ClearVolume() {
    hasVolume = false;
}

void SimDevice::SetStatusLength(std::size_t length) {
    // Out-of-range lengths are moved to the nearest limit, not refused: 10 becomes 26 and 500
    // becomes 134.
    statusLength = std::clamp<std::size_t>(length, kStatusFrameMinLength, kLongestAmpFrame);
}

// Negative times become 0, so an answer cannot fall due before its request.
void SimDevice::SetTiming(int eepromWrite, int erasePerSector, int program) {
    eepromWriteMs = std::max(0, eepromWrite);
    eraseMsPerSector = std::max(0, erasePerSector);
    programMs = std::max(0, program);
}

// Goes straight to the memory: the wrap for fitted parts and the bad cell apply to 'D' frames, not
// to this load.
bool SimDevice::LoadEeprom(const uint8_t* bytes, std::size_t size) {
    return eeprom.Write(0, bytes, size);
}

bool SimDevice::Handle(const uint8_t* frame, std::size_t count, Answer* answer) {
    answer->length = 0;
    answer->delayMs = 0;
    // The command is the second byte. Anything shorter is dropped before even the frame counter
    // moves.
    if (count < 2)
        return false;
    ++counters.frames;
    // A frame shorter than the fields its command carries is ignored whole:
    // acting on half a frame would hide the PC's fault instead of showing it.
    auto needs = [&](std::size_t length) {
        // Has to be called before the payload is read, because the handlers use fixed offsets
        // without checking the length again.
        if (count >= length)
            return true;
        ++counters.malformed;
        return false;
    };
    switch (frame[1]) {
    case cmd::StatusRequest:
        return needs(kShortFrameLength) && HandleStatusRequest(frame, count, answer);
    case cmd::KeepAlive:
        if (!needs(kShortFrameLength))
            return false;
        answer->length = ShortAnswer(answer->bytes, cmd::KeepAliveAnswer, frame[2]);
        return true;
    case cmd::Volume: {
        int32_t left = 0, right = 0;
        // There is one volume, so the right channel is decoded and then ignored. If decoding
        // fails, the old volume stays.
        if (needs(kVolumeFrameLength) && DecodeVolumeFrameMdb(frame, count, &left, &right))
            SetVolume(left);
        return false;
    }
    case cmd::Mute:
        if (needs(kShortFrameLength))
            muted = frame[2] != 0;
        return false;
    case cmd::NFlag:
        if (needs(kShortFrameLength))
            nFlag = frame[2];
        return false;
    case cmd::Refresh:
        if (needs(kShortFrameLength))
            ++counters.refreshes;
        return false;
    case cmd::Power:
        if (needs(kShortFrameLength)) {
            ++counters.powerCommands;
            powerState = frame[2];
        }
        return false;
    case cmd::WriteBlock:
        return needs(kWriteBlockFrameLength) && HandleWriteBlock(frame, count, answer);
    case cmd::ReadBlock:
        return needs(kReadBlockFrameLength) && HandleReadBlock(frame, count, answer);
    case cmd::Erase:
        return needs(kEraseFrameLength) && HandleErase(frame, count, answer);
    case cmd::FirmwareBlock:
        return needs(kFirmwareBlockFrameLength) && HandleFirmwareBlock(frame, count, answer);
    default:
        ++counters.unknown;
        return false;
    }
}

bool SimDevice::HandleStatusRequest(const uint8_t*, std::size_t, Answer* answer) {
    answer->length = BuildStatusFrame(answer->bytes, statusLength,
                                      hasVolume ? volumeMdb : kNoVolume, muted, nFlag);
    return true;
}

bool SimDevice::HandleWriteBlock(const uint8_t* frame, std::size_t, Answer* answer) {
    // The address lines above the fitted parts are not wired: addresses wrap.
    const uint32_t address = GetU24(frame + 3);
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        // Wrapped for each byte, so a block can run over the end: with one part fitted, a block at
        // 0x1FFFF puts its first byte there and its second at 0.
        const uint32_t at = static_cast<uint32_t>((address + i) % fittedBytes);
        uint8_t byte = frame[6 + i];
        // Compared after wrapping: with one part fitted, a fault at 0x100 also spoils a write to
        // 0x20100.
        if (eepromFault >= 0 && at == static_cast<uint32_t>(eepromFault))
            byte ^= 0x01;
        eeprom.Write(at, &byte, 1);
    }
    ++counters.eepromWrites;
    answer->length = ShortAnswer(answer->bytes, cmd::WriteBlockAck, 0);
    answer->delayMs = eepromWriteMs;
    return true;
}

bool SimDevice::HandleReadBlock(const uint8_t* frame, std::size_t, Answer* answer) {
    const uint32_t address = GetU24(frame + 3);
    uint8_t block[kBlockSize];
    for (std::size_t i = 0; i < kBlockSize; ++i)
        block[i] = eeprom.Byte((address + i) % fittedBytes);
    ++counters.eepromReads;
    // The answer echoes the address as requested, not the wrapped one.
    answer->length = BuildReadBlockAnswer(answer->bytes, address, block);
    if (shortReads) {
        // The first byte is the frame's own length and must shrink too, or the receiver would wait
        // for data that never comes.
        answer->length = kReadBlockAnswerMinLength;
        answer->bytes[0] = static_cast<uint8_t>(kReadBlockAnswerMinLength);
    }
    return true;
}

bool SimDevice::HandleErase(const uint8_t* frame, std::size_t, Answer* answer) {
    const uint32_t count = frame[6];
    ++counters.erases;
    // The forced error wins over the count check and leaves the flash untouched, yet the attempt
    // has already been counted.
    if (eraseError >= 0) {
        answer->length = BuildFlashErrorFrame(answer->bytes, static_cast<uint8_t>(eraseError));
        return true;
    }
    // 64 sectors make exactly 0x400000 and pass; 65 do not. The count is one byte, so the product
    // cannot overflow.
    if (count == 0 || count * kSectorSize > kFlashSize) {
        answer->length = BuildFlashErrorFrame(answer->bytes, kErrorSectorCount);
        return true;
    }
    flash.Blank(0, count);
    answer->length = ShortAnswer(answer->bytes, cmd::FlashDone, 0);
    // Multiplied in 64 bits and then capped at a day: 40,000,000 ms for each of 64 sectors would
    // overflow an int, and becomes 86,400,000.
    answer->delayMs =
        static_cast<int>(std::min<int64_t>(int64_t(eraseMsPerSector) * count, 24 * 3600 * 1000));
    return true;
}

bool SimDevice::HandleFirmwareBlock(const uint8_t* frame, std::size_t, Answer* answer) {
    const uint32_t offset = GetU32(frame + 2);
    // Subtracting from the constant avoids a sum that could wrap in 32 bits for an offset near
    // 0xFFFFFFFF. Unlike EEPROM addresses, flash offsets are refused, not wrapped.
    if (offset > kFlashSize - kBlockSize) {
        answer->length = BuildFlashErrorFrame(answer->bytes, kErrorOutsideFlash);
        return true;
    }
    // Programming can only clear bits; only an erase sets them again.
    flash.And(offset, frame + 6, kBlockSize);
    ++counters.flashWrites;
    answer->length = ShortAnswer(answer->bytes, cmd::FlashDone, 0);
    answer->delayMs = programMs;
    return true;
}

} // namespace varnel
