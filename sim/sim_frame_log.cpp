/*
 * Appends timestamped frames as hex text to a file that may be absent, in which case writing does
 * nothing.
 */
#include "sim_frame_log.h"

#include "common/file_io.h"
#include "common/hex.h"

#include <cerrno>
#include <cinttypes>

namespace varnel {

SimFrameLog::~SimFrameLog() {
    Close();
}

Result SimFrameLog::Open(const std::string& path) {
    // Closing first means an empty path also ends a log already open.
    Close();
    if (path.empty())
        return Result::Success();
    file = std::fopen(path.c_str(), "w");
    if (!file)
        return Result::Failure(ErrnoText("Cannot write the log " + path, errno));
    return Result::Success();
}

void SimFrameLog::Close() {
    if (file)
        std::fclose(file);
    file = nullptr;
}

void SimFrameLog::Write(int64_t us, bool tx, const uint8_t* bytes, std::size_t count) {
    if (!file)
        return;
    char head[48];
    // Microseconds are cut, not rounded, to milliseconds: 12345678 sent gives "12.345 tx ".
    std::snprintf(head, sizeof head, "%" PRId64 ".%03" PRId64 " %s ", us / 1000000,
                  (us % 1000000) / 1000, tx ? "tx" : "rx");
    const std::string line = head + HexBytes(bytes, count) + "\n";
    std::fputs(line.c_str(), file);
    std::fflush(file);
}

} // namespace varnel
