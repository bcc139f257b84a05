// The "Hardware" tab: how the amplifier changes its volume, which volume chip
// it has and the levels that go with it, gains, EEPROM types, control
// polarities and what it shows while starting. Each control is a row of the
// page's field table and writes its field into the record as soon as it
// changes.
#pragma once

#include "ampedit/ui/amp_setting_page.h"

class wxChoice;
class wxRadioButton;
class wxFlexGridSizer;
class wxSpinCtrl;
class wxTextCtrl;

namespace varnel {

class HardwareSetting : public AmpSettingPage {
public:
    explicit HardwareSetting(wxWindow* parent);

    void LoadFromRecord() override;

    wxChoice* ControlTypeChoice() const { return controlType_; }
    wxChoice* ChipChoice() const { return chip_; }
    wxTextCtrl* UpperLimitText() const { return upperLimit_; }
    wxTextCtrl* LowerLimitText() const { return lowerLimit_; }
    wxSpinCtrl* MaxLevelSpin() const { return maxLevel_; }
    wxSpinCtrl* MinLevelSpin() const { return minLevel_; }
    wxPanel* ChipAddressRow() const { return chipAddressRow_; }
    wxPanel* SmoothGroup() const { return smoothGroup_; }

private:
    wxPanel* MakeVolumeGroup();
    wxPanel* MakeSmoothGroup();
    // A choice of `labels` (shown through the catalogue when `translated`),
    // bound to the row `name`.
    template <typename Labels>
    wxChoice* FieldChoice(wxWindow* parent, const char* name, const Labels& labels,
                          bool translated = true);
    // A HIGH/LOW pair with its label in `grid`, bound to the row `highName`.
    void AddPolarity(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label,
                     const char* highName, const char* lowName);
    void ShowRows();
    void ShowAgain() override { LoadFromRecord(); }

    wxChoice* controlType_ = nullptr;
    wxChoice* chip_ = nullptr;
    wxTextCtrl* upperLimit_ = nullptr;
    wxSpinCtrl* maxLevel_ = nullptr;
    wxTextCtrl* lowerLimit_ = nullptr;
    wxSpinCtrl* minLevel_ = nullptr;
    wxPanel* chipAddressRow_ = nullptr;
    wxPanel* smoothGroup_ = nullptr;
};

} // namespace varnel
