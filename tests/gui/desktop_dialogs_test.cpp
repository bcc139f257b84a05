// The program's dialogs, boxes and progress window on the user's desktop,
// done with real input through the X server and judged by the X server's own
// facts: which window is active (the window manager's _NET_ACTIVE_WINDOW, or
// the input focus without one), the stacking order, a window's size as the
// server has it and its urgency hint. The progress window takes the pointer
// and the keys over whatever window it was opened from; the keyboard goes
// back where it came from after every dialog and box; a transfer that ends
// behind another program asks for attention instead of taking the screen.
#include "gui_test.h"
#include "journey_actions.h"
#include "link/ui/port_history.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/meter_dialog.h"
#include "scoped_env.h"
#include "screen_shots.h"
#include "sim_window.h"

#include "x_facts.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace varnel;
using namespace varnel::test;

namespace {

bool IsActive(wxWindow* topLevel) {
    return XActiveWindow() == XWindowOf(topLevel);
}

// A window's size as the X server has it.
wxSize ServerSize(wxWindow* topLevel) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(XServer(), XWindowOf(topLevel), &root, &x, &y, &width, &height, &border,
                      &depth))
        return {};
    return wxSize(int(width), int(height));
}

// A window's client origin on the screen, as the X server has it.
wxPoint ServerOrigin(wxWindow* topLevel) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(XServer(), XWindowOf(topLevel), DefaultRootWindow(XServer()), 0, 0, &x,
                          &y, &child);
    return {x, y};
}

bool Urgent(wxWindow* topLevel) {
    XWMHints* hints = XGetWMHints(XServer(), XWindowOf(topLevel));
    const bool urgent = hints && (hints->flags & XUrgencyHint);
    if (hints)
        XFree(hints);
    return urgent;
}

std::string Named(Window window) {
    char* name = nullptr;
    std::string text = "window " + std::to_string(window);
    if (window && XFetchName(XServer(), window, &name) && name) {
        text += " \"" + std::string(name) + "\"";
        XFree(name);
    }
    return text;
}

// Another program with a window of its own: xmessage, which the window
// manager makes the active window when it maps it.
class OtherProgram {
public:
    OtherProgram() {
        static char program[] = "xmessage";
        static char geometry[] = "-geometry";
        static char place[] = "+40+40";
        static char text[] = "another program";
        char* argv[] = {program, geometry, place, text, nullptr};
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
            pid = 0;
    }
    ~OtherProgram() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    // Its window, once the window manager lists it.
    Window WindowOnScreen() {
        Window found = 0;
        WaitFor(
            [&] {
                for (unsigned long client :
                     XLongs(DefaultRootWindow(XServer()), "_NET_CLIENT_LIST", XA_WINDOW)) {
                    XClassHint hint{};
                    if (XGetClassHint(XServer(), client, &hint)) {
                        if (hint.res_name && std::string(hint.res_name) == "xmessage")
                            found = client;
                        XFree(hint.res_name);
                        XFree(hint.res_class);
                    }
                }
                return found != 0;
            },
            5000);
        return found;
    }
    // Makes its window the active one, as a click on it or Alt+Tab would.
    bool TakeTheKeyboard() {
        const Window window = WindowOnScreen();
        if (!window)
            return false;
        XRequestActive(window);
        return WaitFor([&] { return XActiveWindow() == window && !wxTheApp->IsActive(); });
    }

private:
    pid_t pid = 0;
};

// The frames received since `from` that start a configuration download
// ('N' with 0).
int DownloadStartsSince(SimWindow& w, std::size_t from) {
    const std::vector<std::string> frames = w.Received();
    int starts = 0;
    for (std::size_t i = from; i < frames.size(); ++i)
        starts += frames[i] == "03 4E 00";
    return starts;
}

int BlocksSince(SimWindow& w, std::size_t from) {
    const std::vector<std::string> frames = w.Received();
    int blocks = 0;
    for (std::size_t i = from; i < frames.size(); ++i)
        blocks += frames[i].size() > 5 && frames[i].substr(3, 2) == "44";
    return blocks;
}

wxButton* ProgressButton(SimWindow& w) {
    return w.Progress() ? dynamic_cast<wxButton*>(w.Named("ID_TRANSFERCANCEL", w.Progress()))
                        : nullptr;
}

// The settings of one test in a folder of its own (the backup box writes them).
struct PrivateSettings {
    ScratchDir config;
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.Path()};
    ScratchDir data;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.Path()};
};

} // namespace

