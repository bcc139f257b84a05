// The simulator's frame log: one line per frame, "<seconds> <rx|tx> <hex
// bytes>" (rx = from the PC), flushed as it goes so a test or an operator
// can read it while the simulator runs.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace varnel {

class SimFrameLog {
public:
    SimFrameLog() = default;
    ~SimFrameLog();
    SimFrameLog(const SimFrameLog&) = delete;
    SimFrameLog& operator=(const SimFrameLog&) = delete;

    // Starts the log afresh at `path`; an empty path logs nothing.
    Result Open(const std::string& path);
    void Close();
    void Write(int64_t us, bool tx, const uint8_t* bytes, std::size_t count);

private:
    std::FILE* file = nullptr;
};

} // namespace varnel
