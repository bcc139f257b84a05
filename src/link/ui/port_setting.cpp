/*
 * Builds the port dialog and turns its controls into calls on the link session. The constructor
 * makes the controls and binds their handlers; wxEVT_INIT_DIALOG then fills in the speed, the
 * ports and the button states. The two selected indexes remember the last accepted choices, so
 * that a change that is not accepted can be put back in the control. Opening and closing both ask
 * PortFree first, then call the session, report in the result box and refresh the buttons from the
 * session's state.
 */
#include "link/ui/port_setting.h"
#include "common/ui/dialog_focus.h"

#include "common/ui/control_size.h"
#include "common/utf8_text.h"
#include "link/link_session.h"
#include "link/port_list.h"
#include "link/port_setting_logic.h"
#include "link/ui/port_choice.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// The sizes the dialog was drawn with elsewhere; the GTK theme often needs
// more, so each is a minimum and never clips a label.
const wxSize kRefreshButtonSize(20, 24);
const wxSize kPortChoiceSize(81, 22);
const wxSize kSpeedChoiceSize(100, 22);
const wxSize kOpenCloseSize(48, 24);
const wxSize kTestButtonSize(75, 15);
const wxSize kResultBoxSize(480, 320);

// Takes the larger width and the larger height separately: (600, 400) and (640, 380) give (640,
// 400), so growing one way never shrinks the other.
wxSize Larger(wxSize a, wxSize b) {
    return wxSize(std::max(a.x, b.x), std::max(a.y, b.y));
}

// Gives a control at least `minimum`, and more where its content needs it.
wxButton* MakeButton(wxWindow* parent, const wxString& label, wxSize minimum, long style,
                     const char* name, const wxString& tip) {
    auto* b = new wxButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style,
                           wxDefaultValidator, name);
    SetSizeAtLeast(b, minimum);
    if (!tip.empty())
        b->SetToolTip(tip);
    return b;
}

wxChoice* MakeChoice(wxWindow* parent, const char* name, const wxString& tip) {
    auto* c = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                           wxDefaultValidator, name);
    c->SetToolTip(tip);
    return c;
}

} // namespace

PortSetting::PortSetting(wxWindow* parent, LinkSession& session, wxWindowID id)
    : wxDialog(parent, id, _("Port Setting"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "ID_PORTSETTING"),
      link(session), selectedSpeedIndex(kDefaultSpeedIndex) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* body =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_PANEL1");
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Both builders must run before the Bind calls below, which go through the control pointers
    // they set.
    BuildPortRow(body, column);
    BuildResultPanel(body, column);
    body->SetSizer(column);
    outer->Add(body, 1, wxEXPAND);
    // The port list is still empty here, so this first fit knows nothing of long port names;
    // RefreshPorts fits again once they are in.
    SetSizerAndFit(outer);

    Bind(wxEVT_INIT_DIALOG, &PortSetting::OnInitDialog, this);
    // The dialog has no button of its own to close it: Escape does what its
    // close box does.
    CloseOnEscape(this, [this] { Close(); });
    TakeKeyboardWhenShown(this);
    refreshButton->Bind(wxEVT_BUTTON, &PortSetting::OnRefresh, this);
    portChoice->Bind(wxEVT_CHOICE, &PortSetting::OnPortChoice, this);
    speedChoice->Bind(wxEVT_CHOICE, &PortSetting::OnSpeedChoice, this);
    openButton->Bind(wxEVT_BUTTON, &PortSetting::OnOpen, this);
    closeButton->Bind(wxEVT_BUTTON, &PortSetting::OnClose, this);
    UpdateButtons();
}

