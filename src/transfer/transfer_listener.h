// What a transfer tells its caller: progress, lines for the communication
// monitor, and one end with a message that names what failed. The progress
// window, the monitor and varnelctl's terminal line all read the same shapes,
// so each caller only draws or prints them.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

enum class TransferPhase {
    Idle,
    Checking,    // firmware file read and checked; nothing sent yet
    Erasing,     // flash erase requested, waiting for its answer
    Writing,     // firmware blocks
    Downloading, // configuration blocks
    Verifying,   // configuration read back and compared
    Reading,     // EEPROM read back
    BackingUp,   // the fitted EEPROM range read into a backup
    Restoring,   // a backup's blocks written back
    Done,
};

// "Downloading", "Writing" ...: the phase as a window or a terminal shows it.
const char* PhaseName(TransferPhase phase);

struct TransferProgress {
    TransferPhase phase = TransferPhase::Idle;
    uint32_t done = 0; // blocks finished in this phase
    uint32_t total = 0;
    uint64_t bytesDone = 0;
    uint64_t bytesTotal = 0;
    int64_t phaseElapsedMs = 0; // since this phase began: the base of the rate
    bool canCancel = false;
};

// Bytes a second in the current phase; 0 until there is something to measure.
double BytesPerSecond(const TransferProgress& progress);
// Estimated time to the end of the phase at the rate so far; -1 when unknown.
int64_t TimeLeftMs(const TransferProgress& progress);
// One line for a terminal or a status text:
// "Downloading: block 412 of 964, 52736 of 123392 bytes, 8.4 KiB/s, 6 s left".
std::string DescribeProgress(const TransferProgress& progress);

enum class TransferStatus { Succeeded, Failed, Cancelled, Refused };

// Why a run ended other than well, beside its status: a caller tells the
// kind of failure by this, never by reading the message.
enum class EndReason {
    None,
    LinkLost,   // a frame could not be sent: the port is gone
    NoAnswer,   // the amplifier did not answer after every try
    NoReadData, // the amplifier's read answers carry no bytes
    Differs,    // the verify found a byte that is not the configuration's
    Device,     // the amplifier answered with an error code
    Backup,     // the backup before a download failed or was not written
};

struct TransferEnd {
    TransferStatus status = TransferStatus::Succeeded;
    EndReason reason = EndReason::None;
    // Caption for a message box ("EEPROM not found", "Not Connected to Varnel.").
    std::string caption;
    // The summary on success, or what failed and where: address, line, code.
    std::string message;
    // The message in the windows' language where it was made with Say
    // (Tell): the format is looked up once, where the end is made, and the
    // address, counts and names filled in; empty where the window looks
    // `message` up as it stands (a marked text without values).
    std::string shown;
    // Firmware commands: 0, -2 (no answer while writing), -3 (no answer to
    // an erase) or the amplifier's own error code.
    int code = 0;
    // Where it stopped, or the first address that differs.
    uint32_t address = 0;
    uint32_t blocks = 0; // blocks acknowledged (or read back)
    uint64_t bytes = 0;
    int64_t elapsedMs = 0;
    bool verified = false;

    bool Ok() const { return status == TransferStatus::Succeeded; }
    void Tell(Said said) {
        message = std::move(said.english);
        shown = std::move(said.shown);
    }
    // A refusal sent nothing; a failure may have left a partial transfer.
    Result AsResult() const {
        return Ok() ? Result::Success()
                    : Result::Failure(Said{message, shown.empty() ? message : shown});
    }
};

class TransferListener {
public:
    virtual ~TransferListener() = default;
    // Every frame the transfer sent ('S'). Frames received are logged by
    // whoever takes them off the link, before handing them in.
    virtual void LogFrame(const uint8_t* frame, std::size_t count, char direction) {
        (void)frame;
        (void)count;
        (void)direction;
    }
    // Timed: a stamped line with its direction string ("M"). Untimed: a
    // progress mark ("*") appended to the running text.
    virtual void LogText(const std::string& text, const std::string& direction, bool timed) {
        (void)text;
        (void)direction;
        (void)timed;
    }
    virtual void Progress(const TransferProgress& progress) { (void)progress; }
    // Something the user should know before the transfer writes anything.
    // With `awaitsAnswer` the transfer waits until its Answer says whether
    // to go on; without, it goes on (its caller chose so beforehand).
    virtual void Warning(const std::string& caption, const std::string& text, bool awaitsAnswer) {
        (void)caption;
        (void)text;
        (void)awaitsAnswer;
    }
    // A download that backs up first has written its backup file and goes
    // on to the download itself.
    virtual void BackupWritten(const std::string& path) { (void)path; }
    // Called once per start, as the last thing the transfer does.
    virtual void Finished(const TransferEnd& end) { (void)end; }
};

} // namespace varnel
