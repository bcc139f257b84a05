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

#include <algorithm>
#include <utility>

#include "common/ui/translation.h"

namespace varnel {

namespace {

constexpr int kGap = 4;

// A label and its control (or row of controls) as one line of a group.
wxFlexGridSizer* LabelGrid() {
    auto* grid = new wxFlexGridSizer(2, kGap, 8);
    grid->AddGrowableCol(1);
    return grid;
}

void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, wxSizer* controls) {
    grid->Add(MakeLabel(parent, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(controls, 0, wxALIGN_CENTER_VERTICAL);
}

void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, wxWindow* control) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(control, 0, wxALIGN_CENTER_VERTICAL);
    AddRow(grid, parent, label, row);
}

// The limit texts must show the longest figure a chip gives.
wxTextCtrl* MakeLimitText(wxWindow* parent, const char* name) {
    auto* text = MakeText(parent, name, wxDefaultSize, wxTE_READONLY);
    const wxSize extent = text->GetTextExtent(FromUtf8(LimitText("MIN", -111500)));
    GrowToBest(text, wxSize(extent.x + 24, -1));
    text->Enable(false);
    return text;
}

} // namespace

template <typename Store> void HardwareSetting::Edit(Store store) {
    if (!Editing())
        return;
    store(*record_);
    MarkModified();
}

