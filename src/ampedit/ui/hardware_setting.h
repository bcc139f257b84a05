// The "Hardware" tab: how the amplifier changes its volume, which volume chip
// it has and the levels that go with it, gains, EEPROM types, control
// polarities and what it shows while starting. Each control writes its field
// into the record as soon as it changes.
#pragma once

#include "ampedit/ui/amp_setting_page.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSizer;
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
    struct Polarity {
        wxRadioButton* high = nullptr;
        wxRadioButton* low = nullptr;
        uint8_t AmpSettingRecord::*field = nullptr;
    };
    Polarity MakePolarity(wxWindow* parent, wxSizer* body, const wxString& label,
                          const char* highName, const char* lowName,
                          uint8_t AmpSettingRecord::*field);
    void ShowRows();

    void OnControlType();
    void OnChip();
    void OnPolarity(const Polarity& p);
    // Stores `value` through `store` when the user made the change.
    template <typename Store> void Edit(Store store);

    wxChoice* controlType_ = nullptr;
    wxChoice* chip_ = nullptr;
    wxTextCtrl* upperLimit_ = nullptr;
    wxSpinCtrl* maxLevel_ = nullptr;
    wxTextCtrl* lowerLimit_ = nullptr;
    wxSpinCtrl* minLevel_ = nullptr;
    wxPanel* chipAddressRow_ = nullptr;
    wxSpinCtrl* chipAddress_ = nullptr;
    wxSpinCtrl* headphoneGain_ = nullptr;
    wxSpinCtrl* analogGain_ = nullptr;
    wxChoice* eeprom1_ = nullptr;
    wxChoice* eeprom2_ = nullptr;
    wxCheckBox* powerEnable_ = nullptr;
    Polarity powerSave_;
    Polarity csd_;
    Polarity shutdown_;
    wxCheckBox* showStartup_ = nullptr;
    wxCheckBox* showUntilExpired_ = nullptr;
    wxCheckBox* showStatus_ = nullptr;
    wxPanel* smoothGroup_ = nullptr;
    wxChoice* rateUp_ = nullptr;
    wxChoice* rateDown_ = nullptr;
    wxChoice* interval_ = nullptr;
};

} // namespace varnel
