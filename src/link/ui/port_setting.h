// The port settings dialog: pick a port and a speed, open and close the link
// through the session, and read the outcome in the result box. OPEN and CLOSE
// are the session's user open and close (recovery on, and off, so a port
// closed here stays closed). The buttons follow the port's real state while
// the dialog is open: recovery, silence or an unplugged amplifier may open or
// close it meanwhile.
#pragma once

#include "link/link_session.h"

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxChoice;
class wxPanel;
class wxTextCtrl;
class wxInitDialogEvent;

namespace varnel {

class PortSetting : public wxDialog {
public:
    PortSetting(wxWindow* parent, LinkSession& link, wxWindowID id = wxID_ANY);

    // Lists the ports again and says which cannot be opened, and why.
    void RefreshPorts();
    void UpdateButtons();
    unsigned CurrentSpeed() const;

    int SelectedPortIndex() const { return selectedPortIndex; }
    int SelectedSpeedIndex() const { return selectedSpeedIndex; }
    wxChoice* PortChoice() const { return portChoice; }
    wxChoice* SpeedChoice() const { return speedChoice; }
    wxButton* OpenButton() const { return openButton; }
    wxButton* CloseButton() const { return closeButton; }
    wxButton* RefreshButton() const { return refreshButton; }
    wxButton* TestButton() const { return testButton; }
    wxTextCtrl* ResultBox() const { return resultBox; }

private:
    void BuildPortRow(wxWindow* parent, wxSizer* column);
    void BuildResultPanel(wxWindow* parent, wxSizer* column);
    // Grows the dialog when a control needs more room than it has; never shrinks it.
    void GrowToFit();
    void ShowLinkSpeed();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnPortChoice(wxCommandEvent& event);
    void OnSpeedChoice(wxCommandEvent& event);
    // False, after saying why, while a transfer holds the port.
    bool PortFree();
    void OnOpen(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void AppendResult(const std::string& text);

    LinkSession& link;
    int selectedPortIndex = -1;
    int selectedSpeedIndex;

    wxButton* refreshButton = nullptr;
    wxChoice* portChoice = nullptr;
    wxChoice* speedChoice = nullptr;
    wxButton* openButton = nullptr;
    wxButton* closeButton = nullptr;
    wxPanel* testPanel = nullptr;
    wxButton* testButton = nullptr;
    wxTextCtrl* resultBox = nullptr;
    LinkSession::LinkWatch linkWatch{link, [this] { UpdateButtons(); }};
};

} // namespace varnel
