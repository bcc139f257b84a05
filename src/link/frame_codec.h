// Byte layouts of every frame on the link to the amplifier.
//
// A frame is a length byte counting the whole frame (itself included), a
// command byte and a payload. Builders write into a caller buffer that holds at
// least the frame's length and return that length. Decoders take the frame as
// received (bytes and count) and return false when the frame is shorter than
// the fields they read, so nothing is ever read past what arrived.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnel {

constexpr std::size_t kFrameCapacity = 264; // bytes buffered for one frame
constexpr std::size_t kBlockSize = 128;     // payload of 'D', 'U' and 'T'
constexpr int32_t kVolumeWireOffset = 500000;
constexpr int32_t kStatusNoVolumeBelow = -119999; // status volume below this: none

namespace cmd {
constexpr uint8_t Volume = 'V';
constexpr uint8_t Mute = 'M';
constexpr uint8_t StatusRequest = '2';
constexpr uint8_t KeepAlive = '0';
constexpr uint8_t NFlag = 'N';
constexpr uint8_t Refresh = 'R';
constexpr uint8_t ReadBlock = 'U';
constexpr uint8_t WriteBlock = 'D';
constexpr uint8_t Erase = 'I';
constexpr uint8_t FirmwareBlock = 'T';
constexpr uint8_t Power = '1';
// From the amplifier.
constexpr uint8_t Status = 0xB2;
constexpr uint8_t KeepAliveAnswer = 0xB0;
constexpr uint8_t Meter = 'n';
constexpr uint8_t WriteBlockAck = 'd';
constexpr uint8_t ReadBlockAnswer = 'u';
constexpr uint8_t FlashDone = 't';
constexpr uint8_t FlashError = 'i';
// Replies the PC takes as a sign of life and otherwise drops unlogged.
constexpr uint8_t QuietReplyQ = 'q';
constexpr uint8_t QuietReplyR = 'r';
constexpr uint8_t QuietReplyS = 's';
} // namespace cmd

// Argument bytes with a meaning of their own.
namespace arg {
constexpr uint8_t StatusOpensLink = 1; // '2' sent by the hand-shake
constexpr uint8_t StatusOnRequest = 0; // '2' sent by the status report command
constexpr uint8_t KeepAlive = 0x20;    // the only argument of '0'
constexpr uint8_t Unused = 0;
} // namespace arg

constexpr std::size_t kVolumeFrameLength = 10;
constexpr std::size_t kShortFrameLength = 3;
constexpr std::size_t kReadBlockFrameLength = 6;
constexpr std::size_t kWriteBlockFrameLength = 134;
constexpr std::size_t kEraseFrameLength = 10;
constexpr std::size_t kFirmwareBlockFrameLength = 134;
constexpr std::size_t kStatusFrameMinLength = 26;
constexpr std::size_t kMeterFrameMinLength = 18;
constexpr std::size_t kFlashErrorFrameMinLength = 5;
constexpr std::size_t kReadBlockAnswerMinLength = 6; // up to the echoed address
constexpr int32_t kMeterZeroReading = 48768;

// Kept for the simulator and the transfer tests until they read through
// common/byte_order.h; new code uses ReadBe24 and ReadBe32 there.
uint32_t GetU32(const uint8_t* at);
uint32_t GetU24(const uint8_t* at);

// 'V': both channels in thousandths of a dB; the wire adds 500000.
std::size_t BuildVolumeFrame(uint8_t* out, int32_t leftMdb, int32_t rightMdb);
// Any 3-byte frame: command and one argument byte.
std::size_t BuildShortFrame(uint8_t* out, uint8_t command, uint8_t argument);
// 'M' and 'N': argument 1 when flag is set, else 0.
std::size_t BuildFlagFrame(uint8_t* out, uint8_t command, bool flag);
// 'U': read the 128-byte EEPROM block at a 24-bit address.
std::size_t BuildReadBlockFrame(uint8_t* out, uint32_t address);
// 'D': write 128 bytes at a 24-bit EEPROM address.
std::size_t BuildWriteBlockFrame(uint8_t* out, uint32_t address, const uint8_t* block);
// 'I': erase the configuration flash (imageSize 0 when only erasing).
std::size_t BuildEraseFrame(uint8_t* out, uint32_t imageSize, uint8_t sectorCount, bool eraseOnly);
// 'T': 128 bytes of firmware at an offset in the image.
std::size_t BuildFirmwareBlockFrame(uint8_t* out, uint32_t offset, const uint8_t* block);

