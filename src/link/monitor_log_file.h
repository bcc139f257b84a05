// The monitor's lines appended to a file the user names (varnel --log), and
// the file "Save Log" writes of what the monitor shows.
//
// Every append goes to the disk with write(2) at once, with no buffer of our
// own: a log that is sent after a hang or a crash holds the lines up to it. A
// write that fails (a full disk, a removed medium) is reported once, and the
// file is left alone from then on, so the user reads one message rather than
// one per frame.
#pragma once

#include "common/result.h"
#include "link/monitor_log.h"

#include <ctime>
#include <memory>
#include <string>

namespace varnel {

// What became of one append.
enum class LogWrite {
    Written,
    JustFailed, // this append failed: LastError() says why, once
    Stopped,    // an earlier append failed; nothing more is written
};

class MonitorLogFile {
public:
    // Opens `path` for appending, creating it (0644) if it is missing; what
    // the file held stays. The message names the file and the reason.
    static ResultOf<std::unique_ptr<MonitorLogFile>> Open(const std::string& path);
    // Opens as above and appends "<stamp> M:LOG:STARTED <program>", so a
    // file that takes no writes (a full disk) is refused here, before the
    // program relies on it. `program` is the version line, e.g. "varnel 0.1.0".
    static ResultOf<std::unique_ptr<MonitorLogFile>>
    Start(const std::string& path, const std::string& program, std::time_t now);

    ~MonitorLogFile();
    MonitorLogFile(const MonitorLogFile&) = delete;
    MonitorLogFile& operator=(const MonitorLogFile&) = delete;

    // `text` exactly as given, all of it, before returning.
    LogWrite Append(const std::string& text);
    // A complete monitor line (frame or timed message), after a line break
    // when progress marks left the file's last line open, as in the monitor.
    LogWrite AppendLine(const std::string& line);
    // An untimed progress mark, wrapped as the monitor wraps it.
    LogWrite AppendMark(const std::string& mark);

    const std::string& Path() const { return path; }
    bool Failed() const { return failed; }
    // "<path>: <reason>" once an append failed; empty before.
    const std::string& LastError() const { return lastError; }

private:
    MonitorLogFile(std::string path, int fd);

    std::string path;
    int fd = -1;
    bool failed = false;
    std::string lastError;
    ProgressColumn progressColumn;
};

// Lines that had left the monitor's window (LineWindow::Dropped) when it
// was saved.
struct SavedLogGaps {
    uint64_t frameLines = 0;
    uint64_t meterLines = 0;
};

// The first line of a saved log whose window had let older lines go: how
// many are missing and that a --log file keeps them. Empty when none went:
// the file then holds every line the monitor took since it was last
// cleared, and says nothing more (lines missed while it was hidden or
// stopped were never in it).
std::string SavedLogGapLine(const SavedLogGaps& gaps);

// What "Save Log" writes: the gap line when there is one, the frame log as
// shown, a separator line, then the meter log. A frame log left open by
// progress marks is closed first, so the separator stands on a line of its own.
std::string SavedLogText(const std::string& frameText, const std::string& meterText,
                         const SavedLogGaps& gaps = {});

// The separator line between the two logs in a saved file (with its break).
extern const char* const kSavedLogMeterSeparator;

// "varnel-monitor-YYYYMMDD-HHMMSS.log" in local time: the name the save
// dialog offers.
std::string SavedLogName(std::time_t now);

// Writes SavedLogText(...) to `path` atomically: a failed save leaves any
// earlier file as it was. The message names the file and the reason.
Result SaveMonitorText(const std::string& path, const std::string& frameText,
                       const std::string& meterText, const SavedLogGaps& gaps = {});

} // namespace varnel
