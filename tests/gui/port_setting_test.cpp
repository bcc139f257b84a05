#include "gui_test.h"
#include "link/frame_codec.h"
#include "link/port_manager.h"
#include "link/ui/port_setting.h"
#include "pty_pair.h"
#include "varnel_simulator.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

using namespace varnel;
using varnel::test::PtyPair;
using varnel::test::WaitFor;

namespace {

class PortSettingTest : public ::testing::Test {
protected:
    void SetUp() override { manager.AddExtraPortName(pty.SlavePath()); }
    void TearDown() override {
        if (dialog)
            dialog->Destroy();
        manager.linkPort.Close();
    }

    // Shown without a modal loop so the test can drive it; showing sends the
    // dialog its initialisation as ShowModal would.
    void ShowDialog() {
        dialog = new PortSetting(nullptr);
        dialog->portManager = &manager;
        dialog->Show();
        ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
    }
    void Click(wxButton* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    // What a user's pick in a choice list does: the selection changes, then
    // the choice reports it.
    void Choose(wxChoice* choice, int index) {
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(index);
        choice->ProcessWindowEvent(event);
    }
    int PtyIndex() const { return dialog->PortChoice()->FindString(pty.SlavePath()); }
    std::string Result() const { return dialog->ResultBox()->GetValue().utf8_string(); }
    void ExpectButtons(bool open, bool close) {
        EXPECT_EQ(dialog->OpenButton()->IsEnabled(), open);
        EXPECT_EQ(dialog->CloseButton()->IsEnabled(), close);
        EXPECT_EQ(dialog->TestPanel()->IsEnabled(), close);
    }

    PtyPair pty;
    PortManager manager;
    PortSetting* dialog = nullptr;
};

} // namespace

TEST_F(PortSettingTest, StartsAt115200WithThePortsThatOpen) {
    ShowDialog();
    wxChoice* speeds = dialog->SpeedChoice();
    ASSERT_EQ(speeds->GetCount(), 6u);
    EXPECT_EQ(speeds->GetString(0), "   9,600 baud");
    EXPECT_EQ(speeds->GetStringSelection(), " 115,200 baud");
    EXPECT_NE(PtyIndex(), wxNOT_FOUND) << "the test's port is offered";
    EXPECT_EQ(dialog->PortChoice()->GetSelection(), dialog->selectedPortIndex);
    ExpectButtons(true, false);
    for (const char* name : {"ID_PANEL1", "ID_PANEL2", "ID_STATICTEXT1", "ID_REFRESHLIST",
                             "ID_TESTPANEL", "ID_READROM", "ID_COMMANDRESULT"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(wxWindow::FindWindowByName(name, dialog), nullptr);
    }
}

TEST_F(PortSettingTest, OpensAndClosesTheLinkPortWithResultLines) {
    ShowDialog();
    Choose(dialog->SpeedChoice(), 0);
    ASSERT_NE(PtyIndex(), wxNOT_FOUND);
    Choose(dialog->PortChoice(), PtyIndex());

    Click(dialog->OpenButton());
    ASSERT_TRUE(manager.linkPort.IsOpen()) << Result();
    EXPECT_EQ(manager.linkPort.GetBaudRate(), 9600u);
    EXPECT_EQ(Result(), "OPEN:SUCCESS " + pty.SlavePath() + " / 9,600\n");
    ExpectButtons(false, true);
    // The port really is the link: what it writes reaches the device side.
    const uint8_t request[] = {3, '2', 1};
    ASSERT_TRUE(manager.linkPort.Write(request, sizeof request));
    EXPECT_EQ(pty.Read(3, 1000), std::vector<uint8_t>({3, '2', 1}));

    Click(dialog->CloseButton());
    EXPECT_FALSE(manager.linkPort.IsOpen());
    ExpectButtons(true, false);
    Click(dialog->CloseButton());
    EXPECT_EQ(Result(), "OPEN:SUCCESS " + pty.SlavePath() +
                            " / 9,600\nCLOSE:SUCCESS\nCLOSE:FAILED  (not opened)\n");
}

TEST_F(PortSettingTest, ChoicesSnapBackWhileOpenAndFollowWhileClosed) {
    PtyPair second;
    manager.AddExtraPortName(second.SlavePath());
    ShowDialog();
    Choose(dialog->PortChoice(), PtyIndex());
    Click(dialog->OpenButton());
    ASSERT_TRUE(manager.linkPort.IsOpen()) << Result();

    const int secondIndex = dialog->PortChoice()->FindString(second.SlavePath());
    ASSERT_NE(secondIndex, wxNOT_FOUND);
    Choose(dialog->SpeedChoice(), 1);
    EXPECT_EQ(dialog->SpeedChoice()->GetSelection(), 4);
    EXPECT_EQ(dialog->selectedSpeedIndex, 4);
    Choose(dialog->PortChoice(), secondIndex);
    EXPECT_EQ(dialog->PortChoice()->GetSelection(), PtyIndex());

    Click(dialog->CloseButton());
    Choose(dialog->SpeedChoice(), 1);
    EXPECT_EQ(dialog->SpeedChoice()->GetSelection(), 1);
    EXPECT_EQ(dialog->selectedSpeedIndex, 1);
    Choose(dialog->PortChoice(), secondIndex);
    EXPECT_EQ(dialog->selectedPortIndex, secondIndex);
}

TEST_F(PortSettingTest, OpenLinkIsListedSelectedWithoutProbing) {
    ASSERT_TRUE(manager.linkPort.Open(pty.SlavePath(), 115200));
    ShowDialog();
    // A probe of the held port would fail, so it is only there if listed as the link.
    ASSERT_NE(PtyIndex(), wxNOT_FOUND);
    EXPECT_EQ(dialog->PortChoice()->GetSelection(), PtyIndex());
    EXPECT_EQ(dialog->SpeedChoice()->GetStringSelection(), " 115,200 baud");
    ExpectButtons(false, true);
}

TEST_F(PortSettingTest, FailedOpenSaysWhyAndLeavesTheLinkClosed) {
    ShowDialog();
    Choose(dialog->PortChoice(), PtyIndex());
    // Someone else takes the port between the listing and the click.
    SerialPort other;
    ASSERT_TRUE(other.Open(pty.SlavePath(), 115200));
    Click(dialog->OpenButton());
    EXPECT_FALSE(manager.linkPort.IsOpen());
    const std::string result = Result();
    EXPECT_EQ(result.rfind("OPEN:FAILED\n", 0), 0u) << result;
    EXPECT_NE(result.find(pty.SlavePath()), std::string::npos) << "the reason names the port";
    ExpectButtons(true, false);
    other.Close();
}

TEST_F(PortSettingTest, RefreshFindsANewPortAndDropsAGoneOne) {
    ShowDialog();
    auto late = std::make_unique<PtyPair>();
    const std::string latePath = late->SlavePath();
    manager.AddExtraPortName(latePath);
    EXPECT_EQ(dialog->PortChoice()->FindString(latePath), wxNOT_FOUND);
    Click(dialog->RefreshButton());
    EXPECT_NE(dialog->PortChoice()->FindString(latePath), wxNOT_FOUND);
    EXPECT_EQ(dialog->PortChoice()->GetSelection(), dialog->selectedPortIndex);

    late.reset(); // the device side goes away: the name no longer opens
    Click(dialog->RefreshButton());
    EXPECT_EQ(dialog->PortChoice()->FindString(latePath), wxNOT_FOUND);
}

TEST_F(PortSettingTest, WithoutAPortManagerTheButtonsDoNothing) {
    dialog = new PortSetting(nullptr);
    dialog->Show();
    ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
    EXPECT_EQ(dialog->PortChoice()->GetCount(), 0u);
    Click(dialog->OpenButton());
    Click(dialog->CloseButton());
    Click(dialog->RefreshButton());
    EXPECT_TRUE(dialog->ResultBox()->IsEmpty());
    EXPECT_FALSE(manager.linkPort.IsOpen());
}

TEST_F(PortSettingTest, OpensTheSimulatedAmplifierWhichThenAnswers) {
    SimulatorOptions options;
    options.meterRate = 0;
    VarnelSimulator amp(options);
    std::string error;
    ASSERT_TRUE(amp.Start(&error)) << error;
    manager.AddExtraPortName(amp.SlavePath());
    ShowDialog();
    const int index = dialog->PortChoice()->FindString(amp.SlavePath());
    ASSERT_NE(index, wxNOT_FOUND) << "the amplifier's port is offered";
    Choose(dialog->PortChoice(), index);

    Click(dialog->OpenButton());
    ASSERT_TRUE(manager.linkPort.IsOpen()) << Result();
    EXPECT_EQ(Result(), "OPEN:SUCCESS " + amp.SlavePath() + " / 115,200\n");
    uint8_t frame[kFrameCapacity];
    ASSERT_TRUE(manager.SendCommand(frame, cmd::StatusRequest, 1));
    std::size_t n = 0;
    ASSERT_TRUE(manager.linkPort.WaitFrame(frame, sizeof frame, &n, 2000));
    EXPECT_EQ(frame[1], cmd::Status);

    Click(dialog->CloseButton());
    EXPECT_FALSE(manager.linkPort.IsOpen());
    EXPECT_EQ(Result(), "OPEN:SUCCESS " + amp.SlavePath() + " / 115,200\nCLOSE:SUCCESS\n");
    amp.Stop();
}
