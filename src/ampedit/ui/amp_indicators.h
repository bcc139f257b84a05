// The "INDICATORS" tab: where the 15 indicator icons come from (a directory
// and an extension), a notebook with one small page per indicator group
// previewing its icons, and the display checker with the icons in place.
// The icons are converted again on every edit of the directory or the
// extension.
#pragma once

#include "ampedit/parts_logic.h"
#include "ampedit/ui/amp_setting_page.h"

#include <array>
#include <vector>

class wxButton;
class wxChoice;
class wxNotebook;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace varnel {

class DisplayChecker;
class DisplayView;

// One indicator group's page: a title and, for each icon, its label, its
// preview (the icon centred, drawn from the record) and its size limit.
class IndicatorPage : public wxPanel {
public:
    IndicatorPage(wxWindow* parent, const IndicatorGroup& group);

    // Not owned; nothing is drawn before it is set.
    void SetRecord(const AmpSettingRecord* record) { record_ = record; }
    void Redraw();
    DisplayView* IconView(int slot) const;

protected:
    wxSizer* Body() const { return body_; }

private:
    const AmpSettingRecord* record_ = nullptr;
    wxSizer* body_ = nullptr;
    std::vector<std::pair<int, DisplayView*>> views_;
};

class FreqIndicator : public IndicatorPage {
public:
    explicit FreqIndicator(wxWindow* parent);
    wxSpinCtrl* SpaceSpin() const { return space_; }

private:
    wxSpinCtrl* space_ = nullptr;
};

class InputIndicator : public IndicatorPage {
public:
    explicit InputIndicator(wxWindow* parent) : IndicatorPage(parent, kIndicatorGroups[1]) {}
};

class OverCurrentIndicator : public IndicatorPage {
public:
    explicit OverCurrentIndicator(wxWindow* parent) : IndicatorPage(parent, kIndicatorGroups[2]) {}
};

class CommunicationIndicator : public IndicatorPage {
public:
    explicit CommunicationIndicator(wxWindow* parent)
        : IndicatorPage(parent, kIndicatorGroups[3]) {}
};

class AmpIndicators : public AmpSettingPage {
public:
    explicit AmpIndicators(wxWindow* parent);

    void SetModel(RecordModel* model) override;
    void LoadFromRecord() override;

    wxTextCtrl* DirectoryText() const { return directory_; }
    wxButton* SelectButton() const { return select_; }
    wxChoice* SuffixChoice() const { return suffix_; }
    FreqIndicator* Frequency() const { return frequency_; }
    IndicatorPage* GroupPage(int group) const { return groups_[static_cast<std::size_t>(group)]; }
    // The preview of an icon slot 0 to 14, on whichever page shows it.
    DisplayView* IconView(int slot) const;
    DisplayChecker* Checker() const { return checker_; }
    wxStaticText* PictureNote() const { return note_; }

private:
    void ReloadIcons();
    void RecordChanged(RecordPart part) override;

    wxTextCtrl* directory_ = nullptr;
    wxButton* select_ = nullptr;
    wxChoice* suffix_ = nullptr;
    wxStaticText* note_ = nullptr;
    wxNotebook* book_ = nullptr;
    FreqIndicator* frequency_ = nullptr;
    std::array<IndicatorPage*, 4> groups_{};
    DisplayChecker* checker_ = nullptr;
};

} // namespace varnel
