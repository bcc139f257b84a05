// Reads a range of the amplifier's EEPROM with 'U' frames, keeping four
// requests out at all times: each answer taken sends the next request, so the
// line never waits for a round trip. Answers are counted in groups of four
// blocks, the unit in which the caller compares and decides (GroupComplete),
// and the requests never run more than one group ahead of the group the
// caller is at.
//
// A 'u' answer names its address, so an answer is taken only for a block that
// has been asked for and has not come yet, and only when it carries all 128
// bytes; anything else (late, duplicated, truncated, for another address) is
// ignored. When no answer is taken for a while the blocks still out are asked
// for again, three tries for each group in all.
//
// The bytes are read from where they follow the address echo (6 to 133).
// An amplifier whose answers end after the echo has no data to give: once
// every block of a group has been answered that way and none whole, the
// reader says so (NoData) instead of waiting for bytes that never come. One
// short answer among whole ones is taken for a damaged frame and ignored.
// A reader prepared for answers that need not carry data (the menu's
// read-back, which leaves the bytes to the monitor) takes such an answer as
// the block's and counts it (AddressOnlyAnswers).
//
// Not a transfer of its own: RangeRead drives it for the read-back, the
// backup, the download's header and the verify.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnel {

// How every message about an amplifier whose read answers end after the
// address echo begins; the caller adds what could not be done and what to do.
inline constexpr const char* kReadAnswersCarryNoData =
    "The amplifier's read answers ('u') carry no data";

class EepromReader {
public:
    static constexpr uint32_t kGroupBlocks = 4;
    // Requests out at once.
    static constexpr uint32_t kWindow = 4;
    static constexpr int kTries = 3;
    static constexpr int64_t kShortestTimeoutMs = 300;

    using SendFrame = std::function<bool(const uint8_t* frame, std::size_t count)>;

    // LinkLost: the request that an answer made due could not be sent.
    enum class Reply { Ignored, Stored, GroupComplete, AllComplete, NoData, LinkLost };
    enum class Timeout { NotYet, Resent, GaveUp, LinkLost };

    explicit EepromReader(SendFrame send) : send(std::move(send)) {}

    // Prepares a read of `length` bytes from `address` (blocks of 128 from
    // there; the last one may reach past the range). Sends nothing yet.
    // `dataNeeded` false: answers carrying only their address are taken.
    void Prepare(uint32_t address, uint32_t length, unsigned baud, bool dataNeeded = true);
    // Sends the first requests; false when the link is gone.
    bool SendGroup(int64_t nowMs);
    // After GroupComplete: moves on to the next group. Answers GroupComplete
    // or AllComplete when that group has already come whole, Stored while it
    // is still awaited, LinkLost when a request could not be sent.
    Reply NextGroup(int64_t nowMs);
    // Asks for the group just read once more, after GroupComplete, its
    // blocks counted again as they come back.
    bool ReadGroupAgain(int64_t nowMs);
    Reply OnReply(const uint8_t* frame, std::size_t count, int64_t nowMs);
    Timeout OnTime(int64_t nowMs);

    int64_t DeadlineMs() const { return deadlineMs; }
    uint32_t BlockCount() const { return blockCount; }
    uint32_t BlocksDone() const { return blocksDone; }
    uint32_t GroupFirstBlock() const { return groupFirst; }
    uint32_t GroupBlocks() const;
    uint32_t FirstAddress() const { return firstAddress; }
    uint32_t BlockAddress(uint32_t block) const { return firstAddress + block * 128; }
    // The lowest block of the group that has not answered: where a read gave up.
    uint32_t MissingAddress() const;
    // Answers taken with their address alone (dataNeeded false).
    uint32_t AddressOnlyAnswers() const { return addressOnly; }
    // blockCount x 128 bytes, filled as answers come.
    const std::vector<uint8_t>& Data() const { return data; }

private:
    enum class Block : uint8_t { Unasked, Asked, Arrived };

    // Sends requests while fewer than kWindow are out, at most one group
    // ahead of the current one.
    bool Fill(int64_t nowMs);
    bool Ask(uint32_t block);
    bool GroupArrived(uint32_t first) const;
    bool GroupAnsweredShort(uint32_t first) const;
    Reply Completed() const;

    SendFrame send;
    bool dataNeeded = true;
    uint32_t firstAddress = 0;
    uint32_t blockCount = 0;
    uint32_t blocksDone = 0;
    uint32_t groupFirst = 0;
    uint32_t nextUnasked = 0;
    uint32_t out = 0; // requests out, not yet answered
    uint32_t addressOnly = 0;
    std::vector<Block> blocks;
    std::vector<bool> answeredShort;
    int tries = 0;
    int64_t timeoutMs = kShortestTimeoutMs;
    int64_t deadlineMs = -1;
    std::vector<uint8_t> data;
};

} // namespace varnel
