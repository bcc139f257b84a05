/*
 * Reads the amplifier's EEPROM into memory, names and writes the backup file, and checks such a
 * file before it is restored. A backup without a length takes two reads: Start asks for block 0,
 * RangeDone gets the range from it through BackupRangeOf, and ReadFrom fetches the rest, which the
 * second RangeDone joins to the saved block. With a length there is one read from address 0. The
 * callbacks tell the two reads apart by step, so it is set before a read begins. The restore
 * checks use BackupRangeOf too, so both directions judge the fitted-EEPROM byte alike.
 */
#include "transfer/eeprom_backup.h"

#include "ampconf/amp_down_data.h"
#include "common/byte_order.h"
#include "common/hex.h"
#include "common/safe_file_writer.h"
#include "link/frame_codec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace varnel {

namespace {

constexpr const char* kBackupCaption = "Back Up Amp Configuration";

// The codes the program writes for a fitted EEPROM: 2 AT24C1024, 3 24FC1025.
bool IsEepromCode(unsigned code) {
    return code == 2 || code == 3;
}

} // namespace

// Bits 0-1 hold the first EEPROM's code and bits 2-3 the second's. 0x02 gives codes 2 and 0, so
// one EEPROM and 131072 bytes; 0x0E gives 2 and 3, so two and 262144 bytes. 0x08 has a second code
// without a first, and 0x12 has a top bit set, so both fall through to the note.
BackupRange BackupRangeOf(uint8_t fittedByte) {
    const unsigned first = fittedByte & 0x3u;
    const unsigned second = (fittedByte >> 2) & 0x3u;
    // The defaults are already the fallback, one EEPROM's bytes with fromHeader false, so the path
    // at the end fills in only the texts.
    BackupRange range;
    if ((fittedByte & 0xF0u) == 0 && IsEepromCode(first) && (second == 0 || IsEepromCode(second))) {
        range.fromHeader = true;
        range.bytes = second == 0 ? kOneEepromBytes : kRestoreMaxBytes;
        range.what = second == 0 ? "one EEPROM" : "two EEPROMs";
        return range;
    }
    const std::string byte = "0x" + HexDigits(fittedByte, 2);
    // 0xFF changes only the wording; its range is the same as for other bytes that name no
    // fitting.
    const std::string why = fittedByte == 0xFF
                                ? " is " + byte + ", as in an amplifier never configured"
                                : " is " + byte + ", which names no EEPROM fitting";
    range.what = "the first EEPROM only";
    range.note = "The header's fitted-EEPROM byte (at " +
                 EepromAddressText(image_address::kEepromsFitted) + ")" + why +
                 "; back up 262144 bytes to include a second EEPROM.";
    return range;
}

EepromBackup::EepromBackup(FrameSender& sender, TransferListener& listener)
    : RangeRead(sender, listener) {}

const char* EepromBackup::Caption() const {
    return kBackupCaption;
}

Result EepromBackup::Start(uint32_t length, int64_t nowMs) {
    // Both refusals come before anything is cleared, so a refused Start leaves the bytes and range
    // of an earlier backup in place.
    if (length > kRestoreMaxBytes)
        return Refuse(kBackupCaption, Say("A backup reads at most the two EEPROMs' %u bytes, not "
                                          "%u.",
                                          unsigned(kRestoreMaxBytes), unsigned(length)))
            .AsResult();
    if (!sender.IsOpen())
        return Refuse(kNotConnectedCaption, kNotConnectedText).AsResult();

    Begin(TransferPhase::BackingUp, nowMs);
    bytes.clear();
    // An empty header is also the sign of a backup with a given length: BlocksDone and RangeDone
    // then add no separate first block.
    header.clear();
    // Drops the note of an earlier run, which would otherwise be repeated in the closing message
    // of a backup with a given length.
    range = BackupRange();
    if (length == 0) {
        // The header block first: its fitted-EEPROM byte says how far to read.
        step = Step::Header;
        Log("EEPROM backup: reading the header to find the fitted EEPROMs");
        ReadRange(0, kBlockSize, nowMs);
        return Result::Success(); // started; a lost link went to the listener
    }
    range.bytes = length;
    range.fromHeader = false;
    range.what = "the length asked for";
    ReadFrom(0, nowMs);
    return Result::Success();
}

