/*
 * Builds the hardware page as two columns of framed groups and binds its input controls to record
 * fields through the base page's field table. The constructor only creates controls and gives them
 * starting values. LoadFromRecord later shows the record's values, fills the two read-only limit
 * texts and lets ShowRows hide the parts that do not apply to the chosen volume control type and
 * chip. MakeVolumeGroup and MakeSmoothGroup set the member pointers, so both must have run before
 * a record is loaded.
 */
#include "ampedit/ui/hardware_setting.h"

#include "ampedit/hardware_setting_logic.h"
#include "ampedit/ui/page_layout.h"
#include "common/utf8_text.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "common/ui/translation.h"

namespace varnel {

namespace {

constexpr int kGap = 4;

// A label and its control (or row of controls) as one line of a group.
wxFlexGridSizer* LabelGrid() {
    // The second column, which holds the controls, takes the spare width, while the labels keep
    // their natural width.
    auto* grid = new wxFlexGridSizer(2, kGap, 8);
    grid->AddGrowableCol(1);
    return grid;
}

// The grid fills its two columns in the order of adding, so a row must add exactly one label and
// then one item. A third item would shift all later rows by a cell.
void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, wxSizer* controls) {
    grid->Add(MakeLabel(parent, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(controls, 0, wxALIGN_CENTER_VERTICAL);
}

// Wraps the single control in a sizer. A wxBoxSizer pointer converts to wxSizer but not to
// wxWindow, so the call below picks the overload above and does not call itself.
void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, wxWindow* control) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(control, 0, wxALIGN_CENTER_VERTICAL);
    AddRow(grid, parent, label, row);
}

// Controls in a row with "dB" behind them.
wxSizer* WithUnit(wxWindow* parent, std::initializer_list<wxWindow*> controls) {
    // The controls must already be children of the same parent, because the sizer only places them
    // and does not change whose children they are.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* control : controls)
        row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    row->Add(MakeLabel(parent, "dB"), 0, wxALIGN_CENTER_VERTICAL);
    return row;
}

// The limit texts must show the longest figure a chip gives.
wxTextCtrl* MakeLimitText(wxWindow* parent, const char* name) {
    auto* text = MakeText(parent, name, wxDefaultSize, wxTE_READONLY);
    // The sample is measured in the control's own font, so the width follows the user's font
    // settings. The extent covers the bare text only, hence the 24 pixels added for border and
    // inner margin; -1 gives no height of its own.
    const wxSize extent = text->GetTextExtent(FromUtf8(LimitText("MIN", -111500)));
    GrowToBest(text, wxSize(extent.x + 24, -1));
    // Read-only text could still take the focus; disabling it keeps the keyboard off it. The
    // program can still change the text.
    text->Enable(false);
    return text;
}

} // namespace

