// What a user does with the program, done the way a user does it: the
// pointer moved to a control's place on the screen and clicked, the wheel
// turned, keys typed to whatever window has the focus as the user gave it,
// all through the X server (and the window manager, when the suite runs
// under one). The program runs from its real start-up against varnel-sim,
// and each journey is judged by what reached the simulated amplifier.
#include "amp_setting_test_support.h"
#include "gui_test.h"
#include "journey_actions.h"
#include "link/frame_codec.h"
#include "link/ui/port_history.h"
#include "link/ui/power_swith.h"
#include "panel/keyed_picture.h"
#include "panel/pc_setting_record.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/pc_com_set.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"
#include "scoped_env.h"
#include "sim_window.h"
#include "volume_frames.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <memory>
#include <random>

using namespace varnel;
using namespace varnel::test;

namespace {

// The volumes (hundredths of a dB) of the 'V' frames the amplifier received.
std::vector<int32_t> VolumesReceived(SimWindow& w) {
    return VolumesIn(w.Received());
}

// The front panel's picture has the keyboard.
bool PanelHasTheKeys() {
    wxWindow* focus = FocusedWindow();
    return focus && focus->GetName() == "ID_FACECANVAS";
}

std::string FocusedName() {
    return FocusedWindow() ? FocusedWindow()->GetName().utf8_string() : "nothing";
}

// The front panel's power switch on the screen, once the panel stands where
// the program put it.
wxPoint PowerSwitchOf(SimWindow& w) {
    AmpFace* face = w.window->FrontPanel();
    EXPECT_TRUE(WaitFor([&] {
        return w.window->StartupDone() && face->IsShownOnScreen() &&
               face->GetScreenPosition() == wxPoint(w.window->PanelManager().PanelPosition(0).x,
                                                    w.window->PanelManager().PanelPosition(0).y);
    }));
    PumpEvents(100);
    return face->GetScreenPosition() + wxPoint(102, 141);
}

// A spin button's "+" (direction > 0) or "-": GTK draws them side by side,
// "-" on the left, where the control is wider than tall, else "+" above.
wxPoint ArrowOf(wxSpinButton* spin, int direction) {
    const wxRect r = spin->GetScreenRect();
    if (r.width > r.height)
        return {direction > 0 ? r.GetRight() - r.width / 4 : r.x + r.width / 4, r.y + r.height / 2};
    return {r.x + r.width / 2, direction > 0 ? r.y + r.height / 4 : r.GetBottom() - r.height / 4};
}

} // namespace

TEST(UserJourneys, AfterThePowerDialogTheFrontPanelHasTheKeysAndTheWheel) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    AmpFace* face = w.window->FrontPanel();
    ASSERT_TRUE(WaitFor([&] { return w.window->Link().CurrentVolume() == -3000; }));

    bool dialogOverPanel = false;
    WithDialog([&] { ClickAt(PowerSwitchOf(w)); },
               [&](wxDialog* dialog) {
                   // It opens over the panel that was pressed.
                   PumpEvents(200);
                   const wxRect area = dialog->GetScreenRect();
                   dialogOverPanel =
                       face->GetScreenRect().Contains(area.GetPosition() + area.GetSize() / 2);
                   auto* power = dynamic_cast<PowerSwith*>(dialog);
                   ASSERT_NE(power, nullptr);
                   ClickWithPointer(power->CancelButton());
               });
    EXPECT_TRUE(dialogOverPanel) << "the power dialog opens over the front panel";

    // CLOSE WINDOW gives the keyboard back to the panel.
    ASSERT_TRUE(WaitFor(PanelHasTheKeys)) << "focus is on " << FocusedName();
    TypeKey(WXK_UP);
    EXPECT_TRUE(WaitFor([&] {
        const auto v = VolumesReceived(w);
        return !v.empty() && v.back() == -2900;
    })) << "Up: one dB louder at the amplifier";

    WheelAt(face->GetScreenPosition() + wxPoint(500, 100), +1);
    EXPECT_TRUE(WaitFor([&] {
        const auto v = VolumesReceived(w);
        return !v.empty() && v.back() == -2800;
    })) << "the wheel: one dB louder again";

    // The keyboard taken by another window, then the panel's window made
    // the active one through the window manager (a task bar, Alt+Tab): the
    // panel has the keys again. (A click would open the power dialog.)
    if (!UnderWindowManager())
        GTEST_SKIP() << "the rest needs a window manager to make the panel's window the "
                        "active one; the part before it passed";
    ASSERT_TRUE(ChooseMenuEntry(w.window, w.window->GetPopupMenu(), "CommHistory"));
    wxTextCtrl* log = w.window->Monitor()->FrameLog();
    ASSERT_TRUE(WaitFor([&] { return log->IsShownOnScreen(); }));
    PumpEvents(200);
    ClickWithPointer(log);
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == log; }));
    ASSERT_TRUE(ActivateThroughWindowManager(face));
    EXPECT_TRUE(WaitFor(PanelHasTheKeys)) << "focus is on " << FocusedName();
    TypeKey(WXK_DOWN);
    EXPECT_TRUE(WaitFor([&] {
        const auto v = VolumesReceived(w);
        return !v.empty() && v.back() == -2900;
    })) << "Down: one dB quieter at the amplifier";
}

