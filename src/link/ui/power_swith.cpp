/*
 * Builds the dialog from four stacked groups and ties its buttons to the link session. The
 * constructor makes the controls, binds the handlers and only then fills the port list and sets
 * the button states, because both of those steps work on finished controls. OPEN and CLOSE first
 * ask whether the port is held, then call the session, then bring the buttons into line with what
 * the session reports. The EXIT, CLOSE WINDOW and title bar exits meet in Finish, which handles
 * modal and modeless use.
 */
#include "link/ui/power_swith.h"
#include "common/ui/dialog_focus.h"

#include "common/line_breaks.h"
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
#include <wx/utils.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// The minimum is set apart from the initial size because the sizer would otherwise be free to
// choose a smaller one. wxDefaultSize sets no minimum. Tab traversal lets the Tab key reach the
// controls inside the panel.
wxPanel* Group(wxWindow* parent, const char* name, wxSize minimum = wxDefaultSize) {
    auto* panel = new wxPanel(parent, wxWindow::NewControlId(), wxDefaultPosition, minimum,
                              wxBORDER_SUNKEN | wxTAB_TRAVERSAL, name);
    panel->SetMinSize(minimum);
    return panel;
}

// Each axis takes the larger of the requested minimum and the size the label needs, so a long
// translation is not cut off. A request of 54 x 24 with a best size of 80 x 22 gives 80 x 24;
// wxDefaultSize is -1 on both axes, so the best size wins.
wxButton* Button(wxWindow* parent, const wxString& label, const char* name,
                 wxSize minimum = wxDefaultSize) {
    auto* b = new wxButton(parent, wxWindow::NewControlId(), label, wxDefaultPosition,
                           wxDefaultSize, 0, wxDefaultValidator, name);
    const wxSize best = b->GetBestSize();
    b->SetMinSize(wxSize(std::max(minimum.x, best.x), std::max(minimum.y, best.y)));
    return b;
}

wxStaticText* Label(wxWindow* parent, const wxString& text, const char* name) {
    return new wxStaticText(parent, wxWindow::NewControlId(), text, wxDefaultPosition,
                            wxDefaultSize, 0, name);
}

} // namespace

PowerSwith::PowerSwith(wxWindow* parent, LinkSession& linkSession, std::function<void()> firmware)
    : wxDialog(parent, wxID_ANY, _("Power and Port"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "ID_POWERSWITH"),
      link(linkSession), updateFirmware(std::move(firmware)) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    // For items of horizontal rows only: wxWidgets does not accept vertical centring inside a
    // vertical sizer, so titles and groups spell out other flags.
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;

    wxPanel* com = Group(this, "ID_PANEL1");
    auto* comSizer = new wxBoxSizer(wxVERTICAL);
    comSizer->Add(Label(com, _("Communication"), "ID_STATICTEXT3"), 0, wxALL, 4);
    auto* comRow = new wxBoxSizer(wxHORIZONTAL);
    openButton = Button(com, _("OPEN"), "ID_OPENBUTTON");
    closeButton = Button(com, _("CLOSE"), "ID_CLOSEBUTTON");
    portChoice = new wxChoice(com, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize, 0,
                              nullptr, 0, wxDefaultValidator, "ID_PORTLIST");
    // The list is still empty here, so its best size knows nothing of the port names; the extra 40
    // pixels are added for that reason. A best width of 30 gives 70 and is raised to 79, one of 60
    // gives 100.
    portChoice->SetMinSize(wxSize(std::max(79, portChoice->GetBestSize().x + 40),
                                  std::max(22, portChoice->GetBestSize().y)));
    newListButton = Button(com, _("New List"), "ID_NEWPORTLIST", wxSize(54, 24));
    comRow->Add(openButton, 0, flags, 3);
    comRow->Add(closeButton, 0, flags, 3);
    comRow->AddSpacer(8);
    comRow->Add(Label(com, _("PORT:"), "ID_STATICTEXT4"), 0, flags, 3);
    comRow->Add(portChoice, 1, flags, 3);
    comRow->Add(newListButton, 0, flags, 3);
    comSizer->Add(comRow, 0, wxEXPAND);
    // Why the last OPEN failed; recovery keeps trying that port.
    statusText = new wxStaticText(com, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, 0, "ID_OPENSTATUS");
    comSizer->Add(statusText, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 4);
    com->SetSizer(comSizer);
    outer->Add(com, 0, wxEXPAND | wxALL, 2);

    // This minimum also sets a floor for the whole dialog: 271 plus a border of 2 on each side
    // makes the client area at least 275 wide, and the other groups expand to match.
    wxPanel* fpga = Group(this, "ID_FPGAPANEL", wxSize(271, 64));
    auto* fpgaSizer = new wxBoxSizer(wxHORIZONTAL);
    fpgaSizer->Add(Label(fpga, _("FPGA Writer"), "ID_STATICTEXT8"), 1, flags, 6);
    writeButton = Button(fpga, _("WRITE"), "ID_FPGAWRITER");
    // Decided once, here: UpdateButtons leaves WRITE alone.
    writeButton->Enable(static_cast<bool>(updateFirmware));
    fpgaSizer->Add(writeButton, 0, flags, 6);
    fpga->SetSizer(fpgaSizer);
    outer->Add(fpga, 0, wxEXPAND | wxALL, 2);

    ampPanel = Group(this, "ID_AMPPANEL");
    auto* ampSizer = new wxBoxSizer(wxHORIZONTAL);
    ampSizer->Add(Label(ampPanel, _("AMP Control"), "ID_STATICTEXT7"), 1, flags, 6);
    // Neither button is kept in a member: UpdateButtons disables their panel, and a disabled
    // parent disables its children.
    ampSizer->Add(Button(ampPanel, _("AMP Power Save"), "ID_POWERSAVE"), 0, flags, 3);
    ampSizer->Add(Button(ampPanel, _("AMP Power On"), "ID_POWERRECOVER"), 0, flags, 3);
    ampPanel->SetSizer(ampSizer);
    outer->Add(ampPanel, 0, wxEXPAND | wxALL, 2);

    wxPanel* shutdown = Group(this, "ID_PANEL3");
    auto* shutdownSizer = new wxBoxSizer(wxVERTICAL);
    shutdownSizer->Add(Label(shutdown, _("Varnel Application Shutdown"), "ID_STATICTEXT1"), 0,
                       wxALL, 4);
    auto* shutdownRow = new wxBoxSizer(wxHORIZONTAL);
    exitButton = Button(shutdown, _("EXIT Appl."), "ID_EXITBUTTON");
    cancelButton = Button(shutdown, _("CLOSE WINDOW"), "ID_CANCELBUTTON");
    shutdownRow->Add(exitButton, 0, flags, 3);
    // Pushes CLOSE WINDOW to the right edge. It has room to do so only because the row is added
    // with wxEXPAND.
    shutdownRow->AddStretchSpacer();
    shutdownRow->Add(cancelButton, 0, flags, 3);
    shutdownSizer->Add(shutdownRow, 0, wxEXPAND);
    shutdown->SetSizer(shutdownSizer);
    outer->Add(shutdown, 0, wxEXPAND | wxALL, 2);

    // Must follow the last group, since it computes the dialog's size from what the sizer holds.
    // ShowStatus later wraps its text to the resulting client width.
    SetSizerAndFit(outer);
    // Escape does what CLOSE WINDOW does (the toolkit looks for a button of
    // this id).
    SetEscapeId(cancelButton->GetId());
    TakeKeyboardWhenShown(this);

    openButton->Bind(wxEVT_BUTTON, &PowerSwith::OnOpen, this);
    closeButton->Bind(wxEVT_BUTTON, &PowerSwith::OnClose, this);
    newListButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RefreshPorts(); });
    writeButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (updateFirmware)
            updateFirmware();
        // The port may be in another state once the update call returns.
        UpdateButtons();
    });
    exitButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CLOSE); });
    cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); });
    // The event is not skipped, so the default close handling does not run as well.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Finish(wxID_CANCEL); });

    RefreshPorts();
    UpdateButtons();
}

