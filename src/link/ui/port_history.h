// The communication monitor: a floating window with the frame log (every frame
// sent and received, and the program's link messages, time-stamped) and the
// meter log. The window drops everything while hidden or while STOP is
// pressed, and that check comes first, so a monitor nobody looks at costs the
// timer tick almost nothing. A log file (varnel --log) is the exception: it
// takes every frame-log line whatever the window shows. "Save Log" writes both
// logs as shown to a file the user chooses, first saying how many older lines
// had left the window.
#pragma once

#include "link/monitor_log.h"
#include "link/monitor_log_file.h"

#include "common/ui/window_drag.h"

#include <wx/dialog.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class wxPanel;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class wxButton;
class wxMouseEvent;
class wxMouseCaptureLostEvent;

namespace varnel {

class PortHistory : public wxDialog {
public:
    explicit PortHistory(wxWindow* parent);
    ~PortHistory() override;

    // Logs `frame` read up to its own length byte (at most 264 bytes: the
    // buffer every frame lives in). 'S' sent, 'R' received.
    void LogFrame(const uint8_t* frame, char direction);
    // The same when the caller knows how many bytes it holds.
    void LogFrame(const uint8_t* frame, std::size_t count, char direction);
    // Timed: a stamped line "<time> <direction>:<text>". Untimed: a progress
    // mark appended as it is, wrapping once the line passes 128 characters.
    void LogText(const std::string& text, const std::string& direction, bool timed);
    void LogMeterFrame(const uint8_t* frame);
    void LogMeterFrame(const uint8_t* frame, std::size_t count);

    // STOP needs no handler: its pressed state is read here.
    bool IsLogging() const;
    void Clear();

    // From now on every frame-log line also goes to `file`, shown or not,
    // stopped or not; nullptr ends that. When a write fails, the monitor says
    // so once as a message line, after the failure handler (if set) has had
    // the message to make it seen.
    void SetLogFile(std::unique_ptr<MonitorLogFile> file) { logFile = std::move(file); }
    void SetLogFileFailureHandler(std::function<void(const std::string& message)> handler) {
        onLogFileFailure = std::move(handler);
    }

    // "Save Log" asks this for the file to write, offering `suggestedName`;
    // an empty answer cancels. By default it is the toolkit's save dialog;
    // tests answer for the user.
    using SavePathChooser = std::function<std::string(const std::string& suggestedName)>;
    void SetSavePathChooser(SavePathChooser chooser) { savePathChooser = std::move(chooser); }
    // What "Save Log" does once it has a file: writes both logs there, then
    // notes "LOG:SAVED <file>" in the monitor, or shows why it could not.
    bool SaveLogTo(const std::string& path);

    wxTextCtrl* FrameLog() const { return frameLog; }
    wxTextCtrl* MeterLog() const { return meterLog; }
    wxToggleButton* StopButton() const { return stopButton; }
    wxButton* ClearButton() const { return clearButton; }
    wxButton* SaveLogButton() const { return saveLogButton; }

private:
    wxWindow* BuildTitleRow();
    wxSizer* BuildLogs();
    void AppendFrameLog(const std::string& line, bool shown);
    void AppendTo(wxTextCtrl* log, LineWindow& lines, const std::string& text);
    void ReportWrite(LogWrite outcome);
    std::string AskSavePath(const std::string& suggestedName);
    void OnClear(wxCommandEvent& event);
    void OnSaveLog(wxCommandEvent& event);

    wxPanel* titlePanel = nullptr;
    wxStaticText* titleText = nullptr;
    wxToggleButton* stopButton = nullptr;
    wxButton* clearButton = nullptr;
    wxButton* saveLogButton = nullptr;
    wxTextCtrl* frameLog = nullptr;
    wxTextCtrl* meterLog = nullptr;

    ProgressColumn progressColumn;
    LineWindow frameLines{LineWindow::kFrameLines, LineWindow::kFrameLines / 10};
    LineWindow meterLines{LineWindow::kMeterLines, LineWindow::kMeterLines / 5};
    std::unique_ptr<MonitorLogFile> logFile;
    std::function<void(const std::string&)> onLogFileFailure;
    SavePathChooser savePathChooser;
    // Dragged by its title row, or by any part of itself that is not a control.
    WindowDrag drag{{[this] { return GetScreenPosition(); },
                     [this](wxPoint to, wxPoint) { Move(to); }, nullptr}};
};

} // namespace varnel
