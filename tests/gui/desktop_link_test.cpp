// The program among other windows on a real desktop: the front panel's LINK
// lamp and the volume controls through a hang-up of the amplifier, the
// round volume window's hover leaving another program's keyboard alone, and
// the window manager's Close on the front panel. Each is done with real
// input through the X server and judged by the X server's own facts (the
// pixels on the screen, _NET_ACTIVE_WINDOW) and by what the simulated
// amplifier received.
#include "gui_test.h"
#include "journey_actions.h"
#include "panel/face_logic.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/vol_round_dialog.h"
#include "screen_shots.h"
#include "sim_window.h"
#include "x_facts.h"

#include <gdk/gdkx.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/spinbutt.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

// A pixel of the screen as the X server has it, whoever drew it.
wxColour ScreenPixel(wxPoint screen) {
    const wxImage dot = ScreenArea(wxRect(screen, wxSize(1, 1)));
    return wxColour(dot.GetRed(0, 0), dot.GetGreen(0, 0), dot.GetBlue(0, 0));
}

// The LINK lamp's centre as the screen shows it: lit is the picture's bright
// blue, dark is the unlit glass.
bool LampLit(AmpFace* face) {
    const Point lamp = face->State().Layout().linkLamp;
    return ScreenPixel(face->Canvas()->ClientToScreen(wxPoint(lamp.x, lamp.y))).Blue() > 200;
}
bool LampDark(AmpFace* face) {
    const Point lamp = face->State().Layout().linkLamp;
    const wxColour c = ScreenPixel(face->Canvas()->ClientToScreen(wxPoint(lamp.x, lamp.y)));
    return c.Red() < 80 && c.Green() < 80 && c.Blue() < 100;
}

// Frames the simulator received from `from` on whose command byte is `command`.
std::vector<std::string> FramesOf(const std::vector<std::string>& frames, std::size_t from,
                                  const char* command) {
    std::vector<std::string> found;
    for (std::size_t i = from; i < frames.size(); ++i)
        if (frames[i].size() > 5 && frames[i].substr(3, 2) == command)
            found.push_back(frames[i]);
    return found;
}

// The round volume window, opened from the menu and standing still where
// the window manager put it.
VolRoundDialog* OpenRoundWindow(SimWindow& w) {
    if (!w.Choose("Round Volume"))
        return nullptr;
    VolRoundDialog* round = w.window->RoundVolumeWindow();
    if (!WaitFor([&] { return round->IsShownOnScreen(); }))
        return nullptr;
    WaitStill(round);
    return round;
}

// Gives the front panel the keyboard with the user's click on its picture;
// the power dialog that click opens is answered by the harness.
bool ClickFrontPanel(AmpFace* face) {
    face->Raise();
    ClickAt(face->Canvas()->ClientToScreen(wxPoint(500, 20)));
    return WaitFor([&] { return face->State().hasFocus; });
}

} // namespace

