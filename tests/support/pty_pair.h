// A pseudo-terminal for tests: the test holds the master side and plays the
// device; the code under test opens the slave path as its serial port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath; }
    int MasterFd() const { return master; }
    void Write(const std::vector<uint8_t>& bytes);
    // Reads what arrives within `timeoutMs`, stopping early at `atLeast` bytes.
    std::vector<uint8_t> Read(std::size_t atLeast, int timeoutMs);
    // Closes the master side, as an unplugged device would.
    void Hangup();

private:
    int master = -1;
    std::string slavePath;
};

} // namespace varnel::test