TEST(UserJourneys, EverySpinArrowOfTheSliderWindowStepsOnceAndTheProgramStaysLive) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    ASSERT_TRUE(WaitFor([&] { return w.window->Link().CurrentVolume() == -3000; }));
    const wxPoint power = PowerSwitchOf(w);

    // The menu at the pointer, and "Slider Volume" chosen from it with the
    // keys once it is up.
    (void)power;
    PickFromMenuWithKeys(w, "Slider Volume");
    VolSlideDialog* slide = w.window->SlideVolumeWindow();
    ASSERT_TRUE(WaitFor([&] { return slide->IsShownOnScreen(); }));
    ASSERT_TRUE(WaitFor([&] { return slide->LeftVolume() == -3000; }, 2000))
        << "the window follows the PC's volume";
    ASSERT_TRUE(WaitStill(slide));

    wxSpinButton* spin = slide->Controls(Channel::Left).spin;
    const std::size_t before = w.Mark();
    ClickAt(ArrowOf(spin, +1));
    ASSERT_TRUE(WaitFor([&] { return !VolumesIn(w.ReceivedSince(before)).empty(); }));
    // A spinning loop would have stepped again by the next ticks, and they
    // would have sent it before the marker.
    ASSERT_TRUE(w.WaitTicks(3));
    EXPECT_EQ(VolumesIn(w.ReceivedBeforeMarker(before)), std::vector<int32_t>{-2975})
        << "one 'V' of +0.25 dB for one click";
    EXPECT_EQ(slide->Controls(Channel::Left).value->GetValue(), "-29.75");

    // The program answers the next click at once, the other arrow too.
    ClickAt(ArrowOf(spin, +1));
    EXPECT_TRUE(WaitFor([&] { return VolumesReceived(w).back() == -2950; }));
    ClickAt(ArrowOf(spin, -1));
    EXPECT_TRUE(WaitFor([&] { return VolumesReceived(w).back() == -2975; }));
    EXPECT_EQ(spin->GetValue(), -2975) << "the arrow sits on the grid";
}

