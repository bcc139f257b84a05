/*
 * Drives a PortHistory window through its logging calls and its buttons, then reads back the two
 * text logs, the saved copy and the running log file. The fixture makes a new hidden window for
 * each test. The window takes in lines while it is shown and not stopped, so a test that wants to
 * see them calls ShowMonitor before it logs anything. Frame and message lines open with a time
 * stamp, which is why the checks compare line ends and not whole lines. The saved copy is checked
 * against the text on screen, while the log file has to hold lines the window dropped.
 */
#include "amp_setting_test_support.h"
#include "gui_test.h"
#include "link/frame_codec.h"
#include "link/monitor_log_file.h"
#include "link/ui/port_history.h"
#include "scratch_dir.h"
#include "text_helpers.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace varnel;
using varnel::test::Has;
using varnel::test::LastModal;
using varnel::test::Press;
using varnel::test::ReadFile;
using varnel::test::ScratchDir;
using varnel::test::WaitFor;

namespace {

// Splits the log's text at line breaks. A break at the very end adds no empty line, so "a\nb" and
// "a\nb\n" both give two lines, while an empty line in the middle is kept as an empty string. An
// empty log gives an empty vector, so check the size before taking front(), back() or an index.
std::vector<std::string> Lines(const wxTextCtrl* log) {
    std::vector<std::string> lines;
    const std::string text = log->GetValue().utf8_string();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may still be open, with no break after it. It then runs to the end of the
        // text, and start moves one past the size, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The size check has to come first: the sizes are unsigned, so for a tail longer than s the
// subtraction would wrap round to a huge position and compare would throw.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The raw text with its line breaks, for comparing byte for byte with what a file holds.
std::string Shown(const wxTextCtrl* log) {
    return log->GetValue().utf8_string();
}

class PortHistoryTest : public ::testing::Test {
protected:
    // With no parent there is no other window to delete this one, so TearDown has to call Destroy
    // itself.
    void SetUp() override { monitor = new PortHistory(nullptr); }
    void TearDown() override { monitor->Destroy(); }

    // Waits until the window is really on screen, since showing it may take a few events. A failed
    // ASSERT here leaves this helper but not the calling test, which goes on to its own checks.
    void ShowMonitor() {
        monitor->Show();
        ASSERT_TRUE(WaitFor([&] { return monitor->IsShownOnScreen(); }));
    }
    // Adds two lines to the frame log, one sent and one received, and one line to the meter log.
    // The tests count on exactly these numbers. The first byte of a frame is its whole length,
    // itself included: 3 for the length, the command letter and one data byte.
    void LogSamples() {
        const uint8_t request[] = {3, '2', 1};
        const uint8_t mute[] = {3, 'M', 1};
        uint8_t meter[kFrameCapacity] = {};
        BuildMeterFrame(meter, MeterReadings{});
        monitor->LogFrame(request, sizeof request, monitor::kSent);
        monitor->LogFrame(mute, sizeof mute, monitor::kReceived);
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
        {"ID_STATICTEXT1", "COMMUNICATION MONITOR"},
        {"ID_STOPLOG", "STOP"},
        {"ID_CLEAR", "CLEAR"},
        {"ID_SAVELOG", "Save Log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup starts from the monitor, so a control of the same name in another window
        // can't satisfy it. It gives null when nothing matches, and the ASSERT stops the test
        // before GetLabel would use that pointer.
        wxWindow* w = wxWindow::FindWindowByName(c.name, monitor);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetLabel(), c.label);
    }
    // Comparing pointers shows that the named control and the one the accessor hands out are the
    // same object, so the other tests may use the accessors alone.
    EXPECT_EQ(wxWindow::FindWindowByName("ID_COMHISTORY", monitor), monitor->FrameLog());
    EXPECT_EQ(wxWindow::FindWindowByName("ID_METERHISTORY", monitor), monitor->MeterLog());
    EXPECT_NE(wxWindow::FindWindowByName("ID_PANEL1", monitor), nullptr);
    EXPECT_FALSE(monitor->IsShown()) << "created hidden";
    // None of the title row's controls is cut: each has at least its best size.
    for (wxWindow* w : {static_cast<wxWindow*>(monitor->StopButton()),
                        static_cast<wxWindow*>(monitor->ClearButton()),
                        static_cast<wxWindow*>(monitor->SaveLogButton())}) {
        SCOPED_TRACE(w->GetName().utf8_string());
        EXPECT_GE(w->GetSize().x, w->GetBestSize().x);
        EXPECT_GE(w->GetSize().y, w->GetBestSize().y);
    }
}

TEST_F(PortHistoryTest, ShownMonitorLogsFramesAndMeterFrames) {
    ShowMonitor();
    LogSamples();
    const std::vector<std::string> frames = Lines(monitor->FrameLog());
    ASSERT_EQ(frames.size(), 2u) << monitor->FrameLog()->GetValue();
    // After the direction letter come the bytes in hex: length 03, then the command, where '2' is
    // 32 and 'M' is 4D, then the data after a comma.
    EXPECT_TRUE(EndsWith(frames[0], " S:03/32, 01")) << frames[0];
    EXPECT_TRUE(EndsWith(frames[1], " R:03/4D, 01")) << frames[1];
    // A time stamp comes first.
    EXPECT_GT(frames[0].size(), std::string(" S:03/32, 01").size());
    const std::vector<std::string> meters = Lines(monitor->MeterLog());
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_EQ(meters[0].substr(0, 5), "12/6E");

    // The pointer-only form reads the frame up to its length byte.
    uint8_t buffer[kFrameCapacity] = {2, '0', 0x55, 0x66};
    // The length byte is 2, so the frame ends after '0', which shows as 30. The 55 and 66 behind
    // it must not appear, and with no data the line stops at the comma.
    monitor->LogFrame(buffer, monitor::kSent);
    EXPECT_TRUE(EndsWith(Lines(monitor->FrameLog()).back(), " S:02/30,"));
}

// Lines logged while hidden are lost, not held back: nothing turns up when the window is shown
// later. The log calls come before ShowMonitor for that reason.
TEST_F(PortHistoryTest, HiddenMonitorDropsEverything) {
    LogSamples();
    monitor->LogText("lost", monitor::kMessage, true);
    monitor->LogText(".", "", false);
    ShowMonitor();
    EXPECT_TRUE(monitor->FrameLog()->IsEmpty());
    EXPECT_TRUE(monitor->MeterLog()->IsEmpty());
    // Logging resumes with what comes after showing.
    monitor->LogText("kept", monitor::kMessage, true);
    // A count of one also shows that "lost" and the earlier samples did not come back together
    // with the new line.
    ASSERT_EQ(Lines(monitor->FrameLog()).size(), 1u);
    EXPECT_TRUE(EndsWith(Lines(monitor->FrameLog())[0], " M:kept"));
}

// The same button stops and releases, so it is pressed twice. The texts are copied before the
// first press and compared whole, which would also catch a change to lines already there.
TEST_F(PortHistoryTest, StopHoldsBothLogsUntilReleased) {
    ShowMonitor();
    LogSamples();
    const wxString frames = monitor->FrameLog()->GetValue();
    const wxString meters = monitor->MeterLog()->GetValue();

    Press(monitor->StopButton());
    LogSamples();
    monitor->LogText("dropped", monitor::kMessage, true);
    EXPECT_EQ(monitor->FrameLog()->GetValue(), frames);
    EXPECT_EQ(monitor->MeterLog()->GetValue(), meters);

    Press(monitor->StopButton());
    LogSamples();
    // Two frame lines from before the stop and two from after it make four. Had the stopped lines
    // been queued, their three would make it seven, and the meter log would hold three lines in
    // place of two.
    EXPECT_EQ(Lines(monitor->FrameLog()).size(), 4u);
    EXPECT_EQ(Lines(monitor->MeterLog()).size(), 2u);
}

TEST_F(PortHistoryTest, ClearEmptiesBothLogs) {
    ShowMonitor();
    LogSamples();
    // Text logged with an empty kind and false goes on in the open line without a stamp. The line
    // is still open when CLEAR is pressed, which is the state the last check needs.
    monitor->LogText("...", "", false);
    Press(monitor->ClearButton());
    EXPECT_TRUE(monitor->FrameLog()->IsEmpty());
    EXPECT_TRUE(monitor->MeterLog()->IsEmpty());
    // The progress marks went with the text: the next line does not start
    // with a break left over from them.
    monitor->LogText("after", monitor::kMessage, true);
    EXPECT_NE(monitor->FrameLog()->GetValue()[0], '\n');
}

// The first mark starts a line of its own under the message, and a line of marks holds 129. So 131
// marks give one full line and one of two marks, and "done" then starts a fresh line: four lines
// in all.
TEST_F(PortHistoryTest, ProgressMarksWrapAndLeaveRoomForTheNextLine) {
    ShowMonitor();
    monitor->LogText("FPGA write", monitor::kMessage, true);
    for (int i = 0; i < 131; ++i)
        monitor->LogText(".", "", false);
    monitor->LogText("done", monitor::kMessage, true);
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
    ASSERT_TRUE(varnel::test::WaitPlaced(monitor, wxPoint(100, 100)));
    wxWindow* title = wxWindow::FindWindowByName("ID_PANEL1", monitor);
    ASSERT_NE(title, nullptr);
    // The screen point is worked out after the window has reached its place. Taken before the move
    // had settled, it would point to where the title row used to be.
    const wxPoint start = title->ClientToScreen(wxPoint(200, 5));
    const wxPoint before = monitor->GetScreenPosition();

    varnel::test::DragWithPointer(start, wxPoint(60, 40));
    // The target is worked out from the position read just before the drag, so the check is about
    // the distance moved: 60 to the right and 40 down.
    const wxPoint expected = before + wxPoint(60, 40);
    EXPECT_TRUE(WaitFor([&] { return monitor->GetScreenPosition() == expected; }))
        << "at " << monitor->GetScreenPosition().x << "," << monitor->GetScreenPosition().y;
    EXPECT_TRUE(WaitFor([&] { return !monitor->HasCapture(); })) << "released with the button";
    // Once released, the pointer no longer moves it: it goes on to click
    // CLEAR, and the window stays where the drag left it.
    monitor->LogText("before the click", monitor::kMessage, true);
    // A real pointer has to travel to the button, unlike a Press. If the drag were still on, that
    // travel would pull the window along and the position check would fail.
    varnel::test::ClickWithPointer(monitor->ClearButton());
    EXPECT_TRUE(WaitFor([&] { return monitor->FrameLog()->IsEmpty(); }));
    EXPECT_EQ(monitor->GetScreenPosition(), expected);
}

TEST_F(PortHistoryTest, SaveLogWritesWhatTheMonitorShows) {
    ShowMonitor();
    LogSamples();
    monitor->LogText("FPGA write", monitor::kMessage, true);
    monitor->LogText("...", "", false); // leaves the frame log's last line open
    // Both texts are taken before the button is pressed, because a successful save adds its own
    // LOG:SAVED line to the frame log and that line is not in the file.
    const std::string frames = Shown(monitor->FrameLog());
    const std::string meters = Shown(monitor->MeterLog());

    ScratchDir dir;
    const std::string path = dir.File("saved.log");
    std::string offered;
    // The chooser supplies the path in place of the user. It gets the suggested name and returns
    // the path to write, so the test can note the one and decide the other.
    monitor->SetSavePathChooser([&](const std::string& suggested) {
        offered = suggested;
        return path;
    });
    // The count runs on from earlier message boxes, so the checks compare it with this starting
    // value and not with zero.
    const int modals = LastModal().count;
    Press(monitor->SaveLogButton());

    // The name's digits are the unit tests' business: here, that it is the one offered.
    EXPECT_EQ(offered.size(), SavedLogName(0).size()) << offered;
    EXPECT_EQ(offered.rfind("varnel-monitor-", 0), 0u) << offered;
    const std::string saved = ReadFile(path);
    EXPECT_EQ(saved, SavedLogText(frames, meters));
    // SavedLogText is part of the program, so the comparison above can't show that its layout is
    // right. This check and the next look for known lines. The break before 12/6E matters: the
    // frame text ends in an open line of marks, and the meter lines must still begin on a new one.
    EXPECT_NE(saved.find(" S:03/32, 01\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\n12/6E "), std::string::npos) << "the meter lines follow" << saved;
    EXPECT_EQ(LastModal().count, modals) << "no message box on success";
    EXPECT_TRUE(EndsWith(Lines(monitor->FrameLog()).back(), " M:LOG:SAVED " + path));
}

TEST_F(PortHistoryTest, SaveLogCancelledOrRefusedLeavesTheMonitorAsItWas) {
    ShowMonitor();
    LogSamples();
    ScratchDir dir;
    const std::string frames = Shown(monitor->FrameLog());

    // Cancelled: no file, no box, no line.
    monitor->SetSavePathChooser([](const std::string&) { return std::string(); });
    const int modals = LastModal().count;
    Press(monitor->SaveLogButton());
    EXPECT_EQ(LastModal().count, modals);
    EXPECT_EQ(dir.EntryCount(), 0);
    EXPECT_EQ(Shown(monitor->FrameLog()), frames);

    // A folder that is not there: the box names the file and the reason.
    const std::string path = dir.File("gone/saved.log");
    monitor->SetSavePathChooser([&](const std::string&) { return path; });
    Press(monitor->SaveLogButton());
    // Just one box more than at the start: the count was read before the cancelled save, which
    // showed none.
    EXPECT_EQ(LastModal().count, modals + 1);
    EXPECT_NE(LastModal().message.find(path), std::string::npos) << LastModal().message;
    EXPECT_NE(LastModal().message.find("No such file or directory"), std::string::npos)
        << LastModal().message;
    EXPECT_EQ(Shown(monitor->FrameLog()), frames) << "no LOG:SAVED line";
}

TEST_F(PortHistoryTest, LogFileTakesEveryFrameLogLineShownOrNot) {
    ScratchDir dir;
    const std::string path = dir.File("session.log");
    auto opened = MonitorLogFile::Open(path);
    ASSERT_TRUE(opened) << opened.Message();
    // The opened file is moved into the monitor, so "opened" must not be used for it from here on.
    monitor->SetLogFile(std::move(opened.Value()));

    // Hidden: the window drops everything, the file takes all but the meters.
    LogSamples();
    monitor->LogText("hidden", monitor::kMessage, true);
    EXPECT_TRUE(monitor->FrameLog()->IsEmpty());
    // The file is read while the monitor still has it open, so a line has to reach the file as
    // soon as it is logged and must not wait in a buffer until the file is closed.
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find(" S:03/32, 01\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" R:03/4D, 01\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" M:hidden\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("12/6E"), std::string::npos) << "no meter lines in the file\n" << text;

    // Stopped: the same.
    ShowMonitor();
    Press(monitor->StopButton());
    monitor->LogText("stopped", monitor::kMessage, true);
    EXPECT_TRUE(monitor->FrameLog()->IsEmpty());
    EXPECT_NE(ReadFile(path).find(" M:stopped\n"), std::string::npos);
    Press(monitor->StopButton());

    // Shown and running, the file gets exactly the lines the window shows,
    // progress marks wrapped the same way.
    const std::size_t before = ReadFile(path).size();
    monitor->LogText("FPGA write", monitor::kMessage, true);
    for (int i = 0; i < 131; ++i)
        monitor->LogText(".", "", false);
    LogSamples();
    EXPECT_EQ(ReadFile(path).substr(before), Shown(monitor->FrameLog()));
}

// A day beside the amplifier: the window keeps the newest lines, ending
// where the link is, and the file keeps every one.
TEST_F(PortHistoryTest, WindowKeepsTheNewestLinesAndTheFileKeepsAll) {
    ScratchDir dir;
    const std::string path = dir.File("day.log");
    auto opened = MonitorLogFile::Open(path);
    ASSERT_TRUE(opened) << opened.Message();
    monitor->SetLogFile(std::move(opened.Value()));
    ShowMonitor();
    // Twice the limit and seven more makes the frame log drop old lines, and ends on a count that
    // is no round multiple of the limit.
    const std::size_t frames = LineWindow::kFrameLines * 2 + 7;
    uint8_t meter[kFrameCapacity] = {};
    BuildMeterFrame(meter, MeterReadings{});
    for (std::size_t i = 0; i < frames; ++i) {
        monitor->LogText("line " + std::to_string(i), monitor::kMessage, true);
        monitor->LogMeterFrame(meter);
    }
    const std::vector<std::string> shown = Lines(monitor->FrameLog());
    // An ASSERT, because back() and front() below need at least one line.
    ASSERT_GE(shown.size(), LineWindow::kFrameLines);
    // The log may grow a tenth past its limit before old lines are cut: a limit of 1000, say,
    // would allow 1000 to 1100 lines. The meter log below gets a fifth.
    EXPECT_LE(shown.size(), LineWindow::kFrameLines * 11 / 10);
    EXPECT_TRUE(EndsWith(shown.back(), " M:line " + std::to_string(frames - 1))) << shown.back();
    // Whole lines leave: the oldest one shown is a complete line.
    EXPECT_NE(shown.front().find(" M:line "), std::string::npos) << shown.front();
    const std::size_t meters = Lines(monitor->MeterLog()).size();
    EXPECT_GE(meters, LineWindow::kMeterLines);
    EXPECT_LE(meters, LineWindow::kMeterLines * 6 / 5);

    const std::string file = ReadFile(path);
    EXPECT_NE(file.find(" M:line 0\n"), std::string::npos);
    EXPECT_NE(file.find(" M:line " + std::to_string(frames - 1) + "\n"), std::string::npos);

    // Saved, the copy says first how many older lines it lacks.
    const std::string savedPath = dir.File("saved.log");
    monitor->SetSavePathChooser([&](const std::string&) { return savedPath; });
    const std::string frameText = Shown(monitor->FrameLog());
    const std::string meterText = Shown(monitor->MeterLog());
    Press(monitor->SaveLogButton());
    // Each pass of the loop logged one line of each kind, so "frames" is the total for both logs,
    // and what is no longer shown is the gap.
    const SavedLogGaps gaps{frames - shown.size(), frames - meters};
    EXPECT_EQ(ReadFile(savedPath), SavedLogText(frameText, meterText, gaps));
    EXPECT_EQ(ReadFile(savedPath).rfind("NOT IN THIS FILE: " + std::to_string(gaps.frameLines) +
                                            " older frame lines and ",
                                        0),
              0u);

    // Cleared, the window counts again from nothing.
    Press(monitor->ClearButton());
    monitor->LogText("after", monitor::kMessage, true);
    EXPECT_EQ(Lines(monitor->FrameLog()).size(), 1u);
    // The chooser still returns the same path, so this save has to replace the first copy. If it
    // were added to the end, the old notice would still open the file.
    Press(monitor->SaveLogButton());
    EXPECT_EQ(ReadFile(savedPath).rfind("NOT IN THIS FILE", 0), std::string::npos)
        << "nothing left the window since it was cleared";
}

TEST_F(PortHistoryTest, AFailedLogWriteIsSaidOnce) {
    // /dev/full is a Linux device that opens normally but answers each write with "no space left",
    // which gives a write failure without filling a disk.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    auto opened = MonitorLogFile::Open("/dev/full");
    ASSERT_TRUE(opened) << opened.Message();
    monitor->SetLogFile(std::move(opened.Value()));
    std::vector<std::string> said;
    monitor->SetLogFileFailureHandler([&](const std::string& message) {
        said.push_back(message);
        monitor->Show(); // as the main window does, so the line below is seen
    });

    LogSamples();
    LogSamples();
    monitor->LogText("more", monitor::kMessage, true);
    // Five frame log lines were meant for the file, two from each LogSamples and one text, yet the
    // handler may be called just once.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "LOG:WRITE FAILED /dev/full: No space left on device");
    const std::vector<std::string> lines = Lines(monitor->FrameLog());
    ASSERT_FALSE(lines.empty());
    // The window was hidden until the handler showed it, so to stand first in the log this line
    // has to be written after the handler has run.
    EXPECT_TRUE(EndsWith(lines[0], " M:LOG:WRITE FAILED /dev/full: No space left on device"))
        << monitor->FrameLog()->GetValue();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("WRITE FAILED") != l.npos; }),
              1);
}