void PortSetting::BuildPortRow(wxWindow* parent, wxSizer* column) {
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                              "ID_PANEL2");
    auto* label = new wxStaticText(panel, wxID_ANY, _("Port"), wxDefaultPosition, wxDefaultSize, 0,
                                   "ID_STATICTEXT1");
    // TRANSLATORS: the one-letter button that refreshes the list of ports.
    refreshButton = MakeButton(panel, _("R"), kRefreshButtonSize, wxBU_EXACTFIT, "ID_REFRESHLIST",
                               _("Refreshes the list of ports."));
    portChoice = MakeChoice(panel, "ID_PORTNAME",
                            _("Choose the port.\nIt cannot be changed\nwhile the port is open."));
    SetSizeAtLeast(portChoice, kPortChoiceSize);
    speedChoice = MakeChoice(panel, "ID_BAUDRATE",
                             _("Choose the speed.\nIt cannot be changed\nwhile the port is open."));
    // The entries go in table order because the selected index is what CurrentSpeed hands to
    // SpeedAt, and what kDefaultSpeedIndex refers to.
    for (unsigned speed : kLinkSpeeds)
        speedChoice->Append(SpeedLabel(speed));
    speedChoice->SetSelection(kDefaultSpeedIndex);
    SetSizeAtLeast(speedChoice, kSpeedChoiceSize);
    openButton =
        MakeButton(panel, _("OPEN"), kOpenCloseSize, 0, "ID_OPENCMND", _("Opens the port."));
    closeButton =
        MakeButton(panel, _("CLOSE"), kOpenCloseSize, 0, "ID_CLOSECMND", _("Closes the port."));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->Add(refreshButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->AddStretchSpacer();
    for (wxWindow* w : {static_cast<wxWindow*>(portChoice), static_cast<wxWindow*>(speedChoice),
                        static_cast<wxWindow*>(openButton), static_cast<wxWindow*>(closeButton)})
        row->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    panel->SetSizer(row);
    column->Add(panel, 0, wxEXPAND);
}

void PortSetting::BuildResultPanel(wxWindow* parent, wxSizer* column) {
    testPanel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxSUNKEN_BORDER | wxTAB_TRAVERSAL, "ID_TESTPANEL");
    // Kept for its place in the layout; it has no action, so it is never live.
    testButton = MakeButton(testPanel, _("TEST"), kTestButtonSize, 0, "ID_READROM", wxEmptyString);
    testButton->Enable(false);
    // The results stay readable whatever the link does: the box is never
    // disabled, only read-only.
    resultBox =
        new wxTextCtrl(testPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, kResultBoxSize,
                       wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "ID_COMMANDRESULT");
    resultBox->SetMinSize(kResultBoxSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(testButton, 0, wxALL, 2);
    sizer->Add(resultBox, 1, wxEXPAND | wxALL, 2);
    testPanel->SetSizer(sizer);
    // Proportion 1, here and on the result box, gives the results the extra height when the dialog
    // is enlarged; the port row keeps its own.
    column->Add(testPanel, 1, wxEXPAND);
}

void PortSetting::GrowToFit() {
    const wxSize need = GetSizer()->ComputeFittingWindowSize(this);
    // The user cannot drag the dialog below this size afterwards. It follows the present need, so
    // it may also go down, while the dialog's actual size is only ever raised.
    SetMinSize(need);
    const wxSize now = GetSize();
    if (need.x > now.x || need.y > now.y)
        SetSize(Larger(now, need));
    // Needed even when the size did not change: a control may have got a new minimum inside a
    // dialog that was already large enough.
    Layout();
}

unsigned PortSetting::CurrentSpeed() const {
    return SpeedAt(speedChoice->GetSelection());
}

void PortSetting::RefreshPorts() {
    wxBusyCursor busy; // probing opens every candidate in turn
    // The ports are probed at the speed now shown, so a caller that wants another speed must set
    // the choice first.
    const PortList list = link.ListPorts(static_cast<int>(CurrentSpeed()));
    FillPortChoice(*portChoice, list);
    // Indexes belong to one list. Keeping the old one would let OnPortChoice put back an entry
    // that now names a different port.
    selectedPortIndex = list.selection;
    // The room the choice needs depends on its entries, so it is measured again after filling and
    // before the dialog is fitted.
    SetSizeAtLeast(portChoice, kPortChoiceSize);
    GrowToFit();
    AppendResult(PortListReport(list));
}

