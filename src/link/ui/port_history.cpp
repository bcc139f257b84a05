#include "link/ui/port_history.h"

#include "common/ui/control_size.h"
#include "common/utf8_text.h"
#include "link/frame_codec.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <ctime>

#include "common/ui/translation.h"

namespace varnel {

PortHistory::PortHistory(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Communication Monitor"), wxDefaultPosition, wxDefaultSize,
               wxRAISED_BORDER | wxRESIZE_BORDER, "ID_PORTHISTORY") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(BuildTitleRow(), 0, wxEXPAND);
    top->Add(BuildLogs(), 1, wxEXPAND);
    SetSizerAndFit(top);

    clearButton->Bind(wxEVT_BUTTON, &PortHistory::OnClear, this);
    saveLogButton->Bind(wxEVT_BUTTON, &PortHistory::OnSaveLog, this);
    for (wxWindow* handle : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(titlePanel),
                             static_cast<wxWindow*>(titleText)})
        drag.AddHandle(handle, this);
}

wxWindow* PortHistory::BuildTitleRow() {
    titlePanel = new wxPanel(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL, "ID_PANEL1");
    titleText = new wxStaticText(titlePanel, wxWindow::NewControlId(), _("COMMUNICATION MONITOR"),
                                 wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT1");
    stopButton =
        new wxToggleButton(titlePanel, wxWindow::NewControlId(), _("STOP"), wxDefaultPosition,
                           wxDefaultSize, 0, wxDefaultValidator, "ID_STOPLOG");
    SetSizeAtLeast(stopButton, wxSize(48, 24));
    clearButton = new wxButton(titlePanel, wxWindow::NewControlId(), _("CLEAR"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, "ID_CLEAR");
    SetSizeAtLeast(clearButton, wxSize(48, 24));
    saveLogButton =
        new wxButton(titlePanel, wxWindow::NewControlId(), _("Save Log"), wxDefaultPosition,
                     wxDefaultSize, 0, wxDefaultValidator, "ID_SAVELOG");
    SetSizeAtLeast(saveLogButton, wxSize(48, 24));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(titleText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->AddStretchSpacer();
    row->Add(stopButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(clearButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(saveLogButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    titlePanel->SetSizer(row);
    return titlePanel;
}

wxSizer* PortHistory::BuildLogs() {
    // Read-only: the logs are for reading and copying, typing into them would
    // only confuse what the link wrote.
    frameLog = new wxTextCtrl(this, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition,
                              wxSize(960, 320), wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator,
                              "ID_COMHISTORY");
    // A meter line is wider than its column: it wraps between its bytes
    // rather than being cut at the edge.
    meterLog = new wxTextCtrl(this, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition,
                              wxSize(200, 320), wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP,
                              wxDefaultValidator, "ID_METERHISTORY");
    auto* logs = new wxBoxSizer(wxHORIZONTAL);
    logs->Add(frameLog, 1, wxEXPAND);
    logs->Add(meterLog, 0, wxEXPAND);
    return logs;
}

PortHistory::~PortHistory() = default;

bool PortHistory::IsLogging() const {
    return IsShown() && !stopButton->GetValue();
}

void PortHistory::LogFrame(const uint8_t* frame, char direction) {
    LogFrame(frame, kFrameCapacity, direction);
}

void PortHistory::LogFrame(const uint8_t* frame, std::size_t count, char direction) {
    const bool shown = IsLogging();
    if (!shown && !logFile)
        return;
    AppendFrameLog(FormatFrameLine(frame, count, direction, TimeStamp(std::time(nullptr))), shown);
}

void PortHistory::LogText(const std::string& text, const std::string& direction, bool timed) {
    const bool shown = IsLogging();
    if (!shown && !logFile)
        return;
    if (!timed) {
        if (shown)
            AppendTo(frameLog, frameLines, progressColumn.Mark(text));
        if (logFile)
            ReportWrite(logFile->AppendMark(text));
        return;
    }
    AppendFrameLog(FormatTextLine(text, direction, TimeStamp(std::time(nullptr))), shown);
}

void PortHistory::LogMeterFrame(const uint8_t* frame) {
    LogMeterFrame(frame, kFrameCapacity);
}

// Meter lines stay out of the log file: they come many times a second, carry
// no time, and would bury the frames a reader of the file is looking for.
void PortHistory::LogMeterFrame(const uint8_t* frame, std::size_t count) {
    if (!IsLogging())
        return;
    AppendTo(meterLog, meterLines, FormatMeterLine(frame, count));
}

// A complete line goes to the window when it shows the log, and to the log
// file whatever the window shows.
void PortHistory::AppendFrameLog(const std::string& line, bool shown) {
    // One append per line: the control inserts at its end and scrolls there,
    // which costs the same however long the log has grown.
    if (shown)
        AppendTo(frameLog, frameLines, progressColumn.CloseOpenLine() + line);
    if (logFile)
        ReportWrite(logFile->AppendLine(line));
}

// The oldest lines leave the window in batches as new ones come.
void PortHistory::AppendTo(wxTextCtrl* log, LineWindow& lines, const std::string& text) {
    log->AppendText(FromUtf8(text));
    if (const std::size_t old = lines.Append(text))
        log->Remove(0, static_cast<long>(old));
}

// Said once: after a failed write the file takes nothing more, so the
// message below cannot fail in turn.
void PortHistory::ReportWrite(LogWrite outcome) {
    if (outcome != LogWrite::JustFailed)
        return;
    const std::string message = "LOG:WRITE FAILED " + logFile->LastError();
    if (onLogFileFailure)
        onLogFileFailure(message);
    LogText(message, monitor::kMessage, true);
}

void PortHistory::Clear() {
    frameLog->Clear();
    meterLog->Clear();
    frameLines.Clear();
    meterLines.Clear();
    progressColumn.Reset();
}

void PortHistory::OnClear(wxCommandEvent&) {
    Clear();
}

void PortHistory::OnSaveLog(wxCommandEvent&) {
    const std::string suggested = SavedLogName(std::time(nullptr));
    const std::string path = savePathChooser ? savePathChooser(suggested) : AskSavePath(suggested);
    if (!path.empty())
        SaveLogTo(path);
}

std::string PortHistory::AskSavePath(const std::string& suggestedName) {
    wxFileDialog dialog(this, _("Save Log"), wxEmptyString, FromUtf8(suggestedName),
                        _("Log files (*.log)|*.log|All files (*)|*"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return std::string();
    return ToUtf8(dialog.GetPath());
}

bool PortHistory::SaveLogTo(const std::string& path) {
    const Result saved =
        SaveMonitorText(path, ToUtf8(frameLog->GetValue()), ToUtf8(meterLog->GetValue()),
                        SavedLogGaps{frameLines.Dropped(), meterLines.Dropped()});
    if (!saved) {
        wxMessageBox(FromUtf8(saved.Message()), _("Save Log"), wxOK | wxICON_ERROR, this);
        return false;
    }
    LogText("LOG:SAVED " + path, monitor::kMessage, true);
    return true;
}

} // namespace varnel
