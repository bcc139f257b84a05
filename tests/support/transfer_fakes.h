// Stand-ins around the transfers: a sender that records what would go out, a
// listener that keeps everything it hears, and a frame source on virtual time
// for runs whose time limits are minutes long.
#pragma once

#include "link/frame_codec.h"
#include "link/serial_port.h"
#include "transfer/config_download.h"
#include "transfer/frame_sender.h"
#include "transfer/transfer_listener.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel::test {

// A download's options for a test: verify after or not, and no dump file.
inline DownloadOptions QuietDownload(bool verify) {
    DownloadOptions o;
    o.verifyAfter = verify;
    o.dumpPath.clear();
    return o;
}

class RecordingSender : public FrameSender {
public:
    bool IsOpen() const override { return open; }
    bool SendFrame(const uint8_t* frame, std::size_t count) override {
        if (!open || failWrites)
            return false;
        frames.emplace_back(frame, frame + count);
        return true;
    }
    unsigned LineSpeed() const override { return baud; }
    std::string LastError() const override { return failWrites ? "write failed" : ""; }

    // Frames with this command byte, in order.
    std::vector<std::vector<uint8_t>> With(uint8_t command) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : frames)
            if (f.size() >= 2 && f[1] == command)
                out.push_back(f);
        return out;
    }
    // The 24-bit address of a 'D' or 'U' frame.
    static uint32_t AddressOf(const std::vector<uint8_t>& f) { return GetU24(f.data() + 3); }

    bool open = true;
    bool failWrites = false;
    unsigned baud = 115200;
    std::vector<std::vector<uint8_t>> frames;
};

class RecordingListener : public TransferListener {
public:
    void LogFrame(const uint8_t*, std::size_t, char direction) override {
        if (direction == 'S')
            ++framesLogged;
    }
    void LogText(const std::string& text, const std::string& direction, bool timed) override {
        if (timed)
            lines.push_back(direction + ":" + text);
        else
            marks += text;
    }
    void Progress(const TransferProgress& p) override { progress.push_back(p); }
    void Warning(const std::string&, const std::string& text, bool) override {
        warnings.push_back(text);
    }
    void Finished(const TransferEnd& end) override { ends.push_back(end); }

    bool Logged(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    int framesLogged = 0;
    std::vector<std::string> lines;
    std::string marks;
    std::vector<TransferProgress> progress;
    std::vector<TransferEnd> ends;
    std::vector<std::string> warnings;
};

// A real port on virtual time: a wait that brings no frame moves the clock
// on by up to kStepMs after kRealMs of real time, so a run that waits 80 s
// for an answer that never comes takes seconds. Frames still come from the
// port as they arrive; an answer must be over 300 ms late on the real clock
// (more than a loaded machine makes it) before a 4 s limit passes.
class VirtualTimeSource : public FrameSource {
public:
    static constexpr int kStepMs = 50;
    static constexpr int kRealMs = 4;

    explicit VirtualTimeSource(SerialPort& port) : port(port) {}
    bool WaitFrame(uint8_t* frame, std::size_t capacity, std::size_t* count,
                   int timeoutMs) override {
        if (port.WaitFrame(frame, capacity, count, std::min(timeoutMs, kRealMs)))
            return true;
        nowMs += std::min(timeoutMs, kStepMs);
        return false;
    }
    int64_t NowMs() override { return nowMs; }

    int64_t nowMs = 0;

private:
    SerialPort& port;
};

} // namespace varnel::test
