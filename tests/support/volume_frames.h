// The volumes the PC sent, read from the frames the amplifier received:
// as bytes, or as the simulator's log writes each frame ("0A 56 00 07 ...").
#pragma once

#include "link/frame_codec.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace varnel::test {

// One frame of hexadecimal bytes separated by spaces.
inline std::vector<uint8_t> FrameFromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    std::istringstream words(hex);
    std::string word;
    while (words >> word)
        bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

// The volumes (hundredths of a dB) of the 'V' frames among `frames`,
// oldest first.
inline std::vector<int32_t> VolumesIn(const std::vector<std::vector<uint8_t>>& frames) {
    std::vector<int32_t> volumes;
    for (const std::vector<uint8_t>& f : frames) {
        int32_t hundredths = 0;
        if (f.size() > 1 && f[1] == cmd::Volume &&
            DecodeVolumeFrame(f.data(), f.size(), &hundredths))
            volumes.push_back(hundredths);
    }
    return volumes;
}

inline std::vector<int32_t> VolumesIn(const std::vector<std::string>& hexFrames) {
    std::vector<std::vector<uint8_t>> frames;
    for (const std::string& hex : hexFrames)
        frames.push_back(FrameFromHex(hex));
    return VolumesIn(frames);
}

} // namespace varnel::test