void EepromBackup::ReadFrom(uint32_t from, int64_t nowMs) {
    step = Step::Range;
    Log("EEPROM backup: " + std::to_string(range.bytes) + " bytes (" + range.what + ")");
    // After the header step `from` is 128, so block 0 is not read twice: for one EEPROM 131072 -
    // 128 = 130944 bytes remain, which is 1023 blocks.
    ReadRange(from, range.bytes - from, nowMs);
}

uint32_t EepromBackup::BlocksDone() const {
    // The reader counts only the blocks of its current read, so the header block, fetched by the
    // read before, is added here. Without it a full backup of one EEPROM would stop at 1023 of
    // 1024 blocks.
    return reader.BlocksDone() + (step == Step::Range && !header.empty() ? 1 : 0);
}

void EepromBackup::ReadProgress(int64_t nowMs) {
    // While the header is read, the least a backup reads stands for the total.
    const uint32_t total = step == Step::Header ? kOneEepromBytes : range.bytes;
    // Rounds up, so a length of 200 counts as 2 blocks. The byte count below is capped at the
    // total, since 2 blocks would otherwise show 256 of 200 bytes.
    const uint32_t blocks = (total + kBlockSize - 1) / kBlockSize;
    ReportProgress(BlocksDone(), blocks,
                   std::min<uint64_t>(uint64_t(BlocksDone()) * kBlockSize, total), total, nowMs,
                   true);
}

Said EepromBackup::ReadEndText(EndReason why, uint32_t at) const {
    const std::string where = EepromAddressText(at);
    switch (why) {
    case EndReason::NoReadData:
        return Say("The amplifier's read answers ('u') carry no data (only the address each answer "
                   "echoes), so the EEPROM could not be read from %s. This amplifier does not give "
                   "its EEPROM back; nothing was backed up.",
                   where.c_str());
    case EndReason::NoAnswer:
        return Say("The amplifier did not answer the read of %s after %d tries; nothing was backed "
                   "up.",
                   where.c_str(), EepromReader::kTries);
    default:
        return Say("Backup cancelled at %s; nothing was backed up.", where.c_str());
    }
}

void EepromBackup::ReadEnded(TransferEnd end, int64_t nowMs) {
    // Must come before step is reset: BlocksDone adds the header block only while step is Range.
    end.blocks = BlocksDone();
    step = Step::Idle;
    RangeRead::ReadEnded(std::move(end), nowMs);
}

void EepromBackup::RangeDone(int64_t nowMs) {
    if (step == Step::Header) {
        // Copied out before ReadFrom starts the next read, because preparing the reader refills
        // the buffer that Data() refers to.
        header.assign(reader.Data().begin(), reader.Data().begin() + kBlockSize);
        range = BackupRangeOf(header[image_address::kEepromsFitted]);
        ReadFrom(kBlockSize, nowMs);
        return;
    }
    const std::vector<uint8_t>& data = reader.Data();
    // With a given length the header is empty and the data itself starts at address 0; otherwise
    // the data starts at address 128 and follows the saved block.
    bytes = header;
    // The reader delivers whole blocks, so the tail past the range is cut off: for a length of 200
    // it holds 256 bytes and 200 are kept.
    bytes.insert(bytes.end(), data.begin(),
                 data.begin() + std::min<std::size_t>(range.bytes - header.size(), data.size()));
    // Reported while step is still Range, since both the total and the block count depend on it.
    ReadProgress(nowMs);
    TransferEnd done;
    done.caption = kBackupCaption;
    done.blocks = (range.bytes + kBlockSize - 1) / kBlockSize;
    done.bytes = bytes.size();
    done.Tell(Say("Backed up %zu bytes (%s).%s%s", bytes.size(), range.what.c_str(),
                  range.note.empty() ? "" : " ", range.note.c_str()));
    Log("EEPROM backup finished: " + std::to_string(bytes.size()) + " bytes");
    // Reset before Finish, so that a Start made while the end is being reported would not have its
    // step overwritten afterwards.
    step = Step::Idle;
    Finish(done, nowMs);
}