// Device side, used by the simulator and the tests.
// 0xB2 of `length` bytes (at least 26): volume in thousandths (little-endian,
// -120000 or below for none), mute and N flag; other bytes zero.
std::size_t BuildStatusFrame(uint8_t* out, std::size_t length, int32_t volumeMdb, bool muted,
                             uint8_t nFlag);
struct MeterReadings;
// 'n' of 18 bytes.
std::size_t BuildMeterFrame(uint8_t* out, const MeterReadings& readings);
// 'u' answering a read: address in bytes 2-5, then the 128 bytes.
std::size_t BuildReadBlockAnswer(uint8_t* out, uint32_t address, const uint8_t* block);
// 'i' with the error code at byte 4.
std::size_t BuildFlashErrorFrame(uint8_t* out, uint8_t code);

// Every frame the amplifier sends is 3 to 134 bytes long (a 'u' answer with
// its block is the longest).
constexpr std::size_t kShortestAmpFrame = 3;
constexpr std::size_t kLongestAmpFrame = 134;
// Whether `length` and `command` can open a frame the amplifier sends: the
// command is one of its answers and the length fits it ('V' 10, 'M' 3, 0xB2
// at least 26, 'n' at least 18, 'i' at least 5, the others any length).
bool IsAmpFrameStart(uint8_t length, uint8_t command);

// The length byte must match what arrived for a frame to be decoded at all.
bool FrameIsComplete(const uint8_t* frame, std::size_t count);

// Wire value (thousandths + 500000) to hundredths of a dB, truncating to zero.
int32_t WireToHundredths(uint32_t wire);
// 'V' from the amplifier: bytes 2-5 (left channel) in hundredths of a dB.
bool DecodeVolumeFrame(const uint8_t* frame, std::size_t count, int32_t* hundredths);
// 'V' as the PC sends it, both channels in thousandths of a dB (device side).
bool DecodeVolumeFrameMdb(const uint8_t* frame, std::size_t count, int32_t* leftMdb,
                          int32_t* rightMdb);
// 'M', 'N' and other 3-byte frames: the argument byte.
bool DecodeArgument(const uint8_t* frame, std::size_t count, uint8_t* argument);

struct StatusReport {
    int32_t rawMdb = 0; // the volume field as sent, thousandths of a dB
    bool hasVolume = false;
    int32_t volume = 0; // hundredths of a dB, valid when hasVolume
    bool muted = false;
    uint8_t nFlag = 0;
};
// 0xB2: volume little-endian at bytes 6-9, mute at 22, N flag at 25.
bool DecodeStatusFrame(const uint8_t* frame, std::size_t count, StatusReport* report);

struct MeterReadings {
    int32_t rightVu = 0;
    int32_t leftVu = 0;
    int32_t rightPeak = 0;
    int32_t leftPeak = 0;
};
// 'n': four big-endian signed readings at bytes 2, 6, 10 and 14.
bool DecodeMeterFrame(const uint8_t* frame, std::size_t count, MeterReadings* readings);
// 'u': the block address echoed in bytes 2-5 as (b2 | b3) * 65536 + b4 * 256 + b5.
bool DecodeReadBlockAddress(const uint8_t* frame, std::size_t count, uint32_t* address);
// 'i': the error code at byte 4.
bool DecodeFlashError(const uint8_t* frame, std::size_t count, uint8_t* code);

} // namespace varnel