HardwareSetting::HardwareSetting(wxWindow* parent) : AmpSettingPage(parent, "HardwareSetting") {
    auto* page = new wxBoxSizer(wxVERTICAL);
    AddTitle(this, page, _("HARDWARE CONFIGURATION"));
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(MakeVolumeGroup(), 0, wxEXPAND | wxALL, kGap);
    {
        Group g = MakeGroup(this, _("GAIN ADJUST"));
        wxFlexGridSizer* grid = LabelGrid();
        // The second string of each pair serves twice: as the window name of the control and as
        // the key of its row in the field table. A misspelt name would therefore miss its field as
        // well.
        const std::pair<wxString, const char*> gains[] = {
            {_("Headphone Gain Adjust"), "ID_HEADPHONEADJUST"},
            {_("Analog Input Gain Adjust"), "ID_ANALOGADJUST"}};
        for (const auto& [label, name] : gains)
            AddRow(grid, g.panel, label,
                   WithUnit(g.panel, {FieldSpin(g.panel, HardwareField(name), 0)}));
        g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    {
        Group g = MakeGroup(this, _("EEPROM"));
        wxFlexGridSizer* grid = LabelGrid();
        const std::pair<wxString, const char*> eeproms[] = {
            {_("EEPROM (0x00000 - 0x1FFFF)"), "ID_EEPROM1SEL"},
            {_("EEPROM (0x20000 - 0x3FFFF)"), "ID_EEPROM2SEL"}};
        for (const auto& [label, name] : eeproms)
            AddRow(grid, g.panel, label, FieldChoice(g.panel, name, kEepromNames));
        g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    {
        Group g = MakeGroup(this, _("POWER CONTROL"));
        g.body->Add(FieldBox(g.panel, _("Power Control Enable"), HardwareField("ID_POWERENABLE")),
                    0, wxALL, kGap);
        wxFlexGridSizer* grid = LabelGrid();
        AddPolarity(g.panel, grid, _("Power Save Polarity"), "ID_POWERPOLEHIGH", "ID_POWERPOLELOW");
        g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    {
        // The doubled ampersand shows as a single one, since MakeHeading strips mnemonic marks. A
        // lone one would vanish from the heading.
        Group g = MakeGroup(this, _("Amp CSD && SHUTDOWN CONTROL"));
        wxFlexGridSizer* grid = LabelGrid();
        AddPolarity(g.panel, grid, _("CSD Signal Polarity"), "ID_CSDPOLHIGH", "ID_CSDPOLLOW");
        AddPolarity(g.panel, grid, _("Shutdown Control Polarity"), "ID_SHUTDOWNPOLHIGH",
                    "ID_SHUTDOWNPOLLOW");
        g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    {
        Group g = MakeGroup(this, _("Startup Display && Status"));
        const std::pair<wxString, const char*> boxes[] = {
            {_("Show Startup Display"), "ID_SHOWSTARTUPDISPLAY"},
            {_("Show until STARTUP-TIME has expired."), "ID_SHOWUNTILEXPIRED"},
            {_("Show Status for Debugging"), "ID_SHOWSTATUSFLAG"}};
        for (const auto& [label, name] : boxes)
            g.body->Add(FieldBox(g.panel, label, HardwareField(name)), 0, wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    columns->Add(left, 0, wxEXPAND);
    // The smooth group is a direct child of the page in a column of its own, so hiding it leaves
    // the left column's groups in place.
    columns->Add(MakeSmoothGroup(), 0, wxALL, kGap);
    page->Add(columns, 1, wxEXPAND | wxALL, kGap);
    SetSizer(page);
}

wxPanel* HardwareSetting::MakeVolumeGroup() {
    Group g = MakeGroup(this, _("VOLUME"));
    wxFlexGridSizer* grid = LabelGrid();
    controlType_ = FieldChoice(g.panel, "ID_VOLCTRLTYPE", kVolumeControlNames);
    // FieldChoice has selected entry 0; this control starts on the second entry instead. Selecting
    // from code sends no event, so nothing is written to a record here.
    controlType_->SetSelection(1);
    AddRow(grid, g.panel, _("Volume Control"), controlType_);
    chip_ = FieldChoice(g.panel, "ID_VOLUMETYPE", kVolumeChipNames);
    AddRow(grid, g.panel, _("VOLUME TYPE"), chip_);

    // The limit texts have no row in the field table. Within this class only LoadFromRecord fills
    // them, whereas the spins beside them are bound to fields.
    upperLimit_ = MakeLimitText(g.panel, "ID_DEVICEVOLMAX");
    maxLevel_ = FieldSpin(g.panel, HardwareField("ID_VOLAMXLEVEL"), 0);
    AddRow(grid, g.panel, _("Volume MAX Level"), WithUnit(g.panel, {upperLimit_, maxLevel_}));
    lowerLimit_ = MakeLimitText(g.panel, "ID_DEVICEVOLMIN");
    minLevel_ = FieldSpin(g.panel, HardwareField("ID_VOLMINLEVEL"), -120);
    AddRow(grid, g.panel, _("Volume MIN Level"), WithUnit(g.panel, {lowerLimit_, minLevel_}));
    g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);

    // Label and spin share a panel of their own, so that ShowRows can hide both with one call and
    // the sizer then leaves no gap for them.
    chipAddressRow_ = new wxPanel(g.panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL, "ID_CHIPADDRESSPANEL");
    auto* addressRow = new wxBoxSizer(wxHORIZONTAL);
    wxSpinCtrl* address = FieldSpin(chipAddressRow_, HardwareField("ID_CHIPADDRESS"), 0);
    addressRow->Add(MakeLabel(chipAddressRow_, _("Chip Address")), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    addressRow->Add(address, 0, wxALIGN_CENTER_VERTICAL);
    chipAddressRow_->SetSizer(addressRow);
    g.body->Add(chipAddressRow_, 0, wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    return g.panel;
}

wxPanel* HardwareSetting::MakeSmoothGroup() {
    Group g = MakeGroup(this, _("Smooth Volume Control"), "ID_SMOOTHCONTROL");
    // Kept because ShowRows shows or hides the whole group through its panel.
    smoothGroup_ = g.panel;
    g.body->Add(new wxStaticLine(g.panel, wxID_ANY), 0, wxEXPAND | wxALL, kGap);
    g.body->Add(MakeLabel(g.panel, _("Rate of Change")), 0, wxALL, kGap);
    wxFlexGridSizer* grid = LabelGrid();
    // Only the labels are taken from the table, in table order, so a selection index in the
    // control is also the index of the entry in kRateChoices. The same holds for the intervals
    // below.
    std::vector<const char*> rates;
    for (const ChoiceEntry& e : kRateChoices)
        rates.push_back(e.label);
    std::vector<const char*> intervals;
    for (const ChoiceEntry& e : kIntervalChoices)
        intervals.push_back(e.label);
    // The figures are no words: they are shown as they stand.
    wxChoice* rateUp = FieldChoice(g.panel, "ID_VOLUMEROCUP", rates, false);
    wxChoice* rateDown = FieldChoice(g.panel, "ID_VOLUMEROCDOWN", rates, false);
    // Downward change starts on the second rate, while upward change keeps the first one that
    // FieldChoice selects.
    rateDown->SetSelection(1);
    AddRow(grid, g.panel, _("UP"), rateUp);
    AddRow(grid, g.panel, _("DOWN"), rateDown);
    AddRow(grid, g.panel, _("Control Interval"),
           FieldChoice(g.panel, "ID_CONTROLINTERVAL", intervals, false));
    g.body->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 3 * kGap);
    return g.panel;
}

// Works for any range of C strings, which is why it fills the control itself: MakeChoice takes
// only a braced list and translates each item. The template is defined here and not in the header,
// so only this source file can instantiate it.
template <typename Labels>
wxChoice* HardwareSetting::FieldChoice(wxWindow* parent, const char* name, const Labels& labels,
                                       bool translated) {
    wxChoice* choice = MakeChoice(parent, name, {});
    for (const char* label : labels)
        choice->Append(translated ? Translate(label) : wxString(label));
    // MakeChoice measured the control while it was still empty, so it has to be measured again now
    // that the labels are in.
    GrowToBest(choice, wxDefaultSize);
    choice->SetSelection(0);
    return BindField(choice, HardwareField(name));
}

void HardwareSetting::AddPolarity(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label,
                                  const char* highName, const char* lowName) {
    // The pair gets a panel of its own, so choosing one button clears only its partner and not a
    // button of another polarity row.
    auto* panel = new wxPanel(parent, wxID_ANY);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* high = new wxRadioButton(panel, wxID_ANY, _("HIGH"), wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP, wxDefaultValidator, highName);
    // Without wxRB_GROUP this button joins the group that the one before it opened, so HIGH must
    // be created first.
    auto* low = new wxRadioButton(panel, wxID_ANY, _("LOW"), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, lowName);
    row->Add(high, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 12);
    row->Add(low, 0, wxALIGN_CENTER_VERTICAL);
    panel->SetSizer(row);
    grid->Add(MakeLabel(parent, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(panel, 0, wxALIGN_CENTER_VERTICAL);
    // Only the name of the HIGH button finds the field; the name of the LOW button just names its
    // window.
    BindField(high, low, HardwareField(highName));
}

// Needs a record and both panels. It compares the wanted state with the current one first, so a
// reload that changes neither part causes no new layout.
void HardwareSetting::ShowRows() {
    const bool smooth = SmoothGroupShown(record_->volumeControlType);
    const bool address = ChipAddressShown(record_->volumeChip);
    if (smoothGroup_->IsShown() != smooth || chipAddressRow_->IsShown() != address) {
        smoothGroup_->Show(smooth);
        chipAddressRow_->Show(address);
        // The address row lies in the sizer of its group panel, so that panel is laid out for
        // itself. The page follows, because its own sizer places the groups and the smooth column.
        chipAddressRow_->GetParent()->Layout();
        Layout();
    }
}

void HardwareSetting::LoadFromRecord() {
    if (!record_)
        return;
    // The guard lives until the function returns, so it spans the showing of the fields, the limit
    // texts and the rows.
    Loading loading(*this);
    ShowFields();
    // ChangeValue, unlike SetValue, sends no text event, so filling the limits is not taken for an
    // edit.
    upperLimit_->ChangeValue(FromUtf8(LimitText("MAX", record_->volumeUpperLimit)));
    lowerLimit_->ChangeValue(FromUtf8(LimitText("MIN", record_->volumeLowerLimit)));
    ShowRows();
}

} // namespace varnel
