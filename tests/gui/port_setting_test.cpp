// The port settings dialog, driven as a user would, against pseudo-terminals
// and the simulated amplifier; the link is observed through the session.
#include "amp_setting_test_support.h"
#include "gui_test.h"
#include "link/link_session.h"
#include "link/port_setting_logic.h"
#include "link/ui/port_setting.h"
#include "link_recorder.h"
#include "pty_pair.h"
#include "scratch_dir.h"
#include "varnel_simulator.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

using namespace varnel;
using varnel::test::Choose;
using varnel::test::LinkRecorder;
using varnel::test::Press;
using varnel::test::PtyPair;
using varnel::test::PumpEvents;
using varnel::test::WaitFor;

namespace {

// Holds a pseudo-terminal as the port, a session on it and the dialog under test. The session
// keeps references to the port manager and the recorder, so it is declared after them, and is
// therefore destroyed before them. The dialog works on the session and is destroyed first of all,
// in TearDown.
class PortSettingTest : public ::testing::Test {
protected:
    // The name is added before a dialog exists, so that its first listing can already offer the
    // port.
    void SetUp() override { ports.AddExtraPortName(pty.SlavePath()); }
    void TearDown() override {
        // Null when a test never showed the dialog or has destroyed it itself. A test that calls
        // Destroy must therefore also reset the pointer, or the window would be destroyed twice.
        if (dialog)
            dialog->Destroy();
        (void)link.ClosePort();
    }

    // Shown without a modal loop so the test can drive it; showing sends the
    // dialog its initialisation as ShowModal would.
    void ShowDialog() {
        // The ports are listed at this point, so extra names have to be added before it, or
        // Refresh pressed afterwards.
        dialog = new PortSetting(nullptr, link);
        dialog->Show();
        ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
    }
    // Gives wxNOT_FOUND for a name that is not listed. Tests check for that before they pass the
    // result to Choose. The index is looked up afresh on each call, as a new listing can shift it.
    int IndexOf(const std::string& name) const { return dialog->PortChoice()->FindString(name); }
    int PtyIndex() const { return IndexOf(pty.SlavePath()); }
    std::string Result() const { return dialog->ResultBox()->GetValue().utf8_string(); }
    // Both buttons are checked together, since for an open port Close alone may be pressed, and
    // for a closed one Open alone.
    void ExpectButtons(bool open, bool close) {
        EXPECT_EQ(dialog->OpenButton()->IsEnabled(), open);
        EXPECT_EQ(dialog->CloseButton()->IsEnabled(), close);
    }
    // Moves the session on by hand, so a wait counted in ticks passes at once and does not depend
    // on the clock.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            link.Tick();
    }

    PtyPair pty;
    PortManager ports;
    LinkRecorder recorder;
    LinkSession link{ports, recorder};
    PortSetting* dialog = nullptr;
};

} // namespace

