// The "JACKET REGISTRATION" tab: the size album pictures take on the
// amplifier's display, and how many of that size the jacket store holds,
// shown as the places that are enabled.
#pragma once

#include "ampedit/parts_logic.h"
#include "ampedit/ui/amp_setting_page.h"

#include <array>

class wxSpinCtrl;
class wxStaticText;

namespace varnel {

class DisplayChecker;

class JacketList : public AmpSettingPage {
public:
    explicit JacketList(wxWindow* parent);

    void LoadFromRecord() override;

    wxSpinCtrl* WidthSpin() const { return width_; }
    wxSpinCtrl* HeightSpin() const { return height_; }
    // Place n, 1 to 30.
    wxPanel* Place(int n) const { return places_[static_cast<std::size_t>(n - 1)]; }
    DisplayChecker* Checker() const { return checker_; }

private:
    void UpdatePlaces();
    void RecordChanged(RecordPart part) override;

    wxSpinCtrl* width_ = nullptr;
    wxSpinCtrl* height_ = nullptr;
    wxStaticText* count_ = nullptr;
    std::array<wxPanel*, kJacketPlaces> places_{};
    DisplayChecker* checker_ = nullptr;
};

} // namespace varnel
