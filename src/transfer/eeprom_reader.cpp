/*
 * Keeps up to four block requests on the line, stores each answer at its block's place and tells
 * the caller when a group of four is complete. Prepare sets the range and SendGroup starts it;
 * OnReply and OnTime then drive it until GroupComplete, when the caller chooses NextGroup or
 * ReadGroupAgain. Each block goes from Unasked to Asked to Arrived, and `out` counts the requests
 * that Fill may not exceed. A deadline of -1 means that nothing is being waited for.
 */
#include "transfer/eeprom_reader.h"

#include "link/frame_codec.h"
#include "transfer/transfer.h"

#include <algorithm>
#include <cstring>

namespace varnel {

void EepromReader::Prepare(uint32_t address, uint32_t length, unsigned baud, bool needData) {
    dataNeeded = needData;
    firstAddress = address;
    // Rounds up in 64 bits, so that a length near the 32-bit limit cannot wrap; 200 bytes make 2
    // blocks.
    blockCount = static_cast<uint32_t>((uint64_t(length) + kBlockSize - 1) / kBlockSize);
    blocksDone = 0;
    groupFirst = 0;
    nextUnasked = 0;
    out = 0;
    addressOnly = 0;
    blocks.assign(blockCount, Block::Unasked);
    answeredShort.assign(blockCount, false);
    tries = 0;
    deadlineMs = -1;
    data.assign(std::size_t(blockCount) * kBlockSize, 0);
    // A group's four requests out and four full answers back; a few times
    // that, since the device may be finishing a write first. The clock
    // starts again with every answer taken.
    const std::size_t groupBytes = kGroupBlocks * (kReadBlockFrameLength + 6 + kBlockSize);
    timeoutMs = std::max<int64_t>(kShortestTimeoutMs, 3 * LineTimeMs(groupBytes, baud));
}

uint32_t EepromReader::GroupBlocks() const {
    return groupFirst >= blockCount ? 0 : std::min(kGroupBlocks, blockCount - groupFirst);
}

uint32_t EepromReader::MissingAddress() const {
    for (uint32_t b = groupFirst; b < groupFirst + GroupBlocks(); ++b)
        if (blocks[b] != Block::Arrived)
            return BlockAddress(b);
    // Reached when the whole group has arrived or none is left; the group's start is then the
    // answer.
    return BlockAddress(groupFirst);
}

bool EepromReader::Ask(uint32_t block) {
    uint8_t frame[kReadBlockFrameLength];
    const std::size_t n = BuildReadBlockFrame(frame, BlockAddress(block));
    return send(frame, n);
}

bool EepromReader::Fill(int64_t nowMs) {
    // Allows the current group and the next: with groupFirst at 0, blocks 0 to 7 may be asked for,
    // and block 8 waits for NextGroup.
    const uint32_t limit = std::min(blockCount, groupFirst + 2 * kGroupBlocks);
    while (out < kWindow && nextUnasked < limit) {
        if (!Ask(nextUnasked))
            return false;
        blocks[nextUnasked++] = Block::Asked;
        ++out;
        if (deadlineMs < 0)
            deadlineMs = nowMs + timeoutMs;
    }
    return true;
}

bool EepromReader::GroupArrived(uint32_t first) const {
    const uint32_t end = std::min(blockCount, first + kGroupBlocks);
    for (uint32_t b = first; b < end; ++b)
        if (blocks[b] != Block::Arrived)
            return false;
    return true;
}

bool EepromReader::GroupAnsweredShort(uint32_t first) const {
    const uint32_t end = std::min(blockCount, first + kGroupBlocks);
    for (uint32_t b = first; b < end; ++b)
        if (blocks[b] == Block::Arrived || !answeredShort[b])
            return false;
    return true;
}

EepromReader::Reply EepromReader::Completed() const {
    return groupFirst + GroupBlocks() >= blockCount ? Reply::AllComplete : Reply::GroupComplete;
}

bool EepromReader::SendGroup(int64_t nowMs) {
    tries = 1;
    deadlineMs = -1;
    return Fill(nowMs);
}

EepromReader::Reply EepromReader::NextGroup(int64_t nowMs) {
    groupFirst += GroupBlocks();
    tries = 1;
    if (groupFirst >= blockCount)
        return Reply::AllComplete;
    if (!Fill(nowMs))
        return Reply::LinkLost;
    // Blocks requested ahead may all have come before the caller moved on. No further answer would
    // then report this group, so it is reported at once.
    if (GroupArrived(groupFirst))
        return Completed();
    if (dataNeeded && GroupAnsweredShort(groupFirst)) {
        deadlineMs = -1;
        return Reply::NoData;
    }
    return Reply::Stored;
}

bool EepromReader::ReadGroupAgain(int64_t nowMs) {
    tries = 1;
    deadlineMs = nowMs + timeoutMs;
    for (uint32_t b = groupFirst; b < groupFirst + GroupBlocks(); ++b) {
        blocks[b] = Block::Asked;
        answeredShort[b] = false;
        // These blocks were counted when they first arrived and will be counted again. `out` may
        // pass kWindow here; Fill then sends nothing until it has dropped below the window.
        --blocksDone;
        ++out;
        if (!Ask(b))
            return false;
    }
    return true;
}

EepromReader::Reply EepromReader::OnReply(const uint8_t* frame, std::size_t count, int64_t nowMs) {
    uint32_t address = 0;
    // An address below the range is dropped before the subtraction, which would wrap around to a
    // huge offset.
    if (!DecodeReadBlockAddress(frame, count, &address) || address < firstAddress)
        return Reply::Ignored;
    const uint32_t offset = address - firstAddress;
    if (offset % kBlockSize != 0 || offset / kBlockSize >= blockCount)
        return Reply::Ignored;
    const uint32_t block = offset / kBlockSize;
    if (blocks[block] != Block::Asked)
        return Reply::Ignored;
    const bool whole = count >= kReadBlockAnswerMinLength + kBlockSize;
    if (!whole && dataNeeded) {
        // The block stays Asked and still counts in `out`, so a single damaged answer is asked for
        // again when the time runs out.
        answeredShort[block] = true;
        if (block < groupFirst + GroupBlocks() && GroupAnsweredShort(groupFirst)) {
            deadlineMs = -1;
            return Reply::NoData;
        }
        return Reply::Ignored;
    }
    blocks[block] = Block::Arrived;
    --out;
    ++blocksDone;
    if (whole)
        std::memcpy(data.data() + std::size_t(block) * kBlockSize,
                    frame + kReadBlockAnswerMinLength, kBlockSize);
    else
        ++addressOnly;
    deadlineMs = out > 0 ? nowMs + timeoutMs : -1;
    if (!Fill(nowMs))
        return Reply::LinkLost;
    if (block < groupFirst + GroupBlocks() && GroupArrived(groupFirst))
        return Completed();
    return Reply::Stored;
}

EepromReader::Timeout EepromReader::OnTime(int64_t nowMs) {
    if (deadlineMs < 0 || nowMs < deadlineMs)
        return Timeout::NotYet;
    if (out == 0) {
        deadlineMs = -1;
        return Timeout::NotYet;
    }
    // The first sending counts as a try, so the requests go out again on two expiries and the
    // third gives up.
    if (tries >= kTries) {
        deadlineMs = -1;
        return Timeout::GaveUp;
    }
    ++tries;
    deadlineMs = nowMs + timeoutMs;
    // Goes up to nextUnasked, so blocks of the next group that are still out are repeated as well.
    for (uint32_t b = groupFirst; b < nextUnasked; ++b)
        if (blocks[b] == Block::Asked && !Ask(b))
            return Timeout::LinkLost;
    return Timeout::Resent;
}

} // namespace varnel