TEST_F(PortSettingTest, StartsAt115200WithThePortsThatOpen) {
    ShowDialog();
    wxChoice* speeds = dialog->SpeedChoice();
    ASSERT_EQ(speeds->GetCount(), 6u);
    // The numbers are padded with spaces to eight characters, so 9,600 gets three and 115,200 gets
    // one. Comparisons with these labels need the spaces too.
    EXPECT_EQ(speeds->GetString(0), "   9,600 baud");
    EXPECT_EQ(speeds->GetStringSelection(), " 115,200 baud");
    EXPECT_NE(PtyIndex(), wxNOT_FOUND) << "the test's port is offered";
    // The dialog keeps its own index beside the control's selection, and the two have to agree
    // from the start.
    EXPECT_EQ(dialog->PortChoice()->GetSelection(), dialog->SelectedPortIndex());
    ExpectButtons(true, false);
    for (const char* name : {"ID_PANEL1", "ID_PANEL2", "ID_STATICTEXT1", "ID_REFRESHLIST",
                             "ID_PORTNAME", "ID_BAUDRATE", "ID_OPENCMND", "ID_CLOSECMND",
                             "ID_TESTPANEL", "ID_READROM", "ID_COMMANDRESULT"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(wxWindow::FindWindowByName(name, dialog), nullptr);
    }
}

TEST_F(PortSettingTest, OpensAndClosesTheLinkPortWithResultLines) {
    ShowDialog();
    // Entry 0 is 9,600 baud, not the speed the dialog starts with, so the open below proves that
    // the choice is used.
    Choose(dialog->SpeedChoice(), 0);
    ASSERT_NE(PtyIndex(), wxNOT_FOUND);
    Choose(dialog->PortChoice(), PtyIndex());

    Press(dialog->OpenButton());
    ASSERT_TRUE(link.IsPortOpen()) << Result();
    EXPECT_EQ(link.PortSpeed(), 9600);
    EXPECT_EQ(Result(), "OPEN:SUCCESS " + pty.SlavePath() + " / 9,600\n");
    ExpectButtons(false, true);
    // The port really is the link: its status request reaches the device side.
    link.Tick();
    EXPECT_EQ(pty.Read(3, 1000), std::vector<uint8_t>({3, '2', 1}));

    Press(dialog->CloseButton());
    EXPECT_FALSE(link.IsPortOpen());
    // Closed, the dialog offers Open only: no user can close twice.
    ExpectButtons(true, false);
    // The box keeps the earlier line and adds the new one below it.
    EXPECT_EQ(Result(), "OPEN:SUCCESS " + pty.SlavePath() + " / 9,600\nCLOSE:SUCCESS\n");
}

TEST_F(PortSettingTest, CloseKeepsThePortClosedAndOpenKeepsItOpen) {
    // As after `--port` or `--demo`: open, with automatic recovery.
    link.SetAutoRecovery(true);
    ASSERT_TRUE(link.OpenPort(pty.SlavePath(), 115200).Ok());
    ShowDialog();
    Press(dialog->CloseButton());
    // Closing through the dialog also turns recovery off. Without that, the session would open the
    // port again after its waiting time, against the user's wish.
    EXPECT_FALSE(link.AutoRecovery());
    // More than twice the wait: the last part of this test shows that kReopenTicks + 1 ticks are
    // enough for a reopening.
    Ticks(2 * LinkSession::kReopenTicks + 2);
    EXPECT_FALSE(link.IsPortOpen()) << "recovery reopened a port closed by hand";
    EXPECT_FALSE(recorder.Saw("M:TRY:PORT_REOPEN"));

    Press(dialog->OpenButton());
    // Opening through the dialog turns recovery on again, so a port lost later comes back by
    // itself.
    EXPECT_TRUE(link.AutoRecovery());
    ASSERT_TRUE(link.IsPortOpen()) << Result();
    (void)link.ClosePort(); // as a silence would
    // The port was closed on the session and not with the button, so recovery is still on and has
    // to bring it back within this wait.
    Ticks(LinkSession::kReopenTicks + 1);
    EXPECT_TRUE(link.IsPortOpen()) << "a port opened here is kept open";
}

TEST_F(PortSettingTest, ButtonsFollowThePortsRealState) {
    ASSERT_TRUE(link.OpenPort(pty.SlavePath(), 115200).Ok());
    ShowDialog();
    ExpectButtons(false, true);
    (void)link.ClosePort(); // the link closes behind the dialog's back
    // The dialog is not told of the change and has to notice it from the session's state. That can
    // take a moment, so the test waits for one button and then checks both.
    EXPECT_TRUE(WaitFor([&] { return dialog->OpenButton()->IsEnabled(); }));
    ExpectButtons(true, false);
    ASSERT_TRUE(link.OpenPort(pty.SlavePath(), 115200).Ok());
    EXPECT_TRUE(WaitFor([&] { return dialog->CloseButton()->IsEnabled(); }));
    ExpectButtons(false, true);
}

TEST_F(PortSettingTest, ChoicesSnapBackWhileOpenAndFollowWhileClosed) {
    PtyPair second;
    // Added before the dialog is shown, so that both ports are in the first listing and there is
    // another one to choose.
    ports.AddExtraPortName(second.SlavePath());
    ShowDialog();
    Choose(dialog->PortChoice(), PtyIndex());
    Press(dialog->OpenButton());
    ASSERT_TRUE(link.IsPortOpen()) << Result();

    const int secondIndex = IndexOf(second.SlavePath());
    ASSERT_NE(secondIndex, wxNOT_FOUND);
    Choose(dialog->SpeedChoice(), 1);
    // Entry 4 is 115,200 baud, the speed the port was opened with. The control goes back to it,
    // and the dialog's own index must not have taken the refused choice either.
    EXPECT_EQ(dialog->SpeedChoice()->GetSelection(), 4);
    EXPECT_EQ(dialog->SelectedSpeedIndex(), 4);
    Choose(dialog->PortChoice(), secondIndex);
    EXPECT_EQ(dialog->PortChoice()->GetSelection(), PtyIndex());

    Press(dialog->CloseButton());
    // The same choices as before, now with the port closed, have to stay.
    Choose(dialog->SpeedChoice(), 1);
    EXPECT_EQ(dialog->SpeedChoice()->GetSelection(), 1);
    EXPECT_EQ(dialog->SelectedSpeedIndex(), 1);
    Choose(dialog->PortChoice(), secondIndex);
    EXPECT_EQ(dialog->SelectedPortIndex(), secondIndex);
}

TEST_F(PortSettingTest, OpenLinkIsListedSelectedAtItsOwnSpeed) {
    struct Case {
        int baud;
        const char* label;
    };
    // 115,200 is also the dialog's own starting speed, so that case alone would prove little. The
    // other two show that the speed is taken from the open link.
    for (const Case& c : {Case{115200, " 115,200 baud"}, Case{9600, "   9,600 baud"},
                          Case{57600, "  57,600 baud"}}) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(link.OpenPort(pty.SlavePath(), c.baud).Ok());
        ShowDialog();
        // A probe of the held port would fail, so it is only there if listed as the link.
        ASSERT_NE(PtyIndex(), wxNOT_FOUND);
        EXPECT_EQ(dialog->PortChoice()->GetSelection(), PtyIndex());
        EXPECT_EQ(dialog->SpeedChoice()->GetStringSelection(), c.label);
        EXPECT_EQ(dialog->SelectedSpeedIndex(), dialog->SpeedChoice()->GetSelection());
        ExpectButtons(false, true);
        dialog->Destroy();
        // Reset so that the next case builds a new dialog and TearDown does not destroy this one
        // again.
        dialog = nullptr;
    }
}

