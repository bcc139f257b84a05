// The simulated amplifier on a pseudo-terminal: `varnel-sim`, the test
// fixtures and the program's demo mode all run one of these. The PC side opens
// SlavePath() (or the link) as its serial port and meets the device's side of
// every frame.
#pragma once

#include "sim_engine.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnel {

struct SimulatorOptions {
    std::string linkPath;  // symbolic link to the device end; empty for none
    std::string logPath;   // one line per frame; empty for none
    std::string eepromIn;  // start from this EEPROM image
    std::string eepromOut; // memories written on exit and on SaveMemories()
    std::string flashOut;

    bool hasVolume = true;
    int32_t volumeMdb = -30000;
    bool muted = false;
    uint8_t nFlag = 0;
    std::size_t statusLength = kStatusFrameMinLength;

    int meterRate = 20; // frames a second; 0 for none
    unsigned baud = 0;  // 0: unthrottled
    int eepromWriteMs = 0;
    int eraseMsPerSector = 0;
    int programMs = 0;
    bool demoKnob = false;

    bool silent = false;
    double silentAfter = -1; // seconds; negative: never
    unsigned dropEvery = 0;
    unsigned corruptEvery = 0;
    int eraseError = -1;
    double hangupAfter = -1;
    double returnAfter = -1;
    uint32_t seed = 1;
};

class VarnelSimulator {
public:
    explicit VarnelSimulator(SimulatorOptions options = {});
    ~VarnelSimulator();
    VarnelSimulator(const VarnelSimulator&) = delete;
    VarnelSimulator& operator=(const VarnelSimulator&) = delete;

    // Loads --eeprom-in, opens the log, creates the pseudo-terminal and the
    // link, and starts the device thread.
    bool Start(std::string* error);
    // Stops the thread, writes the memories and removes the link. Safe to
    // call twice. False when a memory file could not be written.
    bool Stop();

    // Device end of the line; empty while unplugged.
    std::string SlavePath() const;
    const std::string& LinkPath() const { return options.linkPath; }
    bool Plugged() const;
    // Whether a client holds the line open.
    bool ClientPresent() const;
    // Notices for the operator (unplugged, back, failures), from any thread.
    void SetNoticeSink(std::function<void(const std::string&)> sink);

    bool HasVolume() const;
    int32_t VolumeMdb() const;
    bool Muted() const;
    uint8_t NFlag() const;
    std::vector<uint8_t> Eeprom(uint32_t address = 0,
                                std::size_t size = SimDevice::kEepromSize) const;
    std::vector<uint8_t> Flash(uint32_t address = 0,
                               std::size_t size = SimDevice::kFlashSize) const;
    // The most recent frames received from the PC, oldest first.
    std::vector<std::vector<uint8_t>> ReceivedFrames() const;
    SimEngine::Stats Statistics() const;
    SimDevice::Counters DeviceCounters() const;

    // The front-panel knob and mute button.
    void TurnKnob(int32_t mdb);
    void PressMute(bool on);
    void SetDemoKnob(bool on);

    // State and faults, at run time.
    void SetVolumeState(bool hasVolume, int32_t mdb); // no frame sent
    void SetNFlag(uint8_t flag);
    void SetSilent(bool on);
    void SetDropEvery(unsigned n);
    void SetCorruptEvery(unsigned n);
    void SetEraseError(int code); // -1: erase normally
    void SetMeterRate(int perSecond);
    void SetBaud(unsigned baud);
    // Unplugs the device; with returnAfterSeconds >= 0 it comes back that
    // much later on a new pseudo-terminal, the link re-pointed.
    void Hangup(double returnAfterSeconds = -1);
    // Plugs it back in now.
    bool Return(std::string* error);

    // Writes --eeprom-out and --flash-out (each replaced whole, never half
    // written). True when there was nothing to write or everything was.
    bool SaveMemories(std::string* error);

    struct CommandResult {
        bool ok = true;
        bool quit = false;
        std::string text; // reply for the operator, possibly several lines
    };
    // One line of the operator's command language (see CommandHelp()).
    CommandResult Execute(const std::string& line);
    static std::string CommandHelp();

private:
    int64_t NowUs() const;
    void Run();
    void Wake();
    bool CreateLine(std::string* error); // lock held
    void DropLine();                     // lock held
    void DoHangup(int64_t nowUs);        // lock held
    void OnWatchEvents(int64_t nowUs);   // lock held
    void ClientGone();                   // lock held
    void WriteOut();                     // lock held
    void LogFrame(int64_t us, bool tx, const uint8_t* bytes, std::size_t count);
    void Notice(const std::string& text);
    std::string StatusText() const; // lock held

    SimulatorOptions options;
    mutable std::mutex lock;
    SimEngine engine;
    std::chrono::steady_clock::time_point start;

    std::thread thread;
    bool started = false;
    bool stopping = false;
    int wakeFd = -1;
    int watchFd = -1; // inotify: opens and closes of the device end
    int watch = -1;
    int master = -1;
    int holder = -1; // our own descriptor on the device end, see CreateLine
    std::string slavePath;
    bool linkMade = false;
    int clients = 0;
    int64_t hangupAtUs = -1;
    int64_t returnAtUs = -1;
    std::vector<uint8_t> outgoing; // taken from the engine, not yet written
    std::size_t outgoingDone = 0;

    std::FILE* log = nullptr;
    std::mutex noticeLock;
    std::function<void(const std::string&)> noticeSink;
};

} // namespace varnel