ResultOf<std::string> BackupFolder() {
    fs::path base;
    // A variable that is set but empty counts as unset; otherwise the path would become relative
    // to the current directory. The folder is only named here, and WriteBackupFile creates it.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        return ResultOf<std::string>::Failure(
            "No folder for EEPROM backups: set HOME or XDG_DATA_HOME.");
    return (base / "varnel" / "backups").string();
}

ResultOf<std::string> DefaultBackupPath(std::time_t when) {
    const ResultOf<std::string> folder = BackupFolder();
    if (!folder)
        return folder;
    return (fs::path(*folder) / BackupFileName(when)).string();
}

// The name is only as fine as one second, so two backups within the same second get the same name.
// The same happens when local time repeats an hour as the clocks go back.
std::string BackupFileName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    std::strftime(name, sizeof name, "varnel-eeprom-%Y%m%d-%H%M%S.bin", &local);
    return name;
}

Result WriteBackupFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent path and needs no folder. An error from is_directory
    // reads as false and leads to create_directories, which sets ec anew.
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            return Result::Failure("Cannot create the folder " + folder.string() +
                                   " for the backup " + path + ": " + ec.message() + ".");
    }
    SafeFileWriter writer(path);
    // The chain stops at the first step that fails, so Commit runs only after all the bytes were
    // accepted, and Error() tells of that step.
    if (!writer.Open() ||
        !writer.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size()) ||
        !writer.Commit())
        return Result::Failure("Cannot write the backup " + path + ": " + writer.Error());
    return Result::Success();
}

// The result is a fragment that ReadRestoreImage puts after "the file". A backup made with a
// length of 200 is refused here, as 200 leaves 72 bytes over after one block, while 262144 passes.
std::string RestoreSizeProblem(std::size_t size) {
    if (size == 0)
        return "is empty (0 bytes)";
    if (size > kRestoreMaxBytes)
        return "holds " + std::to_string(size) + " bytes, more than the " +
               std::to_string(kRestoreMaxBytes) + " of two EEPROMs";
    if (size % kBlockSize != 0)
        return "holds " + std::to_string(size) + " bytes, which is not a whole number of " +
               std::to_string(kBlockSize) + "-byte blocks";
    return {};
}