// An open port's real speed replaces the one shown; with the port closed the user's choice stays.
// Setting a wxChoice from code sends no event, so the remembered index is updated here as well.
void PortSetting::ShowLinkSpeed() {
    if (!link.IsPortOpen())
        return;
    selectedSpeedIndex = SpeedIndexOf(static_cast<unsigned>(link.PortSpeed()));
    speedChoice->SetSelection(selectedSpeedIndex);
}

// Also runs from the link watch, so a button already in the right state is left alone.
// IsThisEnabled looks at the button's own flag; IsEnabled would also be false while a parent
// window is disabled.
void PortSetting::UpdateButtons() {
    const PortButtons b = ButtonsFor(link.PortName(), link.IsPortOpen());
    if (openButton->IsThisEnabled() != b.open)
        openButton->Enable(b.open);
    if (closeButton->IsThisEnabled() != b.close)
        closeButton->Enable(b.close);
}

void PortSetting::AppendResult(const std::string& text) {
    if (!text.empty())
        resultBox->AppendText(FromUtf8(text));
}

void PortSetting::OnInitDialog(wxInitDialogEvent& event) {
    // Lets the dialog's default handling of the event run too.
    event.Skip();
    // Comes before the listing, which probes at the speed shown.
    ShowLinkSpeed();
    RefreshPorts();
    UpdateButtons();
}

void PortSetting::OnRefresh(wxCommandEvent&) {
    RefreshPorts();
}

// If index 1 was accepted before, the user picks 3 and AcceptedSelection answers 1, the control is
// set back to 1. That sends no new choice event, so the handler does not call itself.
void PortSetting::OnPortChoice(wxCommandEvent&) {
    selectedPortIndex =
        AcceptedSelection(link.IsPortOpen(), selectedPortIndex, portChoice->GetSelection());
    if (portChoice->GetSelection() != selectedPortIndex)
        portChoice->SetSelection(selectedPortIndex);
}

void PortSetting::OnSpeedChoice(wxCommandEvent&) {
    selectedSpeedIndex =
        AcceptedSelection(link.IsPortOpen(), selectedSpeedIndex, speedChoice->GetSelection());
    // Putting the control back matters beyond its looks: CurrentSpeed reads the control, not the
    // remembered index, for both listing and opening.
    if (speedChoice->GetSelection() != selectedSpeedIndex)
        speedChoice->SetSelection(selectedSpeedIndex);
}

void PortSetting::OnOpen(wxCommandEvent&) {
    const std::string name = ToUtf8(portChoice->GetStringSelection());
    if (name.empty()) {
        // Opening "" would only name the device directory in the error.
        AppendResult(OpenFailedText("No port chosen."));
        return;
    }
    if (!PortFree())
        return;
    const Result opened = link.OpenByUser(name, static_cast<int>(CurrentSpeed()));
    // The name and speed reported come from the session, not from the controls.
    if (opened)
        AppendResult(OpenSucceededText(link.PortName(), static_cast<unsigned>(link.PortSpeed())));
    else
        AppendResult(OpenFailedText(opened.Message()));
    // Reached after a failed open too, since the buttons follow the session and not this result.
    UpdateButtons();
}

// A transfer holding the port keeps it: the refusal says which, in the
// results and in a box the user must answer, and nothing changes.
bool PortSetting::PortFree() {
    const Result free = RefuseWhilePortHeld(this, link);
    // The message box is modal, so this text appears only after the user has answered it.
    if (!free)
        AppendResult(free.Message());
    return static_cast<bool>(free);
}

void PortSetting::OnClose(wxCommandEvent&) {
    if (!PortFree())
        return;
    // Recovery goes off even when already closed: a port waiting to be
    // reopened stays closed.
    const bool wasOpen = link.IsPortOpen();
    (void)link.CloseByUser(); // free, as just asked
    // Once the close is done, the session can no longer tell a port closed just now from one that
    // was closed before; hence the state read ahead of it.
    AppendResult(wasOpen ? CloseSucceededText() : CloseNotOpenedText());
    UpdateButtons();
}

} // namespace varnel
