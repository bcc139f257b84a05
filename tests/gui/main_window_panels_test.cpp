// The floating panels inside the real main window, started as the program
// starts it, against a simulated amplifier: what a user does on the front
// panel and the volume windows reaches the amplifier, what the amplifier says
// reaches every window and goes no further, the power dialog, docking, the PC
// settings kept between runs and the program's exit from the power dialog.
// The PC settings live in a scratch configuration folder.
#include "amp_setting_test_support.h"
#include "ampedit/amp_setting_logic.h"
#include "app/ui/varnel_app.h"
#include "app/ui/varnel_dialog.h"
#include "gui_test.h"
#include "link/frame_codec.h"
#include "link/port_manager.h"
#include "link/ui/port_history.h"
#include "link/ui/power_swith.h"
#include "link_recorder.h"
#include "panel/pc_setting_record.h"
#include "panel/selector_geometry.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/pc_com_set.h"
#include "panel/ui/pc_setting.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"
#include "pty_pair.h"
#include "scoped_env.h"
#include "scratch_dir.h"
#include "synthetic_events.h"
#include "varnel_simulator.h"
#include "volume_frames.h"
#include "x_facts.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/modalhook.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

using namespace varnel;
using varnel::test::ChooseMenuEntry;
using varnel::test::IsMenuEntryChecked;
using varnel::test::Press;
using varnel::test::PumpEvents;
using varnel::test::ScopedEnv;
using varnel::test::WaitFor;
using varnel::test::WithDialog;
using varnel::test::XGeometryOf;

namespace {

// The simulated amplifier, in this process; the program opens its device end.
class SimAmp {
public:
    explicit SimAmp(int meterRate = 0) : sim(Options(meterRate)) { started = sim.Start().Ok(); }
    std::string Port() const { return sim.SlavePath(); }

    // The volumes (hundredths of a dB) and mutes the PC has sent, oldest first.
    std::vector<int32_t> Volumes() const { return varnel::test::VolumesIn(sim.ReceivedFrames()); }
    std::vector<bool> Mutes() const {
        std::vector<bool> mutes;
        for (const auto& f : sim.ReceivedFrames()) {
            uint8_t on;
            if (f.size() > 1 && f[1] == cmd::Mute && DecodeArgument(f.data(), f.size(), &on))
                mutes.push_back(on != 0);
        }
        return mutes;
    }

    VarnelSimulator sim;
    bool started = false;

private:
    static SimulatorOptions Options(int meterRate) {
        SimulatorOptions o;
        o.meterRate = meterRate;
        return o;
    }
};

template <typename T> std::vector<T> After(const std::vector<T>& all, std::size_t mark) {
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
}

// The modal dialog the program opened, as the kind the test expects.
template <typename D> D* Shown(wxDialog* dialog) {
    auto* shown = dynamic_cast<D*>(dialog);
    EXPECT_NE(shown, nullptr) << "another dialog opened: " << dialog->GetTitle();
    return shown;
}

void Key(AmpFace* face, int code, bool shift = false) {
    varnel::test::SendKey(face->Canvas(), code, shift ? wxMOD_SHIFT : 0);
}

void Mouse(wxWindow* target, wxEventType type, wxPoint at, int rotation = 0, bool shift = false) {
    varnel::test::MouseState state;
    state.rotation = rotation;
    state.shift = shift;
    varnel::test::SendMouse(target, type, at, state);
}

class MainWindowPanels : public ::testing::Test {
protected:
    void TearDown() override {
        if (window)
            window->Destroy();
        PumpEvents(20);
    }

    // Starts the main window as the program does and waits for its first
    // two ticks.
    void Start(const AppOptions& options = {}) {
        window = VarnelApp::OpenMainWindow(*wxTheApp, options);
        ASSERT_TRUE(WaitFor([&] { return window->StartupDone(); }));
        Settle();
    }
    // Under a window manager a window moves a moment after it is told to,
    // and gets its frame (which its size includes) a moment after it shows:
    // the panels must have stood where they belong for a while.
    void Settle() {
        EXPECT_TRUE(WaitFor([&] { return window->PanelsInPlace(); }, 8000))
            << "the panels are not where they belong";
    }
    void StartLinkedTo(const std::string& port) {
        AppOptions options;
        options.port = port;
        Start(options);
        ASSERT_TRUE(WaitFor([&] { return window->Link().State() == LinkState::Linked; }));
    }
    bool Choose(const char* label) {
        return ChooseMenuEntry(window, window->GetPopupMenu(), label);
    }
    bool Checked(const char* label) { return IsMenuEntryChecked(window->GetPopupMenu(), label); }
    AmpFace* Face() { return window->FrontPanel(); }
    VolRoundDialog* Round() { return window->RoundVolumeWindow(); }
    VolSlideDialog* Slide() { return window->SlideVolumeWindow(); }

