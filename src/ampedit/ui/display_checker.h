// The display checker: the operation or volume-change screen at actual size,
// drawn by the core's rendering from the record, for a volume level and
// indicator states picked on the checker itself. It never changes the record;
// following the record's model, it draws again on every edit it shows.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "ampconf/display_renderer.h"
#include "ampedit/display_checker_logic.h"
#include "ampedit/record_model.h"

#include <wx/panel.h>

#include <vector>

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;
class wxSpinEvent;

namespace varnel {

class DisplayView;

class DisplayChecker : public wxPanel {
public:
    explicit DisplayChecker(wxWindow* parent, const wxString& name = "DisplayChecker");

    // Pages call it when they load from the record: the operation page with
    // Operation, the volume-change page with VolumeChange, the parts pages
    // with UserChoice (only then are the two "Show" boxes there).
    void SetModeAndRecord(CheckerMode mode, const AmpSettingRecord* record);
    // Draws the model's record from now on, and again whenever an edit
    // changes what the screens show; null stops following.
    void Follow(RecordModel* model);
    // Draws the screen again from the record, after an edit it shows.
    void Redraw();

    const DisplayState& State() const { return state_; }
    DisplayView* View() const { return view_; }
    wxSpinCtrl* VolumeSpin() const { return volume_; }
    wxPanel* SelectionPanel() const { return selectionPanel_; }

private:
    void Compose(DisplayBuffer& frame) const;
    void OnShowBox(wxCommandEvent& event);
    void OnVolume(wxSpinEvent& event);
    void OnRadio(CheckerGroup group, int value);

    CheckerMode mode_ = CheckerMode::UserChoice;
    const AmpSettingRecord* record_ = nullptr;
    RecordModel::Subscription subscription_;
    DisplayState state_;
    DisplayView* view_ = nullptr;
    wxPanel* selectionPanel_ = nullptr;
    wxCheckBox* showOperation_ = nullptr;
    wxCheckBox* showChange_ = nullptr;
    wxSpinCtrl* volume_ = nullptr;
};

} // namespace varnel
