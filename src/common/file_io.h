// Whole-file reading with a size limit and a message a user can act on. The
// matching writer, which never leaves half a file, is SafeFileWriter.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

// Reads the regular file at path (a directory, device or pipe is refused,
// since reading one could block or never end). A file larger than maxBytes
// is refused without reading it all.
ResultOf<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::size_t maxBytes);

// "what: strerror(errno)".
std::string ErrnoText(const std::string& what, int err);

} // namespace varnel