    varnel::test::ScratchDir config;
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.Path()};
    wxWeakRef<VarnelDialog> window;
};

} // namespace

TEST_F(MainWindowPanels, StartsWithTheFrontPanelAloneCentredAboveTheBottom) {
    Start();
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect face = XGeometryOf(Face());
    EXPECT_EQ(face.x, screen.x + (screen.width - face.width) / 2);
    EXPECT_EQ(face.y, screen.y + screen.height - face.height - screen.height / 8);
    EXPECT_TRUE(Face()->IsShown());
    for (wxWindow* closed : std::initializer_list<wxWindow*>{
             window->SelectorWindow(), window->LeftMeter(), window->RightMeter(), Round(), Slide()})
        EXPECT_FALSE(closed->IsShown()) << closed->GetName();
    EXPECT_EQ(XGeometryOf(window), face) << "the main window lies under the front panel";
    EXPECT_FALSE(wxWindow::FindWindowByName("ID_DLGPANEL", window)->IsShown());
    EXPECT_FALSE(window->LeftMeter()->Alarm());
    EXPECT_FALSE(Checked("Meter Panel"));
    EXPECT_FALSE(window->Link().IsPortOpen()) << "no port without settings or --port";
}

TEST_F(MainWindowPanels, EveryWindowCarriesTheApplicationIconInItsThreeSizes) {
    Start();
    int windows = 0;
    for (wxWindow* each : wxTopLevelWindows) {
        auto* topLevel = dynamic_cast<wxTopLevelWindow*>(each);
        if (!topLevel || topLevel->IsBeingDeleted())
            continue;
        ++windows;
        const wxIconBundle& icons = topLevel->GetIcons();
        ASSERT_EQ(icons.GetIconCount(), 3u) << topLevel->GetName();
        for (int size : {48, 128, 256}) {
            const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
            EXPECT_TRUE(icon.IsOk() && icon.GetWidth() == size)
                << topLevel->GetName() << " " << size;
        }
    }
    EXPECT_GE(windows, 2) << "the main window and the front panel at least";
}

TEST_F(MainWindowPanels, MenuOpensTheMetersAndTheSliderUnderTheFrontPanelOnTheScreen) {
    Start();
    const wxRect screen = wxDisplay(0u).GetGeometry();
    ASSERT_TRUE(Choose("Meter Panel"));
    ASSERT_TRUE(Choose("Slider Volume"));
    MeterDialog* left = window->LeftMeter();
    MeterDialog* right = window->RightMeter();
    ASSERT_TRUE(WaitFor([&] { return left->IsShown() && right->IsShown() && Slide()->IsShown(); }));
    Settle();
    const wxRect face = XGeometryOf(Face());
    // One row, from the front panel's left edge, under it.
    EXPECT_EQ(XGeometryOf(left).GetPosition(), wxPoint(face.x, face.GetBottom() + 1));
    EXPECT_EQ(XGeometryOf(right).GetPosition(),
              wxPoint(XGeometryOf(left).GetRight() + 1, face.GetBottom() + 1));
    EXPECT_EQ(XGeometryOf(Slide()).GetPosition(),
              wxPoint(XGeometryOf(right).GetRight() + 1, face.GetBottom() + 1));
    // The main window covers the group, and the group stays on the screen.
    const wxRect group = face.Union(XGeometryOf(left)).Union(XGeometryOf(Slide()));
    EXPECT_EQ(XGeometryOf(window), group);
    EXPECT_TRUE(screen.Contains(group)) << "moved up to stay on the screen";

    ASSERT_TRUE(Choose("Meter Panel"));
    EXPECT_FALSE(Checked("Meter Panel"));
    EXPECT_FALSE(left->IsShown());
    EXPECT_FALSE(right->IsShown());
    EXPECT_EQ(XGeometryOf(Slide()).GetPosition(), wxPoint(face.x, face.GetBottom() + 1))
        << "the row closes up";
}