HardwareSetting::HardwareSetting(wxWindow* parent) : AmpSettingPage(parent, "HardwareSetting") {
    auto* page = new wxBoxSizer(wxVERTICAL);
    AddTitle(this, page, _("HARDWARE CONFIGURATION"));
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);

    // VOLUME
    {
        Group g = MakeGroup(this, _("VOLUME"));
        wxFlexGridSizer* grid = LabelGrid();
        controlType_ = MakeChoiceOf(g.panel, "ID_VOLCTRLTYPE", kVolumeControlNames);
        controlType_->SetSelection(1);
        AddRow(grid, g.panel, _("Volume Control"), controlType_);
        chip_ = MakeChoiceOf(g.panel, "ID_VOLUMETYPE", kVolumeChipNames);
        chip_->SetSelection(0);
        AddRow(grid, g.panel, _("VOLUME TYPE"), chip_);

        upperLimit_ = MakeLimitText(g.panel, "ID_DEVICEVOLMAX");
        maxLevel_ = MakeSpin(g.panel, "ID_VOLAMXLEVEL", -20, 31, 0);
        auto* maxRow = new wxBoxSizer(wxHORIZONTAL);
        maxRow->Add(upperLimit_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
        maxRow->Add(maxLevel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
        maxRow->Add(MakeLabel(g.panel, "dB"), 0, wxALIGN_CENTER_VERTICAL);
        AddRow(grid, g.panel, _("Volume MAX Level"), maxRow);

        lowerLimit_ = MakeLimitText(g.panel, "ID_DEVICEVOLMIN");
        minLevel_ = MakeSpin(g.panel, "ID_VOLMINLEVEL", -120, -60, -120);
        auto* minRow = new wxBoxSizer(wxHORIZONTAL);
        minRow->Add(lowerLimit_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
        minRow->Add(minLevel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
        minRow->Add(MakeLabel(g.panel, "dB"), 0, wxALIGN_CENTER_VERTICAL);
        AddRow(grid, g.panel, _("Volume MIN Level"), minRow);
        g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);

        chipAddressRow_ = new wxPanel(g.panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxTAB_TRAVERSAL, "ID_CHIPADDRESSPANEL");
        auto* addressRow = new wxBoxSizer(wxHORIZONTAL);
        chipAddress_ = MakeSpin(chipAddressRow_, "ID_CHIPADDRESS", 0, 15, 0);
        addressRow->Add(MakeLabel(chipAddressRow_, _("Chip Address")), 0,
                        wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        addressRow->Add(chipAddress_, 0, wxALIGN_CENTER_VERTICAL);
        chipAddressRow_->SetSizer(addressRow);
        g.body->Add(chipAddressRow_, 0, wxLEFT | wxRIGHT | wxBOTTOM, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    // GAIN ADJUST
    {
        Group g = MakeGroup(this, _("GAIN ADJUST"));
        wxFlexGridSizer* grid = LabelGrid();
        headphoneGain_ = MakeSpin(g.panel, "ID_HEADPHONEADJUST", -20, 20, 0);
        analogGain_ = MakeSpin(g.panel, "ID_ANALOGADJUST", -20, 20, 0);
        for (auto [label, spin] :
             {std::pair<wxString, wxSpinCtrl*>{_("Headphone Gain Adjust"), headphoneGain_},
              {_("Analog Input Gain Adjust"), analogGain_}}) {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
            row->Add(MakeLabel(g.panel, "dB"), 0, wxALIGN_CENTER_VERTICAL);
            AddRow(grid, g.panel, label, row);
        }
        g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    // EEPROM
    {
        Group g = MakeGroup(this, _("EEPROM"));
        wxFlexGridSizer* grid = LabelGrid();
        eeprom1_ = MakeChoiceOf(g.panel, "ID_EEPROM1SEL", kEepromNames);
        eeprom2_ = MakeChoiceOf(g.panel, "ID_EEPROM2SEL", kEepromNames);
        eeprom1_->SetSelection(0);
        eeprom2_->SetSelection(0);
        AddRow(grid, g.panel, _("EEPROM (0x00000 - 0x1FFFF)"), eeprom1_);
        AddRow(grid, g.panel, _("EEPROM (0x20000 - 0x3FFFF)"), eeprom2_);
        g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    // POWER CONTROL
    {
        Group g = MakeGroup(this, _("POWER CONTROL"));
        powerEnable_ = MakeCheck(g.panel, _("Power Control Enable"), "ID_POWERENABLE");
        g.body->Add(powerEnable_, 0, wxALL, kGap);
        wxFlexGridSizer* grid = LabelGrid();
        powerSave_ = MakePolarity(g.panel, grid, _("Power Save Polarity"), "ID_POWERPOLEHIGH",
                                  "ID_POWERPOLELOW", &AmpSettingRecord::powerSavePolarity);
        g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    // Amp CSD && SHUTDOWN CONTROL
    {
        Group g = MakeGroup(this, _("Amp CSD && SHUTDOWN CONTROL"));
        wxFlexGridSizer* grid = LabelGrid();
        csd_ = MakePolarity(g.panel, grid, _("CSD Signal Polarity"), "ID_CSDPOLHIGH",
                            "ID_CSDPOLLOW", &AmpSettingRecord::csdPolarity);
        shutdown_ =
            MakePolarity(g.panel, grid, _("Shutdown Control Polarity"), "ID_SHUTDOWNPOLHIGH",
                         "ID_SHUTDOWNPOLLOW", &AmpSettingRecord::shutdownPolarity);
        g.body->Add(grid, 0, wxEXPAND | wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    // Startup Display && Status
    {
        Group g = MakeGroup(this, _("Startup Display && Status"));
        showStartup_ = MakeCheck(g.panel, _("Show Startup Display"), "ID_SHOWSTARTUPDISPLAY");
        showUntilExpired_ =
            MakeCheck(g.panel, _("Show until STARTUP-TIME has expired."), "ID_SHOWUNTILEXPIRED");
        showStatus_ = MakeCheck(g.panel, _("Show Status for Debugging"), "ID_SHOWSTATUSFLAG");
        for (wxCheckBox* box : {showStartup_, showUntilExpired_, showStatus_})
            g.body->Add(box, 0, wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    columns->Add(left, 0, wxEXPAND);

    // Smooth Volume Control
    {
        Group g = MakeGroup(this, _("Smooth Volume Control"), "ID_SMOOTHCONTROL");
        smoothGroup_ = g.panel;
        g.body->Add(new wxStaticLine(g.panel, wxID_ANY), 0, wxEXPAND | wxALL, kGap);
        g.body->Add(MakeLabel(g.panel, _("Rate of Change")), 0, wxALL, kGap);
        wxFlexGridSizer* grid = LabelGrid();
        rateUp_ = MakeChoice(g.panel, "ID_VOLUMEROCUP", {});
        rateDown_ = MakeChoice(g.panel, "ID_VOLUMEROCDOWN", {});
        for (const ChoiceEntry& e : kRateChoices) {
            rateUp_->Append(e.label);
            rateDown_->Append(e.label);
        }
        GrowToBest(rateUp_, wxDefaultSize);
        GrowToBest(rateDown_, wxDefaultSize);
        rateUp_->SetSelection(0);
        rateDown_->SetSelection(1);
        AddRow(grid, g.panel, _("UP"), rateUp_);
        AddRow(grid, g.panel, _("DOWN"), rateDown_);
        interval_ = MakeChoice(g.panel, "ID_CONTROLINTERVAL", {});
        for (const ChoiceEntry& e : kIntervalChoices)
            interval_->Append(e.label);
        GrowToBest(interval_, wxDefaultSize);
        interval_->SetSelection(0);
        AddRow(grid, g.panel, _("Control Interval"), interval_);
        g.body->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 3 * kGap);
        columns->Add(g.panel, 0, wxALL, kGap);
    }
    page->Add(columns, 1, wxEXPAND | wxALL, kGap);
    SetSizer(page);

    controlType_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnControlType(); });
    chip_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChip(); });
    maxLevel_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        Edit([this](AmpSettingRecord& r) {
            r.volumeMaxLevel = LevelFromSpin(maxLevel_->GetValue());
        });
    });
    minLevel_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        Edit([this](AmpSettingRecord& r) {
            r.volumeMinLevel = LevelFromSpin(minLevel_->GetValue());
        });
    });
    chipAddress_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        Edit([this](AmpSettingRecord& r) {
            r.chipAddress = static_cast<uint8_t>(chipAddress_->GetValue());
        });
    });
    headphoneGain_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        Edit([this](AmpSettingRecord& r) {
            r.headphoneGain = static_cast<int8_t>(headphoneGain_->GetValue());
        });
    });
    analogGain_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        Edit([this](AmpSettingRecord& r) {
            r.analogGain = static_cast<int8_t>(analogGain_->GetValue());
        });
    });
    eeprom1_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        Edit([this](AmpSettingRecord& r) {
            r.eeprom1Type = static_cast<uint8_t>(std::max(eeprom1_->GetSelection(), 0));
        });
    });
    eeprom2_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        Edit([this](AmpSettingRecord& r) {
            r.eeprom2Type = static_cast<uint8_t>(std::max(eeprom2_->GetSelection(), 0));
        });
    });
    powerEnable_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        Edit([this](AmpSettingRecord& r) { r.powerControlEnable = powerEnable_->GetValue(); });
    });
    for (Polarity* p : {&powerSave_, &csd_, &shutdown_}) {
        p->high->Bind(wxEVT_RADIOBUTTON, [this, p](wxCommandEvent&) { OnPolarity(*p); });
        p->low->Bind(wxEVT_RADIOBUTTON, [this, p](wxCommandEvent&) { OnPolarity(*p); });
    }
    showStartup_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        Edit([this](AmpSettingRecord& r) { r.showStartupDisplay = showStartup_->GetValue(); });
    });
    showUntilExpired_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        Edit([this](AmpSettingRecord& r) { r.showUntilExpired = showUntilExpired_->GetValue(); });
    });
    showStatus_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        Edit([this](AmpSettingRecord& r) { r.showStatus = showStatus_->GetValue(); });
    });
    rateUp_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        Edit([this](AmpSettingRecord& r) { r.rateUp = RateForSelection(rateUp_->GetSelection()); });
    });
    rateDown_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        Edit([this](AmpSettingRecord& r) {
            r.rateDown = RateForSelection(rateDown_->GetSelection());
        });
    });
    interval_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        Edit([this](AmpSettingRecord& r) {
            r.controlInterval = IntervalForSelection(interval_->GetSelection());
        });
    });
}

