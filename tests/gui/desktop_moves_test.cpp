// The desktop belongs to the user: a move the window manager makes for the
// user (Alt+drag) is kept, the docked group stays inside its monitor's work
// area, the panels stay under the program's dialogs and other programs'
// windows unless the user asks for "Always on Top", and every window carries
// a name a user recognises. Judged by what the X server says, with real
// pointer and keys, under a window manager; without one these tests skip and
// say so.
#include "app/ui/varnel_dialog.h"
#include "common/ui/desktop_window.h"
#include "journey_actions.h"
#include "link/ui/port_history.h"
#include "link/ui/power_swith.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"
#include "scoped_env.h"
#include "screen_shots.h"
#include "sim_window.h"
#include "x_facts.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>

#include <algorithm>
#include <string>

using namespace varnel;
using namespace varnel::test;

namespace {

#define SKIP_WITHOUT_WINDOW_MANAGER()                                                              \
    do {                                                                                           \
        if (!UnderWindowManager())                                                                 \
            GTEST_SKIP() << "needs a window manager: moves, stacking and the active window "       \
                            "are its work";                                                        \
    } while (false)

class DesktopMoves : public ::testing::Test {
protected:
    void SetUp() override {
        // The PC settings of a run of their own ("Always on Top" is kept).
        config = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", w.dir.Path());
    }
    bool Start(StartPanels panels) {
        AppOptions options;
        options.panels = panels;
        if (!w.Start({}, options))
            return false;
        return WaitFor([&] { return w.window->StartupDone(); }) && GroupSettled();
    }
    // Every open panel stands where the row puts it, as the X server has it.
    bool GroupSettled() {
        if (WaitFor([&] { return w.window->PanelsInPlace(); }, 8000))
            return true;
        // Where each window stands and where the row wants it, to see why.
        const DlgManager& m = w.window->PanelManager();
        std::string said = "main at " + Text(XGeometryOf(w.window)) + ";";
        for (int slot = 0; slot < m.SlotCount(); ++slot) {
            const auto* panel = dynamic_cast<const wxTopLevelWindow*>(m.Panel(slot));
            if (panel && m.IsOpen(slot))
                said += " slot " + std::to_string(slot) + " at " + Text(XGeometryOf(panel)) +
                        " wants " + std::to_string(m.PanelPosition(slot).x) + "," +
                        std::to_string(m.PanelPosition(slot).y) + ";";
        }
        ADD_FAILURE() << "the group did not settle: " << said;
        return false;
    }
    static std::string Text(wxRect r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) +
               "x" + std::to_string(r.height);
    }
    wxRect X(const wxTopLevelWindow* window) { return XGeometryOf(window); }
    VarnelDialog& Main() { return *w.window; }

    SimWindow w;
    std::unique_ptr<ScopedEnv> config;
};

// The screen's pixels in `area` that no panel of the program covers now and
// that are pure red: the main window's own background, were it ever seen.
int RedPixels(wxRect area, const std::vector<wxRect>& panels) {
    const wxImage shown = varnel::test::ScreenArea(area);
    int red = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const wxPoint at(area.x + x, area.y + y);
            const bool covered = std::any_of(panels.begin(), panels.end(),
                                             [&](const wxRect& r) { return r.Contains(at); });
            const bool pureRed =
                shown.GetRed(x, y) == 255 && shown.GetGreen(x, y) == 0 && shown.GetBlue(x, y) == 0;
            red += !covered && pureRed ? 1 : 0;
        }
    return red;
}

} // namespace

