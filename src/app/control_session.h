// The program's model, without a window: the configuration being edited, the
// PC settings, the ports, the link to the amplifier, the transfers, Auto
// Detect at start-up and Auto Close while minimised. Commands come in as
// calls, time as Tick(), and frames as HandleWaitingFrames() when the
// reader says one arrived; everything that happens goes out through one
// SessionListener. The main window is its view; a test drives it against
// the simulator with no display at all.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "link/link_session.h"
#include "link/port_manager.h"
#include "panel/pc_setting_record.h"
#include "panel/startup_port.h"
#include "transfer/transfer_runner.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace varnel {

// What the session tells its view: the link's news (monitor lines, meter
// levels, the link's state) and the transfers' (progress, questions, ends).
// LogText serves both.
class SessionListener : public LinkListener, public TransferListener {
public:
    using LinkListener::LogFrame;
    using TransferListener::LogFrame;
    // One monitor line, from the link or a transfer.
    void LogText(const std::string& text, const std::string& direction, bool timed) override = 0;
    // A line the user must see now (a file that cannot be read, a port that
    // cannot be opened at start-up): the view shows it in the monitor,
    // opening the monitor if it is hidden.
    virtual void Trouble(const std::string& line) = 0;
};

class ControlSession : private LinkListener, private TransferListener {
public:
    explicit ControlSession(SessionListener& view);
    // The port closes, whoever holds it: the program is ending.
    ~ControlSession() override;
    ControlSession(const ControlSession&) = delete;
    ControlSession& operator=(const ControlSession&) = delete;

    // --- Start-up ---------------------------------------------------------
    // The PC settings from `file` (the user's settings file by default); a
    // file that cannot be read is trouble, and the defaults hold.
    Result LoadPcSettings(const std::string& file = DefaultPcSettingFile());
    // A definition named on the command line: what the amplifier will be
    // sent comes from it, so its outcome is said in the monitor either way.
    Result LoadDefinitionFile(const std::string& path);
    // The port named on the command line, else the PC settings' default
    // port, else Auto Detect (one port a tick), else nothing until the user
    // opens one.
    void StartLink(const std::string& commandLinePort);
    // Auto Detect is still trying ports.
    bool Detecting() const { return detector != nullptr; }

    // --- Time and frames --------------------------------------------------
    // One 25 ms tick: Auto Detect's step, the volume's bound, the link, the
    // transfers' time-outs, and an Auto Close that waited for a transfer.
    void Tick();
    // The frames already received, at most `limit` of them; true when more
    // are waiting.
    bool HandleWaitingFrames(std::size_t limit = SIZE_MAX);
    // Milliseconds on the session's clock, the transfers' time.
    int64_t NowMs() const;

    // --- Commands ---------------------------------------------------------
    // The program was minimised or brought back: with Auto Close on, the
    // port rests meanwhile (once a running transfer lets it go) and opens
    // again as it was, recovery included.
    void SetMinimised(bool minimised);
    bool Minimised() const { return minimised; }
    // "Back up first", kept in the PC settings as soon as it is chosen.
    void KeepBackupChoice(bool on);
    // Saves the PC settings after a choice made outside their dialog; a file
    // that cannot be written is trouble, and the choice holds for this run.
    Result SaveChoice(const std::string& file = DefaultPcSettingFile());
    // Ending the program half way through a transfer would leave its work
    // half done: a firmware write leaves the FPGA nothing to boot from, a
    // download a configuration half old and half new. Refused, saying why
    // and what to do, while one runs.
    Result MayEnd() const;

    // --- What the views show and edit ---------------------------------------
    AmpSettingRecord& AmpSettings() { return ampSettings; }
    const AmpSettingRecord& AmpSettings() const { return ampSettings; }
    PcSettingRecord& PcSettings() { return pcSettings; }
    const PcSettingRecord& PcSettings() const { return pcSettings; }
    PortManager& Ports() { return ports; }
    LinkSession& Link() { return link; }
    const LinkSession& Link() const { return link; }
    TransferRunner& Transfers() { return runner; }
    const TransferRunner& Transfers() const { return runner; }

private:
    void OpenAtStartup(const std::string& port, bool autoRecovery);
    void DetectStep();
    // Says `line` in the monitor and `reason` on the terminal.
    void StartupTrouble(const std::string& line, const std::string& reason);
    void KeepVolumeBound();
    void RestPort();
    void WakePort();

    // LinkListener: to the view, but for the transfers' answers.
    void LogFrame(const uint8_t* frame, char direction) override;
    void LogText(const std::string& text, const std::string& direction, bool timed) override;
    void LogMeterFrame(const uint8_t* frame) override;
    void MeterLevels(int rightVu, int rightPeak, int leftVu, int leftPeak) override;
    void TransferReply(const uint8_t* frame, std::size_t count) override;
    void LinkChanged() override;
    // TransferListener: to the view.
    void LogFrame(const uint8_t* frame, std::size_t count, char direction) override;
    void Progress(const TransferProgress& progress) override;
    void Warning(const std::string& caption, const std::string& text, bool awaitsAnswer) override;
    void BackupWritten(const std::string& path) override;
    void Finished(const TransferEnd& end) override;

    SessionListener& view;
    AmpSettingRecord ampSettings;
    PcSettingRecord pcSettings;
    PortManager ports;
    LinkSession link{ports, *this};
    TransferRunner runner{link.TransferLine(), *this};
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();

    std::unique_ptr<PortDetector> detector;
    bool detectedRecovery = false; // recovery for the port Auto Detect finds

    // Auto Close: what the port was when minimising closed it.
    struct Resting {
        std::string port;
        int speed = 0;
        bool recovery = false;
    };
    std::optional<Resting> resting; // set while the port rests
    bool autoCloseWaiting = false;  // Auto Close was due while a transfer held the port
    bool minimised = false;
};

} // namespace varnel
