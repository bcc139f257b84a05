// The main window as a real window under Xvfb, started as the program starts
// it. It is observed through what it shows: the menu's marks, the monitor,
// the credit panel.
#include "app/ui/varnel_app.h"
#include "app/ui/varnel_dialog.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"
#include "gui_test.h"
#include "journey_actions.h"
#include "link/ui/port_history.h"
#include "panel/ui/amp_face.h"
#include "pty_pair.h"
#include "scratch_dir.h"
#include "text_helpers.h"

#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/weakref.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

using namespace varnel;
using varnel::test::ChooseMenuEntry;
using varnel::test::Has;
using varnel::test::IsMenuEntryChecked;
using varnel::test::LastModal;
using varnel::test::PumpEvents;
using varnel::test::ReadFile;
using varnel::test::WaitFor;

namespace {

// The main window as VarnelApp opens it. It deletes itself on close; the test
// watches it through a weak reference.
struct MainWindow {
    explicit MainWindow(const AppOptions& options = {})
        : window(VarnelApp::OpenMainWindow(*wxTheApp, options)) {}
    explicit MainWindow(VarnelDialog* running) : window(running) {}
    ~MainWindow() {
        if (window)
            window->Destroy();
        PumpEvents(20);
    }
    VarnelDialog* operator->() { return window.get(); }
    bool Choose(const char* label) {
        return ChooseMenuEntry(window, window->GetPopupMenu(), label);
    }
    bool Checked(const char* label) { return IsMenuEntryChecked(window->GetPopupMenu(), label); }
    wxWindow* Named(const char* name) { return wxWindow::FindWindowByName(name, window); }
    std::string FrameLog() { return window->Monitor()->FrameLog()->GetValue().utf8_string(); }

    wxWeakRef<VarnelDialog> window;
};

} // namespace

TEST(MainWindow, StartsBorderlessWithTheWholeMenuInOrder) {
    MainWindow w;
    // Never red: a pixel of it seen while a panel moves is dark.
    EXPECT_EQ(w->GetBackgroundColour(), wxColour(0, 0, 0));
    EXPECT_TRUE(w->HasFlag(wxBORDER_NONE));
    EXPECT_EQ(wxTheApp->GetTopWindow(), w.window.get());
    EXPECT_FALSE(w->IsModal()) << "a modal main window takes the input of every other window";

    // The order the manual and the users know. Every entry's feature is
    // built, so none may be disabled.
    struct Entry {
        const char* label; // nullptr: separator
        wxItemKind kind;
    };
    const Entry expected[] = {
        {"Meter Panel", wxITEM_CHECK},
        {"Slider Volume", wxITEM_CHECK},
        {"Round Volume", wxITEM_CHECK},
        {"Input Selector", wxITEM_CHECK},
        {"Always on Top", wxITEM_CHECK},
        {"Jacket Download", wxITEM_NORMAL},
        {"Show Credit", wxITEM_CHECK},
        {"Credit Height", wxITEM_NORMAL},
        {nullptr, wxITEM_SEPARATOR},
        {"PC Setting", wxITEM_NORMAL},
        {"Amp Setting", wxITEM_NORMAL},
        {"Amp Configuration", wxITEM_NORMAL},
        {"Verify Amp Configuration", wxITEM_NORMAL},
        {"Restore Amp Configuration…", wxITEM_NORMAL},
        {"PortSetting", wxITEM_NORMAL},
        {"FPGA Update", wxITEM_NORMAL},
        {"Erase FPGA ROM", wxITEM_NORMAL},
        {nullptr, wxITEM_SEPARATOR},
        {"CommHistory", wxITEM_CHECK},
        {"TEST1 statusReport", wxITEM_NORMAL},
        {"TEST2 RefreshConf", wxITEM_NORMAL},
        {"TEST3 upload", wxITEM_NORMAL},
        {"Minimize", wxITEM_NORMAL},
        {nullptr, wxITEM_SEPARATOR},
        {"SetGain +40dB", wxITEM_NORMAL},
        {"SetGain +20dB", wxITEM_NORMAL},
        {"SetGain 0dB", wxITEM_NORMAL},
        {nullptr, wxITEM_SEPARATOR},
        {"Close", wxITEM_NORMAL},
    };
    const wxMenuItemList& items = w->GetPopupMenu()->GetMenuItems();
    ASSERT_EQ(items.size(), std::size(expected));
    std::size_t i = 0;
    for (const wxMenuItem* item : items) {
        const Entry& e = expected[i++];
        SCOPED_TRACE(e.label ? e.label : "separator");
        EXPECT_EQ(item->GetKind(), e.kind);
        if (e.label) {
            EXPECT_EQ(item->GetItemLabelText(), wxString::FromUTF8(e.label));
        }
        EXPECT_TRUE(item->IsEnabled());
    }
}