// The picture in docs/screenshots, written when VARNEL_SCREENSHOT_DIR names
// a folder: a session's first lines, as the monitor shows them.
TEST_F(PortHistoryTest, Screenshot) {
    if (varnel::test::ScreenshotDir().empty())
        GTEST_SKIP() << "set VARNEL_SCREENSHOT_DIR to write the picture";
    ShowMonitor();
    monitor->Move(20, 20);
    const uint8_t request[] = {3, '2', 1};
    // Ten bytes are given and the other sixteen are zero. The first is the length and has to match
    // the size of the array.
    uint8_t status[26] = {26, 0xB2, 0, 0, 0, 0, 0xD0, 0x8A, 0xFF, 0xFF};
    monitor->LogFrame(request, sizeof request, monitor::kSent);
    monitor->LogFrame(status, sizeof status, monitor::kReceived);
    monitor->LogText("VOL:-30000/-13000/-12000", monitor::kReceivedText, true);
    const uint8_t nflag[] = {3, 'N', 1};
    monitor->LogFrame(nflag, sizeof nflag, monitor::kSent);
    for (int step = 0; step < 12; ++step) {
        // The value falls by 500 a step, from 469500 to 464000, and goes out with the highest byte
        // first, twice over: step 0 sends 00 07 29 FC and step 1 sends 00 07 28 08. Length,
        // command and two values of four bytes make the 10 at the front.
        const int32_t wire = 0x000729FC - 500 * step;
        const uint8_t volume[] = {10,
                                  'V',
                                  static_cast<uint8_t>(wire >> 24),
                                  static_cast<uint8_t>(wire >> 16),
                                  static_cast<uint8_t>(wire >> 8),
                                  static_cast<uint8_t>(wire),
                                  static_cast<uint8_t>(wire >> 24),
                                  static_cast<uint8_t>(wire >> 16),
                                  static_cast<uint8_t>(wire >> 8),
                                  static_cast<uint8_t>(wire)};
        monitor->LogFrame(volume, sizeof volume, monitor::kReceived);
        uint8_t meter[kFrameCapacity] = {};
        // The first and third readings rise and the other two fall, so the meter lines in the
        // picture differ from one another.
        BuildMeterFrame(meter, MeterReadings{28394 + 90 * step, 29500 - 60 * step,
                                             31000 + 40 * step, 30400 - 20 * step});
        monitor->LogMeterFrame(meter);
    }
    varnel::test::SaveShot(monitor, "monitor.png");
}
