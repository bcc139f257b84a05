// The main window as a real window under Xvfb.
#include "app/ui/varnel_dialog.h"
#include "gui_test.h"
#include "link/ui/port_history.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace varnel;
using varnel::test::LastModal;
using varnel::test::PumpEvents;
using varnel::test::WaitFor;

namespace {

// The dialog deletes itself on close; tests watch it through a weak reference.
struct MainWindow {
    explicit MainWindow(const AppOptions& options = {})
        : window(new VarnelDialog(nullptr, wxID_ANY, options)) {
        window->Show();
        window->InitDialog();
    }
    ~MainWindow() {
        if (window)
            window->Destroy();
        PumpEvents(20);
    }
    VarnelDialog* operator->() { return window.get(); }
    wxWeakRef<VarnelDialog> window;
};

std::vector<std::string> MenuLabels(wxMenu* menu) {
    std::vector<std::string> out;
    for (wxMenuItem* item : menu->GetMenuItems())
        out.push_back(item->IsSeparator() ? "----" : item->GetItemLabelText().utf8_string());
    return out;
}

} // namespace

TEST(MainWindow, StartsBorderlessRedWithTheWholeMenuInOrder) {
    MainWindow w;
    EXPECT_EQ(w->GetBackgroundColour(), wxColour(255, 0, 0));
    EXPECT_TRUE(w->HasFlag(wxBORDER_NONE));
    const std::vector<std::string> expected = {"Meter Panel",
                                               "Slider Volume",
                                               "Jacket Download",
                                               "Show Credit",
                                               "Credit Height",
                                               "----",
                                               "PC Setting",
                                               "Amp Setting",
                                               "Amp Configuration",
                                               "PortSetting",
                                               "FPGA Update",
                                               "Erase FPGA ROM",
                                               "----",
                                               "CommHistory",
                                               "TEST1 statusReport",
                                               "TEST2 RefreshConf",
                                               "TEST3 upload",
                                               "Minimize",
                                               "----",
                                               "SetGain +40db",
                                               "SetGain +20dB",
                                               "SetGain 0dB",
                                               "----",
                                               "Close"};
    EXPECT_EQ(MenuLabels(w->GetPopupMenu()), expected);

    // Entries whose windows are not in the program yet are there but disabled.
    for (const char* label : {"Meter Panel", "Amp Setting", "FPGA Update", "TEST3 upload"}) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(w->GetPopupMenu()->IsEnabled(w->MenuId(label)));
    }
    for (const char* label : {"Show Credit", "Credit Height", "PortSetting", "CommHistory",
                              "TEST1 statusReport", "Minimize", "SetGain 0dB", "Close"}) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(w->GetPopupMenu()->IsEnabled(w->MenuId(label)));
    }
}

TEST(MainWindow, CloseFromTheMenuEndsIt) {
    MainWindow w;
    PumpEvents(60);
    w->RunMenuCommand("Close");
    EXPECT_TRUE(WaitFor([&] { return !w.window; }));
}

TEST(MainWindow, CommandsThatNeedTheLinkSayItIsNotConnected) {
    MainWindow w;
    const int before = LastModal().count;
    w->RunMenuCommand("TEST2 RefreshConf");
    EXPECT_EQ(LastModal().count, before + 1);
    EXPECT_EQ(LastModal().title, "Not Connected to Varnel.");
    EXPECT_EQ(LastModal().message, "Please connect to Varnel.");
    // The status report is simply not sent while closed: no box.
    w->RunMenuCommand("TEST1 statusReport");
    EXPECT_EQ(LastModal().count, before + 1);
}

TEST(MainWindow, CreditHeightSwitchesBetweenTallAndShort) {
    MainWindow w;
    ASSERT_TRUE(WaitFor([&] { return w->startupStep == 2; }));
    EXPECT_EQ(w->GetClientSize().y, 200);
    w->RunMenuCommand("Credit Height");
    EXPECT_EQ(w->GetClientSize().y, 640);
    w->RunMenuCommand("Credit Height");
    EXPECT_EQ(w->GetClientSize().y, 240);
    EXPECT_EQ(w->GetClientSize().x, w->toolPanel->GetSize().x);
}

TEST(MainWindow, ShowCreditShowsTheRollWithNothingDocked) {
    MainWindow w;
    ASSERT_TRUE(WaitFor([&] { return w->startupStep == 2; }));
    EXPECT_TRUE(w->creditPanel->IsShown());
    w->RunMenuCommand("Show Credit");
    EXPECT_TRUE(w->creditPanel->IsShown());
    EXPECT_TRUE(w->GetPopupMenu()->IsChecked(w->MenuId("Show Credit")));
    const int before = w->creditLine;
    PumpEvents(200);
    EXPECT_NE(w->creditLine, before) << "the roll moves with the tick";
}

TEST(MainWindow, SetGainCommandsSetTheMeterGain) {
    MainWindow w;
    const struct {
        const char* label;
        int gain;
    } cases[] = {{"SetGain +40db", 400}, {"SetGain +20dB", 200}, {"SetGain 0dB", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        w->RunMenuCommand(c.label);
        EXPECT_EQ(w->link.MeterGain(), c.gain);
    }
}

TEST(MainWindow, DemoConnectsAndTheMonitorShowsTheHandshakeAndMeters) {
    AppOptions options;
    options.demo = true;
    MainWindow w(options);
    EXPECT_TRUE(w->portHistory->IsShown());
    EXPECT_TRUE(w->GetPopupMenu()->IsChecked(w->MenuId("CommHistory")));
    ASSERT_TRUE(WaitFor([&] { return w->link.State() == LinkState::Linked; }));
    ASSERT_TRUE(WaitFor([&] { return !w->portHistory->MeterLog()->IsEmpty(); }));
    const std::string log = w->portHistory->FrameLog()->GetValue().utf8_string();
    const std::size_t request = log.find("S:03/32, 01");
    const std::size_t status = log.find("R:1A/B2,");
    const std::size_t nflag = log.find("S:03/4E, 01");
    ASSERT_NE(request, std::string::npos) << log;
    ASSERT_NE(status, std::string::npos) << log;
    ASSERT_NE(nflag, std::string::npos) << log;
    EXPECT_LT(request, status);
    EXPECT_LT(status, nflag);
    EXPECT_EQ(w->portHistory->MeterLog()->GetValue().Left(5), "12/6E");
}

TEST(VarnelProgram, StartsUnderXvfbAndClosesCleanly) {
    const std::string command = std::string(VARNEL_BINARY_DIR) + "/varnel --demo --close-after 1.5";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string help = std::string(VARNEL_BINARY_DIR) + "/varnel --help > /dev/null";
    EXPECT_EQ(std::system(help.c_str()), 0);
    const std::string bad = std::string(VARNEL_BINARY_DIR) + "/varnel --nonsense 2> /dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}
