#include "link/ui/port_setting.h"

#include "link/port_list.h"
#include "link/port_manager.h"
#include "link/port_setting_logic.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace varnel {

namespace {
wxString Ja(const char* utf8) {
    return wxString::FromUTF8(utf8);
}
wxString FromUtf8(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}
} // namespace

PortSetting::PortSetting(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "ID_PORTSETTING"),
      selectedSpeedIndex(kDefaultSpeedIndex) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxPanel(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL, "ID_PANEL1");
    auto* bodySizer = new wxBoxSizer(wxVERTICAL);

    auto* portPanel = new wxPanel(body, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL, "ID_PANEL2");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(portPanel, wxWindow::NewControlId(), Ja("通信ポート"),
                                   wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT1");
    refreshButton =
        new wxButton(portPanel, wxWindow::NewControlId(), "R", wxDefaultPosition, wxSize(20, 24),
                     wxBU_EXACTFIT, wxDefaultValidator, "ID_REFRESHLIST");
    // GTK's theme padding does not fit in 20 pixels; let it have what it needs.
    refreshButton->SetInitialSize(wxSize(std::max(20, refreshButton->GetBestSize().x), 24));
    refreshButton->SetToolTip(Ja("通信ポートリストを更新します。"));
    portChoice = new wxChoice(portPanel, wxWindow::NewControlId(), wxDefaultPosition,
                              wxSize(81, 22), 0, nullptr, 0, wxDefaultValidator, "ID_PORTNAME");
    portChoice->SetToolTip(Ja("通信ポートを選んでください。\n"
                              "すでにオープンしているときは、\n変更できません。"));
    speedChoice = new wxChoice(portPanel, wxWindow::NewControlId(), wxDefaultPosition,
                               wxSize(100, 22), 0, nullptr, 0, wxDefaultValidator, "ID_BAUDRATE");
    speedChoice->SetToolTip(Ja("通信速度を選んでください。\n"
                               "すでにオープンしているときは、\n変更できません。"));
    for (unsigned speed : kLinkSpeeds)
        speedChoice->Append(SpeedLabel(speed));
    speedChoice->SetSelection(kDefaultSpeedIndex);
    openButton = new wxButton(portPanel, wxWindow::NewControlId(), "OPEN", wxDefaultPosition,
                              wxSize(48, 24), 0, wxDefaultValidator, "ID_OPENCMND");
    openButton->SetToolTip(Ja("通信ポートをオープンします。\n"));
    closeButton = new wxButton(portPanel, wxWindow::NewControlId(), "CLOSE", wxDefaultPosition,
                               wxSize(48, 24), 0, wxDefaultValidator, "ID_CLOSECMND");
    closeButton->SetToolTip(Ja("通信ポートをクローズします。"));
    row->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->Add(refreshButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->AddStretchSpacer();
    row->Add(portChoice, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(speedChoice, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(openButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(closeButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    portPanel->SetSizer(row);
    bodySizer->Add(portPanel, 0, wxEXPAND);

    testPanel = new wxPanel(body, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                            wxSUNKEN_BORDER | wxTAB_TRAVERSAL, "ID_TESTPANEL");
    auto* testSizer = new wxBoxSizer(wxVERTICAL);
    // Kept for its place in the layout; it has no action.
    testButton = new wxButton(testPanel, wxWindow::NewControlId(), "TEST", wxDefaultPosition,
                              wxSize(75, 15), 0, wxDefaultValidator, "ID_READROM");
    resultBox = new wxTextCtrl(testPanel, wxWindow::NewControlId(), wxEmptyString,
                               wxDefaultPosition, wxSize(480, 320), wxTE_MULTILINE | wxTE_READONLY,
                               wxDefaultValidator, "ID_COMMANDRESULT");
    testSizer->Add(testButton, 0, wxALL, 2);
    testSizer->Add(resultBox, 1, wxEXPAND | wxALL, 2);
    testPanel->SetSizer(testSizer);
    bodySizer->Add(testPanel, 1, wxEXPAND);

    body->SetSizer(bodySizer);
    outer->Add(body, 1, wxEXPAND);
    SetSizerAndFit(outer);

    // Nothing is known about the link before the port manager is given.
    openButton->Enable(true);
    closeButton->Enable(false);
    testPanel->Enable(false);

    Bind(wxEVT_INIT_DIALOG, &PortSetting::OnInitDialog, this);
    refreshButton->Bind(wxEVT_BUTTON, &PortSetting::OnRefresh, this);
    portChoice->Bind(wxEVT_CHOICE, &PortSetting::OnPortChoice, this);
    speedChoice->Bind(wxEVT_CHOICE, &PortSetting::OnSpeedChoice, this);
    openButton->Bind(wxEVT_BUTTON, &PortSetting::OnOpen, this);
    closeButton->Bind(wxEVT_BUTTON, &PortSetting::OnClose, this);
}

unsigned PortSetting::CurrentSpeed() const {
    return SpeedAt(speedChoice->GetSelection());
}

bool PortSetting::LinkOpen() const {
    return portManager && portManager->linkPort.IsOpen();
}

void PortSetting::RefreshPorts() {
    if (!portManager)
        return;
    wxBusyCursor busy; // probing opens every candidate in turn
    const PortList list = RefreshPortList(*portManager, CurrentSpeed());
    portChoice->Clear();
    for (const std::string& name : list.names)
        portChoice->Append(FromUtf8(name));
    selectedPortIndex = list.selection;
    if (list.selection >= 0)
        portChoice->SetSelection(list.selection);
}

void PortSetting::UpdateButtons() {
    if (!portManager)
        return;
    const PortButtons b =
        ButtonsFor(portManager->linkPort.GetPortName(), portManager->linkPort.IsOpen());
    openButton->Enable(b.open);
    closeButton->Enable(b.close);
    testPanel->Enable(b.testPanel);
}

void PortSetting::AppendResult(const std::string& text) {
    resultBox->AppendText(FromUtf8(text));
}

void PortSetting::OnInitDialog(wxInitDialogEvent& event) {
    event.Skip();
    if (!portManager)
        return;
    RefreshPorts();
    UpdateButtons();
}

void PortSetting::OnRefresh(wxCommandEvent&) {
    RefreshPorts();
}

void PortSetting::OnPortChoice(wxCommandEvent&) {
    selectedPortIndex =
        AcceptedSelection(LinkOpen(), selectedPortIndex, portChoice->GetSelection());
    if (portChoice->GetSelection() != selectedPortIndex)
        portChoice->SetSelection(selectedPortIndex);
}

void PortSetting::OnSpeedChoice(wxCommandEvent&) {
    selectedSpeedIndex =
        AcceptedSelection(LinkOpen(), selectedSpeedIndex, speedChoice->GetSelection());
    if (speedChoice->GetSelection() != selectedSpeedIndex)
        speedChoice->SetSelection(selectedSpeedIndex);
}

void PortSetting::OnOpen(wxCommandEvent&) {
    if (!portManager)
        return;
    SerialPort& port = portManager->linkPort;
    const std::string name = portChoice->GetStringSelection().utf8_string();
    if (name.empty()) {
        // Opening "" would only name the device directory in the error.
        AppendResult(OpenFailedText("No port chosen."));
        return;
    }
    if (port.Open(name, CurrentSpeed()))
        AppendResult(OpenSucceededText(port.GetPortName(), port.GetBaudRate()));
    else
        AppendResult(OpenFailedText(port.GetLastError()));
    UpdateButtons();
}

void PortSetting::OnClose(wxCommandEvent&) {
    if (!portManager)
        return;
    SerialPort& port = portManager->linkPort;
    if (port.IsOpen()) {
        port.Close();
        AppendResult(CloseSucceededText());
    } else {
        AppendResult(CloseNotOpenedText());
    }
    UpdateButtons();
}

} // namespace varnel
