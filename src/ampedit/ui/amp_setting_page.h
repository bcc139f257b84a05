// What every tab of the amp settings dialog is: a panel that edits the
// dialog's record through its model. The dialog hands the model over once
// and asks the page to show the record again after a reset, a load or its
// first showing.
//
// A page describes its plain controls in a field table (control, reading,
// storing): the page base fills them from the record and stores each user's
// change through Edit, the one way an edit reaches the record. Edit marks the
// record modified, so closing asks before unsaved work is lost, and tells
// every page, so every preview follows every edit; showing the record (which
// may convert pictures and normalise values) is no edit.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "ampedit/record_field.h"
#include "ampedit/record_model.h"

#include <wx/panel.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxFileDialog;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace varnel {

class AmpSettingPage : public wxPanel {
public:
    AmpSettingPage(wxWindow* parent, const wxString& name);
    ~AmpSettingPage() override;

    // Not owned; the model and its record outlive the dialog's run. From now
    // on the page and its display checkers hear every change of the record.
    virtual void SetModel(RecordModel* model);
    // Sets every control from the record.
    virtual void LoadFromRecord() = 0;

protected:
    // True while a user's edit may be written: there is a record and the page
    // is not showing it just now (setting a control can report a change).
    bool Editing() const { return model_ != nullptr && loading_ == 0; }

    // A user's edit: `store` writes into the record, which is marked modified,
    // and every view hears `part`.
    template <typename Store> void Edit(RecordPart part, Store&& store) {
        if (Editing())
            model_->Edit(part, std::forward<Store>(store));
    }
    // The record changed (by this page or another): the page's own previews
    // draw again where they show `part`.
    virtual void RecordChanged(RecordPart) {}

    // Binds a control to its row of the field table: the control's changes
    // are stored through the row, and ShowFields shows the row in it.
    wxSpinCtrl* BindField(wxSpinCtrl* spin, const RecordField& field);
    wxChoice* BindField(wxChoice* choice, const RecordField& field);
    wxCheckBox* BindField(wxCheckBox* box, const RecordField& field);
    // A HIGH/LOW pair: the field is 1 when HIGH is picked.
    void BindField(wxRadioButton* high, wxRadioButton* low, const RecordField& field);
    // A spin named and bounded by its row, bound to it.
    wxSpinCtrl* FieldSpin(wxWindow* parent, const RecordField& field, int initial,
                          wxSize given = wxDefaultSize);
    // A box named by its row, bound to it.
    wxCheckBox* FieldBox(wxWindow* parent, const wxString& label, const RecordField& field);
    // A picture file's name field and its "SELECT" (through `dialog`): a
    // typed name and a chosen file are stored as the field `name` of the
    // record, then `convert` runs (told whether the file was chosen) within
    // the same edit.
    void BindPictureFile(wxTextCtrl* field, wxButton* select, wxFileDialog* dialog, RecordPart part,
                         std::function<std::string&(AmpSettingRecord&)> name,
                         std::function<void(bool chosen)> convert);
    // A picture folder's field, its "SELECT" (asking with `title`) and its
    // extension choice: each edit is stored, then `reload` reads the folder's
    // pictures again within the same edit.
    void BindPictureFolder(wxTextCtrl* field, wxButton* select, wxChoice* suffix,
                           const wxString& title, std::string AmpSettings::*folder,
                           int32_t AmpSettings::*suffixField, RecordPart part,
                           std::function<void()> reload);
    // Every bound control shows its field.
    void ShowFields();
    // After an edit through a row that shows again; the bound fields unless a
    // page shows more.
    virtual void ShowAgain() { ShowFields(); }

    // Held while LoadFromRecord sets the controls.
    class Loading {
    public:
        explicit Loading(AmpSettingPage& page) : page_(page) { ++page_.loading_; }
        ~Loading() { --page_.loading_; }
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;

    private:
        AmpSettingPage& page_;
    };

    RecordModel* model_ = nullptr;
    AmpSettingRecord* record_ = nullptr;

private:
    struct Bound {
        wxWindow* control;
        wxRadioButton* low; // the LOW of a pair, else null
        RecordField field;
    };
    void StoreFrom(std::size_t index);

    std::vector<Bound> bound_;
    RecordModel::Subscription subscription_;
    int loading_ = 0;
};

} // namespace varnel
