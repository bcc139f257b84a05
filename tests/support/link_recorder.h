// A LinkListener that records everything the link session tells it, so tests
// observe the session the way the windows do; watching the session's
// PcVolume, it also records each change of the PC's volume and mute.
#pragma once

#include "link/link_session.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel::test {

struct LinkRecorder : LinkListener, PcVolumeObserver {
    struct Logged {
        char direction;
        std::vector<uint8_t> frame;
    };
    std::vector<Logged> frames;
    std::vector<std::string> texts; // "direction:text"
    std::vector<std::vector<uint8_t>> meterFrames;
    std::vector<int32_t> volumes;
    std::vector<bool> mutes;
    std::vector<std::array<int, 4>> levels; // right VU, right peak, left VU, left peak
    std::vector<std::vector<uint8_t>> transferReplies;

    void LogFrame(const uint8_t* f, char d) override {
        frames.push_back({d, std::vector<uint8_t>(f, f + f[0])});
    }
    void LogText(const std::string& t, const std::string& d, bool) override {
        texts.push_back(d + ":" + t);
    }
    void LogMeterFrame(const uint8_t* f) override { meterFrames.emplace_back(f, f + f[0]); }
    void VolumeChanged(int32_t v) override { volumes.push_back(v); }
    void MuteChanged(bool m) override { mutes.push_back(m); }
    void MeterLevels(int rv, int rp, int lv, int lp) override {
        levels.push_back({rv, rp, lv, lp});
    }
    void TransferReply(const uint8_t* f, std::size_t count) override {
        transferReplies.emplace_back(f, f + count);
    }

    // Whether a logged text line starts with `prefix` ("M:TRY:PORT_REOPEN").
    bool Saw(const std::string& prefix) const {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    }
    std::string LastText() const { return texts.empty() ? std::string() : texts.back(); }
};

// A status frame as the amplifier sends it (the shortest, 26 bytes).
inline std::vector<uint8_t> StatusFrame(int32_t mdb, bool muted, uint8_t nFlag = 1) {
    uint8_t f[kFrameCapacity];
    const std::size_t n = BuildStatusFrame(f, kStatusFrameMinLength, mdb, muted, nFlag);
    return std::vector<uint8_t>(f, f + n);
}

} // namespace varnel::test
