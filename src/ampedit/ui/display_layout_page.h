// The common design of the "Operation Display" and "Volume Change Display"
// tabs: a background (black, solid colour or picture), the ten display items
// with their shown boxes and centre positions, the meter type and the bar
// width, and a display checker that shows the screen as the amplifier will.
// OperationDisp and VolumeChangeDisp only choose what differs.
#pragma once

#include "ampedit/display_checker_logic.h"
#include "ampedit/display_page_logic.h"
#include "ampedit/ui/amp_setting_page.h"
#include "ampedit/ui/background_group.h"

#include <array>
#include <memory>

class wxButton;
class wxCheckBox;
class wxFileDialog;
class wxSpinCtrl;
class wxTextCtrl;

namespace varnel {

class DisplayChecker;

class DisplayLayoutPage : public AmpSettingPage {
public:
    void LoadFromRecord() override;

    DisplayChecker* Checker() const { return checker_; }
    wxCheckBox* SolidColourBox() const { return background_.solidBox; }
    wxCheckBox* ImageBox() const { return background_.imageBox; }
    wxTextCtrl* ImageFileText() const { return background_.fileField; }
    wxCheckBox* ItemBox(int item) const { return itemBoxes_[static_cast<std::size_t>(item)]; }
    wxSpinCtrl* PositionSpin(PositionRow row, bool horizontal) const;
    wxSpinCtrl* BarWidthSpin() const { return barWidth_; }
    wxCheckBox* ExpressionBox() const { return expressionEnable_; }
    wxSpinCtrl* ExpressionTimeSpin() const { return expressionTime_; }

protected:
    // What tells the two pages apart.
    struct Traits {
        const char* pageName;
        const char* title;
        bool volumeChange; // the expression group, and how the file field acts
        const char* colourButtonName;
        const char* verticalName;
        const char* horizontalName;
        CheckerMode checkerMode;
        DisplayFields (*fields)(AmpSettingRecord&);
    };
    DisplayLayoutPage(wxWindow* parent, const Traits& traits);
    ~DisplayLayoutPage() override;

private:
    struct PositionSpins {
        PositionRow row;
        wxSpinCtrl* x = nullptr;
        wxSpinCtrl* y = nullptr;
    };

    DisplayFields Fields() const { return traits_.fields(*record_); }
    void ConvertPicture();

    void OnBackgroundBox(bool image);
    void OnColourSelect();

    Traits traits_;
    wxCheckBox* expressionEnable_ = nullptr;
    wxSpinCtrl* expressionTime_ = nullptr;
    BackgroundGroup background_;
    std::array<wxCheckBox*, kDisplayItemCount> itemBoxes_{};
    std::array<PositionSpins, 9> positions_{};
    wxSpinCtrl* barWidth_ = nullptr;
    DisplayChecker* checker_ = nullptr;
    std::unique_ptr<wxFileDialog> fileDialog_;
};

} // namespace varnel