// Where no docked panel covers the main window (beside a row narrower than
// the front panel, the picture's keyed corners) the desktop shows, not the
// window's red; with the credit roll the whole window shows.
TEST_F(MainWindowPanels, TheMainWindowShowsOnlyUnderItsDockedPanels) {
    Start();
    ASSERT_TRUE(Choose("Meter Panel"));
    Settle();
    const wxRect owner = XGeometryOf(window);
    const wxRect meters = XGeometryOf(window->LeftMeter()).Union(XGeometryOf(window->RightMeter()));
    ASSERT_GT(owner.GetRight(), meters.GetRight() + 20) << "a row narrower than the front panel";
    auto pixel = [&](wxPoint screen) {
        const wxImage shot = varnel::test::ScreenPixels(window, owner.width, owner.height);
        const wxPoint p = screen - owner.GetPosition();
        return wxColour(shot.GetRed(p.x, p.y), shot.GetGreen(p.x, p.y), shot.GetBlue(p.x, p.y));
    };
    const wxColour red(255, 0, 0);
    const wxPoint besideTheRow(meters.GetRight() + 10, meters.y + 50);
    const wxPoint keyedCorner = owner.GetPosition() + wxPoint(1, 1);
    EXPECT_TRUE(WaitFor([&] { return pixel(besideTheRow) != red && pixel(keyedCorner) != red; }));

    ASSERT_TRUE(Choose("Show Credit"));
    Settle();
    const wxRect credit = XGeometryOf(window);
    auto creditPixel = [&](wxPoint at) {
        const wxImage shot = varnel::test::ScreenPixels(window, credit.width, credit.height);
        return wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y),
                        shot.GetBlue(at.x, at.y));
    };
    EXPECT_TRUE(WaitFor([&] {
        return creditPixel({1, 3}) == creditPixel({60, 3});
    })) << "the corner the front panel's outline cut is back";
}

// The amp settings open from the menu; the tool panel's button that does the
// same is never shown to a user.
TEST_F(MainWindowPanels, AmpSettingFromTheMenuOpensTheAmpSettings) {
    Start();
    auto* setup = dynamic_cast<wxButton*>(wxWindow::FindWindowByName("ID_SETUPAMP", window));
    ASSERT_NE(setup, nullptr);
    EXPECT_FALSE(setup->IsShownOnScreen());
    const int before = varnel::test::LastModal().count;
    ASSERT_TRUE(Choose("Amp Setting"));
    EXPECT_EQ(varnel::test::LastModal().count, before + 1) << "the dialog ran";
    EXPECT_EQ(varnel::test::LastModal().title, kAmpSettingTitle);
}

TEST_F(MainWindowPanels, SetGainGoesToBothMeters) {
    Start();
    const struct {
        const char* label;
        int gain;
    } cases[] = {{"SetGain +40dB", 400}, {"SetGain +20dB", 200}, {"SetGain 0dB", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(Choose(c.label));
        EXPECT_EQ(window->Link().MeterGain(), c.gain);
        EXPECT_EQ(window->LeftMeter()->MeterGain(), c.gain);
        EXPECT_EQ(window->RightMeter()->MeterGain(), c.gain);
    }
}

TEST_F(MainWindowPanels, AKeyAndAWheelStepOnTheFrontPanelReachTheAmplifier) {
    SimAmp amp;
    ASSERT_TRUE(amp.started);
    StartLinkedTo(amp.Port());
    ASSERT_TRUE(WaitFor([&] { return Face()->Volume() == -3000; }))
        << "the amplifier's -30 dB is shown";

    // A real key press, once a click has given the panel the keyboard (the
    // power dialog that click opens is answered by the harness).
    Face()->Raise();
    wxUIActionSimulator user;
    user.MouseMove(Face()->Canvas()->ClientToScreen(wxPoint(500, 20)));
    user.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return Face()->State().hasFocus; }));
    const std::size_t mark = amp.Volumes().size();
    user.Char(WXK_UP);
    ASSERT_TRUE(WaitFor([&] { return amp.sim.VolumeMdb() == -29000; }));
    EXPECT_EQ(After(amp.Volumes(), mark), std::vector<int32_t>{-2900});

    // Shift doubles the wheel's step.
    Mouse(Face()->Canvas(), wxEVT_MOUSEWHEEL, {500, 100}, -120, true);
    ASSERT_TRUE(WaitFor([&] { return amp.sim.VolumeMdb() == -31000; }));
    EXPECT_EQ(After(amp.Volumes(), mark), (std::vector<int32_t>{-2900, -3100}));
}

