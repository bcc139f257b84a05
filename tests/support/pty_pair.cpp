/*
 * Opens the master side of a pseudo-terminal, keeps the slave's path for the code under test, and
 * moves raw bytes over the master descriptor. That descriptor is the shared state: -1 means
 * closed, so Hangup can run twice and the destructor can follow a test's own call.
 */
#include "pty_pair.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

namespace varnel::test {

PtyPair::PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("cannot create a pseudo-terminal");
    slavePath = ptsname(master);
}

PtyPair::~PtyPair() {
    Hangup();
}

void PtyPair::Hangup() {
    if (master >= 0)
        ::close(master);
    master = -1;
}

void PtyPair::Write(const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from `done`.
        const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("pty write failed");
        done += static_cast<std::size_t>(n);
    }
}

std::vector<uint8_t> PtyPair::Read(std::size_t atLeast, int timeoutMs) {
    std::vector<uint8_t> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < atLeast) {
        // The limit covers the whole call, so each poll gets only the time that remains.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd p{master, POLLIN, 0};
        // On a timeout, an error or a hangup without data, what came so far is returned.
        if (::poll(&p, 1, int(left)) <= 0 || !(p.revents & POLLIN))
            break;
        uint8_t buf[512];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

} // namespace varnel::test