HardwareSetting::Polarity HardwareSetting::MakePolarity(wxWindow* parent, wxSizer* grid,
                                                        const wxString& label, const char* highName,
                                                        const char* lowName,
                                                        uint8_t AmpSettingRecord::*field) {
    Polarity p;
    p.field = field;
    auto* panel = new wxPanel(parent, wxID_ANY);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    p.high = new wxRadioButton(panel, wxID_ANY, _("HIGH"), wxDefaultPosition, wxDefaultSize,
                               wxRB_GROUP, wxDefaultValidator, highName);
    p.low = new wxRadioButton(panel, wxID_ANY, _("LOW"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, lowName);
    row->Add(p.high, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 12);
    row->Add(p.low, 0, wxALIGN_CENTER_VERTICAL);
    panel->SetSizer(row);
    auto* flex = static_cast<wxFlexGridSizer*>(grid);
    flex->Add(MakeLabel(parent, label), 0, wxALIGN_CENTER_VERTICAL);
    flex->Add(panel, 0, wxALIGN_CENTER_VERTICAL);
    return p;
}

void HardwareSetting::OnControlType() {
    if (!Editing())
        return;
    record_->volumeControlType = static_cast<uint8_t>(std::max(controlType_->GetSelection(), 0));
    MarkModified();
    LoadFromRecord();
}

void HardwareSetting::OnChip() {
    if (!Editing())
        return;
    record_->volumeChip = static_cast<uint8_t>(std::max(chip_->GetSelection(), 0));
    ApplyChipPreset(*record_, record_->volumeChip);
    MarkModified();
    LoadFromRecord();
}

void HardwareSetting::OnPolarity(const Polarity& p) {
    Edit([&p](AmpSettingRecord& r) { r.*p.field = p.high->GetValue() ? 1 : 0; });
}

void HardwareSetting::ShowRows() {
    const bool smooth = SmoothGroupShown(record_->volumeControlType);
    const bool address = ChipAddressShown(record_->volumeChip);
    if (smoothGroup_->IsShown() != smooth || chipAddressRow_->IsShown() != address) {
        smoothGroup_->Show(smooth);
        chipAddressRow_->Show(address);
        chipAddressRow_->GetParent()->Layout();
        Layout();
    }
}

void HardwareSetting::LoadFromRecord() {
    if (!record_)
        return;
    Loading loading(*this);
    AmpSettingRecord& r = *record_;
    controlType_->SetSelection(r.volumeControlType < controlType_->GetCount()
                                   ? static_cast<int>(r.volumeControlType)
                                   : wxNOT_FOUND);
    interval_->SetSelection(NormaliseInterval(r.controlInterval));
    chip_->SetSelection(r.volumeChip < chip_->GetCount() ? static_cast<int>(r.volumeChip)
                                                         : wxNOT_FOUND);
    rateUp_->SetSelection(RateSelection(r.rateUp));
    rateDown_->SetSelection(RateSelection(r.rateDown));
    upperLimit_->ChangeValue(FromUtf8(LimitText("MAX", r.volumeUpperLimit)));
    lowerLimit_->ChangeValue(FromUtf8(LimitText("MIN", r.volumeLowerLimit)));
    const SpinRange max = MaxLevelRange(r);
    maxLevel_->SetRange(max.min, max.max);
    maxLevel_->SetValue(max.value);
    const SpinRange min = MinLevelRange(r);
    minLevel_->SetRange(min.min, min.max);
    minLevel_->SetValue(min.value);
    chipAddress_->SetValue(r.chipAddress);
    headphoneGain_->SetValue(r.headphoneGain);
    analogGain_->SetValue(r.analogGain);
    eeprom1_->SetSelection(r.eeprom1Type < eeprom1_->GetCount() ? static_cast<int>(r.eeprom1Type)
                                                                : wxNOT_FOUND);
    eeprom2_->SetSelection(r.eeprom2Type < eeprom2_->GetCount() ? static_cast<int>(r.eeprom2Type)
                                                                : wxNOT_FOUND);
    powerEnable_->SetValue(r.powerControlEnable != 0);
    for (const Polarity* p : {&powerSave_, &csd_, &shutdown_}) {
        const bool high = r.*p->field != 0;
        p->high->SetValue(high);
        p->low->SetValue(!high);
    }
    showStartup_->SetValue(r.showStartupDisplay != 0);
    showUntilExpired_->SetValue(r.showUntilExpired != 0);
    showStatus_->SetValue(r.showStatus != 0);
    ShowRows();
}

} // namespace varnel