// While the amplifier is unplugged, the LINK lamp is dark and the volume
// keys and the wheel leave the volume where the amplifier had it, saying so
// in the display window; nothing of them reaches the amplifier when it comes
// back, and the lamp lights again.
TEST(DesktopLink, AHangUpDarkensTheLinkLampAndTheVolumeKeysAreRefusedVisibly) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    AmpFace* face = w.window->FrontPanel();
    ASSERT_TRUE(WaitFor([&] { return face->IsShownOnScreen() && face->Volume() == -3000; }));
    WaitStill(face);
    ASSERT_TRUE(WaitFor([&] { return LampLit(face); })) << "the lamp is lit while linked";
    ASSERT_TRUE(ClickFrontPanel(face));

    const std::size_t mark = w.Received().size();
    ASSERT_TRUE(w.sim.Command("hangup"));
    ASSERT_TRUE(WaitFor([&] { return w.window->Link().State() != LinkState::Linked; }));
    EXPECT_TRUE(WaitFor([&] { return LampDark(face); })) << "the lamp still shows a link";

    // The note's frame is drawn over the display window's dark glass.
    const Rect note = NoLinkNoteArea(face->State().Layout());
    const wxPoint noteEdge =
        face->Canvas()->ClientToScreen(wxPoint(note.origin.x, note.origin.y + 10));
    const wxColour glass = ScreenPixel(noteEdge);
    TypeKey(WXK_DOWN);
    TypeKey(WXK_DOWN);
    TypeKey('m');
    WheelAt(face->Canvas()->ClientToScreen(wxPoint(500, 100)), -2);
    PumpEvents(200);
    EXPECT_EQ(face->Volume(), -3000) << "the shown volume moved without a link";
    EXPECT_FALSE(face->Muted());
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(noteEdge) != glass; }))
        << "the refusal shows nowhere on the screen";

    ASSERT_TRUE(w.sim.Command("return"));
    ASSERT_TRUE(WaitFor([&] { return w.window->Link().State() == LinkState::Linked; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return LampLit(face); })) << "the lamp stays dark once linked";
    PumpEvents(300);
    const std::vector<std::string> frames = w.Received();
    EXPECT_TRUE(FramesOf(frames, mark, "56").empty()) << "a volume went out after the hang-up";
    EXPECT_TRUE(FramesOf(frames, mark, "4D").empty()) << "a mute went out after the hang-up";
    EXPECT_EQ(face->Volume(), -3000);
    EXPECT_TRUE(w.sim.Apply("", "volume -30.000 dB, mute off"));

    // Linked again, the same key goes through.
    ASSERT_TRUE(ClickFrontPanel(face));
    TypeKey(WXK_DOWN);
    EXPECT_TRUE(WaitFor([&] { return w.sim.Apply("", "volume -31.000 dB", 200); }));
}

// The round window and the slide window take no volume command while no
// link is up: their controls are disabled, so a real click does nothing.
TEST(DesktopLink, TheVolumeWindowsControlsAreDisabledWhileNoLinkIsUp) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    VolRoundDialog* round = OpenRoundWindow(w);
    ASSERT_NE(round, nullptr) << "the round window did not open";
    EXPECT_TRUE(round->MuteButton()->IsEnabled());

    const std::size_t mark = w.Received().size();
    ASSERT_TRUE(w.sim.Command("hangup"));
    ASSERT_TRUE(WaitFor([&] { return !round->MuteButton()->IsEnabled(); }));
    EXPECT_FALSE(round->ZeroButton()->IsEnabled());
    EXPECT_FALSE(round->Spin()->IsEnabled());
    const wxRect zero = round->ZeroButton()->GetScreenRect();
    ClickAt(wxPoint(zero.x + zero.width / 2, zero.y + zero.height / 2));
    WheelAt(round->ClientToScreen(wxPoint(80, 120)), 2);
    PumpEvents(200);
    EXPECT_EQ(round->Volume(), -3000);

    ASSERT_TRUE(w.sim.Command("return"));
    ASSERT_TRUE(WaitFor([&] { return round->MuteButton()->IsEnabled(); }, 10000));
    PumpEvents(300);
    EXPECT_TRUE(FramesOf(w.Received(), mark, "56").empty());
}

