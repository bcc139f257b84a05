// "Amp Setting" in the main window's menu, through the program's start-up:
// the settings dialog comes up over the record of the main window, with the
// monitor resting while it is up.
#include "ampedit/ui/amp_setting.h"
#include "app/ui/varnel_app.h"
#include "app/ui/varnel_dialog.h"
#include "gui_test.h"
#include "link/ui/port_history.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/weakref.h>

#include <string>

using namespace varnel;
using varnel::test::ChooseMenuEntry;
using varnel::test::IsMenuEntryChecked;
using varnel::test::PumpEvents;
using varnel::test::WaitFor;

namespace {

// What the main window looks like while the settings dialog is up.
struct SeenWhileUp {
    int shown = 0;
    bool monitorShown = true;
    bool downloadEnabled = false;
    std::string title;
};

// Opens the settings dialog from the menu, notes what the user sees while it
// is up, and closes it with its Close button.
SeenWhileUp OpenAndClose(VarnelDialog* window) {
    SeenWhileUp seen;
    varnel::test::WithDialog(
        [&] { ASSERT_TRUE(ChooseMenuEntry(window, window->GetPopupMenu(), "Amp Setting")); },
        [&](wxDialog* dialog) {
            auto* settings = dynamic_cast<AmpSetting*>(dialog);
            ASSERT_NE(settings, nullptr) << dialog->GetTitle();
            ++seen.shown;
            seen.title = settings->GetTitle().utf8_string();
            seen.monitorShown = window->Monitor()->IsShown();
            seen.downloadEnabled = settings->DownloadButton()->IsEnabled();
            varnel::test::Press(settings->CloseButton());
        });
    return seen;
}

} // namespace

TEST(AmpSettingMenu, OpensTheDialogWithTheMonitorResting) {
    wxWeakRef<VarnelDialog> window(VarnelApp::OpenMainWindow(*wxTheApp, AppOptions{}));
    ASSERT_TRUE(window);
    wxMenu* menu = window->GetPopupMenu();
    ASSERT_TRUE(ChooseMenuEntry(window, menu, "CommHistory"));
    // Up where the window manager puts it, as a user sees it before the next
    // pick (hidden sooner, the toolkit would show it again once it heard it
    // was mapped).
    ASSERT_TRUE(varnel::test::WaitMapped(window->Monitor()));
    ASSERT_TRUE(varnel::test::WaitStill(window->Monitor()));

    {
        const SeenWhileUp seen = OpenAndClose(window);
        EXPECT_EQ(seen.shown, 1);
        EXPECT_EQ(seen.title, "Varnel Amp Settings");
        EXPECT_FALSE(seen.monitorShown) << "the monitor rests while the dialog is up";
        EXPECT_TRUE(seen.downloadEnabled) << "the download is there behind the button";
    }
    EXPECT_TRUE(window->Monitor()->IsShown());
    EXPECT_TRUE(IsMenuEntryChecked(menu, "CommHistory"));

    // Without the monitor it stays hidden afterwards.
    ASSERT_TRUE(ChooseMenuEntry(window, menu, "CommHistory"));
    EXPECT_EQ(OpenAndClose(window).shown, 1);
    EXPECT_FALSE(window->Monitor()->IsShown());

    window->Destroy();
    PumpEvents(20);
}