// Alt+drag of the front panel is the window manager's move: the group goes
// where the user put it, the docked meters follow, nothing snaps back, and
// the place where the group was shows the desktop, not the main window.
TEST_F(DesktopMoves, AnAltDragOfTheFrontPanelMovesTheGroupAndItStaysThere) {
    SKIP_WITHOUT_WINDOW_MANAGER();
    StartPanels panels;
    panels.meters = true;
    ASSERT_TRUE(Start(panels));
    AmpFace* face = Main().FrontPanel();
    const wxRect faceWas = X(face);
    const wxRect meterWas = X(Main().LeftMeter());
    ASSERT_EQ(meterWas.GetPosition(), wxPoint(faceWas.x, faceWas.GetBottom() + 1));

    const auto panelsNow = [&] {
        return std::vector<wxRect>{X(face), X(Main().LeftMeter()), X(Main().RightMeter())};
    };
    const wxPoint by(-120, -300);
    int redDuringTheMove = -1;
    AltDragWithPointer(wxPoint(faceWas.x + 40, faceWas.y + 20), by,
                       [&] { redDuringTheMove = RedPixels(faceWas, panelsNow()); });
    EXPECT_EQ(redDuringTheMove, 0) << "the main window showed during the move";
    const wxPoint faceNow = faceWas.GetPosition() + by;
    ASSERT_TRUE(WaitXPosition(face, faceNow)) << "the window manager did not move the panel";
    // The docked meters follow, and then nothing moves back.
    EXPECT_TRUE(WaitXPosition(Main().LeftMeter(), meterWas.GetPosition() + by));
    EXPECT_TRUE(GroupSettled());
    EXPECT_EQ(X(face).GetPosition(), faceNow) << "the move was undone";
    EXPECT_EQ(WaitXStill(face), faceNow);
    SaveScreenArea(wxDisplay(0u).GetGeometry(), "desktop_front_panel_moved.png");
    EXPECT_EQ(RedPixels(faceWas, panelsNow()), 0) << "the main window shows where the group was";

    // A fit the program makes (the slide window opened) keeps the new place.
    PickFromMenuWithKeys(w, "Slider Volume");
    ASSERT_TRUE(WaitFor([&] { return Main().SlideVolumeWindow()->IsShownOnScreen(); }));
    EXPECT_TRUE(GroupSettled());
    EXPECT_EQ(X(face).GetPosition(), faceNow);
}

// A docked panel that the window manager moves off the group is undocked
// there, as a drop would; moved again it keeps its new place; the row closes
// up behind it.
TEST_F(DesktopMoves, AnAltDragTakesADockedPanelOffTheGroupAndItKeepsItsNewPlace) {
    SKIP_WITHOUT_WINDOW_MANAGER();
    StartPanels panels;
    panels.meters = true;
    ASSERT_TRUE(Start(panels));
    MeterDialog* left = Main().LeftMeter();
    MeterDialog* right = Main().RightMeter();
    const wxRect leftWas = X(left);
    const wxPoint rightWas = X(right).GetPosition();

    const wxPoint by(60, -500);
    AltDragWithPointer(wxPoint(leftWas.x + 160, leftWas.y + 60), by);
    const wxPoint leftNow = leftWas.GetPosition() + by;
    ASSERT_TRUE(WaitXPosition(left, leftNow)) << "the window manager did not move the panel";
    EXPECT_TRUE(WaitFor([&] {
        return !Main().PanelManager().IsDocked(VarnelDialog::kLeftMeterSlot);
    })) << "still docked";
    EXPECT_TRUE(WaitXPosition(right, leftWas.GetPosition())) << "the row did not close up";
    EXPECT_NE(rightWas, leftWas.GetPosition());
    EXPECT_TRUE(GroupSettled());
    EXPECT_EQ(WaitXStill(left), leftNow) << "the floating panel was moved back";

    // Moved again, it floats on where it was put.
    AltDragWithPointer(leftNow + wxPoint(160, 60), wxPoint(-40, 30));
    ASSERT_TRUE(WaitXPosition(left, leftNow + wxPoint(-40, 30)));
    EXPECT_TRUE(GroupSettled());
    EXPECT_EQ(WaitXStill(left), leftNow + wxPoint(-40, 30));
    EXPECT_FALSE(Main().PanelManager().IsDocked(VarnelDialog::kLeftMeterSlot));
}

