/*
 * Builds a settings page of check boxes and an editable port box, and keeps the record's
 * communication settings in step with it. The constructor lays out the controls, fills them from
 * the record and only then binds the handlers, which write each change straight back. Listing the
 * ports goes through the link session, and the port box is rebuilt around whatever text it held.
 * The page holds references to the session and the record, so both must outlive it.
 */
#include "panel/ui/pc_com_set.h"

#include "link/link_session.h"
#include "link/port_list.h"
#include "link/port_setting_logic.h"
#include "link/ui/port_choice.h"
#include "panel/pc_setting_record.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// Passes the length along, so the text does not end at an embedded zero byte. TakePortFromBox does
// the reverse with utf8_string.
wxString Wide(const std::string& s) {
    return wxString::FromUTF8(s.data(), s.size());
}

} // namespace

PcComSet::PcComSet(wxWindow* parent, LinkSession& linkSession, PcSettingRecord& pcRecord)
    : wxPanel(parent, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              "ID_PCCOMSET"),
      link(linkSession), record(pcRecord) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    // The controls are children of this inner panel because its sizer, not the page's, places
    // them.
    auto* inner = new wxPanel(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL, "ID_PANEL1");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(inner, wxWindow::NewControlId(), _("COMMUNICATION SETTING"),
                                 wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT1"),
                0, wxALL, 5);
    column->Add(new wxStaticLine(inner, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                                 wxLI_HORIZONTAL, "ID_STATICLINE1"),
                0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    auto* portRow = new wxBoxSizer(wxHORIZONTAL);
    defaultPortBox = new wxCheckBox(
        inner, wxWindow::NewControlId(), _("Default Communication Port"), wxDefaultPosition,
        wxDefaultSize, 0, wxDefaultValidator, "ID_DEFAULTCOMMPORTENABLE");
    // wxCB_DROPDOWN without wxCB_READONLY leaves the text editable; typed device paths depend on
    // that.
    portCombo = new wxComboBox(inner, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition,
                               wxDefaultSize, 0, nullptr, wxCB_DROPDOWN, wxDefaultValidator,
                               "ID_COMBOBOX1");
    // Wide enough for a typed path such as /dev/serial/by-id/...
    portCombo->SetMinSize(
        wxSize(std::max(80, portCombo->GetTextExtent("/dev/serial/by-id/usb-0000").x + 60),
               std::max(22, portCombo->GetBestSize().y)));
    portCombo->SetToolTip(
        _("A listed port, or any device name or path (as varnel --port takes it)"));
    newListButton = new wxButton(inner, wxWindow::NewControlId(), _("New List"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "ID_NEWPORTLIST");
    newListButton->SetMinSize(wxSize(std::max(54, newListButton->GetBestSize().x),
                                     std::max(24, newListButton->GetBestSize().y)));
    portRow->Add(defaultPortBox, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    portRow->Add(portCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    portRow->Add(newListButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    column->Add(portRow, 0, wxEXPAND);

    autoDetectBox =
        new wxCheckBox(inner, wxWindow::NewControlId(), _("Auto Detect"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_AUTODETECT");
    autoDetectBox->SetToolTip(_("Without a default port, look for the amplifier on each USB "
                                "serial port at start-up"));
    autoRecoveryBox =
        new wxCheckBox(inner, wxWindow::NewControlId(), _("Auto Recovery"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_AUTORECOVERY");
    autoRecoveryBox->SetToolTip(_("Reopen the port by itself when the link is lost"));
    autoCloseBox =
        new wxCheckBox(inner, wxWindow::NewControlId(), _("Auto Close"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_AUTOCLOSE");
    autoCloseBox->SetToolTip(_("Close the port while the program is minimised"));
    for (wxCheckBox* box : {autoDetectBox, autoRecoveryBox, autoCloseBox})
        column->Add(box, 0, wxALL, 5);

    inner->SetSizer(column);
    outer->Add(inner, 1, wxEXPAND);
    SetSizer(outer);

    // Filled before the handlers below are bound, so the first fill cannot write back into the
    // record.
    LoadFromRecord();

    defaultPortBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        record.communication.defaultPortEnabled = e.IsChecked();
    });
    autoDetectBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        record.communication.autoDetect = e.IsChecked();
    });
    autoRecoveryBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        record.communication.autoRecovery = e.IsChecked();
    });
    autoCloseBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        record.communication.autoClose = e.IsChecked();
    });
    // Typing sends wxEVT_TEXT and picking from the list sends wxEVT_COMBOBOX. Both read the box
    // again, so it does not matter if a pick raises both.
    auto takePort = [this](wxCommandEvent&) { TakePortFromBox(); };
    portCombo->Bind(wxEVT_TEXT, takePort);
    portCombo->Bind(wxEVT_COMBOBOX, takePort);
    newListButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RefreshPorts(); });
}

void PcComSet::LoadFromRecord() {
    const PcComSettings& c = record.communication;
    defaultPortBox->SetValue(c.defaultPortEnabled);
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so showing the stored port does not store
    // it again.
    portCombo->ChangeValue(Wide(c.defaultPort));
    autoDetectBox->SetValue(c.autoDetect);
    autoRecoveryBox->SetValue(c.autoRecovery);
    autoCloseBox->SetValue(c.autoClose);
}

void PcComSet::RefreshPorts() {
    wxBusyCursor busy; // probing opens every candidate in turn
    const PortList list = link.ListPorts(static_cast<int>(kDefaultLinkSpeed));
    // Read before FillPortChoice, which empties the box along with its list. The text is taken
    // unstripped: a box holding just spaces counts as typed, gets its spaces back, and is stored
    // as an empty port.
    const wxString typed = portCombo->GetValue();
    // A port the user typed stays chosen; the list's pick only for an empty box.
    FillPortChoice(*portCombo, list, typed.empty());
    // This is the listing's own pick, set even when the typed text stays in the box, so it need
    // not be the row the box shows.
    selectedPortIndex = list.selection;
    // FindString ignores case by default: a typed com3 finds an entry COM3, and selecting it puts
    // the entry's spelling in the box. An empty box skips the search and keeps what FillPortChoice
    // chose.
    const int typedIndex = typed.empty() ? wxNOT_FOUND : portCombo->FindString(typed);
    if (typedIndex != wxNOT_FOUND)
        portCombo->SetSelection(typedIndex);
    else if (!typed.empty())
        portCombo->ChangeValue(typed); // Clear() emptied the text as well
    // Clear() told the text handler the box was empty while it still showed
    // the port: the stored port is what the box shows now.
    TakePortFromBox();
}

// Blanks at both ends are dropped from the stored value but stay in the box, so " /dev/ttyUSB0 "
// is stored as "/dev/ttyUSB0". Leaving the box alone keeps the cursor in place while the user
// types.
void PcComSet::TakePortFromBox() {
    record.communication.defaultPort = portCombo->GetValue().Strip(wxString::both).utf8_string();
}

} // namespace varnel