TEST_F(MainWindowPanels, TheAmplifiersVolumeMovesEveryWindowAndIsNotSentBack) {
    SimAmp amp(20);
    ASSERT_TRUE(amp.started);
    StartLinkedTo(amp.Port());
    ASSERT_TRUE(Choose("Slider Volume"));
    ASSERT_TRUE(Choose("Round Volume"));
    ASSERT_TRUE(WaitFor([&] { return Round()->IsShown() && Slide()->IsShown(); }));

    const std::size_t mark = amp.Volumes().size();
    amp.sim.TurnKnob(-20000);
    ASSERT_TRUE(WaitFor([&] { return Face()->Volume() == -2000; }));
    EXPECT_EQ(Round()->Volume(), -2000);
    EXPECT_EQ(Round()->Spin()->GetValue(), -2000);
    EXPECT_EQ(Round()->ValueBox()->GetValue(), "-20.00");
    for (Channel c : {Channel::Left, Channel::Right}) {
        EXPECT_EQ(Slide()->Controls(c).slider->GetValue(), -2000);
        EXPECT_EQ(Slide()->Controls(c).value->GetValue(), "-20.00");
    }
    EXPECT_EQ(Slide()->LeftVolume(), -2000);
    // The next thing sent is the user's own step: nothing echoed before it,
    // though every window shows the amplifier's value meanwhile.
    Key(Face(), 'u');
    ASSERT_TRUE(WaitFor([&] { return amp.sim.VolumeMdb() == -19000; }));
    EXPECT_EQ(After(amp.Volumes(), mark), std::vector<int32_t>{-1900});
    EXPECT_TRUE(WaitFor([&] {
        return Round()->Volume() == -1900 && Slide()->RightVolume() == -1900;
    })) << "the other windows follow the front panel";

    // The simulator's meter frames move both needles.
    ASSERT_TRUE(WaitFor([&] {
        return window->LeftMeter()->Needles().vuLevel >= -600 &&
               window->RightMeter()->Needles().vuLevel >= -600;
    }));
}

TEST_F(MainWindowPanels, MuteByKeyByTheRoundWindowAndFromTheAmplifier) {
    SimAmp amp;
    ASSERT_TRUE(amp.started);
    StartLinkedTo(amp.Port());
    ASSERT_TRUE(Choose("Slider Volume"));
    ASSERT_TRUE(Choose("Round Volume"));

    Key(Face(), 'm');
    ASSERT_TRUE(WaitFor([&] { return amp.sim.Muted(); }));
    EXPECT_TRUE(WaitFor([&] { return Round()->Muted() && Slide()->Muted(); }));
    EXPECT_EQ(Round()->MuteButton()->GetBackgroundColour(), wxColour(255, 64, 64));

    Press(Round()->MuteButton());
    ASSERT_TRUE(WaitFor([&] { return !amp.sim.Muted(); }));
    EXPECT_FALSE(Face()->Muted());
    EXPECT_FALSE(Slide()->Muted());

    const std::size_t mark = amp.Mutes().size();
    amp.sim.PressMute(true);
    ASSERT_TRUE(WaitFor([&] { return Face()->Muted() && Round()->Muted() && Slide()->Muted(); }));
    Key(Face(), 'm');
    ASSERT_TRUE(WaitFor([&] { return !amp.sim.Muted(); }));
    EXPECT_EQ(After(amp.Mutes(), mark), std::vector<bool>{false}) << "the device's mute not echoed";
}

