// Writes a file so that the previous version survives any failure.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace varnel {

// The text goes to a temporary file next to the target, is flushed to the
// disk and only then renamed over the target. A full disk, a crash or a
// cancelled write therefore leaves the old file as it was, never half of it.
class SafeFileWriter {
public:
    // Called after the temporary file is complete and before it replaces the
    // target; returning false abandons the write (the temporary file is
    // removed, the target untouched). Tests use it to stop a save midway.
    using BeforeReplace = std::function<bool(const std::string& tempPath)>;

    explicit SafeFileWriter(std::string path);
    ~SafeFileWriter(); // removes the temporary file unless Commit succeeded
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool Open();
    bool Write(const char* data, std::size_t count);
    bool Commit(const BeforeReplace& beforeReplace = {});

    // What went wrong, in words a user can act on; empty while all is well.
    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what, int err);
    void Discard();

    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool committed_ = false;
    std::string error_;
};

} // namespace varnel
