/*
 * Reads a range of the amplifier's EEPROM and keeps its bytes, and sends the refresh command.
 * Start settles refusals first, records the range and opens the run, then lets ReadRange send the
 * requests. The base class takes the answers and calls back here for progress, for the finished
 * range or for the sentence of a read that ended early. Progress, the closing message and Bytes
 * work from the range Start recorded.
 */
#include "transfer/read_back.h"

#include "link/frame_codec.h"
#include "link/monitor_log.h"

namespace varnel {

ReadBack::ReadBack(FrameSender& sender, TransferListener& listener) : RangeRead(sender, listener) {}

Result ReadBack::Start(uint32_t from, uint32_t count, int64_t nowMs, bool dataNeeded) {
    // Testing the start first keeps the subtraction from wrapping, and no sum is formed that could
    // overflow: from 0x03FFFF one byte is left, so a count of 2 is refused.
    if (count == 0 || from >= kEepromBytes || count > kEepromBytes - from)
        return Refuse(Caption(),
                      Say("The range to read (%s, %u bytes) must lie inside the EEPROM's 262144 "
                          "bytes (0x000000 to 0x03FFFF) and must not be empty.",
                          EepromAddressText(from).c_str(), unsigned(count)))
            .AsResult();
    if (!sender.IsOpen())
        return Refuse(kNotConnectedCaption, kNotConnectedText).AsResult();

    address = from;
    length = count;
    addressOnlySaid = false;
    // A link lost in ReadRange ends the run inside that call, so the range and this reset have to
    // come first.
    Begin(TransferPhase::Reading, nowMs);
    Log("EEPROM read-back: " + std::to_string(count) + " bytes from " + EepromAddressText(from));
    ReadRange(from, count, nowMs, dataNeeded);
    return Result::Success(); // started; a lost link went to the listener
}

void ReadBack::ReadProgress(int64_t nowMs) {
    if (!addressOnlySaid && reader.AddressOnlyAnswers() > 0) {
        addressOnlySaid = true;
        Log("EEPROM read-back: the amplifier answers with the address alone, no data; the "
            "read-back goes on, each answer shown as it comes");
    }
    // The last block can reach past a length that is not a multiple of the block size, so the byte
    // count is capped at the length.
    ReportProgress(reader.BlocksDone(), reader.BlockCount(),
                   std::min<uint64_t>(uint64_t(reader.BlocksDone()) * kBlockSize, length), length,
                   nowMs, true);
}

Said ReadBack::ReadEndText(EndReason why, uint32_t at) const {
    const std::string where = EepromAddressText(at);
    switch (why) {
    case EndReason::NoReadData:
        return Say("The amplifier's read answers ('u') carry no data (only the address each answer "
                   "echoes), so the EEPROM could not be read from %s. This amplifier does not give "
                   "its EEPROM back.",
                   where.c_str());
    case EndReason::NoAnswer:
        return Say("The amplifier did not answer the read of %s after %d tries.", where.c_str(),
                   EepromReader::kTries);
    // A cancelled read arrives here with EndReason::None.
    default:
        return Say("Read-back cancelled at %s.", where.c_str());
    }
}

void ReadBack::RangeDone(int64_t nowMs) {
    TransferEnd done;
    done.address = address;
    done.blocks = reader.BlockCount();
    done.bytes = length;
    done.caption = Caption();
    const std::string from = EepromAddressText(address);
    if (reader.AddressOnlyAnswers() > 0)
        done.Tell(Say("Read-back of %u bytes from %s: %u of %u answers carried their address "
                      "alone, no data.",
                      unsigned(length), from.c_str(), unsigned(reader.AddressOnlyAnswers()),
                      unsigned(reader.BlockCount())));
    else
        done.Tell(Say("Read %u bytes from %s.", unsigned(length), from.c_str()));
    Log("EEPROM read-back finished: " + std::to_string(length) + " bytes");
    Finish(done, nowMs);
}

std::vector<uint8_t> ReadBack::Bytes() const {
    // The smaller of the two sizes keeps the end iterator inside the reader's buffer, also when
    // that holds less than the range.
    const std::vector<uint8_t>& all = reader.Data();
    return std::vector<uint8_t>(all.begin(),
                                all.begin() + std::min<std::size_t>(length, all.size()));
}

Result RequestRefresh(FrameSender& sender, TransferListener& listener) {
    if (!sender.IsOpen())
        return Result::Failure(kNotConnectedText);
    uint8_t frame[kShortFrameLength];
    const std::size_t n = BuildShortFrame(frame, cmd::Refresh, 0);
    if (!sender.SendFrame(frame, n))
        return Result::Failure("The refresh request was not sent: the link to the amplifier "
                               "was lost.");
    listener.LogFrame(frame, n, monitor::kSent);
    return Result::Success();
}

} // namespace varnel
