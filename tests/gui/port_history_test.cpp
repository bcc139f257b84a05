#include "gui_test.h"
#include "link/frame_codec.h"
#include "link/ui/port_history.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

using namespace varnel;
using varnel::test::Press;
using varnel::test::WaitFor;

namespace {

std::vector<std::string> Lines(const wxTextCtrl* log) {
    std::vector<std::string> lines;
    const std::string text = log->GetValue().utf8_string();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class PortHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { monitor = new PortHistory(nullptr); }
    void TearDown() override { monitor->Destroy(); }

    void ShowMonitor() {
        monitor->Show();
        ASSERT_TRUE(WaitFor([&] { return monitor->IsShownOnScreen(); }));
    }
    void LogSamples() {
        const uint8_t request[] = {3, '2', 1};
        const uint8_t mute[] = {3, 'M', 1};
        uint8_t meter[kFrameCapacity] = {};
        BuildMeterFrame(meter, MeterReadings{});
        monitor->LogFrame(request, sizeof request, 'S');
        monitor->LogFrame(mute, sizeof mute, 'R');
        monitor->LogMeterFrame(meter);
    }

    PortHistory* monitor = nullptr;
};

} // namespace

TEST_F(PortHistoryTest, HasTheMonitorControls) {
    struct Case {
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        {"ID_STATICTEXT1", "COMMUNICATION MONITOR"}, {"ID_STOPLOG", "STOP"}, {"ID_CLEAR", "CLEAR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxWindow* w = wxWindow::FindWindowByName(c.name, monitor);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetLabel(), c.label);
    }
    EXPECT_EQ(wxWindow::FindWindowByName("ID_COMHISTORY", monitor), monitor->FrameLog());
    EXPECT_EQ(wxWindow::FindWindowByName("ID_METERHISTORY", monitor), monitor->MeterLog());
    EXPECT_NE(wxWindow::FindWindowByName("ID_PANEL1", monitor), nullptr);
    EXPECT_FALSE(monitor->IsShown()) << "created hidden";
}

TEST_F(PortHistoryTest, ShownMonitorLogsFramesAndMeterFrames) {
    ShowMonitor();
    LogSamples();
    const std::vector<std::string> frames = Lines(monitor->FrameLog());
    ASSERT_EQ(frames.size(), 2u) << monitor->FrameLog()->GetValue();
    EXPECT_TRUE(EndsWith(frames[0], " S:03/32, 01")) << frames[0];
    EXPECT_TRUE(EndsWith(frames[1], " R:03/4D, 01")) << frames[1];
    // A time stamp comes first.
    EXPECT_GT(frames[0].size(), std::string(" S:03/32, 01").size());
    const std::vector<std::string> meters = Lines(monitor->MeterLog());
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_EQ(meters[0].substr(0, 5), "12/6E");

    // The pointer-only form reads the frame up to its length byte.
    uint8_t buffer[kFrameCapacity] = {2, '0', 0x55, 0x66};
    monitor->LogFrame(buffer, 'S');
    EXPECT_TRUE(EndsWith(Lines(monitor->FrameLog()).back(), " S:02/30,"));
}

TEST_F(PortHistoryTest, HiddenMonitorDropsEverything) {
    LogSamples();
    monitor->LogText("lost", "M", true);
    monitor->LogText(".", "", false);
    ShowMonitor();
    EXPECT_TRUE(monitor->FrameLog()->IsEmpty());
    EXPECT_TRUE(monitor->MeterLog()->IsEmpty());
    // Logging resumes with what comes after showing.
    monitor->LogText("kept", "M", true);
    ASSERT_EQ(Lines(monitor->FrameLog()).size(), 1u);
    EXPECT_TRUE(EndsWith(Lines(monitor->FrameLog())[0], " M:kept"));
}

TEST_F(PortHistoryTest, StopHoldsBothLogsUntilReleased) {
    ShowMonitor();
    LogSamples();
    const wxString frames = monitor->FrameLog()->GetValue();
    const wxString meters = monitor->MeterLog()->GetValue();

    Press(monitor->StopButton());
    LogSamples();
    monitor->LogText("dropped", "M", true);
    EXPECT_EQ(monitor->FrameLog()->GetValue(), frames);
    EXPECT_EQ(monitor->MeterLog()->GetValue(), meters);

    Press(monitor->StopButton());
    LogSamples();
    EXPECT_EQ(Lines(monitor->FrameLog()).size(), 4u);
    EXPECT_EQ(Lines(monitor->MeterLog()).size(), 2u);
}

TEST_F(PortHistoryTest, ClearEmptiesBothLogs) {
    ShowMonitor();
    LogSamples();
    monitor->LogText("...", "", false);
    Press(monitor->ClearButton());
    EXPECT_TRUE(monitor->FrameLog()->IsEmpty());
    EXPECT_TRUE(monitor->MeterLog()->IsEmpty());
    // The progress marks went with the text: the next line does not start
    // with a break left over from them.
    monitor->LogText("after", "M", true);
    EXPECT_NE(monitor->FrameLog()->GetValue()[0], '\n');
}

TEST_F(PortHistoryTest, ProgressMarksWrapAndLeaveRoomForTheNextLine) {
    ShowMonitor();
    monitor->LogText("FPGA write", "M", true);
    for (int i = 0; i < 131; ++i)
        monitor->LogText(".", "", false);
    monitor->LogText("done", "M", true);
    const std::vector<std::string> lines = Lines(monitor->FrameLog());
    ASSERT_EQ(lines.size(), 4u) << monitor->FrameLog()->GetValue();
    EXPECT_TRUE(EndsWith(lines[0], " M:FPGA write"));
    EXPECT_EQ(lines[1], std::string(129, '.'));
    EXPECT_EQ(lines[2], "..");
    EXPECT_TRUE(EndsWith(lines[3], " M:done"));
}

TEST_F(PortHistoryTest, DragsByTheTitleRow) {
    ShowMonitor();
    monitor->Move(100, 100);
    ASSERT_TRUE(WaitFor([&] { return monitor->GetScreenPosition() == wxPoint(100, 100); }));
    wxWindow* title = wxWindow::FindWindowByName("ID_PANEL1", monitor);
    ASSERT_NE(title, nullptr);
    const wxPoint start = title->ClientToScreen(wxPoint(200, 5));
    const wxPoint before = monitor->GetScreenPosition();

    varnel::test::DragWithPointer(start, wxPoint(60, 40));
    const wxPoint expected = before + wxPoint(60, 40);
    EXPECT_TRUE(WaitFor([&] { return monitor->GetScreenPosition() == expected; }))
        << "at " << monitor->GetScreenPosition().x << "," << monitor->GetScreenPosition().y;
    EXPECT_TRUE(WaitFor([&] { return !monitor->HasCapture(); })) << "released with the button";
    // Once released, the pointer no longer moves it: it goes on to click
    // CLEAR, and the window stays where the drag left it.
    monitor->LogText("before the click", "M", true);
    varnel::test::ClickWithPointer(monitor->ClearButton());
    EXPECT_TRUE(WaitFor([&] { return monitor->FrameLog()->IsEmpty(); }));
    EXPECT_EQ(monitor->GetScreenPosition(), expected);
}
