/*
 * Reads an EEPROM range in groups of blocks and turns the reader's replies into progress, further
 * requests or an end. ReadRange sends the first group; after that OnFrame feeds in answers and
 * Advance feeds in time, both acting only while a read runs. After each complete group GroupRead
 * decides whether to go on, repeat the group or stop. A full read finishes in RangeDone, while
 * failures and Cancel go through EndRead. `deadlineMs` follows the reader's own deadline and has
 * to be copied again after each step that may move it.
 */
#include "transfer/range_read.h"

#include "link/frame_codec.h"

#include <algorithm>

namespace varnel {

RangeRead::RangeRead(FrameSender& sender, TransferListener& listener)
    : Transfer(sender, listener),
      reader([this](const uint8_t* f, std::size_t n) { return Send(f, n); }) {}

bool RangeRead::ReadRange(uint32_t address, uint32_t length, int64_t nowMs, bool dataNeeded) {
    reader.Prepare(address, length, sender.LineSpeed(), dataNeeded);
    reading = true;
    ReadProgress(nowMs);
    // On failure EndRead has already reported the end by the time false is returned, so a caller
    // must not report it again.
    if (!reader.SendGroup(nowMs)) {
        EndRead(TransferStatus::Failed, EndReason::LinkLost, nowMs);
        return false;
    }
    deadlineMs = reader.DeadlineMs();
    return true;
}

void RangeRead::ReadProgress(int64_t nowMs) {
    const uint64_t total = uint64_t(reader.BlockCount()) * kBlockSize;
    ReportProgress(reader.BlocksDone(), reader.BlockCount(),
                   uint64_t(reader.BlocksDone()) * kBlockSize, total, nowMs, true);
}

void RangeRead::OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) {
    // The length test must come before frame[1] is read. Answers that arrive after the read has
    // ended are dropped here.
    if (!Reading() || count < 2 || frame[1] != cmd::ReadBlockAnswer)
        return;
    OnReply(reader.OnReply(frame, count, nowMs), nowMs);
}

void RangeRead::OnReply(EepromReader::Reply reply, int64_t nowMs) {
    // Loops because NextGroup returns a reply of its own: a send that fails there comes round as
    // LinkLost and is ended by the same switch.
    for (;;) {
        deadlineMs = reader.DeadlineMs();
        switch (reply) {
        case EepromReader::Reply::Ignored:
            Ignore();
            return;
        case EepromReader::Reply::Stored:
            ReadProgress(nowMs);
            return;
        case EepromReader::Reply::NoData:
            EndRead(TransferStatus::Failed, EndReason::NoReadData, nowMs);
            return;
        case EepromReader::Reply::LinkLost:
            EndRead(TransferStatus::Failed, EndReason::LinkLost, nowMs);
            return;
        case EepromReader::Reply::GroupComplete:
        case EepromReader::Reply::AllComplete:
            // Reported before GroupRead, so the group's blocks are shown even if the run stops
            // there.
            ReadProgress(nowMs);
            switch (GroupRead(nowMs)) {
            case GroupStep::Ended:
                // Neither `reading` nor the deadline is changed on this path; that is left to
                // GroupRead.
                return;
            case GroupStep::ReadAgain:
                // Also taken for the last group: RangeDone is not reached until the repeated group
                // has come in and GroupRead lets it pass.
                if (!reader.ReadGroupAgain(nowMs))
                    EndRead(TransferStatus::Failed, EndReason::LinkLost, nowMs);
                else
                    deadlineMs = reader.DeadlineMs();
                return;
            case GroupStep::Next:
                break;
            }
            if (reply == EepromReader::Reply::AllComplete) {
                // Cleared before RangeDone is called, so if that starts another read, its flag and
                // deadline are not overwritten here.
                reading = false;
                deadlineMs = -1;
                RangeDone(nowMs);
                return;
            }
            reply = reader.NextGroup(nowMs);
            break;
        }
    }
}

void RangeRead::Advance(int64_t nowMs) {
    if (!Reading())
        return;
    switch (reader.OnTime(nowMs)) {
    case EepromReader::Timeout::NotYet:
        deadlineMs = reader.DeadlineMs();
        return;
    case EepromReader::Timeout::Resent:
        // The reader has already repeated the request; what remains is to log it and take over the
        // new deadline.
        Log("No answer to the read of " + EepromAddressText(reader.MissingAddress()) +
            "; asking again.");
        deadlineMs = reader.DeadlineMs();
        return;
    case EepromReader::Timeout::GaveUp:
        EndRead(TransferStatus::Failed, EndReason::NoAnswer, nowMs);
        return;
    case EepromReader::Timeout::LinkLost:
        EndRead(TransferStatus::Failed, EndReason::LinkLost, nowMs);
        return;
    }
}

Result RangeRead::Cancel(int64_t nowMs) {
    if (!Reading())
        return Result::Failure("No read of the EEPROM is running.");
    // Nothing is sent to the amplifier: clearing `reading` is enough, since later answers are then
    // ignored.
    EndRead(TransferStatus::Cancelled, EndReason::None, nowMs);
    return Result::Success();
}

void RangeRead::EndRead(TransferStatus status, EndReason why, int64_t nowMs) {
    reading = false;
    const uint32_t address = reader.MissingAddress();
    TransferEnd end;
    // LinkLost supplies a whole TransferEnd, so the fields below must be set after it or they
    // would be replaced.
    if (why == EndReason::LinkLost)
        end = LinkLost(ReadLostAt(), address);
    else
        end.Tell(ReadEndText(why, address));
    end.status = status;
    end.reason = why;
    end.caption = Caption();
    end.address = address;
    end.blocks = reader.BlocksDone();
    ReadEnded(std::move(end), nowMs);
}

void RangeRead::ReadEnded(TransferEnd end, int64_t nowMs) {
    // Logged first, because the next line moves `end` away and its message with it.
    Log(end.message);
    Finish(std::move(end), nowMs);
}

} // namespace varnel
