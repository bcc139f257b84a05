// The simulated amplifier on a pseudo-terminal: `varnel-sim`, the test
// fixtures and the program's demo mode all run one of these. The PC side opens
// SlavePath() (or the link) as its serial port and meets the device's side of
// every frame. This class holds the device and its lock and answers for it;
// the line and its thread (sim_line.h), the memory files
// (sim_memory_files.h) and the operator's commands (sim_commands.h) live in
// their own files.
#pragma once

#include "common/result.h"
#include "sim_engine.h"
#include "sim_frame_log.h"
#include "sim_line.h"
#include "sim_memory_files.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace varnel {

struct SimulatorOptions {
    std::string linkPath;  // symbolic link to the device end; empty for none
    std::string logPath;   // one line per frame; empty for none
    std::string eepromIn;  // start from this EEPROM image
    std::string eepromOut; // memories written on exit and on SaveMemories()
    std::string flashOut;
    std::string scriptPath; // timed commands run by the program (sim_script.h); empty for none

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
    int32_t eepromFault = -1; // address of a bad EEPROM cell; -1: none
    bool shortReads = false;  // 'u' answers end after the address echo
    int eeproms = 2;          // 128 KiB parts fitted; with 1, addresses wrap at 0x020000
    double hangupAfter = -1;
    double returnAfter = -1;
    uint32_t seed = 1;
};

// Everything the operator's "status" shows, taken at one instant.
struct SimulatorState {
    bool hasVolume = false;
    int32_t volumeMdb = 0;
    bool muted = false;
    uint8_t nFlag = 0;
    bool plugged = false;
    std::string slavePath;
    bool clientPresent = false;
    unsigned baud = 0;
    int meterRate = 0;
    bool silent = false;
    unsigned dropEvery = 0;
    unsigned corruptEvery = 0;
    int eraseError = -1;
    int32_t eepromFault = -1;
    bool shortReads = false;
    int eeproms = 2;
    SimEngine::Stats stats;
    SimDevice::Counters counters;
};

class VarnelSimulator {
public:
    explicit VarnelSimulator(SimulatorOptions options = {});
    ~VarnelSimulator();
    VarnelSimulator(const VarnelSimulator&) = delete;
    VarnelSimulator& operator=(const VarnelSimulator&) = delete;

    // Tries the output files' folders, loads --eeprom-in, opens the log,
    // creates the pseudo-terminal and the link, and starts the device thread.
    Result Start();
    // The same, for callers that take the reason as text; `error` may be null.
    bool Start(std::string* error);
    // Stops the thread, writes the memories and removes the link. Safe to
    // call twice. False when a memory file could not be written; the reason
    // goes to the notice sink.
    bool Stop();

    // Device end of the line; empty while unplugged.
    std::string SlavePath() const;
    const std::string& LinkPath() const { return options.linkPath; }
    bool Plugged() const;
    // Whether a client holds the line open.
    bool ClientPresent() const;
    // Notices for the operator (unplugged, back, failures), from any thread.
    void SetNoticeSink(SimNoticeSink sink);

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
    SimulatorState State() const;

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
    void SetEraseError(int code);         // -1: erase normally
    void SetEepromFault(int32_t address); // -1: every cell good
    void SetShortReads(bool on);
    void SetMeterRate(int perSecond);
    void SetBaud(unsigned baud);
    // Unplugs the device; with returnAfterSeconds >= 0 it comes back that
    // much later on a new pseudo-terminal, the link re-pointed.
    void Hangup(double returnAfterSeconds = -1);
    // Plugs it back in now.
    Result Return();

    // Writes --eeprom-out and --flash-out (each replaced whole, never half
    // written). Succeeds when there was nothing to write or everything was.
    Result SaveMemories();

private:
    void Notice(SimNoticeKind kind, const std::string& text);
    // What `get` returns, read under the lock.
    template <typename Get> auto Locked(Get get) const;
    // Runs `change` on the engine under the lock, then wakes the device
    // thread so a change of timing takes effect at once.
    template <typename Change> void ChangeEngine(Change change);

    SimulatorOptions options;
    mutable std::mutex lock;
    SimEngine engine;
    SimMemoryFiles files;
    SimFrameLog log; // written by the device thread, under the lock
    SimLine line;

    std::mutex noticeLock;
    SimNoticeSink noticeSink;
};

} // namespace varnel
