/*
 * Reads a whole regular file into memory under a byte limit, checking kind and size before opening
 * and the running total again while reading; failures come back as a Result naming the path.
 */
#include "common/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace varnel {

std::string ErrnoText(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

namespace {

Said TooLarge(const std::string& path, std::size_t maxBytes) {
    return Say("%s is larger than %zu bytes.", path.c_str(), maxBytes);
}

} // namespace

ResultOf<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Result::Failure(Say("Cannot read %s: %s", path.c_str(), std::strerror(errno)));
    // Tested before fopen, because merely opening a pipe that has no writer would block. stat
    // follows links, so a link to a regular file passes.
    if (!S_ISREG(st.st_mode))
        return Result::Failure(Say("Cannot read %s: not a regular file.", path.c_str()));
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return Result::Failure(TooLarge(path, maxBytes));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return Result::Failure(Say("Cannot open %s: %s", path.c_str(), std::strerror(errno)));
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    uint8_t chunk[65536];
    std::size_t n;
    bool tooLarge = false;
    // With maxBytes 100000, chunks of 65536 and 34464 bytes just fit; one more byte stops the
    // loop. A return of 0 means end or error, told apart by ferror.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // The file may have grown since stat.
        if (bytes.size() + n > maxBytes) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const bool readError = std::ferror(f) != 0;
    // Saved now, since fclose may overwrite errno.
    const int err = errno;
    std::fclose(f);
    if (tooLarge)
        return Result::Failure(TooLarge(path, maxBytes));
    if (readError)
        return Result::Failure(Say("Cannot read %s: %s", path.c_str(), std::strerror(err)));
    return bytes;
}

} // namespace varnel