// The user's maximum level (+10 dB in the default settings) is a safety
// limit: the slide window's slider, dragged with the pointer far past its
// top, sends nothing above it, and the slider ends there.
TEST(UserJourneys, TheSliderDraggedToTheTopSendsNoVolumeAboveTheUsersMaximum) {
    SimWindow w;
    AppOptions options;
    options.panels.slide = true;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}, options));
    ASSERT_TRUE(WaitFor([&] { return w.window->Link().CurrentVolume() == -3000; }));
    const int32_t maximum = w.window->AmpSettings().volumeMaxLevel / 10;
    ASSERT_EQ(maximum, 1000);
    VolSlideDialog* slide = w.window->SlideVolumeWindow();
    ASSERT_TRUE(WaitFor([&] { return slide->IsShownOnScreen(); }));
    ASSERT_TRUE(WaitStill(slide));
    wxSlider* slider = slide->Controls(Channel::Left).slider;
    EXPECT_EQ(slider->GetMax(), maximum) << "the slider shows where it ends";
    const std::size_t before = w.Mark();

    // Pressed on the trough (the handle jumps there), then up to well above
    // the window, held, and let go.
    const wxRect track = slider->GetScreenRect();
    const wxPoint start(track.x + track.width / 2, track.y + track.height / 2);
    DragWithPointer(start, wxPoint(0, -(start.y - 5)));
    ASSERT_TRUE(WaitFor([&] { return w.window->Link().CurrentVolume() == maximum; }))
        << "the volume is " << w.window->Link().CurrentVolume();
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<int32_t> sent = VolumesReceived(w);
        return !sent.empty() && sent.back() == maximum;
    }));
    // A frame the drag left behind would go out on the next ticks, before
    // the marker.
    ASSERT_TRUE(w.WaitTicks(3));
    const std::vector<int32_t> sent = VolumesIn(w.ReceivedBeforeMarker(before));
    ASSERT_FALSE(sent.empty());
    for (int32_t volume : sent)
        EXPECT_LE(volume, maximum) << "a 'V' of " << volume / 100.0 << " dB reached the amplifier";
    EXPECT_EQ(sent.back(), maximum);
    EXPECT_EQ(slider->GetValue(), maximum);
    EXPECT_EQ(slide->Controls(Channel::Right).value->GetValue(), "10.00");
}

// Every window shows the PC's volume as soon as a key changes it, with no
// tick in between: the tick only sends it. So the tick timer is stopped
// here, and the test gives the one tick that sends the change.
TEST(UserJourneys, AKeyOnTheFrontPanelMovesTheRoundKnobAndTheSliderAtOnce) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    ASSERT_TRUE(WaitFor([&] { return w.window->Link().CurrentVolume() == -3000; }));
    AmpFace* face = w.window->FrontPanel();
    VolRoundDialog* round = w.window->RoundVolumeWindow();
    VolSlideDialog* slide = w.window->SlideVolumeWindow();
    // Both volume windows open from the menu, then the keyboard given to
    // the front panel.
    ASSERT_TRUE(w.Choose("Slider Volume"));
    ASSERT_TRUE(w.Choose("Round Volume"));
    ASSERT_TRUE(WaitFor([&] { return round->IsShownOnScreen() && slide->IsShownOnScreen(); }));
    WithDialog([&] { ClickAt(PowerSwitchOf(w)); },
               [&](wxDialog* dialog) {
                   ClickWithPointer(dynamic_cast<PowerSwith*>(dialog)->CancelButton());
               });
    ASSERT_TRUE(WaitFor(PanelHasTheKeys)) << "focus is on " << FocusedName();
    EXPECT_EQ(round->ValueBox()->GetValue(), "-30.00");

    w.window->StopTickTimer();
    const std::size_t framesBefore = w.Mark();
    TypeKey(WXK_PAGEUP); // 2 dB louder
    ASSERT_TRUE(WaitFor([&] { return round->ValueBox()->GetValue() == "-28.00"; }))
        << "the round window shows the key's volume without a tick";
    EXPECT_EQ(round->Spin()->GetValue(), -2800);
    for (Channel c : {Channel::Left, Channel::Right}) {
        EXPECT_EQ(slide->Controls(c).slider->GetValue(), -2800);
        EXPECT_EQ(slide->Controls(c).value->GetValue(), "-28.00");
    }
    // The front panel's knob on the screen stands where -28 dB puts it. The
    // track runs from y 27 at +10 dB to y 139 at -96.5 dB, at x 858;
    // -28 dB lies 3800 x 112 / 10650 = 39 below the top, at y 66, and the
    // 34 x 22 knob's top left is half its width left of that point and half
    // its height below it: (841, 77). (At -30 dB it stood at (841, 80).)
    const wxImage knob = LoadPanelPicture(AmpFace::kKnobPicture);
    ASSERT_TRUE(knob.IsOk());
    ASSERT_EQ(knob.GetSize(), wxSize(34, 22));
    const wxRect expected(841, 77, 34, 22);
    const wxImage shown =
        ScreenPixels(face->Canvas(), expected.GetRight() + 1, expected.GetBottom() + 1);
    int differing = 0;
    int opaque = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const unsigned char r = knob.GetRed(x, y), g = knob.GetGreen(x, y),
                                b = knob.GetBlue(x, y);
            if (r == 0 && g == 0 && b == 255)
                continue; // the picture's blue lets the panel show through
            ++opaque;
            const int sx = expected.x + x, sy = expected.y + y;
            differing += shown.GetRed(sx, sy) != r || shown.GetGreen(sx, sy) != g ||
                         shown.GetBlue(sx, sy) != b;
        }
    ASSERT_GT(opaque, 0);
    EXPECT_EQ(differing, 0) << "of the knob's " << opaque << " dots, " << differing
                            << " are not on the screen where -28 dB puts the knob";
    // A 'V' sent by the key itself was written before the marker.
    EXPECT_EQ(VolumesIn(w.ReceivedBeforeMarker(framesBefore)), std::vector<int32_t>())
        << "nothing is sent between ticks";

    // The tick sends it; the tick after it has nothing more to send.
    w.window->MainTick();
    w.window->MainTick();
    EXPECT_EQ(VolumesIn(w.ReceivedBeforeMarker(framesBefore)), std::vector<int32_t>{-2800})
        << "the tick sends it, once";
}

