#include "transfer/eeprom_reader.h"

#include "link/frame_codec.h"
#include "transfer/transfer.h"

#include <algorithm>
#include <cstring>

namespace varnel {

void EepromReader::Prepare(uint32_t address, uint32_t length, unsigned baud) {
    firstAddress = address;
    blockCount = static_cast<uint32_t>((uint64_t(length) + kBlockSize - 1) / kBlockSize);
    blocksDone = 0;
    groupFirst = 0;
    std::fill(std::begin(arrived), std::end(arrived), false);
    std::fill(std::begin(answeredShort), std::end(answeredShort), false);
    tries = 0;
    deadlineMs = -1;
    data.assign(std::size_t(blockCount) * kBlockSize, 0);
    // A group is four requests out and four full answers back; a few times
    // that, since the device may be finishing a write first.
    const std::size_t groupBytes = kGroupBlocks * (kReadBlockFrameLength + 6 + kBlockSize);
    timeoutMs = std::max<int64_t>(kShortestTimeoutMs, 3 * LineTimeMs(groupBytes, baud));
}

uint32_t EepromReader::GroupBlocks() const {
    return std::min(kGroupBlocks, blockCount - groupFirst);
}

uint32_t EepromReader::MissingAddress() const {
    for (uint32_t i = 0; i < GroupBlocks(); ++i)
        if (!arrived[i])
            return BlockAddress(groupFirst + i);
    return BlockAddress(groupFirst);
}

bool EepromReader::SendGroup(int64_t nowMs) {
    ++tries;
    deadlineMs = nowMs + timeoutMs;
    uint8_t frame[kReadBlockFrameLength];
    for (uint32_t i = 0; i < GroupBlocks(); ++i) {
        if (arrived[i])
            continue;
        const std::size_t n = BuildReadBlockFrame(frame, BlockAddress(groupFirst + i));
        if (!send(frame, n))
            return false;
    }
    return true;
}

bool EepromReader::NextGroup(int64_t nowMs) {
    groupFirst += GroupBlocks();
    std::fill(std::begin(arrived), std::end(arrived), false);
    std::fill(std::begin(answeredShort), std::end(answeredShort), false);
    tries = 0;
    return SendGroup(nowMs);
}

bool EepromReader::ReadGroupAgain(int64_t nowMs) {
    blocksDone -= GroupBlocks();
    std::fill(std::begin(arrived), std::end(arrived), false);
    std::fill(std::begin(answeredShort), std::end(answeredShort), false);
    tries = 0;
    return SendGroup(nowMs);
}

EepromReader::Reply EepromReader::OnReply(const uint8_t* frame, std::size_t count) {
    uint32_t address = 0;
    if (!DecodeReadBlockAddress(frame, count, &address))
        return Reply::Ignored;
    if (groupFirst >= blockCount || address < BlockAddress(groupFirst))
        return Reply::Ignored;
    const uint32_t offset = address - BlockAddress(groupFirst);
    if (offset % kBlockSize != 0 || offset / kBlockSize >= GroupBlocks())
        return Reply::Ignored;
    const uint32_t slot = offset / kBlockSize;
    if (arrived[slot])
        return Reply::Ignored;
    if (count < kReadBlockAnswerMinLength + kBlockSize) {
        answeredShort[slot] = true;
        for (uint32_t i = 0; i < GroupBlocks(); ++i)
            if (arrived[i] || !answeredShort[i])
                return Reply::Ignored;
        deadlineMs = -1;
        return Reply::NoData;
    }
    arrived[slot] = true;
    ++blocksDone;
    std::memcpy(data.data() + std::size_t(groupFirst + slot) * kBlockSize,
                frame + kReadBlockAnswerMinLength, kBlockSize);
    for (uint32_t i = 0; i < GroupBlocks(); ++i)
        if (!arrived[i])
            return Reply::Stored;
    deadlineMs = -1;
    return groupFirst + GroupBlocks() >= blockCount ? Reply::AllComplete : Reply::GroupComplete;
}

EepromReader::Timeout EepromReader::OnTime(int64_t nowMs) {
    if (deadlineMs < 0 || nowMs < deadlineMs)
        return Timeout::NotYet;
    if (tries >= kTries) {
        deadlineMs = -1;
        return Timeout::GaveUp;
    }
    return SendGroup(nowMs) ? Timeout::Resent : Timeout::LinkLost;
}

ReadTimeout OnReadTime(EepromReader& reader, int64_t nowMs, const std::string& linkLost,
                       const std::string& giveUpEnd) {
    const EepromReader::Timeout timeout = reader.OnTime(nowMs);
    const std::string where = EepromAddressText(reader.MissingAddress());
    switch (timeout) {
    case EepromReader::Timeout::NotYet:
        break;
    case EepromReader::Timeout::Resent:
        return {ReadTimeout::Step::Note, "No answer to the read of " + where + "; asking again."};
    case EepromReader::Timeout::GaveUp:
        return {ReadTimeout::Step::Fail, "The amplifier did not answer the read of " + where +
                                             " after " + std::to_string(EepromReader::kTries) +
                                             " tries" + giveUpEnd};
    case EepromReader::Timeout::LinkLost:
        return {ReadTimeout::Step::Fail, linkLost + " at " + where + "."};
    }
    return {};
}

} // namespace varnel
