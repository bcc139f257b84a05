// The simulated amplifier's serial line: a pseudo-terminal whose device end
// the PC opens, the device thread that moves bytes between it and the engine
// at the emulated line rate, and the plug (unplugging, and coming back on a
// new terminal behind the same link). The engine and its lock belong to the
// owner; the thread takes the lock whenever it touches them.
#pragma once

#include "common/result.h"
#include "sim_engine.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnel {

enum class SimNoticeKind { Info, Error };
// Something the operator should hear of, from any thread.
using SimNoticeSink = std::function<void(SimNoticeKind, const std::string&)>;

class SimLine {
public:
    // `linkPath`: a symbolic link kept pointing at the device end; empty for
    // none. `returnAfterUs`: how long an unplugged line stays away unless
    // told otherwise; negative for until told.
    SimLine(SimEngine& engine, std::mutex& lock, std::string linkPath, int64_t returnAfterUs,
            SimNoticeSink notice);
    ~SimLine();
    SimLine(const SimLine&) = delete;
    SimLine& operator=(const SimLine&) = delete;

    // Everything below but Stop and Wake is called with the lock held.

    // Restarts the clock, creates the terminal and the link, and starts the
    // device thread; it unplugs itself at `hangupAtUs` unless that is negative.
    Result Start(int64_t hangupAtUs);
    bool Running() const { return thread.joinable(); }
    // Microseconds since Start (or since construction before it).
    int64_t NowUs() const;

    bool Plugged() const { return master >= 0; }
    // The device end; empty while unplugged.
    const std::string& SlavePath() const { return slavePath; }
    const std::string& LinkPath() const { return linkPath; }
    // Unplugs now; with `returnAfterUs` >= 0 it comes back that much later.
    void Hangup(int64_t returnAfterUs);
    // Plugs back in now (nothing to do when plugged).
    Result Return();

    // Ends the thread; takes the lock itself. Safe to call twice.
    void Stop();
    // Removes the terminal and the link once the thread has ended.
    void Close();
    // Makes the thread look at the engine again after a change from outside.
    void Wake();

private:
    void Run();
    Result CreateTerminal();
    void DropTerminal();
    void Unplug(int64_t nowUs);
    void OnWatchEvents(int64_t nowUs);
    void ClientGone();
    // Reads what the PC wrote; false when the terminal has nobody on it.
    bool ReadIn(int64_t nowUs);
    void WriteOut();
    void CloseDescriptors();

    SimEngine& engine;
    std::mutex& lock;
    const std::string linkPath;
    const int64_t returnAfterUs;
    SimNoticeSink notice;
    std::chrono::steady_clock::time_point start;

    std::thread thread;
    bool stopping = false;
    int wakeFd = -1;
    int watchFd = -1; // inotify: opens and closes of the device end
    int watch = -1;
    int master = -1;
    int holder = -1; // our own descriptor on the device end, see CreateTerminal
    std::string slavePath;
    bool linkMade = false;
    int clients = 0;
    int64_t hangupAtUs = -1;
    int64_t returnAtUs = -1;
    std::vector<uint8_t> outgoing; // taken from the engine, not yet written
    std::size_t outgoingDone = 0;
};

} // namespace varnel
