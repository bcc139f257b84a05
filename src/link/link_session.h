// The link to the amplifier as a state machine driven by the main window's
// 25 ms tick: the status hand-shake, keep-alives, declaring a silent link
// lost, reopening a lost port, sending the PC's volume and mute changes (one
// of each a tick at most, from the PcVolume it holds), and the handling of
// every frame the amplifier sends. Commands go in through the Set* and *Port
// calls; what happens comes out through a listener; the state stays here.
// Nothing here knows about windows.
//
// The session is the link port's one owner. Nobody else opens, closes or
// writes it: a transfer sends through the line the session lends it
// (TransferLine), which it holds while it runs; the windows open and close
// through OpenByUser and CloseByUser and follow the port through LinkWatch.
#pragma once

#include "common/result.h"
#include "link/frame_codec.h"
#include "link/frame_sender.h"
#include "link/frame_writer.h"
#include "link/link_port.h"
#include "link/meter_filter.h"
#include "link/pc_volume.h"
#include "link/port_list.h"
#include "link/port_manager.h"
#include "link/serial_port.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnel {

class LinkListener {
public:
    virtual ~LinkListener() = default;
    // The communication monitor's three logging calls.
    virtual void LogFrame(const uint8_t* frame, char direction) = 0;
    virtual void LogText(const std::string& text, const std::string& direction, bool timed) = 0;
    virtual void LogMeterFrame(const uint8_t* frame) = 0;
    // Needle levels in tenths of a dB, -600 to 200.
    virtual void MeterLevels(int rightVu, int rightPeak, int leftVu, int leftPeak) = 0;
    // An answer for the transfers ('d', 'u', 't', 'i'), already logged, with
    // the bytes it holds; they decide whether anybody waits for it.
    virtual void TransferReply(const uint8_t* frame, std::size_t count) {
        (void)frame;
        (void)count;
    }
    // The port opened or closed, or the link's state changed.
    virtual void LinkChanged() {}
};

// Closed: no link, whether or not the port is open (an open port asks for the
// status on the next tick). AwaitingStatus: the request is out. Linked: the
// status came; volume and mute changes go out as they happen. Only while
// linked does the PC's volume take the user's commands.
enum class LinkState { Closed, AwaitingStatus, Linked };

class LinkSession {
public:
    // The main window's timer drives the link: a tick every 25 ms.
    static constexpr int kTickMs = 25;
    static constexpr int kHandshakeTicks = 40;
    static constexpr int kFirstKeepAlive = 32;
    static constexpr int kSecondKeepAlive = 64;
    static constexpr int kSilentLimit = 72;
    static constexpr int kReopenTicks = 32;
    static constexpr int kReopenMs = kReopenTicks * kTickMs;

    // Turns on the link port's amplifier framing: a damaged or stray byte
    // costs a frame, and the monitor says "SKIPPED n bytes: ..." once per
    // burst of skipped bytes, before the frame that followed it.
    LinkSession(PortManager& ports, LinkListener& listener);
    // The same on a port of the caller's (a test's, where the wire is not
    // the point).
    LinkSession(PortManager& ports, LinkListener& listener, std::unique_ptr<LinkPort> port);
    // The watches still alive stop watching (a window destroyed later).
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // The link part of one tick.
    void Tick();
    // Handles the frames already queued, when the link is waiting for or has
    // its status frame; called when the reader says a frame arrived. Stops
    // after `limit` frames so a busy link cannot hold the caller's thread;
    // true when frames are still waiting then.
    bool HandleWaitingFrames(std::size_t limit = SIZE_MAX);

    // While a firmware command runs, the link is lent to it: the tick sends
    // nothing (no status request, no keep-alive) and counts no silence, and
    // of the frames that arrive only the flash answers ('t', 'i') are handed
    // on; the rest are dropped unhandled. Given back, the silence count starts
    // afresh, since the amplifier was answering all along.
    void LendToFirmware(bool lent);
    bool LentToFirmware() const { return lentToFirmware; }

    // Sends the status request of the "TEST1 statusReport" command. Like
    // SendRefresh, false (and nothing sent) while the link is lent.
    bool SendStatusReport();
    // Sends 'R' (configuration refresh) and logs it.
    bool SendRefresh();

    // The PC's volume, mute and meter gain. The windows command and watch
    // it; a change goes out on the next tick once linked, and what the
    // amplifier reports goes into it as already sent.
    PcVolume& Volume() { return volume; }
    const PcVolume& Volume() const { return volume; }
    // With recovery on, a closed port is reopened every kReopenMs.
    void SetAutoRecovery(bool on) { autoRecovery = on; }

    // A transfer holds the port while it runs: closing or reopening it then
    // would cut the transfer off, and a firmware write cut off leaves the
    // flash half written. The transfers send through this line; from its
    // Hold to its Release the user's open and close are refused, naming the
    // holder, and a hold of the whole link lends it (LendToFirmware).
    FrameSender& TransferLine() { return lease; }
    // Refused, with the running transfer's name, while one holds the port.
    Result MayChangePort() const;