// Exact meter frames from a line the test plays the amplifier on.
TEST_F(MainWindowPanels, MetersTakeTheLevelsOfTheMeterFramesWithTheGain) {
    varnel::test::PtyPair amp;
    AppOptions options;
    options.port = amp.SlavePath();
    Start(options);
    ASSERT_FALSE(amp.Read(3, 2000).empty()) << "the status request";
    uint8_t frame[kFrameCapacity];
    const std::size_t statusLength =
        BuildStatusFrame(frame, kStatusFrameMinLength, -30000, false, 1);
    amp.Write({frame, frame + statusLength});
    ASSERT_TRUE(WaitFor([&] { return window->Link().State() == LinkState::Linked; }));
    ASSERT_TRUE(Choose("Meter Panel"));

    MeterReadings zeroDb{kMeterZeroReading, kMeterZeroReading, kMeterZeroReading,
                         kMeterZeroReading};
    const std::size_t meterLength = BuildMeterFrame(frame, zeroDb);
    MeterDialog* meters[] = {window->LeftMeter(), window->RightMeter()};
    amp.Write({frame, frame + meterLength});
    // First frame at 0 dB and gain 0: the VU average is a tenth of the way.
    ASSERT_TRUE(WaitFor([&] { return meters[1]->Needles().vuLevel == -540; }));
    for (MeterDialog* m : meters) {
        SCOPED_TRACE(m->ChannelName().utf8_string());
        EXPECT_EQ(m->Needles().vuLevel, -540);
        EXPECT_EQ(m->Needles().peakLevel, 0);
    }
    // With +20 dB the same reading sits at the top of the scale.
    ASSERT_TRUE(Choose("SetGain +20dB"));
    amp.Write({frame, frame + meterLength});
    ASSERT_TRUE(WaitFor([&] { return meters[1]->Needles().vuLevel == -466; }));
    for (MeterDialog* m : meters) {
        SCOPED_TRACE(m->ChannelName().utf8_string());
        EXPECT_EQ(m->Needles().vuLevel, -466);
        EXPECT_EQ(m->Needles().peakLevel, 200);
        EXPECT_EQ(m->MeterGain(), 200);
    }
}

TEST_F(MainWindowPanels, ThePowerDialogFromTheFrontPanelOpensAndClosesWithRecovery) {
    SimAmp amp;
    ASSERT_TRUE(amp.started);
    Start();
    struct Seen {
        bool openRecovers = false, closeStops = false, reopenRecovers = false;
    } seen;
    // A press anywhere on the front panel opens it.
    WithDialog(
        [&] {
            Mouse(Face()->Canvas(), wxEVT_LEFT_DOWN, {102, 141});
        },
        [&](wxDialog* d) {
            auto* power = Shown<PowerSwith>(d);
            ASSERT_NE(power, nullptr);
            power->PortChoice()->Append(amp.Port());
            power->PortChoice()->SetStringSelection(amp.Port());
            Press(power->OpenButton());
            seen.openRecovers = window->Link().IsPortOpen() && window->Link().AutoRecovery();
            Press(power->CloseButton());
            seen.closeStops = !window->Link().IsPortOpen() && !window->Link().AutoRecovery();
            Press(power->OpenButton());
            seen.reopenRecovers = window->Link().IsPortOpen() && window->Link().AutoRecovery();
            Press(power->CancelButton());
        });
    EXPECT_TRUE(seen.openRecovers);
    EXPECT_TRUE(seen.closeStops);
    EXPECT_TRUE(seen.reopenRecovers);
    ASSERT_TRUE(WaitFor([&] { return window->Link().State() == LinkState::Linked; }))
        << "the link comes up with the dialog closed";
    EXPECT_TRUE(window) << "CLOSE WINDOW leaves the program running";
}

TEST_F(MainWindowPanels, ExitInThePowerDialogClosesTheMainWindow) {
    Start();
    WithDialog(
        [&] {
            Mouse(Face()->Canvas(), wxEVT_LEFT_DOWN, {500, 100});
        },
        [&](wxDialog* d) {
            auto* power = Shown<PowerSwith>(d);
            ASSERT_NE(power, nullptr);
            Press(power->ExitButton());
        });
    EXPECT_TRUE(WaitFor([&] { return !window; }));
}

TEST_F(MainWindowPanels, WriteInThePowerDialogClosesItAndStartsTheFirmwareUpdate) {
    Start();
    bool enabled = false, stillShown = true;
    int boxes = 0;
    WithDialog(
        [&] {
            Mouse(Face()->Canvas(), wxEVT_LEFT_DOWN, {500, 100});
        },
        [&](wxDialog* d) {
            boxes = varnel::test::LastModal().count;
            auto* power = Shown<PowerSwith>(d);
            ASSERT_NE(power, nullptr);
            enabled = power->WriteButton()->IsEnabled();
            Press(power->WriteButton());
            stillShown = power->IsShown();
        });
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(stillShown) << "the dialog goes first";
    // Without a link the update says so, as the menu's "FPGA Update" does.
    ASSERT_TRUE(WaitFor([&] { return varnel::test::LastModal().count == boxes + 1; }));
    EXPECT_EQ(varnel::test::LastModal().title, "Not Connected to Varnel.");
}