// Amp Setting's "Download": the progress window stands over the dialog and
// takes the pointer and the keys from it; Cancel stops the transfer as it
// does from the menu; once it is closed, Amp Setting has the keys again, and
// after Amp Setting the front panel.
TEST(DesktopDialogs, TheProgressWindowOverAmpSettingTakesThePointerAndTheKeys) {
    PrivateSettings settings;
    SimWindow w;
    // A line slow enough that the download is still running when Cancel comes.
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--baud", "115200", "--eeprom-write-ms", "3"}));
    AmpFace* face = w.window->FrontPanel();
    const std::size_t from = w.Received().size();

    bool ampSettingShown = false;
    PickFromMenuWithKeys(w, "Amp Setting", [&](wxDialog* ampSetting) {
        ampSettingShown = true;
        wxWeakRef<wxDialog> dialog(ampSetting);
        ASSERT_TRUE(WaitStill(ampSetting));
        ASSERT_TRUE(WaitFor([&] { return IsActive(ampSetting); }))
            << "Amp Setting never had the keyboard; " << Named(XActiveWindow()) << " has it";
        // The dialog's own button (a page has one of that name too).
        wxWindow* download = nullptr;
        for (wxWindow* child : ampSetting->GetChildren())
            if (child->GetName() == "ID_DOWNLOAD")
                download = child;
        ASSERT_NE(download, nullptr);
        ClickWithPointer(download);
        if (!WaitFor([&] { return w.Progress() && BlocksSince(w, from) > 0; })) {
            ADD_FAILURE() << "the download did not start";
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        wxWindow* progress = w.Progress();
        ASSERT_TRUE(WaitStill(progress));

        // Over its opener, with the keyboard.
        EXPECT_TRUE(WaitFor([&] { return XAbove(XWindowOf(progress), XWindowOf(ampSetting)); }))
            << "the progress window is under Amp Setting";
        EXPECT_TRUE(WaitFor([&] { return IsActive(progress); }))
            << Named(XActiveWindow()) << " has the keyboard, not the progress window";

        SaveScreenArea(wxRect(wxPoint(0, 0), wxGetDisplaySize()),
                       "desktop_progress_over_amp_setting.png");

        // The pointer: Cancel stops it as from the menu.
        ClickWithPointer(ProgressButton(w));
        ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Cancelled"; }, 10000))
            << "Cancel did not stop the download: " << w.Text("ID_TRANSFERPHASE");
        EXPECT_TRUE(Has(w.Text("ID_TRANSFEROUTCOME"), "Download cancelled after block"))
            << w.Text("ID_TRANSFEROUTCOME");
        const int blocks = BlocksSince(w, from);
        PumpEvents(300);
        EXPECT_EQ(BlocksSince(w, from), blocks) << "blocks went on after the cancel";

        // The keys: Space on Close (it has them once the run ends) closes
        // the window; in Amp Setting it would start a second download.
        TypeKey(WXK_SPACE);
        EXPECT_TRUE(WaitFor([&] { return w.Progress() == nullptr; })) << "Space did not close it";
        EXPECT_EQ(DownloadStartsSince(w, from), 1) << "a second download started";

        // Back in Amp Setting, which Escape closes.
        EXPECT_TRUE(WaitFor([&] { return IsActive(ampSetting); }))
            << Named(XActiveWindow()) << " has the keyboard, not Amp Setting";
        TypeKey(WXK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return !dialog || !dialog->IsModal(); }))
            << "Escape did not reach Amp Setting";
        if (w.Progress())
            w.Progress()->Destroy();
        if (dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
    ASSERT_TRUE(ampSettingShown);
    EXPECT_TRUE(WaitFor([&] { return IsActive(face); }))
        << Named(XActiveWindow()) << " has the keyboard, not the front panel";
    EXPECT_TRUE(
        WaitFor([&] { return FocusedWindow() && FocusedWindow()->GetName() == "ID_FACECANVAS"; }));
}

// "Amp Configuration" chosen while the last run's window still shows its
// outcome: that window goes and the new run starts in a window of its own,
// over the front panel and with the keyboard.
TEST(DesktopDialogs, AmpConfigurationAgainClosesTheFinishedWindowAndStartsANewRun) {
    PrivateSettings settings;
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--baud", "921600"}));
    AmpFace* face = w.window->FrontPanel();
    PickFromMenuWithKeys(w, "Amp Configuration");
    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Done, verified"; }, 60000))
        << w.Text("ID_TRANSFERPHASE") << " " << w.Text("ID_TRANSFEROUTCOME");
    wxWeakRef<wxWindow> finished(w.Progress());
    const std::size_t from = w.Received().size();
    // The end raised it (the program was the active one): the menu comes
    // once the window manager has done so, as a user's click would.
    ASSERT_TRUE(WaitFor([&] { return IsActive(finished.get()); }));
    ASSERT_TRUE(WaitStill(finished.get()));

    PickFromMenuWithKeys(w, "Amp Configuration");
    ASSERT_TRUE(WaitFor([&] { return DownloadStartsSince(w, from) == 1; }))
        << "no new download started";
    ASSERT_TRUE(WaitFor([&] { return w.Progress() && w.Progress() != finished.get(); }));
    wxWindow* running = w.Progress();
    EXPECT_TRUE(WaitFor([&] { return !finished || !finished->IsShown(); }))
        << "the finished window is still there";
    EXPECT_NE(w.Text("ID_TRANSFERPHASE"), "Done, verified");
    ASSERT_TRUE(WaitStill(running));
    EXPECT_TRUE(WaitFor([&] { return XAbove(XWindowOf(running), XWindowOf(face)); }))
        << "the new window is under the front panel";
    EXPECT_TRUE(WaitFor([&] { return IsActive(running); }))
        << Named(XActiveWindow()) << " has the keyboard, not the new window";
    // Escape cancels the run through the window that has the keys.
    TypeKey(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string phase = w.Text("ID_TRANSFERPHASE");
            return phase == "Cancelled" || phase == "Done, verified";
        },
        20000))
        << w.Text("ID_TRANSFERPHASE");
}