TEST(UserJourneys, APortTypedOnTheCommunicationPageIsOpenedAtTheNextStart) {
    ScratchDir config;
    ScopedEnv configHome("XDG_CONFIG_HOME", config.Path());
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0"}));
    std::string port = sim.LinkPath();
    {
        wxWeakRef<VarnelDialog> window = VarnelApp::OpenMainWindow(*wxTheApp, {});
        ASSERT_TRUE(window);
        ASSERT_TRUE(WaitFor([&] { return window->StartupDone(); }));
        WithDialog(
            [&] { ChooseMenuEntry(window, window->GetPopupMenu(), "PC Setting"); },
            [&](wxDialog* dialog) {
                auto* pages =
                    dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("ID_NOTEBOOK1", dialog));
                ASSERT_NE(pages, nullptr);
                pages->SetSelection(0); // the Communication page
                PumpEvents(200);
                auto* page =
                    dynamic_cast<PcComSet*>(wxWindow::FindWindowByName("ID_PCCOMSET", dialog));
                ASSERT_NE(page, nullptr);
                if (!page->DefaultPortBox()->IsChecked())
                    ClickWithPointer(page->DefaultPortBox());
                ClickWithPointer(page->PortCombo());
                TypeKey('A', wxMOD_CONTROL);
                TypeText(port.c_str());
                ASSERT_TRUE(
                    WaitFor([&] { return page->PortCombo()->GetValue().utf8_string() == port; }));
                // Listed once the press has been handled: the box shows then
                // what the list left in it.
                auto listed = std::make_shared<bool>(false);
                page->NewListButton()->Bind(wxEVT_BUTTON, [listed](wxCommandEvent& event) {
                    *listed = true;
                    event.Skip();
                });
                ClickWithPointer(page->NewListButton());
                ASSERT_TRUE(WaitFor([&] { return *listed; })) << "New List was not pressed";
                EXPECT_EQ(page->PortCombo()->GetValue().utf8_string(), port)
                    << "New List keeps the typed port";
                TypeKey(WXK_ESCAPE);
            });
        ASSERT_TRUE(window);
        EXPECT_EQ(window->PcSettings().communication.defaultPort, port);
        window->Destroy();
        PumpEvents(100);
    }
    // Started again without a port: the saved one is opened.
    wxWeakRef<VarnelDialog> again = VarnelApp::OpenMainWindow(*wxTheApp, {});
    ASSERT_TRUE(again);
    EXPECT_TRUE(WaitFor([&] { return again->Link().State() == LinkState::Linked; }, 10000))
        << "the port kept in the settings was not opened";
    EXPECT_EQ(again->Link().PortName(), port);
    again->Destroy();
    PumpEvents(100);
}