TEST_F(MainWindowPanels, DraggingAPanelOffUndocksItAndBackOverTheMainWindowDocksIt) {
    Start();
    ASSERT_TRUE(Choose("Meter Panel"));
    ASSERT_TRUE(Choose("Input Selector"));
    SelectorDialog* selector = window->SelectorWindow();
    MeterDialog* left = window->LeftMeter();
    ASSERT_TRUE(WaitFor([&] { return selector->IsShownOnScreen() && left->IsShownOnScreen(); }));
    Settle();
    const DlgManager& panels = window->PanelManager();
    // The selector shows each panel's state in a lamp: light blue docked,
    // light red undocked. Counted over the whole picture, so neither the
    // lamp's place nor its colour is taken from the code under test.
    struct Lamps {
        int docked = 0;
        int undocked = 0;
    };
    auto lamps = [&] {
        wxBitmap bitmap(selector->GetClientSize());
        {
            wxMemoryDC dc(bitmap);
            selector->Render(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        Lamps out;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
                out.docked += c == wxColour(192, 192, 255);
                out.undocked += c == wxColour(255, 192, 192);
            }
        return out;
    };
    const Lamps before = lamps();
    EXPECT_EQ(before.undocked, 0);
    EXPECT_GT(before.docked, 0);

    // Off the main window, above it: undocked and left where dropped.
    const wxRect owner = XGeometryOf(window);
    const wxPoint grip(30, 30); // from the meter's corner
    const wxPoint dropAt(XGeometryOf(left).GetPosition().x, owner.y - left->GetSize().y - 10);
    ASSERT_GT(dropAt.y, 0);
    varnel::test::DragWithPointer(XGeometryOf(left).GetPosition() + grip,
                                  dropAt - XGeometryOf(left).GetPosition());
    ASSERT_TRUE(WaitFor([&] { return !panels.IsDocked(2); }));
    Settle();
    EXPECT_EQ(XGeometryOf(left).GetPosition(), dropAt);
    const Lamps undocked = lamps();
    EXPECT_GT(undocked.undocked, 100) << "one lamp turned red";
    EXPECT_EQ(undocked.docked + undocked.undocked, before.docked);
    EXPECT_FALSE(XGeometryOf(window).Intersects(XGeometryOf(left)))
        << "the main window no longer reaches it";

    // Dropped over the main window: docked again, the lamp blue. (Pressed
    // away from where the last drag let go, which would be a double click.)
    const wxPoint from = XGeometryOf(left).GetPosition() + grip + wxPoint(40, 40);
    const wxPoint over = XGeometryOf(Face()).GetPosition() + wxPoint(500, 100);
    varnel::test::DragWithPointer(from, over - from);
    ASSERT_TRUE(WaitFor([&] { return panels.IsDocked(2); }));
    EXPECT_EQ(lamps().docked, before.docked);
    EXPECT_EQ(lamps().undocked, 0);
    EXPECT_TRUE(WaitFor([&] {
        return XGeometryOf(left).GetPosition().y > XGeometryOf(Face()).GetBottom();
    })) << "back in the row under the front panel";
}

TEST_F(MainWindowPanels, TheCreditRollDragsTheMainWindowWithThePointerUntilTheRelease) {
    Start();
    ASSERT_TRUE(Choose("Show Credit"));
    Settle();
    const wxRect before = XGeometryOf(window);
    const wxPoint grip = before.GetPosition() + wxPoint(before.width / 2, before.height / 2);
    varnel::test::DragWithPointer(grip, wxPoint(60, 40));
    const wxPoint expected = before.GetPosition() + wxPoint(60, 40);
    EXPECT_TRUE(WaitFor([&] { return XGeometryOf(window).GetPosition() == expected; }))
        << "at " << XGeometryOf(window).x << "," << XGeometryOf(window).y;
    EXPECT_TRUE(WaitFor([&] { return !wxWindow::GetCapture(); })) << "released with the button";
    // Let go, the pointer moves on alone and the window stays the user's.
    wxUIActionSimulator().MouseMove(grip + wxPoint(200, 100));
    PumpEvents(20);
    Settle();
    EXPECT_EQ(XGeometryOf(window).GetPosition(), expected);
}

TEST_F(MainWindowPanels, PcSettingsSurviveARestartAndOpenTheDefaultPort) {
    SimAmp amp;
    ASSERT_TRUE(amp.started);
    Start();
    ASSERT_TRUE(Choose("CommHistory"));
    // Up where the window manager puts it, as a user sees it before the next
    // pick (hidden sooner, the toolkit would show it again once it heard it
    // was mapped).
    ASSERT_TRUE(varnel::test::WaitMapped(window->Monitor()));
    ASSERT_TRUE(varnel::test::WaitStill(window->Monitor()));
    bool monitorHidden = false;
    WithDialog([&] { ASSERT_TRUE(Choose("PC Setting")); },
               [&](wxDialog* d) {
                   auto* settings = Shown<PcSetting>(d);
                   ASSERT_NE(settings, nullptr);
                   monitorHidden = !window->Monitor()->IsShown();
                   PcComSet* page = settings->ComPage();
                   for (wxCheckBox* box :
                        {page->DefaultPortBox(), page->AutoRecoveryBox(), page->AutoCloseBox()})
                       varnel::test::SetCheck(box, true);
                   page->PortCombo()->SetValue(amp.Port()); // typed, as a path
                   settings->CloseKeeping();
               });
    EXPECT_TRUE(monitorHidden) << "the monitor rests while the dialog is up";
    EXPECT_TRUE(window->Monitor()->IsShown());
    EXPECT_TRUE(Checked("CommHistory"));
    EXPECT_TRUE(config.Exists("varnel/pc-settings.conf"));
    EXPECT_FALSE(window->Link().IsPortOpen()) << "the default port is for the next start";

    window->Close();
    ASSERT_TRUE(WaitFor([&] { return !window; }));
    Start();
    const PcComSettings& kept = window->PcSettings().communication;
    EXPECT_TRUE(kept.defaultPortEnabled);
    EXPECT_EQ(kept.defaultPort, amp.Port());
    EXPECT_TRUE(kept.autoClose);
    EXPECT_TRUE(window->Link().IsPortOpen());
    EXPECT_EQ(window->Link().PortName(), amp.Port());
    EXPECT_TRUE(window->Link().AutoRecovery()) << "as Auto Recovery says";
    EXPECT_TRUE(WaitFor([&] { return window->Link().State() == LinkState::Linked; }));

    // --port wins over the stored default.
    window->Close();
    ASSERT_TRUE(WaitFor([&] { return !window; }));
    varnel::test::PtyPair other;
    AppOptions options;
    options.port = other.SlavePath();
    Start(options);
    EXPECT_EQ(window->Link().PortName(), other.SlavePath());
    EXPECT_TRUE(window->Link().IsPortOpen());
}

TEST_F(MainWindowPanels, AutoCloseRestsThePortWhileMinimised) {
    PcSettingRecord stored;
    stored.communication.autoClose = true;
    ASSERT_TRUE(SavePcSettings(DefaultPcSettingFile(), stored).Ok());
    SimAmp amp;
    ASSERT_TRUE(amp.started);
    StartLinkedTo(amp.Port());
    ASSERT_TRUE(window->Link().AutoRecovery());

    // Minimised as a task bar does it, through the window manager, which
    // tells the toolkit the window's new state.
    if (!varnel::test::UnderWindowManager())
        GTEST_SKIP() << "only a window manager minimises a window; this check runs in the "
                        "suite under openbox";
    window->Iconize(true);
    ASSERT_TRUE(WaitFor([&] { return window->IsIconized(); }))
        << "the window manager did not minimise the window";
    EXPECT_TRUE(WaitFor([&] { return !window->Link().IsPortOpen(); }));
    EXPECT_FALSE(window->Link().AutoRecovery()) << "or recovery would reopen it";
    EXPECT_TRUE(WaitFor([&] { return !amp.sim.ClientPresent(); }));

    window->Iconize(false);
    ASSERT_TRUE(WaitFor([&] { return !window->IsIconized(); }))
        << "the window manager did not restore the window";
    EXPECT_TRUE(WaitFor([&] { return window->Link().IsPortOpen(); }));
    EXPECT_EQ(window->Link().PortName(), amp.Port());
    EXPECT_TRUE(window->Link().AutoRecovery());
    EXPECT_TRUE(WaitFor([&] { return window->Link().State() == LinkState::Linked; }));
}

// ---------------------------------------------------------------------------
// The program itself: "EXIT Appl." ends it with status 0. It runs as a child
// process on this X server; the test finds its windows by their process id
// and clicks them with the server's pointer.

namespace {

// The shown top-level windows of process `pid`, in screen pixels.
std::vector<wxRect> WindowsOf(pid_t pid) {
    std::vector<wxRect> found;
    for (const varnel::test::ProcessWindow& w : varnel::test::WindowsOfProcess(pid))
        if (w.viewable)
            found.push_back(w.area);
    return found;
}

// A click on another program's window: nothing of it reaches this one.
void ClickOtherProgramAt(wxPoint screen) {
    wxUIActionSimulator pointer;
    pointer.MouseMove(screen);
    PumpEvents(50);
    pointer.MouseClick();
}

// Where "EXIT Appl." sits in the power dialog, from the dialog's corner:
// the same dialog built here has the same layout (the button is the first
// of the bottom row whatever the port list holds).
wxPoint ExitButtonOffset() {
    PortManager ports;
    varnel::test::LinkRecorder recorder;
    LinkSession link(ports, recorder);
    auto* dialog = new PowerSwith(nullptr, link);
    dialog->Show();
    WaitFor([&] { return dialog->IsShownOnScreen(); });
    varnel::test::WaitStill(dialog);
    const wxRect exit = dialog->ExitButton()->GetScreenRect();
    // From the client area's corner, which is what the other program's
    // window is found by (a window manager's title bar lies outside it).
    const wxPoint offset =
        exit.GetPosition() + exit.GetSize() / 2 - dialog->ClientToScreen(wxPoint(0, 0));
    dialog->Destroy();
    return offset;
}

} // namespace

TEST(VarnelProgramWindows, ExitApplInThePowerDialogEndsTheProgramWithStatusZero) {
    varnel::test::ScratchDir config;
    SimAmp amp;
    ASSERT_TRUE(amp.started);
    const wxPoint exitOffset = ExitButtonOffset();

    const std::string program = VARNEL_BINARY_DIR "/varnel";
    const std::string port = amp.Port();
    ScopedEnv configHome("XDG_CONFIG_HOME", config.Path());
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--port"),
                    const_cast<char*>(port.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0) << program;
    int status = -1;
    bool reaped = false;
    auto exited = [&] { return reaped || (reaped = waitpid(pid, &status, WNOHANG) == pid); };
    // Whatever fails below, the program must not outlive the test: it would
    // keep its port locked and the test's output open for every test after.
    struct KillOnExit {
        pid_t pid;
        const bool& reaped;
        ~KillOnExit() {
            if (!reaped) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } killOnExit{pid, reaped};

    // The front panel: the program's only window as large as its picture.
    auto findFace = [&] {
        wxRect face;
        for (const wxRect& r : WindowsOf(pid))
            if (r.width == 1000 && r.height == 200)
                face = r;
        return face;
    };
    ASSERT_TRUE(WaitFor([&] { return !findFace().IsEmpty() || exited(); }, 20000));
    ASSERT_FALSE(findFace().IsEmpty()) << "the program showed no front panel";
    std::vector<wxRect> before = WindowsOf(pid);

    // A program still starting (slower under the sanitizers) may not take the
    // first click yet, and places its front panel only once it is shown: find
    // the panel afresh and click its power switch again until the dialog shows.
    wxRect dialog;
    for (int attempt = 0; attempt < 5 && dialog.IsEmpty(); ++attempt) {
        ClickOtherProgramAt(findFace().GetPosition() + wxPoint(102, 141));
        WaitFor(
            [&] {
                for (const wxRect& r : WindowsOf(pid))
                    if (std::find(before.begin(), before.end(), r) == before.end() &&
                        r.GetSize() != wxSize(1000, 200))
                        dialog = r;
                return !dialog.IsEmpty();
            },
            2000);
    }
    ASSERT_FALSE(dialog.IsEmpty()) << "no power dialog";
    // The dialog, too, may be placed after it first shows: aim at where it is.
    for (int attempt = 0; attempt < 5 && !exited(); ++attempt) {
        for (const wxRect& r : WindowsOf(pid))
            if (r.GetSize() == dialog.GetSize())
                dialog = r;
        ClickOtherProgramAt(dialog.GetPosition() + exitOffset);
        WaitFor(exited, 2000);
    }
    ASSERT_TRUE(exited()) << "the program is still running";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
