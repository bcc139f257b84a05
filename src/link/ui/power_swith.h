// The power and port dialog, opened by a press on the front panel: pick a
// port and OPEN it (automatic recovery goes on, and the PC's volume drops to
// -130 dB until the amplifier says what it has), CLOSE it (recovery off),
// start a firmware update, end the program, or just close the window.
#pragma once

#include "link/link_session.h"

#include <wx/dialog.h>

#include <functional>

class wxButton;
class wxChoice;
class wxPanel;
class wxStaticText;

namespace varnel {

class PowerSwith : public wxDialog {
public:
    // The dialog ends with wxID_CLOSE for "EXIT Appl." (the program should
    // end) and wxID_CANCEL otherwise. Without `updateFirmware` the WRITE
    // button is disabled.
    PowerSwith(wxWindow* parent, LinkSession& link, std::function<void()> updateFirmware = {});

    void RefreshPorts();
    void UpdateButtons();

    int selectedPortIndex = -1;

    wxChoice* PortChoice() const { return portChoice; }
    wxButton* OpenButton() const { return openButton; }
    wxButton* CloseButton() const { return closeButton; }
    wxButton* NewListButton() const { return newListButton; }
    wxButton* WriteButton() const { return writeButton; }
    wxPanel* AmpPanel() const { return ampPanel; }
    wxButton* ExitButton() const { return exitButton; }
    wxButton* CancelButton() const { return cancelButton; }
    wxStaticText* StatusText() const { return statusText; }

private:
    void OnOpen(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    // Why the last OPEN failed, in lines as wide as the dialog.
    void ShowStatus(const wxString& text);
    void Finish(int result);

    LinkSession& link;
    std::function<void()> updateFirmware;

    wxButton* openButton = nullptr;
    wxButton* closeButton = nullptr;
    wxChoice* portChoice = nullptr;
    wxButton* newListButton = nullptr;
    wxButton* writeButton = nullptr;
    wxPanel* ampPanel = nullptr;
    wxButton* exitButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxStaticText* statusText = nullptr;
    // The buttons follow the port while the dialog is up (recovery, an
    // unplugged amplifier).
    LinkSession::LinkWatch linkWatch{link, [this] { UpdateButtons(); }};
};

} // namespace varnel
