// The program as users run it, its own process on an X server of this
// test's own under openbox, driven through the X server's test extension:
// its windows carry the window class its desktop entry names, a group the
// user moves with the window manager stays where it was put when the
// program fits it round a panel it opens, and the monitor window opens at
// the top of the monitor the group stands on.
// GoogleTest before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "sim_process.h"
#include "soak_process.h"
#include "soak_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace varnel;
using varnel::soak::Child;
using varnel::soak::ClientWindow;
using varnel::soak::Hands;
using varnel::test::SimProcess;

namespace {

// Where `program` is on the PATH, or empty.
std::string PathOf(const char* program) {
    std::string path;
    if (FILE* found = popen((std::string("command -v ") + program).c_str(), "r")) {
        char line[512];
        if (fgets(line, sizeof line, found))
            path = line;
        pclose(found);
    }
    while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
        path.pop_back();
    return path;
}

bool Have(const char* program) {
    return !PathOf(program).empty();
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// An X server of 1280 x 1024 with openbox on it.
class OwnDesktop {
public:
    bool Start(std::string* why) {
        for (int n = 91; n < 120 && display.empty(); ++n) {
            struct stat st;
            if (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) != 0 &&
                stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) != 0)
                display = ":" + std::to_string(n);
        }
        std::string error;
        if (!server.Start({PathOf("Xvfb"), display, "-screen", "0", "1280x1024x24", "-nolisten",
                           "tcp"},
                          {}, "/dev/null", false, &error, "/")) {
            *why = "Xvfb: " + error;
            return false;
        }
        setenv("DISPLAY", display.c_str(), 1);
        if (!WaitUntil([&] {
                Display* d = XOpenDisplay(display.c_str());
                if (d)
                    XCloseDisplay(d);
                return d != nullptr;
            }, 10000)) {
            *why = "the X server did not come up";
            return false;
        }
        const std::string x = "DISPLAY=" + display + " ";
        const auto managed = [&] {
            return std::system((x + "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | "
                                    "grep -q 'window id'")
                                   .c_str()) == 0;
        };
        // On a loaded machine the window manager may take its time, or end
        // before it manages the screen: it is started once more then.
        bool started = false;
        for (int tries = 0; tries < 2 && !managed(); ++tries) {
            if (!started || !wm.Running()) {
                if (!wm.Start({PathOf("openbox"), "--sm-disable"}, {}, wmOutput, false, &error,
                              "/")) {
                    *why = "openbox: " + error;
                    return false;
                }
                started = true;
            }
            WaitUntil([&] { return managed() || !wm.Running(); }, 20000);
        }
        if (!managed()) {
            std::ifstream said(wmOutput);
            *why = "openbox did not start: " +
                   std::string(std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>());
            return false;
        }
        return true;
    }
    ~OwnDesktop() {
        wm.Stop();
        server.Stop();
        std::remove(wmOutput.c_str());
    }

private:
    std::string display;
    std::string wmOutput = "/tmp/varnel-desktop-test-openbox." + std::to_string(getpid());
    Child server;
    Child wm;
};

// Alt held while the left button drags from `from` by `by`: the window
// manager's move.
void AltDrag(Display* d, int x, int y, int dx, int dy) {
    const unsigned alt = XKeysymToKeycode(d, XK_Alt_L);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeKeyEvent(d, alt, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    for (int i = 1; i <= 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        XTestFakeMotionEvent(d, -1, x + dx * i / 20, y + dy * i / 20, CurrentTime);
        XSync(d, False);
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XTestFakeKeyEvent(d, alt, False, CurrentTime);
    XSync(d, False);
}

// A pop-up menu is up: a window the window manager does not manage
// (override-redirect), shown, larger than a tooltip. Only the program under
// test runs on this X server.
bool MenuShown(Display* d) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool shown = false;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            XWindowAttributes a;
            shown = XGetWindowAttributes(d, children[i], &a) && a.override_redirect &&
                    a.map_state == IsViewable && a.width > 60 && a.height > 100;
        }
        if (children)
            XFree(children);
    }
    return shown;
}

} // namespace

