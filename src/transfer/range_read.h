// The reading side every transfer that reads the EEPROM back shares: the
// read-back, the backup, the download's look at the amplifier's header and
// the verify. It owns the reader, takes the 'u' answers, keeps the time-outs
// and resends, reports progress and ends a read that was cancelled, lost its
// link, went unanswered or was answered without data. A transfer adds one
// hook a group (the verify compares; the backup turns the header into a
// range), what to do once the range is in, and its own sentences.
#pragma once

#include "transfer/eeprom_reader.h"
#include "transfer/transfer.h"

#include <cstdint>

namespace varnel {

class RangeRead : public Transfer {
public:
    // 'u' answers while a read runs; a subclass that writes as well takes
    // its other frames first and hands these on.
    void OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) override;
    // The read's time-outs: the blocks still out asked again, three tries.
    void Advance(int64_t nowMs) override;
    // Stops at once; the reads already out are answered and ignored.
    Result Cancel(int64_t nowMs) override;

protected:
    RangeRead(FrameSender& sender, TransferListener& listener);

    // Reads `length` bytes from `address`, the first requests sent at once.
    // False when the link went: the run has then ended through ReadEnded.
    bool ReadRange(uint32_t address, uint32_t length, int64_t nowMs, bool dataNeeded = true);
    bool Reading() const { return active && reading; }

    enum class GroupStep { Next, ReadAgain, Ended };
    // A group has come whole (the reader's GroupFirstBlock and GroupBlocks):
    // go on, read it once more, or the hook has ended the run.
    virtual GroupStep GroupRead(int64_t nowMs) {
        (void)nowMs;
        return GroupStep::Next;
    }
    // The whole range is in.
    virtual void RangeDone(int64_t nowMs) = 0;
    // After each answer taken and each group; the blocks of the range by default.
    virtual void ReadProgress(int64_t nowMs);
    // The sentence of a read that ends `why` (cancelled: EndReason::None;
    // not asked for LinkLost, which every read says the same way) at `address`.
    virtual Said ReadEndText(EndReason why, uint32_t address) const = 0;
    virtual LostAt ReadLostAt() const { return LostAt::Address; }
    virtual const char* Caption() const = 0;
    // The read ends without its range: by default the end is logged and told.
    virtual void ReadEnded(TransferEnd end, int64_t nowMs);

    EepromReader reader;

private:
    void OnReply(EepromReader::Reply reply, int64_t nowMs);
    void EndRead(TransferStatus status, EndReason why, int64_t nowMs);

    bool reading = false;
};

} // namespace varnel