TEST(UserJourneys, AFirmwareWriteKeepsThePortUntilItHasWrittenTheWholeFile) {
    if (!UnderWindowManager())
        GTEST_SKIP() << "without a window manager the toolkit's file chooser never takes the "
                        "keyboard and nothing minimises a window; this journey runs in the "
                        "suite under openbox";
    ScratchDir config;
    ScopedEnv configHome("XDG_CONFIG_HOME", config.Path());
    PcSettingRecord settings;
    settings.communication.autoClose = true;
    ASSERT_TRUE(SavePcSettings(DefaultPcSettingFile(), settings));

    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--erase-ms-per-sector", "150", "--program-ms", "2",
                         "--flash-out", w.sim.PathFor("flash.bin")}));
    const std::string data = WriteFirmwareFile(w.dir, "fw.mcs", 3000, 7);
    ASSERT_FALSE(data.empty()) << "srec_cat could not write the file";
    const wxPoint power = PowerSwitchOf(w);
    ASSERT_TRUE(ChooseMenuEntry(w.window, w.window->GetPopupMenu(), "CommHistory"));

    // The file typed into the chooser; the question says what will be
    // written before anything is erased.
    // The question is answered "Erase and write" as the harness answers boxes.
    bool chooserSeen = false;
    const int boxes = LastModal().count;
    PickFromMenuWithKeys(w, "FPGA Update", TypePathInto(&chooserSeen, w.dir.File("fw.mcs")));
    ASSERT_TRUE(chooserSeen);
    ASSERT_TRUE(WaitFor([&] { return LastModal().count > boxes + 1; })) << "no question came";
    EXPECT_EQ(LastModal().title, "FPGA Update");
    EXPECT_TRUE(Has(LastModal().message, "3000 bytes, addresses 0x000000 to 0x000BB7"))
        << LastModal().message;
    ASSERT_TRUE(
        WaitFor([&] { return w.Progress() && Has(w.Text("ID_TRANSFERPHASE"), "Erasing"); }));

    // CLOSE in the power dialog is refused, naming the write.
    WithDialog([&] { ClickAt(power); },
               [&](wxDialog* dialog) {
                   auto* powerDialog = dynamic_cast<PowerSwith*>(dialog);
                   ASSERT_NE(powerDialog, nullptr);
                   const int boxes = LastModal().count;
                   ClickWithPointer(powerDialog->CloseButton());
                   EXPECT_TRUE(WaitFor([&] { return LastModal().count > boxes; }));
                   EXPECT_TRUE(Has(LastModal().message, "FPGA Update is using the port"))
                       << LastModal().message;
                   ClickWithPointer(powerDialog->CancelButton());
               });
    EXPECT_TRUE(w.window->Link().IsPortOpen());

    // Minimised with Auto Close on: the port waits for the write.
    ASSERT_TRUE(ChooseMenuEntry(w.window, w.window->GetPopupMenu(), "Minimize"));
    ASSERT_TRUE(WaitFor([&] { return w.window->IsIconized(); }, 5000))
        << "the window manager did not minimise the window";
    EXPECT_TRUE(WaitFor([&] {
        return Has(w.window->Monitor()->FrameLog()->GetValue().utf8_string(), "AUTO CLOSE:WAITING");
    })) << "Auto Close says it waits for the write";
    EXPECT_TRUE(w.window->Link().IsPortOpen()) << "Auto Close waits for the write";

    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Done"; }, 60000))
        << w.Text("ID_TRANSFERPHASE") << " " << w.Text("ID_TRANSFEROUTCOME");
    // Still minimised once the write is done, the port closes then.
    EXPECT_TRUE(WaitFor([&] { return !w.window->Link().IsPortOpen(); }))
        << "Auto Close did not close the port once the write ended";
    EXPECT_TRUE(w.window->IsIconized()) << "the end of the write brought the window back";
    const std::string flash = w.Memory("--flash-out", "flash.bin");
    ASSERT_GE(flash.size(), data.size());
    EXPECT_TRUE(flash.compare(0, data.size(), data) == 0) << "the flash holds the file";
    w.window->Iconize(false);
}

