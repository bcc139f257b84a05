// What a progress window shows of a transfer, as texts: the phase, blocks
// done of total, bytes, rate and time left, the gauge's position, for a
// firmware command why Cancel is or is not offered, and the questions and
// outcomes of the backup and the restore. The window only puts these into its
// controls; they are built in the windows' language (Tr).
#pragma once

#include "common/translatable.h"
#include "transfer/transfer_listener.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

struct ProgressView {
    std::string phase;    // "Downloading", "Writing 1200 of 4096", "Erasing the flash"
    std::string blocks;   // "412 of 964"
    std::string bytes;    // "52736 of 123392"
    std::string rate;     // "8.4 KiB/s"; "-" until there is something to measure
    std::string timeLeft; // "6 s", "2 min 05 s"; "-" when unknown
    int percent = 0;      // 0 to 100
    bool pulse = false;   // no count to show (the erase): the gauge moves on its own
};

// `elapsedInPhaseMs` is the time the window has seen the phase run; it moves
// the texts of a phase that reports nothing while it lasts (the erase).
ProgressView ViewOf(const TransferProgress& progress, int64_t elapsedInPhaseMs);

// "0 s", "12 s", "2 min 05 s": a duration rounded up to whole seconds.
std::string DurationText(int64_t ms);

// Why a firmware command offers Cancel, or why it no longer does.
std::string FirmwareCancelNote(bool eraseOnly, bool canCancel);

struct FirmwareImage;
// What a firmware write will do, asked before anything is sent: the file,
// the bytes it sets, the address range, and the erase that cannot be undone.
std::string FirmwareWriteQuestion(const std::string& path, const FirmwareImage& image);
// The two answers to it.
constexpr const char* kEraseAndWriteLabel = N_("Erase and write");
constexpr const char* kFirmwareQuestionCaption = N_("FPGA Update");

// What a restore will do, asked before anything is sent: the file, its size,
// and that the amplifier's configuration is overwritten.
std::string RestoreQuestion(const std::string& path, std::size_t bytes);
constexpr const char* kRestoreCaption = N_("Restore Amp Configuration");
constexpr const char* kOverwriteLabel = N_("&Overwrite");
// Asked first when the file's own header is not a configuration's
// (`problem`, RestoreHeaderProblem's phrase in the window's language): restore
// it all the same?
std::string RestoreOddHeaderQuestion(const std::string& path, const std::string& problem);
constexpr const char* kRestoreAnywayLabel = N_("Restore &Anyway");
// The answer that goes on with a download the amplifier's header warns about.
constexpr const char* kDownloadAnywayLabel = N_("&Download");

// Where the configuration as it was before the download is kept.
std::string BackupKeptText(const std::string& path);

} // namespace varnel
