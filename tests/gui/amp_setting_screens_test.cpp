// Every page of the amp settings dialog laid out on this theme, in English
// and in Japanese: no control smaller than it needs, none outside its parent.
// With VARNEL_SCREENSHOT_DIR set, the pages and the display checker are also
// saved as pictures there (docs/screenshots/ keeps them).
#include "amp_setting_test_support.h"
#include "ampconf/picture_convert.h"
#include "ampedit/ui/amp_setting.h"
#include "ampedit/ui/amp_setting_page.h"
#include "ampedit/ui/display_checker.h"
#include "gui_test.h"
#include "scratch_dir.h"
#include "working_directory.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <string>

using namespace varnel;
using namespace varnel::test;

namespace {

class AmpSettingScreens : public AmpSettingWindowTest {};

} // namespace

// In both languages the program speaks: a Japanese label is wider or
// taller than its English source, and nothing may be cut in either.
TEST_F(AmpSettingScreens, EveryPageShowsEveryControlWhole) {
    // As after loading the file of a fresh install: every picture converted,
    // so the checkers show the indicators too.
    ConvertAllPictures(record);
    struct Tab {
        AmpPage page;
        int outer;
        int inner; // -1: the page sits in the outer notebook
        const char* shot;
    };
    const Tab tabs[] = {
        {AmpPage::Hardware, 0, -1, "amp_setting_hardware"},
        {AmpPage::StartupDisplay, 1, 0, "amp_setting_startup"},
        {AmpPage::OperationDisplay, 1, 1, "amp_setting_operation"},
        {AmpPage::VolumeChangeDisplay, 1, 2, "amp_setting_volume_change"},
        {AmpPage::VolumeFont, 2, 0, "amp_setting_volume_font"},
        {AmpPage::LevelMeter, 2, 1, "amp_setting_level_meter"},
        {AmpPage::Indicators, 2, 2, "amp_setting_indicators"},
        {AmpPage::Jackets, 3, -1, "amp_setting_jackets"},
        {AmpPage::RemoteControl, 4, -1, "amp_setting_remote"},
    };
    struct Language {
        UiLanguage language;
        const char* suffix; // of the screenshots' names
    };
    for (const Language& l :
         {Language{UiLanguage::English, ""}, Language{UiLanguage::Japanese, "_ja"}}) {
        SCOPED_TRACE(UiLanguageKey(l.language));
        ScopedLanguage speaking(l.language);
        Open();
        for (const Tab& tab : tabs) {
            SCOPED_TRACE(tab.shot);
            dialog->OuterNotebook()->SetSelection(tab.outer);
            if (tab.inner >= 0)
                (tab.outer == 1 ? dialog->DisplaysNotebook() : dialog->PartsNotebook())
                    ->SetSelection(tab.inner);
            AmpSettingPage* page = dialog->Page(tab.page);
            ASSERT_TRUE(WaitFor([&] { return page->IsShownOnScreen(); }));
            // The theme animates boxes for a moment after showing.
            ASSERT_TRUE(WaitLaidOut(dialog));
            EXPECT_EQ(ClippedControls(dialog), "");
            // The page fits inside its tab.
            const wxRect inTab = page->GetRect();
            const wxSize tabRoom = page->GetParent()->GetClientSize();
            EXPECT_LE(inTab.GetRight(), tabRoom.x);
            EXPECT_LE(inTab.GetBottom(), tabRoom.y);
            // The Japanese pictures show the pages whose labels once went
            // missing in Japanese only.
            if (l.language == UiLanguage::English || tab.page == AmpPage::Hardware ||
                tab.page == AmpPage::StartupDisplay)
                SaveShot(dialog, std::string(tab.shot) + l.suffix + ".png");
        }
        // The whole dialog fits the screen it is tested on.
        EXPECT_LE(dialog->GetSize().x, 1280);
        EXPECT_LE(dialog->GetSize().y, 1024);
        dialog->Destroy();
        dialog = nullptr;
        PumpEvents(20);
    }
}

TEST_F(AmpSettingScreens, DisplayCheckerShowsItsBoxesOnlyWhenTheyChoose) {
    ConvertAllPictures(record);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "DisplayChecker");
    auto* checker = new DisplayChecker(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(checker, 1, wxEXPAND);
    frame->SetSizerAndFit(sizer);
    checker->SetModeAndRecord(CheckerMode::UserChoice, &record);
    frame->Fit();
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return checker->IsShownOnScreen(); }));
    ASSERT_TRUE(WaitLaidOut(frame));
    EXPECT_EQ(ClippedControls(frame), "");
    SaveShot(frame, "display_checker.png");

    checker->SetModeAndRecord(CheckerMode::Operation, &record);
    EXPECT_FALSE(checker->SelectionPanel()->IsShown());
    checker->SetModeAndRecord(CheckerMode::VolumeChange, &record);
    EXPECT_FALSE(checker->SelectionPanel()->IsShown());
    checker->SetModeAndRecord(CheckerMode::UserChoice, &record);
    EXPECT_TRUE(checker->SelectionPanel()->IsShown());
    frame->Destroy();
}