namespace {

// What a user does with the monitor: show it, watch the link's requests,
// press STOP and CLEAR with the pointer.
void UseTheMonitor(MainWindow& w, varnel::test::PtyPair& amp) {
    PortHistory* monitor = w->Monitor();
    ASSERT_TRUE(w.Choose("CommHistory"));
    ASSERT_TRUE(WaitFor([&] { return monitor->IsShownOnScreen(); }));
    ASSERT_TRUE(WaitFor([&] { return Has(w.FrameLog(), "S:03/32, 01"); }, 8000))
        << "the status requests are logged";

    varnel::test::ClickWithPointer(monitor->StopButton());
    ASSERT_TRUE(WaitFor([&] { return monitor->StopButton()->GetValue(); }, 2000))
        << "STOP did not take the click";
    // The next request goes out while STOP is pressed, and is not logged.
    const std::string held = w.FrameLog();
    amp.Read(1 << 12, 20);
    EXPECT_TRUE(WaitFor([&] { return !amp.Read(3, 5).empty(); }, 8000));
    EXPECT_EQ(w.FrameLog(), held);

    varnel::test::ClickWithPointer(monitor->ClearButton());
    EXPECT_TRUE(WaitFor([&] { return monitor->FrameLog()->IsEmpty(); }, 2000))
        << "CLEAR did not take the click";
}

} // namespace

// Under GTK a modal window holds all input: with a modal main window the
// monitor's buttons are dead. Clicked with the real pointer, they work.
TEST(MainWindow, TheMonitorTakesClicksWhileTheMainWindowIsUp) {
    varnel::test::PtyPair amp; // says nothing: the link keeps asking for the status
    AppOptions options;
    options.port = amp.SlavePath();
    bool done = false;
    // Whatever loop the start-up leaves running (a modal main window runs
    // its own), the user's actions come from inside it.
    wxTheApp->CallAfter([&] {
        MainWindow w(dynamic_cast<VarnelDialog*>(wxTheApp->GetTopWindow()));
        if (w.window) {
            UseTheMonitor(w, amp);
            w->Close();
        }
        done = true;
    });
    MainWindow started(options);
    EXPECT_TRUE(WaitFor([&] { return done; }, 30000));
    EXPECT_FALSE(started.window) << "closing the main window destroys it";
}

TEST(MainWindow, CloseFromTheMenuEndsIt) {
    MainWindow w;
    ASSERT_TRUE(w.Choose("Close"));
    EXPECT_TRUE(WaitFor([&] { return !w.window; }));
}

TEST(MainWindow, CommandsThatNeedTheLinkSayItIsNotConnected) {
    MainWindow w;
    const int before = LastModal().count;
    ASSERT_TRUE(w.Choose("TEST2 RefreshConf"));
    EXPECT_EQ(LastModal().count, before + 1);
    EXPECT_EQ(LastModal().title, "Not Connected to Varnel.");
    EXPECT_EQ(LastModal().message, "Please connect to Varnel.");
    // The status report is simply not sent while closed: no box.
    ASSERT_TRUE(w.Choose("TEST1 statusReport"));
    EXPECT_EQ(LastModal().count, before + 1);
}

