/*
 * Reads the amplifier's EEPROM back and compares it with a private copy of the bytes it should
 * hold. Both ways of starting fill that copy and the block count and then meet in Run, which asks
 * the inherited range reader for everything from address 0. GroupRead judges what has arrived and
 * either lets the read go on, asks for the same group again or ends the run. RangeDone reports the
 * match, and ReadEndText words the ends that come from the reading itself. The refusal helpers
 * need no verify object, so a download can apply the same checks.
 */
#include "transfer/config_verify.h"

#include "ampconf/amp_down_data.h"
#include "ampconf/image_layout.h"
#include "common/hex.h"
#include "link/frame_codec.h"

namespace varnel {

namespace {

constexpr const char* kVerifyCaption = N_("Verify Amp Configuration");

std::string ByteText(uint8_t value) {
    return "0x" + HexDigits(value, 2);
}

} // namespace

// A limit below kImageSize means a second EEPROM could still add room, so only that wording
// suggests choosing one; at the full size, smaller pictures are the one way out.
Said TooLargeText(uint32_t needed, uint32_t fitted) {
    if (fitted < kImageSize)
        return Say("The configuration needs %u bytes of EEPROM, but the fitted EEPROM holds %u "
                   "bytes. If your Varnel has a second EEPROM, choose its type under \"EEPROM "
                   "(0x20000 - 0x3FFFF)\" on the Hardware page of Amp Setting; otherwise use "
                   "smaller pictures. Nothing was sent.",
                   unsigned(needed), unsigned(fitted));
    return Say("The configuration needs %u bytes of EEPROM, but the fitted EEPROMs hold %u bytes. "
               "Use smaller pictures (the volume digits, icons, accent picture or meter bars). "
               "Nothing was sent.",
               unsigned(needed), unsigned(fitted));
}

// The image is built first because the limit, the fit and the end address are read from it
// afterwards. A limit of 0 is tested before Fits so that it gets its own message instead of a size
// comparison with 0 bytes. A default TransferEnd stands for success, which callers test with Ok().
TransferEnd ImageRefusal(AmpDownData& image, const FrameSender& sender) {
    TransferEnd refused;
    refused.status = TransferStatus::Refused;
    image.BuildImage();
    if (image.imageLimit == 0) {
        refused.caption = N_("EEPROM not found");
        refused.message =
            N_("Your Varnel has no EEPROM.\nPlease choose EEPROM type, and try again later.");
    } else if (!image.Fits()) {
        refused.caption = N_("Configuration too large");
        refused.Tell(TooLargeText(image.imageEnd, image.imageLimit));
    } else if (!sender.IsOpen()) {
        refused.caption = kNotConnectedCaption;
        refused.message = kNotConnectedText;
    } else {
        return TransferEnd();
    }
    return refused;
}

ConfigVerify::ConfigVerify(FrameSender& sender, TransferListener& listener)
    : RangeRead(sender, listener) {}

Result ConfigVerify::Start(AmpDownData& image, int64_t nowMs) {
    if (const TransferEnd refused = ImageRefusal(image, sender); !refused.Ok())
        return Refuse(refused).AsResult();
    // Rounds up to whole blocks: with 128-byte blocks, an image ending at 300 gives (300 + 127) /
    // 128 = 3 blocks, so 384 bytes are compared, and imageBytes must reach that far.
    blockCount = (image.imageEnd + kBlockSize - 1) / kBlockSize;
    bytes.assign(image.imageBytes.begin(),
                 image.imageBytes.begin() + std::size_t(blockCount) * kBlockSize);
    of = Of::Configuration;
    Run(nowMs);
    return Result::Success(); // started; a lost link went to the listener
}

// No refusal is made here, and the division rounds down: a trailing part of a block would be
// copied but never read back, hence the need for whole blocks.
void ConfigVerify::StartAfterWrite(const std::vector<uint8_t>& written, Of what, int64_t nowMs) {
    bytes = written;
    blockCount = static_cast<uint32_t>(bytes.size() / kBlockSize);
    of = what;
    Run(nowMs);
}

void ConfigVerify::Run(int64_t nowMs) {
    Begin(TransferPhase::Verifying, nowMs);
    // No block number equals -1, so every group of the new run gets its second read; a value left
    // from an earlier run could deny it to one.
    recheckedGroup = -1;
    Log("Configuration verify start: " + std::to_string(blockCount) + " blocks");
    ReadRange(0, blockCount * kBlockSize, nowMs);
}

const char* ConfigVerify::Caption() const {
    return kVerifyCaption;
}

// Both buffers are indexed by EEPROM address, not by position in the group. With 128-byte blocks,
// a group of 4 starting at block 8 covers addresses 1024 up to, but not including, 1536.
ConfigVerify::GroupStep ConfigVerify::GroupRead(int64_t nowMs) {
    const uint32_t first = reader.GroupFirstBlock();
    const std::size_t from = std::size_t(first) * kBlockSize;
    const std::size_t to = from + std::size_t(reader.GroupBlocks()) * kBlockSize;
    const std::vector<uint8_t>& got = reader.Data();
    const bool backup = of == Of::Restore;
    for (std::size_t a = from; a < to; ++a) {
        if (got[a] == bytes[a])
            continue;
        const uint32_t address = static_cast<uint32_t>(a);
        // The second read is granted per group, not per address: if a group differs at 0x410 and,
        // read again, only at 0x450, the run fails naming 0x450.
        if (recheckedGroup != first) {
            recheckedGroup = first;
            Log("Verify: " + EepromAddressText(address) + " read back as " + ByteText(got[a]) +
                " where " + (backup ? "the backup" : "the configuration") + " has " +
                ByteText(bytes[a]) +
                "; reading it again, in case the answer was damaged on its way.");
            return GroupStep::ReadAgain;
        }
        TransferEnd failed;
        failed.status = TransferStatus::Failed;
        failed.reason = EndReason::Differs;
        failed.caption = kVerifyCaption;
        failed.address = address;
        failed.blocks = reader.BlocksDone();
        const std::string at = EepromAddressText(address);
        const std::string what = DescribeImageAddress(bytes, address);
        const std::string held = ByteText(got[a]), meant = ByteText(bytes[a]);
        failed.Tell(backup ? Say("Verify failed at %s (%s): the amplifier holds %s, the backup "
                                 "has %s.",
                                 at.c_str(), what.c_str(), held.c_str(), meant.c_str())
                           : Say("Verify failed at %s (%s): the amplifier holds %s, the "
                                 "configuration has %s.",
                                 at.c_str(), what.c_str(), held.c_str(), meant.c_str()));
        Log(failed.message);
        // The run is finished here, with the address and both bytes already in the end; Ended
        // tells the caller not to carry on with it.
        Finish(failed, nowMs);
        return GroupStep::Ended;
    }
    return GroupStep::Next;
}

// The status keeps its default, which counts as success; only the verified flag and the totals are
// added.
void ConfigVerify::RangeDone(int64_t nowMs) {
    TransferEnd done;
    done.caption = kVerifyCaption;
    done.blocks = blockCount;
    done.bytes = uint64_t(blockCount) * kBlockSize;
    done.verified = true;
    done.Tell(Say("Verified %u blocks (%llu bytes): the amplifier holds this configuration.",
                  unsigned(blockCount), static_cast<unsigned long long>(done.bytes)));
    Log("Configuration verified: " + std::to_string(blockCount) + " blocks (" +
        std::to_string(done.bytes) + " bytes)");
    Finish(done, nowMs);
}

Said ConfigVerify::ReadEndText(EndReason why, uint32_t at) const {
    const std::string where = EepromAddressText(at);
    switch (why) {
    case EndReason::NoAnswer:
        return Say("Verify stopped: the amplifier did not answer the read of %s after %d tries.",
                   where.c_str(), EepromReader::kTries);
    case EndReason::NoReadData:
        // The wording depends on who wrote the bytes: a verify on its own can say nothing was
        // changed, while after a download or restore the blocks are already in the amplifier.
        // Download leaves the switch for the return below it, so every path returns a text.
        switch (of) {
        case Of::Configuration:
            return Say("The amplifier's read answers ('u') carry no data, so the configuration "
                       "could not be verified. Nothing in the amplifier was changed; to be sure "
                       "it holds this configuration, download it again without verify.");
        case Of::Restore:
            return Say("The amplifier's read answers ('u') carry no data, so the restore could "
                       "not be verified. All %u blocks were written and each was acknowledged; "
                       "on this amplifier, restore without verify.",
                       unsigned(blockCount));
        case Of::Download:
            break;
        }
        return Say("The amplifier's read answers ('u') carry no data, so the download could not "
                   "be verified. All %u blocks were written and each was acknowledged; on this "
                   "amplifier, download without verify.",
                   unsigned(blockCount));
    default:
        return Say("Verify cancelled at %s; everything before it matched.", where.c_str());
    }
}

} // namespace varnel
