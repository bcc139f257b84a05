// What every tab of the amp settings dialog is: a panel that edits the
// dialog's record in place. The dialog hands the record over once and asks
// the page to show it again after a reset, a load or its first showing.
//
// Every handler that writes a user's edit into the record marks it modified,
// so closing asks before unsaved work is lost; showing the record (which
// may convert pictures and normalise values) is no edit.
#pragma once

#include "ampconf/amp_setting_record.h"

#include <wx/panel.h>

namespace varnel {

class AmpSettingPage : public wxPanel {
public:
    AmpSettingPage(wxWindow* parent, const wxString& name);

    // Not owned; the record outlives the dialog.
    virtual void SetRecord(AmpSettingRecord* record) { record_ = record; }
    // Sets every control from the record.
    virtual void LoadFromRecord() = 0;

protected:
    // True while a user's edit may be written: there is a record and the page
    // is not showing it just now (setting a control can report a change).
    bool Editing() const { return record_ != nullptr && loading_ == 0; }
    void MarkModified() {
        if (record_)
            record_->modified = 1;
    }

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

    AmpSettingRecord* record_ = nullptr;

private:
    int loading_ = 0;
};

} // namespace varnel
