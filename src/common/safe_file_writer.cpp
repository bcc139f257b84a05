/*
 * Writes a file under a temporary name beside the target and renames it into place at the end. The
 * calls run Open, Write as often as needed, then Commit, with the descriptor and the temporary
 * path carrying the state between them. A failed system call on the temporary file ends in Fail,
 * which discards that file; later writes then find no descriptor and return false with the first
 * message kept.
 */
#include "common/safe_file_writer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnel {

namespace {
// Shared by all writers in the process, so two open on one path at once get different temporary
// names; the process id keeps other processes apart.
std::atomic<unsigned> tempCounter{0};

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

SafeFileWriter::SafeFileWriter(std::string path) : path_(std::move(path)) {}

SafeFileWriter::~SafeFileWriter() {
    Discard();
}

bool SafeFileWriter::Fail(const std::string& what, int err) {
    error_ = what + ": " + std::strerror(err);
    Discard();
    return false;
}

void SafeFileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Clearing the path makes a repeated call harmless, such as the destructor's after Fail.
    if (!committed_ && !tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

bool SafeFileWriter::Open() {
    if (path_.empty()) {
        error_ = "No file name was given";
        return false;
    }
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error_ = "\"" + path_ + "\" is a directory";
        return false;
    }
    // Keep the target's permissions when it exists; otherwise the umask decides.
    const mode_t mode = ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = path_ + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(tempCounter.fetch_add(1));
        // O_EXCL refuses a name that exists already, so another writer's file is not overwritten;
        // the next attempt takes a new counter value.
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0)
            return true;
        if (errno != EEXIST) {
            const int err = errno;
            // Without a path Discard has nothing to unlink: this writer created no file.
            tempPath_.clear();
            return Fail("Cannot write in the folder \"" + DirectoryOf(path_) + "\"", err);
        }
    }
    tempPath_.clear();
    return Fail("Cannot create a temporary file next to \"" + path_ + "\"", EEXIST);
}

bool SafeFileWriter::Write(const char* data, std::size_t count) {
    if (fd_ < 0) {
        if (error_.empty())
            error_ = "The file is not open";
        return false;
    }
    while (count > 0) {
        const ssize_t n = ::write(fd_, data, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail("Cannot write \"" + path_ + "\"", errno);
        }
        // A write may take fewer bytes than asked: with 4 of 10 taken, the loop goes on at byte 4
        // with 6 left.
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SafeFileWriter::Commit(const BeforeReplace& beforeReplace) {
    if (fd_ < 0) {
        if (error_.empty())
            error_ = "The file is not open";
        return false;
    }
    if (::fsync(fd_) != 0)
        return Fail("Cannot write \"" + path_ + "\"", errno);
    const int fd = fd_;
    // Given up before the close, so that after a failed close Discard does not close the same
    // number again, which may by then belong to another file.
    fd_ = -1;
    if (::close(fd) != 0)
        return Fail("Cannot write \"" + path_ + "\"", errno);
    if (beforeReplace && !beforeReplace(tempPath_)) {
        error_ = "The write of \"" + path_ + "\" was stopped before it replaced the file";
        Discard();
        return false;
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0)
        return Fail("Cannot replace \"" + path_ + "\"", errno);
    committed_ = true;
    tempPath_.clear();
    // Make the rename itself survive a crash; failing here loses nothing.
    const int dir = ::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace varnel