// With another program holding the keyboard, the pointer passing over the
// round window leaves it there: Space and Return typed then go to that
// program and never press MUTE.
TEST(DesktopLink, HoverOverTheRoundWindowLeavesAnotherProgramsKeyboardAlone) {
    if (!UnderWindowManager())
        GTEST_SKIP() << "the active window is the window manager's to say: run under openbox";
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    VolRoundDialog* round = OpenRoundWindow(w);
    ASSERT_NE(round, nullptr) << "the round window did not open";

    OtherProgramWindow other(wxRect(20, 20, 200, 150));
    ASSERT_TRUE(other.Activate()) << "the other program never became active";
    const std::size_t mark = w.Received().size();

    wxUIActionSimulator pointer;
    const wxRect mute = round->MuteButton()->GetScreenRect();
    pointer.MouseMove(round->GetScreenRect().GetTopLeft() + wxPoint(5, 60));
    PumpEvents(100);
    pointer.MouseMove(wxPoint(mute.x + mute.width / 2, mute.y + mute.height / 2));
    PumpEvents(400);
    EXPECT_EQ(XActiveWindow(), other.Window())
        << "the hover took the keyboard from the other program";

    TypeKey(WXK_SPACE);
    TypeKey(WXK_RETURN);
    PumpEvents(300);
    EXPECT_EQ(other.KeysReceived(), 2) << "the keys did not reach the program that has them";
    EXPECT_FALSE(round->Muted());
    EXPECT_TRUE(FramesOf(w.Received(), mark, "4D").empty()) << "MUTE was pressed by the keys";
    EXPECT_TRUE(w.sim.Apply("", "mute off"));

    // Once the user works in this program, the hover brings the keyboard
    // along as before, so that the wheel and keys reach the round window.
    ASSERT_TRUE(ActivateThroughWindowManager(w.window->FrontPanel()));
    ASSERT_TRUE(WaitFor([&] { return XActiveWindow() == XWindowOf(w.window->FrontPanel()); }));
    // Out of the round window, and in again.
    pointer.MouseMove(w.window->FrontPanel()->GetScreenRect().GetTopLeft() + wxPoint(500, 20));
    PumpEvents(200);
    pointer.MouseMove(round->GetScreenRect().GetTopLeft() + wxPoint(5, 60));
    EXPECT_TRUE(WaitFor([&] { return XActiveWindow() == XWindowOf(round); }))
        << "the hover no longer gives the round window the keyboard";
}

// The window manager's Close (Alt+F4) on the front panel is "EXIT Appl.": it
// is refused with the reason while a download runs, and ends the program
// otherwise.
TEST(DesktopLink, AltF4OnTheFrontPanelEndsTheProgramButNotDuringADownload) {
    if (!UnderWindowManager())
        GTEST_SKIP() << "Alt+F4 is the window manager's key: run under openbox";
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--baud", "460800", "--eeprom-write-ms", "2"}));
    AmpFace* face = w.window->FrontPanel();
    ASSERT_TRUE(WaitFor([&] { return face->IsShownOnScreen(); }));
    WaitStill(face);

    PickFromMenuWithKeys(w, "Amp Configuration");
    ASSERT_TRUE(
        WaitFor([&] { return w.Progress() && w.Text("ID_TRANSFERPHASE") == "Downloading"; }));
    ASSERT_TRUE(ActivateThroughWindowManager(face));
    ASSERT_TRUE(WaitFor([&] { return XActiveWindow() == XWindowOf(face); }));
    const int before = LastModal().count;
    TypeKey(WXK_F4, wxMOD_ALT);
    ASSERT_TRUE(WaitFor([&] { return LastModal().count > before; })) << "nothing was said";
    ASSERT_TRUE(w.window) << "the program closed under a download";
    EXPECT_TRUE(LastModal().message.find("Amp Configuration is running") != std::string::npos)
        << LastModal().message;
    EXPECT_EQ(w.Text("ID_TRANSFERPHASE"), "Downloading");

    // Once the download is over, nothing holds the program.
    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE").rfind("Done", 0) == 0; }, 60000))
        << w.Text("ID_TRANSFERPHASE");
    ASSERT_TRUE(ActivateThroughWindowManager(face));
    ASSERT_TRUE(WaitFor([&] { return XActiveWindow() == XWindowOf(face); }));
    TypeKey(WXK_F4, wxMOD_ALT);
    EXPECT_TRUE(WaitFor([&] { return !w.window; })) << "Alt+F4 left the program running";
}
