// The "Startup Display" tab: the background the amplifier shows while it
// starts, how long it stays, and the accent picture shown at up to three
// points, steadily, blinking or fading. A preview animates it ten times a
// second as the amplifier will play it.
//
// The two picture files are converted into the record's slots on every edit
// of their names; a file that cannot be decoded counts as missing.
#pragma once

#include "ampedit/ui/amp_setting_page.h"
#include "ampedit/ui/background_group.h"

#include <wx/timer.h>

#include <array>
#include <memory>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourDialog;
class wxFileDialog;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace varnel {

class DisplayView;

class StartupDisplaySetting : public AmpSettingPage {
public:
    explicit StartupDisplaySetting(wxWindow* parent);
    ~StartupDisplaySetting() override;

    void LoadFromRecord() override;

    // One tick of the preview: draws the frame at the current step into the
    // canvas, then moves the step on. The timer calls it every 100 ms.
    void PreviewTick();
    // The preview's step, shared by every instance of the page for the life
    // of the program, so reopening the dialog carries on the blink.
    static int PreviewStep() { return previewStep_; }
    static void SetPreviewStep(int step) { previewStep_ = step; }

    DisplayView* Preview() const { return preview_; }
    DisplayView* AccentView() const { return accentView_; }
    wxCheckBox* SolidColourBox() const { return background_.solidBox; }
    wxCheckBox* ImageBox() const { return background_.imageBox; }
    wxTextCtrl* StartupFileText() const { return background_.fileField; }
    wxTextCtrl* AccentFileText() const { return accentFile_; }
    wxStaticText* AccentSizeLabel() const { return accentSize_; }
    wxCheckBox* PointBox(int k) const { return pointEnabled_[static_cast<std::size_t>(k)]; }

private:
    void DrawPreview();
    void ConvertStartupPicture();
    void ConvertAccentPicture();
    void OnBackgroundBox(bool image);
    void OnColourSelect();
    void RecordChanged(RecordPart part) override;

    static int previewStep_;

    BackgroundGroup background_;
    DisplayView* preview_ = nullptr;
    DisplayView* accentView_ = nullptr;
    wxStaticText* accentSize_ = nullptr;
    wxTextCtrl* accentFile_ = nullptr;
    wxButton* accentSelect_ = nullptr;
    std::array<wxCheckBox*, 3> pointEnabled_{};

    std::unique_ptr<wxFileDialog> startupFileDialog_;
    std::unique_ptr<wxFileDialog> accentFileDialog_;
    std::unique_ptr<wxColourDialog> colourDialog_;
    wxTimer timer_;
};

} // namespace varnel