// All six panels on a 1280-pixel-wide screen: the row wraps into a second
// row rather than run off the edge, and the whole group stays inside the
// work area, the front panel where the start put it.
TEST_F(DesktopMoves, AllSixPanelsFitTheWorkAreaOfTheirMonitor) {
    StartPanels panels;
    panels.selector = panels.meters = panels.round = panels.slide = true;
    ASSERT_TRUE(Start(panels));
    const varnel::ScreenArea area = WorkAreaOf(Main());
    const wxRect work(area.origin.x, area.origin.y, area.size.width, area.size.height);
    const wxTopLevelWindow* all[] = {Main().FrontPanel(),        Main().SelectorWindow(),
                                     Main().LeftMeter(),         Main().RightMeter(),
                                     Main().RoundVolumeWindow(), Main().SlideVolumeWindow()};
    for (const wxTopLevelWindow* panel : all) {
        SCOPED_TRACE(panel->GetName().utf8_string());
        const wxRect r = X(panel);
        EXPECT_TRUE(work.Contains(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
        for (const wxTopLevelWindow* other : all) {
            if (other == panel)
                continue;
            EXPECT_FALSE(r.Intersects(X(other))) << "over " << other->GetName();
        }
    }
    EXPECT_GT(X(Main().FrontPanel()).x, work.x) << "the front panel was pushed to the edge";
    SaveScreenArea(
        wxRect(0, 0, wxDisplay(0u).GetGeometry().width, wxDisplay(0u).GetGeometry().height),
        "desktop_all_panels.png");
}

// Without "Always on Top" the panels are the main window's: the power
// dialog comes above the meters (its "EXIT Appl." can be pressed), and
// another program's window can cover them. With it ticked, they stay above
// that window; the choice is kept for the next run.
TEST_F(DesktopMoves, PanelsStayUnderTheProgramsDialogsAndOtherProgramsUnlessAlwaysOnTop) {
    SKIP_WITHOUT_WINDOW_MANAGER();
    StartPanels panels;
    panels.meters = panels.slide = true;
    ASSERT_TRUE(Start(panels));
    const XId meter = XWindowOf(Main().LeftMeter());
    const XId slide = XWindowOf(Main().SlideVolumeWindow());

    // The power dialog, from a click on the front panel, as a user opens it.
    wxDialog* power = nullptr;
    DriveNextModal([&](wxDialog* dialog) {
        power = dialog;
        ASSERT_TRUE(WaitFor([&] { return XGeometryOf(dialog).width > 0; }));
        WaitXStill(dialog);
        const XId dialogId = XWindowOf(dialog);
        EXPECT_TRUE(XAbove(dialogId, meter)) << "the meter covers the power dialog";
        EXPECT_TRUE(XAbove(dialogId, slide)) << "the slide window covers the power dialog";
        SaveScreenArea(wxDisplay(0u).GetGeometry(), "desktop_power_over_panels.png");
        dialog->EndModal(wxID_CANCEL);
    });
    // The power switch, near the panel's left end.
    ClickAt(X(Main().FrontPanel()).GetPosition() + wxPoint(102, 141));
    ASSERT_TRUE(WaitFor([&] { return power != nullptr; })) << "no power dialog";

    // Another program's window, given the keyboard, comes above the panels.
    const wxRect meterRect = X(Main().LeftMeter());
    OtherProgramWindow other(wxRect(meterRect.x + 20, meterRect.y + 20, 200, 120));
    ASSERT_TRUE(other.Ok());
    EXPECT_TRUE(WaitFor([&] { return XAbove(other.Window(), meter); }))
        << "the meter stays above another program's window";

    // "Always on Top", chosen from the menu: the panels come above it, and
    // the choice is saved.
    PickFromMenuWithKeys(w, "Always on Top");
    EXPECT_TRUE(WaitFor([&] { return XAbove(meter, other.Window()); }));
    other.Activate();
    EXPECT_TRUE(
        WaitFor([&] { return XAbove(meter, other.Window()) && XAbove(slide, other.Window()); }));
    PcSettingRecord saved;
    ASSERT_TRUE(LoadPcSettings(DefaultPcSettingFile(), saved).Ok());
    EXPECT_TRUE(saved.alwaysOnTop);
}

// Every window of the program that the desktop lists has a title a user
// recognises. (The window class is the program's, set before the toolkit
// starts: the two-monitor test checks it on the program itself.)
TEST_F(DesktopMoves, EveryWindowTheDesktopListsIsNamedForTheProgram) {
    StartPanels panels;
    panels.selector = panels.meters = panels.round = panels.slide = panels.monitor = true;
    ASSERT_TRUE(Start(panels));
    struct Case {
        const wxTopLevelWindow* window;
        const char* title;
    };
    const Case cases[] = {
        {&Main(), "Varnel Control"},
        {Main().FrontPanel(), "Varnel Control"},
        {Main().SelectorWindow(), "Input Selector – Varnel Control"},
        {Main().LeftMeter(), "Level Meter LEFT – Varnel Control"},
        {Main().RightMeter(), "Level Meter RIGHT – Varnel Control"},
        {Main().RoundVolumeWindow(), "Round Volume – Varnel Control"},
        {Main().SlideVolumeWindow(), "Slider Volume – Varnel Control"},
        {Main().Monitor(), "Communication Monitor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->GetName().utf8_string());
        const XId id = XWindowOf(c.window);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(XWindowTitle(id), c.title);
    }
}
