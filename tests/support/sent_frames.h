// The frames the PC has written on a pseudo-terminal's line so far. A marker
// frame written after them on the same line arrives after every one of
// them, so reading up to the marker collects exactly what was sent, however
// long the kernel takes to hand the bytes over. With the port closed the
// marker goes in through a descriptor of the test's own.
#pragma once

#include "link/frame_sender.h"
#include "pty_pair.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace varnel::test {

class SentFrames {
public:
    using Bytes = std::vector<uint8_t>;

    // `line` is the link's: the marker goes out the way its frames do.
    SentFrames(PtyPair& pty, FrameSender& line) : pty(pty), port(line) {}

    // Everything written since the last call, frame by frame.
    std::vector<Bytes> Take() {
        static const Bytes kMarker{3, 0x7F, 0x5A};
        if (port.IsOpen()) {
            EXPECT_TRUE(port.SendFrame(kMarker.data(), kMarker.size()));
        } else {
            const int fd = ::open(pty.SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::write(fd, kMarker.data(), kMarker.size()), ssize_t(kMarker.size()));
            ::close(fd);
        }
        std::vector<Bytes> out;
        const bool marked = WaitUntil([&] {
            const Bytes more = pty.Read(SIZE_MAX, 5);
            pending.insert(pending.end(), more.begin(), more.end());
            std::size_t i = 0;
            while (i < pending.size() && pending[i] >= 2 && i + pending[i] <= pending.size()) {
                const Bytes frame(pending.begin() + i, pending.begin() + i + pending[i]);
                i += pending[i];
                if (frame == kMarker) {
                    pending.erase(pending.begin(), pending.begin() + i);
                    return true;
                }
                out.push_back(frame);
            }
            pending.erase(pending.begin(), pending.begin() + i);
            return false;
        });
        EXPECT_TRUE(marked) << "the marker written after the link's frames never arrived";
        return out;
    }

private:
    PtyPair& pty;
    FrameSender& port;
    Bytes pending;
};

} // namespace varnel::test