TEST(DesktopProgram, ItsWindowsAreItsOwnAndStayWhereTheUserMovesThem) {
    if (!Have("Xvfb") || !Have("openbox"))
        GTEST_SKIP() << "needs Xvfb and openbox (scripts/deps.sh installs them)";
    OwnDesktop desktop;
    std::string why;
    ASSERT_TRUE(desktop.Start(&why)) << why;

    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0"}));
    const std::string config = sim.Directory() + "/config";
    Child program;
    std::string error;
    ASSERT_TRUE(program.Start({std::string(VARNEL_BINARY_DIR) + "/varnel", "--port", sim.LinkPath()},
                              {"XDG_CONFIG_HOME=" + config}, sim.Directory() + "/varnel.out",
                              false, &error, sim.Directory()))
        << error;

    Hands hands;
    ASSERT_TRUE(hands.Ok());
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    // The front panel: the window titled as the program that is not the
    // main window (which lies under it, one pixel of it shown).
    ClientWindow face;
    const auto findFace = [&] {
        const std::vector<ClientWindow> all = hands.WindowsOf(program.Pid());
        // (The main window carries the same title; the panel is its own.)
        face = {};
        for (const ClientWindow& w : all)
            if (w.mapped && w.title == "Varnel Control" && w.transientFor != 0)
                face = w;
        return face.id != 0 && all.size() >= 2;
    };
    ASSERT_TRUE(WaitUntil(findFace, 15000)) << "the front panel never showed";
    // Every window of the program carries the window class the desktop
    // entry names, so the desktop counts them as this program's.
    std::string startupClass;
    std::ifstream entry(std::string(VARNEL_SOURCE_DIR) + "/packaging/varnel.desktop");
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("StartupWMClass=", 0) == 0)
            startupClass = line.substr(15);
    ASSERT_FALSE(startupClass.empty()) << "the desktop entry names no StartupWMClass";
    for (const ClientWindow& w : hands.WindowsOf(program.Pid())) {
        XClassHint hint{};
        ASSERT_TRUE(XGetClassHint(d, w.id, &hint)) << w.title;
        EXPECT_STREQ(hint.res_class, startupClass.c_str()) << w.title;
        EXPECT_STREQ(hint.res_name, "varnel") << w.title;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }

    // Started centred.
    ASSERT_TRUE(WaitUntil([&] {
        face = hands.Refreshed(face.id);
        return std::abs(face.rect.x + face.rect.width / 2 - 640) <= 2;
    }, 5000)) << "not centred: x = " << face.rect.x;

    // The user moves it with the window manager, up and a little to the
    // right (the group still inside the screen).
    const int startX = face.rect.x;
    const auto moved = [&] {
        face = hands.Refreshed(face.id);
        return face.rect.x >= startX + 60 - 2 && face.rect.x <= startX + 60 + 2;
    };
    // As a user would, once more if the first drag did not take (the window
    // manager may still be busy with the windows the program just showed).
    for (int tries = 0; tries < 2 && !moved(); ++tries) {
        AltDrag(d, face.rect.x + 40, face.rect.y + 20, 60, -400);
        WaitUntil(moved, 3000);
    }
    ASSERT_TRUE(moved()) << "the window manager did not move it: x = " << face.rect.x << " " << [&] {
        std::string all;
        for (const ClientWindow& w : hands.WindowsOf(program.Pid()))
            all += w.title + " " + std::to_string(w.rect.x) + "," + std::to_string(w.rect.y) + " " +
                   std::to_string(w.rect.width) + "x" + std::to_string(w.rect.height) +
                   (w.mapped ? " mapped; " : "; ");
        return all;
    }();
    const struct {
        int x, y;
    } movedTo{face.rect.x, face.rect.y};

    // The menu, from the keyboard on the front panel: "Slider Volume", then
    // "CommHistory" (Always on Top comes before the separator).
    const auto pick = [&](int downs) {
        // The right button on the front panel, near its left end.
        // Once more if it did not open, as a user clicks again.
        face = hands.Refreshed(face.id);
        hands.MoveTo(face.rect.x + 20, face.rect.y + face.rect.height / 2);
        for (int tries = 0; tries < 4 && !MenuShown(d); ++tries) {
            if (tries % 2 == 0) {
                hands.Focus(face.id);
                hands.Key("Menu");
            } else {
                hands.Click(3);
            }
            WaitUntil([&] { return MenuShown(d); }, 2000);
        }
        ASSERT_TRUE(MenuShown(d)) << "the menu did not open";
        hands.Key("Home");
        for (int i = 0; i < downs; ++i)
            hands.Key("Down");
        hands.Key("Return");
    };
    pick(1);
    ClientWindow slide;
    ASSERT_TRUE(WaitUntil([&] {
        for (const ClientWindow& w : hands.WindowsOf(program.Pid()))
            if (w.mapped && w.title.find("Slider Volume") != std::string::npos) {
                slide = w;
                return true;
            }
        return false;
    }, 5000)) << "the slide window did not open";
    // The fit round the new row keeps the group where the user put it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(WaitUntil([&] {
        slide = hands.Refreshed(slide.id);
        face = hands.Refreshed(face.id);
        // (the slide window's client area, inside the border the window
        // manager draws round it)
        return std::abs(slide.rect.y - (face.rect.y + face.rect.height)) <= 2;
    }, 5000)) << "the slide window is not docked under the front panel: the panel at "
                << face.rect.x << "," << face.rect.y << " " << face.rect.width << "x"
                << face.rect.height << ", the slide window at " << slide.rect.x << ","
                << slide.rect.y;
    EXPECT_EQ(face.rect.x, movedTo.x) << "the group was pulled back";
    EXPECT_EQ(face.rect.y, movedTo.y);
    EXPECT_LE(slide.rect.x + slide.rect.width, 1280);

    // The monitor window opens centred at the top of the monitor.
    pick(16);
    ClientWindow monitor;
    ASSERT_TRUE(WaitUntil([&] {
        for (const ClientWindow& w : hands.WindowsOf(program.Pid()))
            if (w.mapped && w.title == "Communication Monitor") {
                monitor = w;
                return true;
            }
        return false;
    }, 5000)) << "the monitor did not open";
    EXPECT_TRUE(WaitUntil([&] {
        monitor = hands.Refreshed(monitor.id);
        return std::abs(monitor.rect.x + monitor.rect.width / 2 - 640) <= 2 && monitor.rect.y <= 40;
    }, 3000)) << "the monitor opened at " << monitor.rect.x << "," << monitor.rect.y;

    XCloseDisplay(d);
    program.Stop();
}