// The backup box's note has its room from the start: ticking it grows
// nothing, and the button under it stays where the user saw it.
TEST(DesktopDialogs, TickingTheBackupBoxMovesNoButton) {
    PrivateSettings settings;
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--baud", "115200", "--eeprom-write-ms", "3"}));
    PickFromMenuWithKeys(w, "Amp Configuration");
    ASSERT_TRUE(WaitFor([&] { return w.Progress() != nullptr; }));
    wxWindow* progress = w.Progress();
    ASSERT_TRUE(WaitStill(progress));
    auto* backup = dynamic_cast<wxCheckBox*>(w.Named("ID_BACKUPFIRST", progress));
    ASSERT_NE(backup, nullptr);
    const wxSize size = ServerSize(progress);
    const wxPoint origin = ServerOrigin(progress);
    const wxPoint button = ProgressButton(w)->GetScreenPosition() - origin;

    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "ticked" : "unticked");
        ClickWithPointer(backup);
        ASSERT_TRUE(WaitFor([&] { return w.window->PcSettings().backupBeforeDownload == on; }));
        EXPECT_TRUE(Has(w.Text("ID_BACKUPNOTE"), "next download")) << w.Text("ID_BACKUPNOTE");
        PumpEvents(300); // a resize would reach the X server meanwhile
        EXPECT_EQ(ServerSize(progress), size) << "the window changed its size";
        EXPECT_EQ(ServerOrigin(progress), origin) << "the window moved";
        EXPECT_EQ(ProgressButton(w)->GetScreenPosition() - ServerOrigin(progress), button)
            << "the button moved in the window";
    }
    ClickWithPointer(ProgressButton(w)); // Cancel
    EXPECT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Cancelled"; }, 10000));
}

