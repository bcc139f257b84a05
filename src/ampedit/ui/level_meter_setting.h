// The "Level Meter" tab of the parts notebook: the horizontal and vertical
// bar pictures the amplifier draws its level meters from, each switched on
// or off, converted on every edit of its file name and previewed full.
#pragma once

#include "ampedit/ui/amp_setting_page.h"

#include <array>
#include <memory>

class wxButton;
class wxCheckBox;
class wxFileDialog;
class wxStaticText;
class wxTextCtrl;

namespace varnel {

class DisplayChecker;
class DisplayView;

class LevelMeterSetting : public AmpSettingPage {
public:
    explicit LevelMeterSetting(wxWindow* parent);
    ~LevelMeterSetting() override;

    void LoadFromRecord() override;

    // Bar 0 is the horizontal bar, 1 the vertical one.
    wxCheckBox* EnableBox(int bar) const { return bars_[Index(bar)].enable; }
    wxTextCtrl* FileText(int bar) const { return bars_[Index(bar)].file; }
    wxButton* SelectButton(int bar) const { return bars_[Index(bar)].select; }
    DisplayView* Preview(int bar) const { return bars_[Index(bar)].preview; }
    wxStaticText* PictureNote(int bar) const { return bars_[Index(bar)].note; }
    DisplayChecker* Checker() const { return checker_; }

private:
    struct Bar {
        wxCheckBox* enable = nullptr;
        wxTextCtrl* file = nullptr;
        wxButton* select = nullptr;
        wxStaticText* note = nullptr;
        DisplayView* preview = nullptr;
    };
    static std::size_t Index(int bar) { return bar == 0 ? 0 : 1; }
    std::string& FileName(int bar) const;
    void LoadBar(int bar);
    void RecordChanged(RecordPart part) override;

    std::array<Bar, 2> bars_{};
    DisplayChecker* checker_ = nullptr;
    std::unique_ptr<wxFileDialog> fileDialog_;
};

} // namespace varnel
