// Backing up the amplifier's EEPROM into a file, and reading such a file to
// restore it (the restore itself is ConfigDownload::StartRestore).
//
// A backup reads the whole fitted range from address 0 with 'U', as the
// read-back does, and never touches the N flag. Without a length it first
// reads the header block and takes the range from its fitted-EEPROM byte:
// 128 KiB for one EEPROM, 256 KiB for two. A byte that names no fitting this
// program writes (0xFF of an amplifier never configured, 0x00, a code 1, a
// second EEPROM without a first, any of the top four bits) tells nothing
// about a second EEPROM; the backup then takes the first EEPROM's 128 KiB,
// which every amplifier has, and says so, rather than read a second one that
// may not be there. A length asked for is read exactly.
//
// A backup file is the raw bytes; a file to restore must be a whole number
// of 128-byte blocks, not empty and at most the two EEPROMs' 256 KiB.
#pragma once

#include "common/result.h"
#include "transfer/range_read.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace varnel {

constexpr uint32_t kRestoreMaxBytes = 0x40000; // 256 KiB
constexpr uint32_t kOneEepromBytes = 0x20000;

// The range a backup reads, as the header's fitted-EEPROM byte tells it.
struct BackupRange {
    uint32_t bytes = kOneEepromBytes;
    // False when the byte names no fitting: the first EEPROM only.
    bool fromHeader = false;
    // "one EEPROM", "two EEPROMs", "the first EEPROM only", "the length asked for".
    std::string what;
    // Why only the first EEPROM is read, when the byte names no fitting.
    std::string note;
};
BackupRange BackupRangeOf(uint8_t fittedByte);

class EepromBackup : public RangeRead {
public:
    EepromBackup(FrameSender& sender, TransferListener& listener);

    // Reads the fitted range (length 0) or exactly `length` bytes from
    // address 0. Refuses (sending nothing) a length past 256 KiB or a closed
    // port. Starting again while active starts over.
    Result Start(uint32_t length, int64_t nowMs);

    // The whole range once it succeeded; empty otherwise.
    const std::vector<uint8_t>& Bytes() const { return bytes; }
    // How the range was chosen: valid once the header is in (or at once for
    // a length asked for).
    const BackupRange& Range() const { return range; }

private:
    enum class Step { Idle, Header, Range };

    void ReadFrom(uint32_t from, int64_t nowMs);
    // The header block is in: its fitted-EEPROM byte gives the range.
    void RangeDone(int64_t nowMs) override;
    void ReadProgress(int64_t nowMs) override;
    Said ReadEndText(EndReason why, uint32_t address) const override;
    const char* Caption() const override;
    void ReadEnded(TransferEnd end, int64_t nowMs) override;
    uint32_t BlocksDone() const;

    Step step = Step::Idle;
    BackupRange range;
    std::vector<uint8_t> header; // block 0, read before the range was known
    std::vector<uint8_t> bytes;
};

// $XDG_DATA_HOME/varnel/backups, or ~/.local/share/varnel/backups; a
// failure when neither variable is set.
ResultOf<std::string> BackupFolder();
// "varnel-eeprom-YYYYMMDD-HHMMSS.bin" for the local time `when`.
std::string BackupFileName(std::time_t when);
// BackupFolder()/BackupFileName(when): where a backup goes that is given no name.
ResultOf<std::string> DefaultBackupPath(std::time_t when);
// Creates the folder as needed and writes the bytes so that an earlier file
// of that name survives any failure; the failure names the path and why.
Result WriteBackupFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Why `size` bytes cannot be restored ("is empty", "holds 200 bytes, ...");
// empty when they can.
std::string RestoreSizeProblem(std::size_t size);
// Reads a backup to restore, refusing a file RestoreSizeProblem names, with
// the file, its size and what to do.
ResultOf<std::vector<uint8_t>> ReadRestoreImage(const std::string& path);

// Why the first block of `image` is not the header of a configuration this
// program writes: its fitted-EEPROM byte names no fitting, its end address
// lies outside 512 to the size that byte names, or the image ends before that
// end address. Empty when it is plausible. A read-back of another range, or
// a file that is no backup at all, fails here.
Said RestoreHeaderProblem(const std::vector<uint8_t>& image);

// The refusal of a restore longer than the EEPROMs the amplifier's header
// says it has (`amplifier` from its fitted-EEPROM byte); empty when it fits.
Said RestoreTooLongText(std::size_t imageBytes, const BackupRange& amplifier);

} // namespace varnel