    // Opens the link port (closing it first if open); the hand-shake starts
    // on the next tick. A failure says why, in words for the user; refused
    // while a transfer holds the port. The program's own opens (start-up,
    // Auto Detect, back from Auto Close) keep recovery as it is.
    Result OpenPort(const std::string& name, int baud);
    // Closes the link port; nothing to do when it is not open. Refused while
    // a transfer holds the port (a lost amplifier still closes it).
    Result ClosePort();
    // The user's OPEN, from whichever window: refused while a transfer holds
    // the port; otherwise recovery goes on whatever the outcome (a port that
    // is not there yet is retried until it is), and the PC's volume starts
    // at -130 dB until the amplifier reports its own.
    Result OpenByUser(const std::string& name, int baud);
    // The user's CLOSE: refused while a transfer holds the port; otherwise
    // recovery goes off, so the port stays closed, and the port closes.
    Result CloseByUser();

    // Someone following the port and the link (a dialog's buttons): told
    // after each change, for as long as both the watch and the session live.
    class LinkWatch {
    public:
        LinkWatch(LinkSession& link, std::function<void()> changed);
        ~LinkWatch();
        LinkWatch(const LinkWatch&) = delete;
        LinkWatch& operator=(const LinkWatch&) = delete;

    private:
        friend class LinkSession;
        LinkSession* link;
        std::function<void()> changed;
    };

    // The reader's news of a frame (from its thread): see SerialPort.
    void SetFrameNotifier(std::function<void()> notifier,
                          std::function<bool(uint8_t command)> notifies = {}) {
        port.SetFrameNotifier(std::move(notifier), std::move(notifies));
    }
    // Benchmarks compare the amplifier's framing with length-only framing.
    void UseAmpFraming(bool on) { port.SetAmpFraming(on); }
    // The port as it stands, for those who watch it (tests, benchmarks).
    const LinkPort& Port() const { return port; }
    // The ports a user can pick for the link, probed at `baud`, with the ones
    // that refuse to open and why.
    PortList ListPorts(int baud);

    LinkState State() const { return state; }
    int32_t CurrentVolume() const { return volume.Volume(); }
    bool CurrentMute() const { return volume.Muted(); }
    bool AutoRecovery() const { return autoRecovery; }
    int MeterGain() const { return volume.MeterGain(); }
    bool IsPortOpen() const { return port.IsOpen(); }
    // Bytes the link port skipped in search of a frame start, and in how
    // many bursts (each one "SKIPPED" line), since the program started.
    uint64_t SkippedBytes() const { return port.SkippedBytes(); }
    uint64_t SkipBursts() const { return port.SkipBursts(); }
    // The port last opened or tried ("/dev/ttyUSB0"), and its speed.
    std::string PortName() const { return port.GetPortName(); }
    int PortSpeed() const { return static_cast<int>(port.GetBaudRate()); }

private:
    // The line lent to the transfers.
    class Lease final : public FrameSender {
    public:
        explicit Lease(LinkSession& link) : link(link) {}
        bool IsOpen() const override { return link.port.IsOpen(); }
        bool SendFrame(const uint8_t* frame, std::size_t count) override {
            return link.writer.SendFrame(frame, count);
        }
        unsigned LineSpeed() const override { return link.port.GetBaudRate(); }
        std::string LastError() const override { return link.port.GetLastError(); }
        void Hold(const char* holder, bool wholeLink) override;
        void Release() override;

    private:
        LinkSession& link;
    };

    // Tells the listener and the watches when the port or the state has
    // changed since they were last told.
    void TellChanges();
    bool TakeWaitingFrames(std::size_t limit);
    // Every change of state goes through here: the PC's volume takes user
    // commands only while linked.
    void Enter(LinkState next);
    void TickOpen();
    void TickClosed();
    // Closes a port whose device went away; true when it did.
    bool CloseIfLost();
    // Sends the PC's volume and mute where they changed, the newest value
    // once; false when a write failed (the port is then closed).
    bool SendChanges();
    void HandleFrame();
    // Logs the bursts of skipped bytes that are due, in their place among
    // the frames.
    void LogSkipped();
    // Acts on a frame of a known command; false when it is unknown or too
    // short for its handler, and so only to be logged.
    bool Dispatch(uint8_t command, std::size_t count);
    bool HandleMute(std::size_t count);
    bool HandleVolume(std::size_t count);
    void HandleStatus(std::size_t count);
    void HandleMeter(std::size_t count);
    // Logs the frame just sent from frameBuffer, or reports the failed write.
    bool SentAndLogged(bool sent);
    bool SendAndLog(uint8_t command, uint8_t argument);
    // After a failed write: the port is closed; say so once in the monitor.
    void ReportWriteFailure();
    void ClosedLine();

    PortManager& ports;
    LinkListener& listener;
    std::unique_ptr<LinkPort> ownPort;
    LinkPort& port;
    FrameWriter writer{port};
    Lease lease{*this};
    std::string holder; // the transfer holding the port; empty while none does
    std::vector<LinkWatch*> watches;
    LinkState toldState = LinkState::Closed;
    bool toldOpen = false;

    LinkState state = LinkState::Closed;
    int handshakeCountdown = 10;
    int silentTicks = 0;
    int reopenTicks = 0;
    uint64_t seenGeneration = 0; // the link port's opening this state belongs to
    // The closing of that opening has been said (or was the user's): a port
    // a transfer's failed write closed is said at the next tick.
    bool closeSaid = true;
    bool autoRecovery = false;
    bool lentToFirmware = false;
    PcVolume volume;
    MeterFilter meters;
    uint8_t frameBuffer[kFrameCapacity] = {};
};

} // namespace varnel
