// The port settings dialog: pick a port and a speed, open and close the link
// port with them, and read the outcome in the result box.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxChoice;
class wxPanel;
class wxTextCtrl;
class wxInitDialogEvent;

namespace varnel {

class PortManager;

class PortSetting : public wxDialog {
public:
    explicit PortSetting(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Not owned; set by the creator before the dialog is shown.
    PortManager* portManager = nullptr;

    int selectedPortIndex = -1;
    int selectedSpeedIndex;

    void RefreshPorts();
    void UpdateButtons();
    unsigned CurrentSpeed() const;

    wxChoice* PortChoice() const { return portChoice; }
    wxChoice* SpeedChoice() const { return speedChoice; }
    wxButton* OpenButton() const { return openButton; }
    wxButton* CloseButton() const { return closeButton; }
    wxButton* RefreshButton() const { return refreshButton; }
    wxPanel* TestPanel() const { return testPanel; }
    wxTextCtrl* ResultBox() const { return resultBox; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnPortChoice(wxCommandEvent& event);
    void OnSpeedChoice(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    bool LinkOpen() const;
    void AppendResult(const std::string& text);

    wxButton* refreshButton = nullptr;
    wxChoice* portChoice = nullptr;
    wxChoice* speedChoice = nullptr;
    wxButton* openButton = nullptr;
    wxButton* closeButton = nullptr;
    wxPanel* testPanel = nullptr;
    wxButton* testButton = nullptr;
    wxTextCtrl* resultBox = nullptr;
};

} // namespace varnel
