/*
 * Appends monitor text to a log file through a descriptor, and composes and saves a copy of the
 * monitor's two logs. AppendLine and AppendMark ask the progress column for any line break needed,
 * then pass through Append, which writes everything or marks the object failed for good. The saved
 * copy takes a separate path: SavedLogText assembles the whole text before SaveMonitorText opens a
 * writer.
 */
#include "link/monitor_log_file.h"

#include "common/file_io.h"
#include "common/safe_file_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace varnel {

const char* const kSavedLogMeterSeparator = "---- METER LOG ----\n";

ResultOf<std::unique_ptr<MonitorLogFile>> MonitorLogFile::Open(const std::string& path) {
    int fd;
    // A signal can interrupt open before it finishes; that calls for a retry and is not a failure.
    do
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Result::Failure(ErrnoText("cannot open log " + path, errno));
    return std::unique_ptr<MonitorLogFile>(new MonitorLogFile(path, fd));
}

ResultOf<std::unique_ptr<MonitorLogFile>>
MonitorLogFile::Start(const std::string& path, const std::string& program, std::time_t now) {
    ResultOf<std::unique_ptr<MonitorLogFile>> opened = Open(path);
    if (!opened)
        return opened;
    MonitorLogFile& file = *opened.Value();
    // The first line doubles as a write test. On failure the message is returned in place of the
    // object, whose destructor finds the descriptor already closed.
    if (file.AppendLine(FormatTextLine("LOG:STARTED " + program, monitor::kMessage,
                                       TimeStamp(now))) != LogWrite::Written)
        return Result::Failure("cannot write log " + file.LastError());
    return opened;
}

MonitorLogFile::MonitorLogFile(std::string path, int fd) : path(std::move(path)), fd(fd) {}

MonitorLogFile::~MonitorLogFile() {
    if (fd >= 0)
        ::close(fd);
}

LogWrite MonitorLogFile::Append(const std::string& text) {
    if (failed)
        return LogWrite::Stopped;
    const char* next = text.data();
    std::size_t left = text.size();
    // write may take only part of the text, so the loop goes on from the first byte not yet taken.
    while (left > 0) {
        const ssize_t n = ::write(fd, next, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing without an error would loop for ever.
            const int err = n < 0 ? errno : ENOSPC;
            failed = true;
            lastError = ErrnoText(path, err);
            ::close(fd);
            // Marks the descriptor as gone, so the destructor does not close a number that may
            // since belong to another file.
            fd = -1;
            return LogWrite::JustFailed;
        }
        next += n;
        left -= static_cast<std::size_t>(n);
    }
    return LogWrite::Written;
}

LogWrite MonitorLogFile::AppendLine(const std::string& line) {
    if (failed)
        return LogWrite::Stopped;
    // The column is 0 after this, so the line must end in its own break or the next one joins it.
    return Append(progressColumn.CloseOpenLine() + line);
}

LogWrite MonitorLogFile::AppendMark(const std::string& mark) {
    if (failed)
        return LogWrite::Stopped;
    return Append(progressColumn.Mark(mark));
}

namespace {

std::string Lines(uint64_t n, const char* what) {
    return std::to_string(n) + " older " + what + (n == 1 ? " line" : " lines");
}

} // namespace

std::string SavedLogGapLine(const SavedLogGaps& gaps) {
    if (gaps.frameLines == 0 && gaps.meterLines == 0)
        return std::string();
    // One count may be 0 here: 3 and 0 give "3 older frame lines and 0 older meter lines".
    return "NOT IN THIS FILE: " + Lines(gaps.frameLines, "frame") + " and " +
           Lines(gaps.meterLines, "meter") + "; the monitor keeps only the newest " +
           std::to_string(LineWindow::kFrameLines) + " frame lines and " +
           std::to_string(LineWindow::kMeterLines) +
           " meter lines. Start varnel with --log FILE to keep every frame line.\n";
}

std::string SavedLogText(const std::string& frameText, const std::string& meterText,
                         const SavedLogGaps& gaps) {
    std::string text = SavedLogGapLine(gaps);
    text.reserve(text.size() + frameText.size() + meterText.size() + 32);
    text += frameText;
    // An empty text gets no break, so a saved log with neither gap line nor frame lines starts
    // with the separator.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += kSavedLogMeterSeparator;
    text += meterText;
    if (!meterText.empty() && meterText.back() != '\n')
        text += '\n';
    return text;
}

std::string SavedLogName(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    const std::size_t n =
        std::strftime(name, sizeof name, "varnel-monitor-%Y%m%d-%H%M%S.log", &local);
    return std::string(name, n);
}

Result SaveMonitorText(const std::string& path, const std::string& frameText,
                       const std::string& meterText, const SavedLogGaps& gaps) {
    const std::string text = SavedLogText(frameText, meterText, gaps);
    SafeFileWriter writer(path);
    // The steps stop at the first that fails, so Commit is reached only after Open and Write
    // succeeded.
    if (!writer.Open() || !writer.Write(text.data(), text.size()) || !writer.Commit())
        return Result::Failure("Cannot save the log to " + path + ": " + writer.Error());
    return Result::Success();
}

} // namespace varnel
