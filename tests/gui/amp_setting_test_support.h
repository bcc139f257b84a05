// What the amp settings window tests share beyond the harness's Press and
// Choose: Yes or No given to the dialog's questions, controls found by the
// names the pages give them, and a dialog over a record in a scratch folder.
// The edits of boxes, radio buttons, spins and fields (synthetic_events.h)
// and the pixels on the screen (screen_shots.h) come with it.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "ampedit/ui/amp_setting.h"
#include "ampedit/ui/amp_setting_page.h"
#include "gui_test.h"
#include "scratch_dir.h"
#include "screen_shots.h"
#include "synthetic_events.h"
#include "working_directory.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <string>

namespace varnel::test {

// Answers every modal dialog shown while it lives with `answer` (wxID_YES,
// wxID_NO) and notes what was asked. Registered after the harness's own
// hook, it is asked first.
class AnswerQuestions : public wxModalDialogHook {
public:
    explicit AnswerQuestions(int answer) : answer_(answer) { Register(); }
    ~AnswerQuestions() override { Unregister(); }
    void SetAnswer(int answer) { answer_ = answer; }

    int count = 0;
    std::string title;
    std::string message;
    std::string yesLabel; // the buttons of a yes/no question
    std::string noLabel;

protected:
    int Enter(wxDialog* dialog) override {
        ++count;
        title = dialog->GetTitle().utf8_string();
        message.clear();
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            message = box->GetMessage().utf8_string();
            yesLabel = box->GetYesLabel().utf8_string();
            noLabel = box->GetNoLabel().utf8_string();
        }
        return answer_;
    }
    void Exit(wxDialog*) override {}

private:
    int answer_;
};

template <typename T> T* Named(wxWindow* parent, const char* name) {
    wxWindow* w = wxWindow::FindWindowByName(name, parent);
    T* control = dynamic_cast<T*>(w);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// A dialog over a record in a scratch working directory, where the
// definition file and relative picture names are looked for.
class AmpSettingWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (dialog)
            dialog->Destroy();
        PumpEvents(20);
    }

    // Shown without a modal loop so the test can drive it (the harness
    // answers a modal run at once); showing sends the dialog its
    // initialisation as a modal run does.
    void Open() {
        dialog = new AmpSetting(nullptr, record);
        dialog->Move(0, 0); // wherever its creator put it, it comes up centred
        dialog->Show();
        ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
    }

    // The page brought to the front, every notebook tab on the way to it
    // selected, as a user's clicks on them would: only a page on the screen
    // can be worked.
    AmpSettingPage* Showing(AmpPage which) const {
        AmpSettingPage* page = dialog->Page(which);
        for (wxWindow* child = page; child && child->GetParent(); child = child->GetParent()) {
            auto* book = dynamic_cast<wxNotebook*>(child->GetParent());
            if (!book)
                continue;
            const int index = book->FindPage(child);
            if (index != wxNOT_FOUND && book->GetSelection() != index)
                book->SetSelection(static_cast<std::size_t>(index));
        }
        EXPECT_TRUE(WaitFor([&] { return page->IsShownOnScreen(); })) << "the page never showed";
        return page;
    }

    ScratchDir dir;
    WorkingDirectory cwd{dir.Path()};
    AmpSettingRecord record;
    AmpSetting* dialog = nullptr;
};

} // namespace varnel::test