// The monitor closed as a user closes any window (its close box, the task
// bar: the window manager's close) is no longer ticked in the menu, so the
// next pick shows it again rather than hiding it.
TEST(MainWindow, TheMonitorClosedByTheWindowManagerIsNoLongerTicked) {
    if (!varnel::test::UnderWindowManager())
        GTEST_SKIP() << "without a window manager nothing closes a window on the user's behalf";
    MainWindow w;
    ASSERT_TRUE(WaitFor([&] { return w->StartupDone(); }));
    PortHistory* monitor = w->Monitor();
    ASSERT_TRUE(w.Choose("CommHistory"));
    ASSERT_TRUE(WaitFor([&] { return monitor->IsShownOnScreen(); }));

    // What a close box asks of the window manager: _NET_CLOSE_WINDOW.
    GdkWindow* gdk = gtk_widget_get_window(monitor->GetHandle());
    ASSERT_NE(gdk, nullptr);
    Display* display = GDK_WINDOW_XDISPLAY(gdk);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = GDK_WINDOW_XID(gdk);
    close.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = CurrentTime;
    close.xclient.data.l[1] = 2; // from a pager or a task bar: the user
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &close);
    XFlush(display);
    ASSERT_TRUE(WaitFor([&] { return !monitor->IsShown(); })) << "the monitor did not close";

    // The menu, opened with the right button, shows it unticked.
    wxMenu* menu = w->GetPopupMenu();
    auto opened = std::make_shared<bool>(false);
    const auto onOpen = [opened](wxMenuEvent& event) {
        *opened = true;
        event.Skip();
    };
    menu->Bind(wxEVT_MENU_OPEN, onOpen);
    auto ticked = std::make_shared<int>(-1);
    varnel::test::RunWhen([opened] { return *opened; },
                          [menu, ticked] {
                              *ticked = IsMenuEntryChecked(menu, "CommHistory") ? 1 : 0;
                              varnel::test::TypeKey(WXK_ESCAPE);
                          },
                          250);
    varnel::test::RightClickAt(w->FrontPanel()->GetScreenPosition() + wxPoint(160, 141));
    EXPECT_TRUE(WaitFor([&] { return *ticked >= 0; })) << "the menu did not open";
    menu->Unbind(wxEVT_MENU_OPEN, onOpen);
    EXPECT_EQ(*ticked, 0) << "CommHistory still ticked after the monitor closed";
    ASSERT_TRUE(w.Choose("CommHistory"));
    EXPECT_TRUE(WaitFor([&] { return monitor->IsShownOnScreen(); })) << "the pick hid it again";
}

TEST(MainWindow, CreditHeightSwitchesBetweenTallAndShort) {
    MainWindow w;
    ASSERT_TRUE(WaitFor([&] { return w->StartupDone(); }));
    ASSERT_TRUE(w.Choose("Show Credit")); // nothing docked: the credit height counts
    EXPECT_EQ(w->GetClientSize().y, 200);
    ASSERT_TRUE(w.Choose("Credit Height"));
    EXPECT_EQ(w->GetClientSize().y, 640);
    ASSERT_TRUE(w.Choose("Credit Height"));
    EXPECT_EQ(w->GetClientSize().y, 240);
    // As wide as the hidden tool panel, the narrowest the window may be.
    EXPECT_EQ(w->GetClientSize().x, w.Named("ID_TOOLPANEL")->GetSize().x);
}

