#include "transfer/read_back.h"

#include "link/frame_codec.h"

namespace varnel {

ReadBack::ReadBack(FrameSender& sender, TransferListener& listener)
    : Transfer(sender, listener),
      reader([this](const uint8_t* f, std::size_t n) { return Send(f, n); }) {}

Result ReadBack::Start(uint32_t from, uint32_t count, int64_t nowMs, bool dataNeeded) {
    if (count == 0 || from >= kEepromBytes || count > kEepromBytes - from)
        return Refuse("Read-back",
                      "The range to read (" + EepromAddressText(from) + ", " +
                          std::to_string(count) +
                          " bytes) must lie inside the EEPROM's 262144 bytes (0x000000 to "
                          "0x03FFFF) and must not be empty.")
            .AsResult();
    if (!sender.IsOpen())
        return Refuse(kNotConnectedCaption, kNotConnectedText).AsResult();

    address = from;
    length = count;
    Begin(TransferPhase::Reading, nowMs);
    reader.Prepare(from, count, sender.LineSpeed(), dataNeeded);
    Log("EEPROM read-back: " + std::to_string(count) + " bytes from " + EepromAddressText(from));
    Progress(nowMs);
    if (!reader.SendGroup(nowMs)) {
        Fail(LinkLostText() + " before the read of " + EepromAddressText(from) + ".", nowMs);
        return Result::Success(); // started; the failure went to the listener
    }
    deadlineMs = reader.DeadlineMs();
    return Result::Success();
}

void ReadBack::Progress(int64_t nowMs) {
    ReportProgress(reader.BlocksDone(), reader.BlockCount(),
                   std::min<uint64_t>(uint64_t(reader.BlocksDone()) * kBlockSize, length), length,
                   nowMs, true);
}

void ReadBack::OnFrame(const uint8_t* frame, std::size_t count, int64_t nowMs) {
    if (!active || count < 2 || frame[1] != cmd::ReadBlockAnswer)
        return;
    const uint32_t addressOnlyBefore = reader.AddressOnlyAnswers();
    EepromReader::Reply reply = reader.OnReply(frame, count, nowMs);
    while (reply == EepromReader::Reply::GroupComplete)
        reply = reader.NextGroup(nowMs);
    deadlineMs = reader.DeadlineMs();
    if (addressOnlyBefore == 0 && reader.AddressOnlyAnswers() > 0)
        Log("EEPROM read-back: the amplifier answers with the address alone, no data; the "
            "read-back goes on, each answer shown as it comes");
    switch (reply) {
    case EepromReader::Reply::Ignored:
        Ignore();
        return;
    case EepromReader::Reply::Stored:
    case EepromReader::Reply::GroupComplete:
        Progress(nowMs);
        return;
    case EepromReader::Reply::LinkLost:
        Fail(LinkLostText() + " at " + EepromAddressText(reader.MissingAddress()) + ".", nowMs);
        return;
    case EepromReader::Reply::NoData:
        Fail(std::string(kReadAnswersCarryNoData) +
                 " (only the address each answer echoes), so the EEPROM could not be read from " +
                 EepromAddressText(reader.MissingAddress()) +
                 ". This amplifier does not give its EEPROM back.",
             nowMs);
        return;
    case EepromReader::Reply::AllComplete: {
        Progress(nowMs);
        TransferEnd done;
        done.address = address;
        done.blocks = reader.BlockCount();
        done.bytes = length;
        done.caption = "Read-back";
        if (reader.AddressOnlyAnswers() > 0) {
            done.message = "Read-back of " + std::to_string(length) + " bytes from " +
                           EepromAddressText(address) + ": " +
                           std::to_string(reader.AddressOnlyAnswers()) + " of " +
                           std::to_string(reader.BlockCount()) +
                           " answers carried their address alone, no data.";
        } else {
            done.message = "Read " + std::to_string(length) + " bytes from " +
                           EepromAddressText(address) + ".";
        }
        Log("EEPROM read-back finished: " + std::to_string(length) + " bytes");
        Finish(done, nowMs);
        return;
    }
    }
}

void ReadBack::Advance(int64_t nowMs) {
    if (!active)
        return;
    const ReadTimeout timeout = OnReadTime(reader, nowMs, LinkLostText(), ".");
    if (timeout.step == ReadTimeout::Step::Note) {
        Log(timeout.text);
        deadlineMs = reader.DeadlineMs();
    } else if (timeout.step == ReadTimeout::Step::Fail) {
        Fail(timeout.text, nowMs);
    }
}

Result ReadBack::Cancel(int64_t nowMs) {
    if (!active)
        return Result::Failure("No read-back is running.");
    TransferEnd cancelled;
    cancelled.status = TransferStatus::Cancelled;
    cancelled.caption = "Read-back";
    cancelled.address = reader.MissingAddress();
    cancelled.blocks = reader.BlocksDone();
    cancelled.message = "Read-back cancelled at " + EepromAddressText(cancelled.address) + ".";
    Log(cancelled.message);
    Finish(cancelled, nowMs);
    return Result::Success();
}

void ReadBack::Fail(const std::string& message, int64_t nowMs) {
    TransferEnd failed;
    failed.status = TransferStatus::Failed;
    failed.caption = "Read-back";
    failed.address = reader.MissingAddress();
    failed.blocks = reader.BlocksDone();
    failed.message = message;
    Log(message);
    Finish(failed, nowMs);
}

std::vector<uint8_t> ReadBack::Bytes() const {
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
    listener.LogFrame(frame, n, 'S');
    return Result::Success();
}

} // namespace varnel
