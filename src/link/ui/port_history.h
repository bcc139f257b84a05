// The communication monitor: a floating window with the frame log (every frame
// sent and received, and the program's link messages, time-stamped) and the
// meter log. It drops everything while hidden or while STOP is pressed, and
// that check comes first, so a monitor nobody looks at costs the timer tick
// almost nothing.
#pragma once

#include "link/monitor_log.h"

#include <wx/dialog.h>

#include <cstddef>
#include <cstdint>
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

    wxTextCtrl* FrameLog() const { return frameLog; }
    wxTextCtrl* MeterLog() const { return meterLog; }
    wxToggleButton* StopButton() const { return stopButton; }
    wxButton* ClearButton() const { return clearButton; }

private:
    wxWindow* BuildTitleRow();
    wxSizer* BuildLogs();
    void AppendFrameLog(const std::string& text);
    void OnClear(wxCommandEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void EndDrag();

    wxPanel* titlePanel = nullptr;
    wxStaticText* titleText = nullptr;
    wxToggleButton* stopButton = nullptr;
    wxButton* clearButton = nullptr;
    wxTextCtrl* frameLog = nullptr;
    wxTextCtrl* meterLog = nullptr;

    ProgressColumn progressColumn;
    bool dragging = false;
    wxPoint dragOffset; // window origin minus pointer, in screen coordinates
};

} // namespace varnel