// The roll stands alone while it shows; the panels open before it come back
// after it, the round window and the meters as much as the front panel.
TEST(MainWindow, ShowCreditShowsTheRollAloneAndGivesThePanelsBack) {
    MainWindow w;
    ASSERT_TRUE(WaitFor([&] { return w->StartupDone(); }));
    ASSERT_TRUE(w.Choose("Meter Panel"));
    ASSERT_TRUE(w.Choose("Round Volume"));
    ASSERT_TRUE(WaitFor([&] { return w->RoundVolumeWindow()->IsShown(); }));
    wxWindow* creditPanel = w.Named("ID_DLGPANEL");
    EXPECT_FALSE(creditPanel->IsShown()) << "the docked front panel covers it";
    ASSERT_TRUE(w.Choose("Show Credit"));
    EXPECT_TRUE(creditPanel->IsShown());
    for (wxWindow* panel : {static_cast<wxWindow*>(w->FrontPanel()),
                            static_cast<wxWindow*>(w->RoundVolumeWindow()),
                            static_cast<wxWindow*>(w->LeftMeter())})
        EXPECT_FALSE(panel->IsShown()) << panel->GetName();
    const int before = w->CreditPosition();
    EXPECT_TRUE(WaitFor([&] { return w->CreditPosition() > before + 2; }))
        << "the roll moves with the tick";

    ASSERT_TRUE(w.Choose("Show Credit"));
    EXPECT_FALSE(creditPanel->IsShown());
    for (wxWindow* panel : {static_cast<wxWindow*>(w->FrontPanel()),
                            static_cast<wxWindow*>(w->RoundVolumeWindow()),
                            static_cast<wxWindow*>(w->LeftMeter()),
                            static_cast<wxWindow*>(w->RightMeter())})
        EXPECT_TRUE(WaitFor([&] { return panel->IsShown(); })) << panel->GetName();
    EXPECT_FALSE(w->SlideVolumeWindow()->IsShown()) << "not open before, not opened after";
}

TEST(MainWindow, SetGainCommandsSetTheMeterGain) {
    MainWindow w;
    const struct {
        const char* label;
        int gainTenthsDb;
    } cases[] = {{"SetGain +40dB", 400}, {"SetGain +20dB", 200}, {"SetGain 0dB", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(w.Choose(c.label));
        EXPECT_EQ(w->Link().MeterGain(), c.gainTenthsDb);
    }
}

TEST(MainWindow, DemoConnectsAndTheMonitorShowsTheHandshakeAndMeters) {
    AppOptions options;
    options.demo = true;
    MainWindow w(options);
    PortHistory* monitor = w->Monitor();
    EXPECT_TRUE(monitor->IsShown());
    EXPECT_TRUE(w.Checked("CommHistory"));
    ASSERT_TRUE(WaitFor([&] { return Has(w.FrameLog(), "S:03/4E, 01"); }));
    ASSERT_TRUE(WaitFor([&] { return !monitor->MeterLog()->IsEmpty(); }));
    const std::string log = w.FrameLog();
    const std::size_t request = log.find("S:03/32, 01");
    const std::size_t status = log.find("R:1A/B2,");
    const std::size_t nflag = log.find("S:03/4E, 01");
    ASSERT_NE(request, std::string::npos) << log;
    ASSERT_NE(status, std::string::npos) << log;
    EXPECT_LT(request, status);
    EXPECT_LT(status, nflag);
    EXPECT_EQ(monitor->MeterLog()->GetValue().Left(5), "12/6E");
}

// A port that cannot be opened at start-up is not a silent failure: the
// monitor opens with the reason (the terminal gets it too; see the program's
// integration test), and the program goes on.
TEST(MainWindow, APortThatCannotBeOpenedShowsWhyInTheMonitor) {
    varnel::test::ScratchDir dir;
    const std::string file = dir.File("plain");
    std::ofstream(file) << "not a device";
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string port;
        const char* reason;
    };
    const Case cases[] = {
        {"missing device", dir.File("ttyGone"), "No such device"},
        {"regular file", file, "is not a serial device"},
        {"fifo", fifo, "is not a serial device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppOptions options;
        options.port = c.port;
        MainWindow w(options);
        EXPECT_TRUE(w->Monitor()->IsShown());
        EXPECT_TRUE(w.Checked("CommHistory"));
        const std::string log = w.FrameLog();
        EXPECT_TRUE(Has(log, "M:OPEN:FAILED " + c.port)) << log;
        EXPECT_TRUE(Has(log, c.reason)) << log;
        EXPECT_FALSE(w->IsModal());
    }
}
