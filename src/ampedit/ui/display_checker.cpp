/*
 * Shows a preview of the amplifier's screen from a record it only reads, together with a volume
 * and indicator states of its own. Each control's handler changes state_ or a box and then calls
 * Redraw; the view in turn asks Compose for the frame. Edits made elsewhere arrive through the
 * subscription set up by Follow, while SetModeAndRecord chooses which screen is drawn and draws it
 * at once.
 */
#include "ampedit/ui/display_checker.h"

#include "ampconf/ui/display_view.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// Columns of each radio group's grid, in the order of the groups' table.
int ColumnsOf(CheckerGroup group) {
    switch (group) {
    case CheckerGroup::Frequency:
    case CheckerGroup::Input:
    case CheckerGroup::Communication:
        return 3;
    default:
        return 2;
    }
}

} // namespace

DisplayChecker::DisplayChecker(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name) {
    auto* column = new wxBoxSizer(wxVERTICAL);

    // Bold through markup, which is measured at once even on a hidden page.
    auto* title = new wxStaticText(this, wxID_ANY, wxEmptyString);
    title->SetLabelMarkup("<b>" + _("DISPLAY CHECK") + "</b>");
    // The text was created empty, so its size has to be taken again now that it has a label.
    title->SetInitialSize(wxDefaultSize);
    column->Add(title, 0, wxALL, 4);

    view_ = new DisplayView(this, kDisplayWidth, kDisplayHeight, wxBORDER_NONE, "ID_DISPCHECKER");
    column->Add(view_, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 4);

    selectionPanel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                  "ID_DISPSELPANEL");
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    showOperation_ =
        new wxCheckBox(selectionPanel_, wxID_ANY, _("Show Operation Disp."), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_SHOWOPEDISP");
    showChange_ =
        new wxCheckBox(selectionPanel_, wxID_ANY, _("Show Volume Change Disp."), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_SHOWVOLDISP");
    // A checker that starts black looks broken: the operation screen is
    // what a parts page most often changes.
    showOperation_->SetValue(true);
    boxes->Add(showOperation_, 0, wxALL, 2);
    boxes->Add(showChange_, 0, wxALL, 2);
    selectionPanel_->SetSizer(boxes);
    column->Add(selectionPanel_, 0, wxLEFT | wxRIGHT, 4);

    auto* volumeRow = new wxBoxSizer(wxHORIZONTAL);
    volumeRow->Add(new wxStaticText(this, wxID_ANY, _("Volume")), 0,
                   wxALL | wxALIGN_CENTER_VERTICAL, 4);
    volume_ = new wxSpinCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                             kCheckerVolumeMin, kCheckerVolumeMax, 0, "ID_VOLUMELEVEL");
    volumeRow->Add(volume_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    column->Add(volumeRow, 0, wxLEFT | wxRIGHT, 4);

    // The radios come from the core's table, one grid for each group.
    for (const CheckerRadioGroup& g : kCheckerRadioGroups) {
        auto* grid = new wxGridSizer(ColumnsOf(g.group), 0, 8);
        for (int i = 0; i < g.count; ++i) {
            const CheckerRadio& r = g.radios[i];
            // wxRB_GROUP on the first radio starts a new group; without it these radios would join
            // the group before, and picking one here would clear a choice there.
            auto* radio =
                new wxRadioButton(this, wxID_ANY, r.label, wxDefaultPosition, wxDefaultSize,
                                  i == 0 ? wxRB_GROUP : 0, wxDefaultValidator, r.name);
            // SetValue sends no event, so state_ is not written here: the first radio of each
            // group has to stand for the value state_ starts with.
            radio->SetValue(i == 0);
            // The handler runs long after the loop has ended, so it takes copies of the group and
            // the value.
            const CheckerGroup group = g.group;
            const int value = r.value;
            radio->Bind(wxEVT_RADIOBUTTON,
                        [this, group, value](wxCommandEvent&) { OnRadio(group, value); });
            grid->Add(radio, 0, wxALIGN_CENTER_VERTICAL);
        }
        column->Add(grid, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    }
    column->AddSpacer(4);
    SetSizer(column);

    showOperation_->Bind(wxEVT_CHECKBOX, &DisplayChecker::OnShowBox, this);
    showChange_->Bind(wxEVT_CHECKBOX, &DisplayChecker::OnShowBox, this);
    volume_->Bind(wxEVT_SPINCTRL, &DisplayChecker::OnVolume, this);
    // Set after the boxes exist, because Compose reads them as soon as a record is there.
    view_->SetComposer([this](DisplayBuffer& frame) { Compose(frame); });
}

// Keeps the pointer, not a copy, so the record must outlive its use here; null gives a black
// screen. Layout runs after the boxes are shown or hidden, so that the controls below move up or
// down to fit.
void DisplayChecker::SetModeAndRecord(CheckerMode mode, const AmpSettingRecord* record) {
    mode_ = mode;
    record_ = record;
    selectionPanel_->Show(mode == CheckerMode::UserChoice);
    Layout();
    Redraw();
}

// The new subscription replaces the one held before. Null drops the subscription but leaves
// record_ as it was, so a later Redraw still draws the last record. Nothing is drawn here: the
// picture changes with the next redraw.
void DisplayChecker::Follow(RecordModel* model) {
    subscription_ = model ? model->Follow([this](RecordPart part) {
        if (ScreensShow(part))
            Redraw();
    })
                          : RecordModel::Subscription();
    if (model)
        record_ = &model->Record();
}

void DisplayChecker::Redraw() {
    view_->Redraw();
}

// Runs for each frame the view asks for and reads the boxes at that moment, so no copy of their
// state needs to be kept in step.
void DisplayChecker::Compose(DisplayBuffer& frame) const {
    if (!record_) {
        frame.Fill(Colour::Rgb(0, 0, 0));
        return;
    }
    DrawCheckerFrame(frame, *record_, mode_, showOperation_->GetValue(), showChange_->GetValue(),
                     state_);
}

// Ticking one box clears the other: with the operation box ticked, ticking the volume box makes
// that box the event's object, so the operation box is cleared. Unticking touches nothing else, so
// both may be off. SetValue sends no event, so this is not entered twice.
void DisplayChecker::OnShowBox(wxCommandEvent& event) {
    if (event.IsChecked())
        (event.GetEventObject() == showOperation_ ? showChange_ : showOperation_)->SetValue(false);
    Redraw();
}

void DisplayChecker::OnVolume(wxSpinEvent& event) {
    state_.volumeDb = volume_->GetValue();
    // Lets other handlers and the control's own processing have the event as well.
    event.Skip();
    Redraw();
}

void DisplayChecker::OnRadio(CheckerGroup group, int value) {
    SetCheckerState(state_, group, value);
    Redraw();
}

} // namespace varnel