// Replaces the choice's entries with a fresh list. selectedPortIndex records the selection that
// came with the list, while OnOpen goes by the text chosen at that moment. The busy cursor lasts
// until the method returns.
void PowerSwith::RefreshPorts() {
    wxBusyCursor busy; // probing opens every candidate in turn
    const PortList list = link.ListPorts(static_cast<int>(kDefaultLinkSpeed));
    FillPortChoice(*portChoice, list);
    selectedPortIndex = list.selection;
    Layout();
}

// Asks the session each time and keeps no copy of the port's state, so it can be called at any
// moment after construction. Exactly one of OPEN and CLOSE is left enabled.
void PowerSwith::UpdateButtons() {
    // The amplifier's power command is not sent by this program.
    ampPanel->Enable(false);
    const bool open = link.IsPortOpen();
    openButton->Enable(!open);
    closeButton->Enable(open);
}

// A transfer holding the port keeps it: the refusal says which, in a box the
// user must answer, and nothing changes.
void PowerSwith::OnOpen(wxCommandEvent&) {
    if (!RefuseWhilePortHeld(this, link))
        return;
    // Empty when nothing is selected, which includes an empty list.
    const std::string name = portChoice->GetStringSelection().utf8_string();
    if (name.empty()) {
        ShowStatus(_("No port chosen: press \"New List\" and pick one."));
    } else {
        // Recovery goes on whatever the outcome: a port that is not there
        // yet is retried until it is.
        const Result opened = link.OpenByUser(name, static_cast<int>(kDefaultLinkSpeed));
        // Success puts an empty text here, which clears the message of an earlier failure.
        ShowStatus(opened ? wxString() : wxString::FromUTF8(opened.Shown()));
    }
    // The message may have gained or lost lines, so the dialog takes a new size after the text is
    // set.
    Fit();
    UpdateButtons();
}

// Wraps to the client width less 16 pixels, so 400 gives lines of up to 384. The borders of 2
// round the group and 4 beside the text use 12 of the 16. Widths are measured with the label's own
// font.
void PowerSwith::ShowStatus(const wxString& text) {
    statusText->SetLabel(BreakIntoLines(text, GetClientSize().x - 16, [this](const wxString& s) {
        return statusText->GetTextExtent(s).x;
    }));
}

void PowerSwith::OnClose(wxCommandEvent&) {
    if (!RefuseWhilePortHeld(this, link))
        return;
    (void)link.CloseByUser(); // free, as just asked
    // A failure message from an earlier OPEN no longer applies.
    statusText->SetLabel(wxEmptyString);
    UpdateButtons();
}

// EndModal is valid only while ShowModal runs, and makes it return the result. A modeless dialog
// stores the result and hides; it is not destroyed, so its creator can still read the return code.
void PowerSwith::Finish(int result) {
    if (IsModal())
        EndModal(result);
    else {
        SetReturnCode(result);
        Hide();
    }
}

} // namespace varnel