TEST(UserJourneys, CancelInTheFirmwareQuestionSendsNothing) {
    if (!UnderWindowManager())
        GTEST_SKIP() << "without a window manager the toolkit's file chooser never takes the "
                        "keyboard; this journey runs in the suite under openbox";
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    ASSERT_FALSE(WriteFirmwareFile(w.dir, "fw.mcs", 512, 3).empty());
    ASSERT_TRUE(w.Choose("CommHistory")); // the monitor shows what became of it
    const std::size_t before = w.Received().size();
    bool chooserSeen = false;
    bool asked = false;
    PickFromMenuWithKeys(w, "FPGA Update",
                         TypePathInto(&chooserSeen, w.dir.File("fw.mcs"), [&](wxDialog* question) {
                             asked = question->GetTitle() == "FPGA Update";
                             TypeKey(WXK_ESCAPE);
                         }));
    ASSERT_TRUE(chooserSeen);
    EXPECT_TRUE(asked) << "the question came";
    ASSERT_TRUE(WaitFor([&] {
        return Has(w.window->Monitor()->FrameLog()->GetValue().utf8_string(),
                   "FPGA UPDATE:CANCELLED BEFORE THE ERASE");
    })) << "the monitor says the update was cancelled";
    EXPECT_EQ(w.Progress(), nullptr);
    // The whole traffic since, the link's own requests included: no erase.
    const std::vector<std::string> all = w.Received();
    ASSERT_FALSE(all.empty()) << "the simulator's log is where an erase would show";
    for (std::size_t i = before; i < all.size(); ++i)
        EXPECT_NE(all[i].substr(3, 2), "49") << "an erase went out: " << all[i];
    EXPECT_TRUE(w.window->Link().IsPortOpen());
}

// Every dialog closes with Escape as its close button would, and can be
// worked with Tab and Space.
TEST(UserJourneys, EscapeClosesEveryDialogAndTabReachesItsButtons) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    const wxPoint power = PowerSwitchOf(w);
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"power and port dialog", [&] { ClickAt(power); }},
        {"port settings",
         [&] { ChooseMenuEntry(w.window, w.window->GetPopupMenu(), "PortSetting"); }},
        {"PC settings", [&] { ChooseMenuEntry(w.window, w.window->GetPopupMenu(), "PC Setting"); }},
        {"amp settings",
         [&] { ChooseMenuEntry(w.window, w.window->GetPopupMenu(), "Amp Setting"); }},
        {"jacket download",
         [&] { ChooseMenuEntry(w.window, w.window->GetPopupMenu(), "Jacket Download"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool closed = false;
        WithDialog(c.open, [&](wxDialog* dialog) {
            wxWeakRef<wxDialog> shown(dialog);
            PumpEvents(200);
            TypeKey(WXK_ESCAPE);
            closed = WaitFor([&] { return !shown || !shown->IsModal(); }, 2000);
        });
        EXPECT_TRUE(closed) << "Escape left it open";
    }

    // Tab to CLOSE WINDOW and Space: the power dialog closes.
    bool reached = false;
    WithDialog([&] { ClickAt(power); },
               [&](wxDialog* dialog) {
                   auto* powerDialog = dynamic_cast<PowerSwith*>(dialog);
                   ASSERT_NE(powerDialog, nullptr);
                   PumpEvents(200);
                   for (int i = 0; i < 20 && FocusedWindow() != powerDialog->CancelButton(); ++i)
                       TypeKey(WXK_TAB);
                   reached = FocusedWindow() == powerDialog->CancelButton();
                   if (reached)
                       TypeKey(WXK_SPACE);
               });
    EXPECT_TRUE(reached) << "Tab never reached CLOSE WINDOW";
}

// Closing the program half way through a download would leave the
// amplifier's configuration half written: it is refused, saying why, and
// the download goes on.
TEST(UserJourneys, ClosingTheProgramDuringADownloadIsRefusedAndSaysWhy) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--baud", "115200", "--eeprom-write-ms", "3"}));
    PickFromMenuWithKeys(w, "Amp Configuration");
    ASSERT_TRUE(
        WaitFor([&] { return w.Progress() && w.Text("ID_TRANSFERPHASE") == "Downloading"; }));
    const int before = LastModal().count;
    PickFromMenuWithKeys(w, "Close");
    ASSERT_TRUE(WaitFor([&] { return LastModal().count > before; })) << "nothing was said";
    ASSERT_TRUE(w.window) << "the program closed under a download";
    EXPECT_EQ(LastModal().count, before + 1);
    EXPECT_TRUE(Has(LastModal().message, "Amp Configuration is running")) << LastModal().message;
    EXPECT_EQ(w.Text("ID_TRANSFERPHASE"), "Downloading");
}