// After a dialog or a box, the keyboard goes back to the window the menu was
// used from: the front panel, or the meter whose menu it was; not to the
// monitor shown again after the dialog, nor to the main window nobody sees.
TEST(DesktopDialogs, AfterEveryDialogAndBoxTheKeysGoBackWhereTheMenuWasUsed) {
    PrivateSettings settings;
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    AmpFace* face = w.window->FrontPanel();
    ASSERT_TRUE(w.Choose("Meter Panel"));
    ASSERT_TRUE(w.Choose("CommHistory"));
    PortHistory* monitor = w.window->Monitor();
    MeterDialog* meter = w.window->LeftMeter();
    ASSERT_TRUE(WaitFor([&] { return monitor->IsShownOnScreen() && meter->IsShownOnScreen(); }));

    const auto escape = [](wxDialog*) {
        PumpEvents(200);
        TypeKey(WXK_ESCAPE);
    };
    struct Case {
        const char* what;
        const char* entry;
        wxWindow* menuFrom; // the panel whose menu is used
        std::function<void()> before;
        std::function<void(wxDialog*)> answer;
        bool needsWindowManager;
    };
    bool tooLargeSaid = false;
    bool chooserSeen = false;
    const Case cases[] = {
        {"PC Setting closed with Escape", "PC Setting", face, nullptr, escape, false},
        {"Amp Setting closed with Escape", "Amp Setting", face, nullptr, escape, false},
        {"Port Setting from a meter's menu", "PortSetting", meter, nullptr, escape, false},
        {"OK on \"Configuration too large\"", "Amp Configuration", face,
         [&] { w.window->AmpSettings().eeprom2Type = 0; },
         [&](wxDialog* box) {
             tooLargeSaid = box->GetTitle() == "Configuration too large";
             PumpEvents(200);
             TypeKey(WXK_RETURN);
         },
         false},
        {"the FPGA file chooser cancelled", "FPGA Update", face, nullptr,
         [&](wxDialog* chooser) {
             chooserSeen = true;
             GtkWidget* widget = chooser->GetHandle();
             ASSERT_TRUE(WaitFor([&] { return gtk_window_is_active(GTK_WINDOW(widget)); }));
             TypeKey(WXK_ESCAPE);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsWindowManager && !UnderWindowManager()) {
            std::cout << "skipped without a window manager (the file chooser takes the "
                         "keyboard only under one): "
                      << c.what << "\n";
            continue;
        }
        if (c.before)
            c.before();
        bool answered = false;
        const auto driver = [&](wxDialog* dialog) {
            wxWeakRef<wxDialog> shown(dialog);
            c.answer(dialog);
            answered = WaitFor([&] { return !shown || !shown->IsModal(); }, 3000);
            if (!answered && shown)
                shown->EndModal(wxID_CANCEL);
        };
        PickFromMenuWithKeys(w, c.entry, driver, c.menuFrom == face ? nullptr : c.menuFrom);
        EXPECT_TRUE(answered) << "the dialog did not close";
        EXPECT_TRUE(WaitFor([&] { return IsActive(c.menuFrom); }))
            << Named(XActiveWindow()) << " has the keyboard";
        EXPECT_TRUE(monitor->IsShown()) << "the monitor did not come back";
        w.window->AmpSettings().eeprom2Type = 1;
    }
    EXPECT_TRUE(tooLargeSaid);
    EXPECT_TRUE(chooserSeen || !UnderWindowManager());
    // And the keys work there: Up turns the volume up.
    ASSERT_TRUE(IsActive(face));
    const int volume = w.window->Link().CurrentVolume();
    TypeKey(WXK_UP);
    EXPECT_TRUE(WaitFor([&] { return w.window->Link().CurrentVolume() == volume + 100; }))
        << "Up did not reach the front panel";
}

// A download that ends while another program has the keyboard leaves the
// keyboard there: the progress window asks for attention (the urgency hint)
// instead of raising itself.
TEST(DesktopDialogs, ATransferEndingBehindAnotherProgramAsksForAttention) {
    if (!UnderWindowManager())
        GTEST_SKIP() << "another program's window becomes the active one only through a window "
                        "manager; this runs in the suite under openbox";
    PrivateSettings settings;
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--baud", "460800"}));
    PickFromMenuWithKeys(w, "Amp Configuration");
    ASSERT_TRUE(WaitFor([&] { return w.Progress() != nullptr; }));
    wxWindow* progress = w.Progress();
    ASSERT_TRUE(WaitStill(progress));
    EXPECT_FALSE(Urgent(progress));

    OtherProgram other;
    ASSERT_TRUE(other.TakeTheKeyboard()) << "xmessage never became the active window";
    const Window otherWindow = other.WindowOnScreen();
    ASSERT_EQ(w.Text("ID_TRANSFERPHASE").rfind("Done", 0), std::string::npos)
        << "the download ended before the other program had the keyboard";

    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Done, verified"; }, 60000))
        << w.Text("ID_TRANSFERPHASE") << " " << w.Text("ID_TRANSFEROUTCOME");
    EXPECT_TRUE(WaitFor([&] { return Urgent(progress); })) << "no urgency hint";
    PumpEvents(500); // a raise would reach the window manager meanwhile
    EXPECT_EQ(XActiveWindow(), otherWindow)
        << Named(XActiveWindow()) << " took the keyboard from the other program";
    EXPECT_NE(FocusedWindow(), ProgressButton(w)) << "the keys went to Close";
}