ResultOf<std::vector<uint8_t>> ReadRestoreImage(const std::string& path) {
    using Image = ResultOf<std::vector<uint8_t>>;
    std::error_code ec;
    // Tested separately because on Linux a folder can be opened for reading and fails only at the
    // read, with a less helpful message.
    if (fs::is_directory(path, ec))
        return Image::Failure("Cannot restore " + path + ": it is a folder. Name a backup file.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Image::Failure("Cannot read the backup " + path + ": " + std::strerror(errno) + ".");
    // One byte more than the most a restore takes is enough to refuse a
    // larger file without reading all of it.
    std::vector<uint8_t> bytes(kRestoreMaxBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    // Only bad() counts as an error: a file shorter than the buffer also sets the fail bit, and
    // that is the normal case.
    if (in.bad())
        return Image::Failure("Cannot read the backup " + path + ": " + std::strerror(errno) + ".");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t size = bytes.size();
    if (size > kRestoreMaxBytes) {
        // When the extra byte was filled, 262145 is only a lower bound, so the real size is
        // fetched for the message. If that fails the bound stays and still causes the refusal.
        const uintmax_t whole = fs::file_size(path, ec);
        if (!ec)
            size = static_cast<std::size_t>(whole);
    }
    if (const std::string problem = RestoreSizeProblem(size); !problem.empty()) {
        const char* todo = size == 0 || size > kRestoreMaxBytes
                               ? "Choose a backup made by varnelctl backup or Back Up Amp "
                                 "Configuration."
                               : "It is not a whole backup: choose a backup made by varnelctl "
                                 "backup or Back Up Amp Configuration.";
        return Image::Failure("Cannot restore " + path + ": the file " + problem + ". " + todo);
    }
    return bytes;
}

Said RestoreHeaderProblem(const std::vector<uint8_t>& image) {
    // Must come first, because the checks below index into the header without testing the size
    // again.
    if (image.size() < kImageHeaderSize)
        return Say("it holds %zu bytes, less than the %u of a configuration's header", image.size(),
                   unsigned(kImageHeaderSize));
    const uint8_t fitted = image[image_address::kEepromsFitted];
    const BackupRange own = BackupRangeOf(fitted);
    if (!own.fromHeader)
        return Say("its header's fitted-EEPROM byte (at %s) is 0x%s, which names no EEPROM fitting",
                   EepromAddressText(image_address::kEepromsFitted).c_str(),
                   HexDigits(fitted, 2).c_str());
    const uint32_t end = ReadBe32(image.data() + image_address::kEndAddress);
    // Both limits are allowed. With one EEPROM an end address of 0x20000 passes and 0x20001 is
    // refused, even if the image itself is longer.
    if (end < kImageHeaderSize || end > own.bytes) {
        const std::string at = EepromAddressText(image_address::kEndAddress);
        const std::string named = EepromAddressText(end);
        const std::string first = EepromAddressText(kImageHeaderSize);
        const std::string last = EepromAddressText(own.bytes);
        // The count goes in the sentence of each language.
        return own.bytes > kOneEepromBytes
                   ? Say("its header's end address (at %s) is %s, outside %s to %s for two "
                         "EEPROMs",
                         at.c_str(), named.c_str(), first.c_str(), last.c_str())
                   : Say("its header's end address (at %s) is %s, outside %s to %s for one EEPROM",
                         at.c_str(), named.c_str(), first.c_str(), last.c_str());
    }
    // The image may run on past the end address but not stop short of it: 65536 bytes with an end
    // at 0x10000 pass, with 0x18000 they do not. The cast loses nothing, since the size is below
    // an end already limited to 256 KiB.
    if (end > image.size())
        return Say("it ends at %s, before the end address its header names (%s)",
                   EepromAddressText(static_cast<uint32_t>(image.size())).c_str(),
                   EepromAddressText(end).c_str());
    return {};
}

// Compares sizes only: an image of exactly the amplifier's range fits, while 262144 bytes for a
// range of 131072 are refused. The text chosen depends on whether that range came from the header
// or is the fallback.
Said RestoreTooLongText(std::size_t imageBytes, const BackupRange& amplifier) {
    if (imageBytes <= amplifier.bytes)
        return {};
    if (amplifier.fromHeader) {
        // "one EEPROM", "two EEPROMs": the count goes in the sentence of each language.
        const unsigned eeproms = amplifier.bytes > kOneEepromBytes ? 2 : 1;
        return eeproms == 1
                   ? Say("The backup holds %zu bytes, but the amplifier's header says it has one "
                         "EEPROM (%u bytes). The rest would go to a part that is not there, or "
                         "over the start of the first EEPROM. Nothing was written. If a second "
                         "EEPROM has been fitted, download a configuration that names it first "
                         "(Hardware page of Amp Setting), then restore again.",
                         imageBytes, unsigned(amplifier.bytes))
                   : Say("The backup holds %zu bytes, but the amplifier's header says it has two "
                         "EEPROMs (%u bytes). The rest would go to a part that is not there, or "
                         "over the start of the first EEPROM. Nothing was written. If a second "
                         "EEPROM has been fitted, download a configuration that names it first "
                         "(Hardware page of Amp Setting), then restore again.",
                         imageBytes, unsigned(amplifier.bytes));
    }
    return Say("The backup holds %zu bytes, but the amplifier's header names no second EEPROM, so "
               "only the first EEPROM's %u bytes are sure to be there. The rest would go to a "
               "part that is not there, or over the start of the first EEPROM. Nothing was "
               "written. If a second EEPROM has been fitted, download a configuration that names "
               "it first (Hardware page of Amp Setting), then restore again.",
               imageBytes, unsigned(amplifier.bytes));
}

} // namespace varnel
