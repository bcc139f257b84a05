// The link to the amplifier as a state machine driven by the main window's
// 25 ms tick: the status hand-shake, keep-alives, declaring a silent link
// lost, reopening a lost port, sending volume and mute changes, and the
// handling of every frame the amplifier sends. What happens is reported to a
// listener; nothing here knows about windows.
#pragma once

#include "link/frame_codec.h"
#include "link/port_manager.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

class LinkListener {
public:
    virtual ~LinkListener() = default;
    // The communication monitor's three logging calls.
    virtual void LogFrame(const uint8_t* frame, char direction) = 0;
    virtual void LogText(const std::string& text, const std::string& direction, bool timed) = 0;
    virtual void LogMeterFrame(const uint8_t* frame) = 0;
    // The amplifier reported a volume (hundredths of a dB) or a mute state;
    // the session's own copies are already updated.
    virtual void VolumeFromAmp(int32_t volume) = 0;
    virtual void MuteFromAmp(bool muted) = 0;
    // Needle levels in tenths of a dB, -600 to 200.
    virtual void MeterLevels(int rightVu, int rightPeak, int leftVu, int leftPeak) = 0;
    // Configuration download and read-back acknowledgements.
    virtual void WriteBlockAcknowledged() {}
    virtual void ReadBackReply(uint8_t* frame, std::size_t count) {
        (void)frame;
        (void)count;
    }
};

// Smoothing of the meter readings into needle and peak positions.
class MeterFilter {
public:
    struct Levels {
        int rightVu, rightPeak, leftVu, leftPeak;
    };
    // Scale position 0..800 of one reading with the gain in tenths of a dB.
    static double ScalePosition(int32_t reading, int gain);
    Levels Update(const MeterReadings& readings, int gain);

    int rightAverage = 0;
    int leftAverage = 0;
    int rightPeakHold = 0;
    int leftPeakHold = 0;
};

class LinkSession {
public:
    static constexpr int kHandshakeTicks = 40;
    static constexpr int kFirstKeepAlive = 32;
    static constexpr int kSecondKeepAlive = 64;
    static constexpr int kSilentLimit = 72;
    static constexpr int kReopenTicks = 32;

    LinkSession(PortManager& ports, LinkListener& listener);

    // The link part of one 25 ms tick.
    void Tick();
    // Handles the frames already queued, when the link is waiting for or has
    // its status frame; called when the reader says a frame arrived.
    void HandleWaitingFrames();
    // Takes one frame from the link port and acts on it.
    void HandleFrame();

    // Sends the status request of the "TEST1 statusReport" command.
    bool SendStatusReport();
    // Sends 'R' (configuration refresh) and logs it.
    bool SendRefresh();

    int linkState = 0; // 0 not established, 1 waiting for status, 2 linked
    int handshakeCountdown = 10;
    int silentTicks = 0;
    int reopenTicks = 0;
    bool autoRecovery = false;
    int32_t currentVolume = -13000;
    int32_t sentVolume = -12000;
    bool currentMute = false;
    bool sentMute = false;
    int meterGain = 0;
    MeterFilter meters;
    uint8_t frameBuffer[kFrameCapacity] = {};

private:
    void TickOpen();
    void TickClosed();
    void HandleStatus(std::size_t count);
    void HandleMeter(std::size_t count);
    // After a failed write: the port is closed; say so once in the monitor.
    void ReportWriteFailure();
    void ClosedLine();

    PortManager& ports;
    LinkListener& listener;
};

} // namespace varnel
