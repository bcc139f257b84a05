// The "Volume" tab of the parts notebook: the volume digit font. The 13
// glyphs are read from one directory with one extension, in a small form
// for the operation screen and a large one for the volume-change screen,
// and reloaded on every edit of the directory or the extension.
#pragma once

#include "ampedit/ui/amp_setting_page.h"

#include <array>

class wxButton;
class wxChoice;
class wxNotebook;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace varnel {

class DisplayChecker;
class DisplayView;

class VolumeSetting : public AmpSettingPage {
public:
    explicit VolumeSetting(wxWindow* parent);

    void LoadFromRecord() override;

    wxTextCtrl* DirectoryText() const { return directory_; }
    wxButton* SelectButton() const { return select_; }
    wxChoice* SuffixChoice() const { return suffix_; }
    wxSpinCtrl* DigitSpaceSpin(bool large) const { return large ? largeSpace_ : smallSpace_; }
    DisplayView* GlyphView(int glyph, bool large) const {
        return (large ? large_ : small_)[static_cast<std::size_t>(glyph)];
    }
    DisplayChecker* Checker() const { return checker_; }
    wxStaticText* PictureNote() const { return note_; }

private:
    wxWindow* MakeGlyphTab(wxNotebook* book, bool large);
    void ReloadGlyphs();
    void RecordChanged(RecordPart part) override;

    wxTextCtrl* directory_ = nullptr;
    wxButton* select_ = nullptr;
    wxChoice* suffix_ = nullptr;
    wxStaticText* note_ = nullptr;
    wxSpinCtrl* smallSpace_ = nullptr;
    wxSpinCtrl* largeSpace_ = nullptr;
    std::array<DisplayView*, kGlyphCount> small_{};
    std::array<DisplayView*, kGlyphCount> large_{};
    DisplayChecker* checker_ = nullptr;
};

} // namespace varnel
