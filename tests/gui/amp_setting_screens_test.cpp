// Every page of the amp settings dialog laid out on this theme: no control
// smaller than it needs, none outside its parent. With VARNEL_SCREENSHOT_DIR
// set, the pages and the display checker are also saved as pictures there
// (docs/screenshots/ keeps them).
#include "amp_setting_test_support.h"
#include "ampconf/picture_convert.h"
#include "ampedit/ui/display_checker.h"
#include "ampedit/ui/amp_setting.h"
#include "ampedit/ui/amp_setting_page.h"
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

std::string ScreenshotDir() {
    const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR");
    return dir ? dir : "";
}

void SaveShot(wxWindow* window, const std::string& name) {
    const std::string dir = ScreenshotDir();
    if (dir.empty())
        return;
    const wxSize size = window->GetClientSize();
    ASSERT_TRUE(ScreenPixels(window, size.x, size.y)
                    .SaveFile(wxString::FromUTF8(dir + "/" + name), wxBITMAP_TYPE_PNG))
        << name;
}

// Controls that show text or take input, shown on screen, that got less
// than their best size or reach outside their parent.
void CollectClipped(wxWindow* w, std::string& clipped) {
    for (wxWindow* child : w->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        const bool isControl = dynamic_cast<wxControl*>(child) != nullptr &&
                               dynamic_cast<wxNotebook*>(child) == nullptr;
        const bool ellipsized =
            dynamic_cast<wxStaticText*>(child) &&
            child->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END);
        const wxRect rect = child->GetRect();
        const wxSize room = w->GetClientSize();
        const std::string what = child->GetName().utf8_string() + " \"" +
                                 child->GetLabel().utf8_string() + "\" in " +
                                 w->GetName().utf8_string();
        if (isControl && !ellipsized) {
            const wxSize best = child->GetBestSize();
            if (rect.width < best.x || rect.height < best.y)
                clipped += what + wxString::Format(" is %dx%d, needs %dx%d; ", rect.width,
                                                   rect.height, best.x, best.y)
                                      .utf8_string();
        }
        // A notebook places its pages itself, around its tabs.
        const bool page = dynamic_cast<wxNotebook*>(w) != nullptr;
        if (!page &&
            (rect.x < 0 || rect.y < 0 || rect.GetRight() >= room.x || rect.GetBottom() >= room.y))
            clipped += what + wxString::Format(" at %d,%d %dx%d outside %dx%d; ", rect.x, rect.y,
                                               rect.width, rect.height, room.x, room.y)
                                  .utf8_string();
        CollectClipped(child, clipped);
    }
}

class AmpSettingScreens : public AmpSettingWindowTest {};

} // namespace

TEST_F(AmpSettingScreens, EveryPageShowsEveryControlWhole) {
    // As after loading the file of a fresh install: every picture converted,
    // so the checkers show the indicators too.
    ConvertAllPictures(record);
    Open();
    struct Tab {
        AmpPage page;
        int outer;
        int inner; // -1: the page sits in the outer notebook
        const char* shot;
    };
    const Tab tabs[] = {
        {AmpPage::Hardware, 0, -1, "amp_setting_hardware.png"},
        {AmpPage::StartupDisplay, 1, 0, "amp_setting_startup.png"},
        {AmpPage::OperationDisplay, 1, 1, "amp_setting_operation.png"},
        {AmpPage::VolumeChangeDisplay, 1, 2, "amp_setting_volume_change.png"},
        {AmpPage::VolumeFont, 2, 0, "amp_setting_volume_font.png"},
        {AmpPage::LevelMeter, 2, 1, "amp_setting_level_meter.png"},
        {AmpPage::Indicators, 2, 2, "amp_setting_indicators.png"},
        {AmpPage::Jackets, 3, -1, "amp_setting_jackets.png"},
        {AmpPage::RemoteControl, 4, -1, "amp_setting_remote.png"},
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.shot);
        dialog->OuterNotebook()->SetSelection(tab.outer);
        if (tab.inner >= 0)
            (tab.outer == 1 ? dialog->DisplaysNotebook() : dialog->PartsNotebook())
                ->SetSelection(tab.inner);
        AmpSettingPage* page = dialog->Page(tab.page);
        ASSERT_TRUE(WaitFor([&] { return page->IsShownOnScreen(); }));
        PumpEvents(400); // the theme animates boxes for a moment after showing
        std::string clipped;
        CollectClipped(dialog, clipped);
        EXPECT_EQ(clipped, "");
        // The page fits inside its tab.
        const wxRect inTab = page->GetRect();
        const wxSize tabRoom = page->GetParent()->GetClientSize();
        EXPECT_LE(inTab.GetRight(), tabRoom.x);
        EXPECT_LE(inTab.GetBottom(), tabRoom.y);
        SaveShot(dialog, tab.shot);
    }
    // The whole dialog fits the screen it is tested on.
    EXPECT_LE(dialog->GetSize().x, 1280);
    EXPECT_LE(dialog->GetSize().y, 1024);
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
    PumpEvents(150);
    std::string clipped;
    CollectClipped(frame, clipped);
    EXPECT_EQ(clipped, "");
    SaveShot(frame, "display_checker.png");

    checker->SetModeAndRecord(CheckerMode::Operation, &record);
    EXPECT_FALSE(checker->SelectionPanel()->IsShown());
    checker->SetModeAndRecord(CheckerMode::VolumeChange, &record);
    EXPECT_FALSE(checker->SelectionPanel()->IsShown());
    checker->SetModeAndRecord(CheckerMode::UserChoice, &record);
    EXPECT_TRUE(checker->SelectionPanel()->IsShown());
    frame->Destroy();
}
