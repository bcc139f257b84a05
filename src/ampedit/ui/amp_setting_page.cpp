/*
 * Connects a page's controls to the record in both directions. BindField remembers each control
 * with its table row; StoreFrom carries a user's change from the control into the record, and
 * ShowFields carries the record back into the controls. Pictures take a separate path, where the
 * edit that stores a file or folder name also converts the pictures. SetModel must come before
 * either direction can work, as both go through the record it sets.
 */
#include "ampedit/ui/amp_setting_page.h"

#include "ampconf/ui/picture_path_field.h"
#include "ampedit/ui/display_checker.h"
#include "ampedit/ui/page_layout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>

#include <functional>

namespace varnel {

AmpSettingPage::AmpSettingPage(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name) {}

AmpSettingPage::~AmpSettingPage() = default;

void AmpSettingPage::SetModel(RecordModel* model) {
    model_ = model;
    record_ = model ? &model->Record() : nullptr;
    // Assigning the new subscription ends the one to the previous model, so the page never hears
    // two models; a null model leaves it hearing none.
    subscription_ = model ? model->Follow([this](RecordPart part) { RecordChanged(part); })
                          : RecordModel::Subscription();
    // Reaches the display checkers at any depth below the page, so a page need not register its
    // own. A std::function is used because the lambda calls itself. A null model is passed on too.
    std::function<void(wxWindow*)> visit = [&](wxWindow* window) {
        if (auto* checker = dynamic_cast<DisplayChecker*>(window))
            checker->Follow(model);
        for (wxWindow* child : window->GetChildren())
            visit(child);
    };
    visit(this);
}

wxSpinCtrl* AmpSettingPage::BindField(wxSpinCtrl* spin, const RecordField& field) {
    // The handler keeps the row's index, not its address: bound_ grows with later bindings and may
    // move its rows. Rows must therefore never be removed or reordered.
    const std::size_t index = bound_.size();
    bound_.push_back({spin, nullptr, field});
    spin->Bind(wxEVT_SPINCTRL, [this, index](wxSpinEvent&) { StoreFrom(index); });
    return spin;
}

wxChoice* AmpSettingPage::BindField(wxChoice* choice, const RecordField& field) {
    const std::size_t index = bound_.size();
    bound_.push_back({choice, nullptr, field});
    choice->Bind(wxEVT_CHOICE, [this, index](wxCommandEvent&) { StoreFrom(index); });
    return choice;
}

wxCheckBox* AmpSettingPage::BindField(wxCheckBox* box, const RecordField& field) {
    const std::size_t index = bound_.size();
    bound_.push_back({box, nullptr, field});
    box->Bind(wxEVT_CHECKBOX, [this, index](wxCommandEvent&) { StoreFrom(index); });
    return box;
}

void AmpSettingPage::BindField(wxRadioButton* high, wxRadioButton* low, const RecordField& field) {
    const std::size_t index = bound_.size();
    bound_.push_back({high, low, field});
    // Both buttons need the handler, because the event comes from the one that becomes selected.
    // Both pass the same index, and StoreFrom reads only the HIGH button: a click on LOW finds
    // HIGH off and stores 0.
    for (wxRadioButton* radio : {high, low})
        radio->Bind(wxEVT_RADIOBUTTON, [this, index](wxCommandEvent&) { StoreFrom(index); });
}

// The row gives the spin its name and limits; `initial` is shown only until ShowFields puts the
// record's value there.
wxSpinCtrl* AmpSettingPage::FieldSpin(wxWindow* parent, const RecordField& field, int initial,
                                      wxSize given) {
    return BindField(MakeSpin(parent, field.name, field.range.min, field.range.max, initial, given),
                     field);
}

wxCheckBox* AmpSettingPage::FieldBox(wxWindow* parent, const wxString& label,
                                     const RecordField& field) {
    return BindField(MakeCheck(parent, label, field.name), field);
}

// Typing a path and choosing a file both end in `convert`, which is told false for typing and true
// for a choice. It runs inside the store step, before the views hear of the change, so they draw
// the new pictures. `name` returns a reference into the record, used both to read and to write the
// path.
void AmpSettingPage::BindPictureFile(wxTextCtrl* field, wxButton* select, wxFileDialog* dialog,
                                     RecordPart part,
                                     std::function<std::string&(AmpSettingRecord&)> name,
                                     std::function<void(bool chosen)> convert) {
    field->Bind(wxEVT_TEXT, [this, field, part, name, convert](wxCommandEvent&) {
        Edit(part, [&](AmpSettingRecord& r) {
            TakePicturePath(field, name(r));
            convert(false);
        });
    });
    select->Bind(wxEVT_BUTTON, [this, field, dialog, part, name, convert](wxCommandEvent&) {
        if (!Editing())
            return;
        PointAtFile(*dialog, name(*record_));
        if (dialog->ShowModal() != wxID_OK)
            return;
        Edit(part, [&](AmpSettingRecord& r) {
            name(r) = ToUtf8(dialog->GetPath());
            // ChangeValue sends no text event, unlike SetValue; otherwise the handler above would
            // convert the same file a second time, as if it had been typed.
            field->ChangeValue(dialog->GetPath());
            convert(true);
        });
    });
}

// The same scheme for a folder and an extension, given as members of the settings. Each handler
// stores its value before `reload`, which takes no arguments and so has to find the new one in the
// record.
void AmpSettingPage::BindPictureFolder(wxTextCtrl* field, wxButton* select, wxChoice* suffix,
                                       const wxString& title, std::string AmpSettings::*folder,
                                       int32_t AmpSettings::*suffixField, RecordPart part,
                                       std::function<void()> reload) {
    field->Bind(wxEVT_TEXT, [this, field, folder, part, reload](wxCommandEvent&) {
        Edit(part, [&](AmpSettingRecord& r) {
            TakePicturePath(field, r.*folder);
            reload();
        });
    });
    select->Bind(wxEVT_BUTTON, [this, field, title, folder, part, reload](wxCommandEvent&) {
        // The folder string and the text field are handed to the question itself, so the edit that
        // follows only reloads and tells the views. A false answer skips the edit.
        if (Editing() && AskPictureDirectory(this, title, record_->*folder, field))
            Edit(part, [&](AmpSettingRecord&) { reload(); });
    });
    suffix->Bind(wxEVT_CHOICE, [this, suffix, suffixField, part, reload](wxCommandEvent&) {
        Edit(part, [&](AmpSettingRecord& r) {
            r.*suffixField = suffix->GetSelection();
            reload();
        });
    });
}

// Reads the control by its actual type and brings it to the one number a row understands: a ticked
// box gives 1, a choice its position, or -1 when nothing is selected. StoreValue then fits that
// number to the row.
void AmpSettingPage::StoreFrom(std::size_t index) {
    if (!Editing())
        return;
    const Bound& b = bound_[index];
    int value = 0;
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(b.control))
        value = spin->GetValue();
    else if (auto* choice = dynamic_cast<wxChoice*>(b.control))
        value = choice->GetSelection();
    else if (auto* box = dynamic_cast<wxCheckBox*>(b.control))
        value = box->GetValue() ? 1 : 0;
    else if (auto* radio = dynamic_cast<wxRadioButton*>(b.control))
        value = radio->GetValue() ? 1 : 0;
    const RecordField& field = b.field;
    Edit(PartOf(field, *record_),
         [&field, value](AmpSettingRecord& r) { StoreValue(field, r, value); });
    // Shown again only after the edit is complete, since the other controls' values are worked out
    // from the record as stored.
    if (field.showsAgain) {
        Loading loading(*this);
        ShowAgain();
    }
}

void AmpSettingPage::ShowFields() {
    if (!record_)
        return;
    Loading loading(*this);
    for (const Bound& b : bound_) {
        // Reading a row may normalise the record, so the rows are shown in the order they were
        // bound and a later one sees what an earlier one changed.
        const int value = ShownValue(b.field, *record_);
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(b.control)) {
            if (b.field.rangeFor) {
                // The range is set before the value: with an old range of 0 to 10 and a new one of
                // 0 to 20, a value of 15 set first would be held to the old limit.
                const FieldRange range = RangeOf(b.field, *record_);
                spin->SetRange(range.min, range.max);
            }
            spin->SetValue(value);
        } else if (auto* choice = dynamic_cast<wxChoice*>(b.control)) {
            choice->SetSelection(value);
        } else if (auto* box = dynamic_cast<wxCheckBox*>(b.control)) {
            box->SetValue(value != 0);
        } else if (auto* radio = dynamic_cast<wxRadioButton*>(b.control)) {
            // Both are set because clearing one radio button does not select the other: 1 gives
            // HIGH on and LOW off, 0 the reverse.
            radio->SetValue(value != 0);
            b.low->SetValue(value == 0);
        }
    }
}

} // namespace varnel