TEST_F(PortSettingTest, FailedOpenSaysWhyAndLeavesTheLinkClosed) {
    ShowDialog();
    Choose(dialog->PortChoice(), PtyIndex());
    // Someone else takes the port between the listing and the click.
    SerialPort other;
    // Has to come after the dialog has listed the ports: a port that is already held would not
    // have been offered at all.
    ASSERT_TRUE(other.Open(pty.SlavePath(), 115200));
    Press(dialog->OpenButton());
    EXPECT_FALSE(link.IsPortOpen());
    const std::string result = Result();
    // The heading has to open the box, and the reason follows on the next line.
    EXPECT_EQ(result.rfind("OPEN:FAILED\n", 0), 0u) << result;
    EXPECT_NE(result.find(pty.SlavePath()), std::string::npos) << "the reason names the port";
    ExpectButtons(true, false);
    other.Close();
}

TEST_F(PortSettingTest, PortsThatCannotBeOpenedAreNamedWithTheReason) {
    test::ScratchDir dir;
    dir.Write("notatty", "x");
    const std::string file = dir.File("notatty");
    const std::string fifo = dir.File("fifo");
    // Opening a FIFO for reading or writing alone normally waits for the other end. Nobody opens
    // it here, so a listing that simply opened each name could hang on this one.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ports.AddExtraPortName(file);
    ports.AddExtraPortName(fifo);
    // A name with nothing behind it is left out without a word, unlike the two above, which exist
    // but are no serial devices.
    ports.AddExtraPortName(dir.File("missing"));
    ShowDialog();
    EXPECT_EQ(IndexOf(file), wxNOT_FOUND);
    EXPECT_NE(PtyIndex(), wxNOT_FOUND);
    const std::string result = Result();
    for (const std::string& path : {file, fifo}) {
        SCOPED_TRACE(path);
        // Each refused name gives two lines, a heading with the path and then the reason, which
        // names the path again.
        const std::string lines =
            "LIST:CANNOT OPEN " + path + "\n" + path + " is not a serial device.\n";
        EXPECT_NE(result.find(lines), std::string::npos) << result;
    }
    EXPECT_EQ(result.find("missing"), std::string::npos) << "what is not there is not a port";
}

TEST_F(PortSettingTest, RefreshFindsANewPortAndDropsAGoneOne) {
    ShowDialog();
    // Held by pointer so that the test can end this pair early. The path is copied first, since it
    // is still needed after the pair is gone.
    auto late = std::make_unique<PtyPair>();
    const std::string latePath = late->SlavePath();
    ports.AddExtraPortName(latePath);
    EXPECT_EQ(IndexOf(latePath), wxNOT_FOUND);
    Press(dialog->RefreshButton());
    EXPECT_NE(IndexOf(latePath), wxNOT_FOUND);
    // Refreshing builds the list anew, so the control and the dialog's own index have to be
    // brought into line again.
    EXPECT_EQ(dialog->PortChoice()->GetSelection(), dialog->SelectedPortIndex());

    late.reset(); // the device side goes away: the name no longer opens
    Press(dialog->RefreshButton());
    EXPECT_EQ(IndexOf(latePath), wxNOT_FOUND);
}

