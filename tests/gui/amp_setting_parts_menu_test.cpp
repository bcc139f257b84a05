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
#include <wx/modalhook.h>
#include <wx/weakref.h>

using namespace varnel;
using varnel::test::ChooseMenuEntry;
using varnel::test::IsMenuEntryChecked;
using varnel::test::PumpEvents;
using varnel::test::WaitFor;

namespace {

// Notes what the main window looks like while the settings dialog is up, and
// closes it at once. Registered after the harness's hook, it is asked first.
class SeeAmpSetting : public wxModalDialogHook {
public:
    explicit SeeAmpSetting(VarnelDialog* main) : main_(main) { Register(); }
    ~SeeAmpSetting() override { Unregister(); }

    int shown = 0;
    bool monitorShownWhileUp = true;
    bool downloadEnabled = false;
    std::string title;

protected:
    int Enter(wxDialog* dialog) override {
        auto* settings = dynamic_cast<AmpSetting*>(dialog);
        if (!settings)
            return wxID_NONE;
        ++shown;
        title = settings->GetTitle().utf8_string();
        monitorShownWhileUp = main_->Monitor()->IsShown();
        downloadEnabled = settings->DownloadButton()->IsEnabled();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    VarnelDialog* main_;
};

} // namespace

TEST(AmpSettingMenu, OpensTheDialogWithTheMonitorResting) {
    wxWeakRef<VarnelDialog> window(VarnelApp::OpenMainWindow(*wxTheApp, AppOptions{}));
    ASSERT_TRUE(window);
    wxMenu* menu = window->GetPopupMenu();
    ASSERT_TRUE(ChooseMenuEntry(window, menu, "CommHistory"));
    ASSERT_TRUE(WaitFor([&] { return window->Monitor()->IsShownOnScreen(); }));

    {
        SeeAmpSetting seen(window);
        ASSERT_TRUE(ChooseMenuEntry(window, menu, "Amp Setting"));
        EXPECT_EQ(seen.shown, 1);
        EXPECT_EQ(seen.title, "Varnel Amp Settings");
        EXPECT_FALSE(seen.monitorShownWhileUp) << "the monitor rests while the dialog is up";
        EXPECT_TRUE(seen.downloadEnabled) << "the download is there behind the button";
    }
    EXPECT_TRUE(window->Monitor()->IsShown());
    EXPECT_TRUE(IsMenuEntryChecked(menu, "CommHistory"));

    // Without the monitor it stays hidden afterwards.
    ASSERT_TRUE(ChooseMenuEntry(window, menu, "CommHistory"));
    {
        SeeAmpSetting seen(window);
        ASSERT_TRUE(ChooseMenuEntry(window, menu, "Amp Setting"));
        EXPECT_EQ(seen.shown, 1);
    }
    EXPECT_FALSE(window->Monitor()->IsShown());

    window->Destroy();
    PumpEvents(20);
}