// In both languages: the Japanese labels and tool tips are those the dialog
// was first written with, and no control is cut in either.
TEST_F(PortSettingTest, NoControlIsSmallerThanWhatItShows) {
    struct Language {
        UiLanguage language;
        const char* suffix; // of the screenshot's name
        const char* label;
        const char* portTip;
    };
    const Language languages[] = {
        {UiLanguage::English, "", "Port",
         "Choose the port.\nIt cannot be changed\nwhile the port is open."},
        {UiLanguage::Japanese, "_ja", "通信ポート",
         "通信ポートを選んでください。\nすでにオープンしているときは、\n変更できません。"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(UiLanguageKey(l.language));
        // Has to be set before the dialog is made, because the labels and tips are fetched in the
        // language in force then. It lasts for one pass of the loop.
        varnel::test::ScopedLanguage speaking(l.language);
        // The port is opened first so that the dialog comes up with Close enabled, which is
        // pressed further down.
        ASSERT_TRUE(link.OpenPort(pty.SlavePath(), 115200).Ok());
        ShowDialog();
        // Lets the layout settle before sizes are read.
        PumpEvents(100);
        auto* label =
            dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("ID_STATICTEXT1", dialog));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel().utf8_string(), l.label);
        EXPECT_EQ(dialog->PortChoice()->GetToolTipText().utf8_string(), l.portTip);
        // The helper returns a text, so an empty one means no control is cut, and a failure prints
        // what it found.
        EXPECT_EQ(varnel::test::ClippedControls(dialog), "");
        wxWindow* controls[] = {dialog->RefreshButton(), dialog->PortChoice(),
                                dialog->SpeedChoice(),   dialog->OpenButton(),
                                dialog->CloseButton(),   dialog->TestButton()};
        for (wxWindow* w : controls) {
            SCOPED_TRACE(w->GetName().utf8_string());
            const wxSize best = w->GetBestSize();
            EXPECT_GE(w->GetSize().x, best.x);
            EXPECT_GE(w->GetSize().y, best.y);
        }
        // The sizes the dialog was drawn with elsewhere are kept as the least.
        EXPECT_GE(dialog->PortChoice()->GetSize().x, 81);
        EXPECT_GE(dialog->SpeedChoice()->GetSize().x, 100);
        EXPECT_GE(dialog->ResultBox()->GetSize().x, 480);
        for (wxChoice* choice : {dialog->PortChoice(), dialog->SpeedChoice()}) {
            for (unsigned i = 0; i < choice->GetCount(); ++i) {
                SCOPED_TRACE(choice->GetString(i).utf8_string());
                // Strictly wider than the text, since the control also needs room for its border
                // and arrow.
                EXPECT_GT(choice->GetSize().x, choice->GetTextExtent(choice->GetString(i)).x);
            }
        }
        // Results are read whatever the link does; TEST has no action.
        EXPECT_TRUE(dialog->ResultBox()->IsEnabled());
        EXPECT_FALSE(dialog->TestButton()->IsEnabled());
        Press(dialog->CloseButton());
        EXPECT_TRUE(dialog->ResultBox()->IsEnabled());

        if (!varnel::test::ScreenshotDir().empty()) {
            // The port was closed a few lines up. Opening it again puts an open port and its
            // result lines into the picture, saved as port_setting.png or port_setting_ja.png.
            Press(dialog->OpenButton());
            varnel::test::SaveShot(dialog, std::string("port_setting") + l.suffix + ".png");
        }
        (void)link.ClosePort();
        dialog->Destroy();
        dialog = nullptr;
        // Destroy puts off the real deletion of a top-level window until events are handled, so
        // the old dialog is cleared away before the next one is made.
        PumpEvents(20);
    }
}

TEST_F(PortSettingTest, OpensTheSimulatedAmplifierWhichThenAnswers) {
    SimulatorOptions options;
    options.meterRate = 0;
    VarnelSimulator amp(options);
    std::string error;
    // The simulator is started before its port name is asked for and added to the list.
    ASSERT_TRUE(amp.Start(&error)) << error;
    ports.AddExtraPortName(amp.SlavePath());
    ShowDialog();
    const int index = IndexOf(amp.SlavePath());
    ASSERT_NE(index, wxNOT_FOUND) << "the amplifier's port is offered";
    Choose(dialog->PortChoice(), index);

    Press(dialog->OpenButton());
    ASSERT_TRUE(link.IsPortOpen()) << Result();
    // No speed was chosen, so the port opens at the starting 115,200.
    EXPECT_EQ(Result(), "OPEN:SUCCESS " + amp.SlavePath() + " / 115,200\n");
    EXPECT_TRUE(WaitFor([&] {
        // Nothing else in this test ticks the session, so the condition does it each time it is
        // asked. The link then comes up after as many exchanges as it needs, without a fixed
        // count.
        link.Tick();
        return link.State() == LinkState::Linked;
    }));

    Press(dialog->CloseButton());
    EXPECT_FALSE(link.IsPortOpen());
    EXPECT_EQ(Result(), "OPEN:SUCCESS " + amp.SlavePath() + " / 115,200\nCLOSE:SUCCESS\n");
    amp.Stop();
}
