// The program's session with no window at all, against the simulated
// amplifier over a real pseudo-terminal: the start-up that looks for the
// amplifier, a download that backs the old configuration up first, Auto Close
// while minimised in the middle of it, and a hang-up with its relink. The
// test stands where the main window does: it ticks every 25 ms and hands the
// frames in as they come.
#include "ampconf/amp_down_data.h"
#include "app/control_session.h"
#include "record_fixtures.h"
#include "scratch_dir.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

// The view: what the session says, in order.
struct SessionLog : SessionListener {
    std::vector<std::string> texts; // "direction:text"
    std::vector<std::string> troubles;
    std::vector<TransferEnd> ends;
    std::vector<std::string> backups;
    int linkChanges = 0;
    int progressReports = 0;

    void LogFrame(const uint8_t*, char) override {}
    void LogText(const std::string& t, const std::string& d, bool) override {
        texts.push_back(d + ":" + t);
    }
    void LogMeterFrame(const uint8_t*) override {}
    void MeterLevels(int, int, int, int) override {}
    void LinkChanged() override { ++linkChanges; }
    void Trouble(const std::string& line) override { troubles.push_back(line); }
    void Progress(const TransferProgress&) override { ++progressReports; }
    void BackupWritten(const std::string& path) override { backups.push_back(path); }
    void Finished(const TransferEnd& end) override { ends.push_back(end); }

    bool Saw(const std::string& prefix) const {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    }
};

// The main window's part: a tick every 25 ms, and the frames handled as soon
// as they are there, until `done` holds or `limitMs` has passed. The 25 ms
// are the link's clock, not a wait for a result.
template <typename Done> bool RunUntil(ControlSession& session, Done done, int limitMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
    Clock::time_point nextTick = Clock::now();
    while (Clock::now() < end) {
        session.HandleWaitingFrames();
        if (Clock::now() >= nextTick) {
            session.Tick();
            nextTick += std::chrono::milliseconds(25);
        }
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

TEST(SessionAgainstSimulator, FindsTheAmplifierDownloadsRestsWhileMinimisedAndRelinks) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0"}));
    ScratchDir dir;
    SessionLog view;
    ControlSession session(view);
    PcComSettings& com = session.PcSettings().communication;
    com.autoDetect = true;
    com.autoRecovery = true;
    com.autoClose = true;
    // The simulator's line is a name the program was given, as --port would.
    session.Ports().AddExtraPortName(sim.LinkPath());
    const LinkSession& link = session.Link();

    // Start-up: no port named, none by default: Auto Detect tries each
    // candidate on the probe port and opens the one that answered.
    session.StartLink("");
    EXPECT_TRUE(session.Detecting());
    ASSERT_TRUE(RunUntil(
        session, [&] { return link.State() == LinkState::Linked; }, 20000))
        << "never linked; last line: " << (view.texts.empty() ? "" : view.texts.back());
    EXPECT_TRUE(view.Saw("M:DETECT:FOUND " + sim.LinkPath()));
    EXPECT_EQ(link.PortName(), sim.LinkPath());
    EXPECT_TRUE(link.AutoRecovery()) << "the settings' recovery holds for the port found";
    EXPECT_GT(view.linkChanges, 0) << "the view heard of the open and the link";
    EXPECT_TRUE(view.troubles.empty());

    // A download that backs the amplifier's configuration up first; the
    // program is minimised half way through it. (The pictures kept to what
    // one EEPROM holds.)
    KeepOnlyBackgrounds(session.AmpSettings(), 11);
    AmpDownData image(session.AmpSettings());
    DownloadOptions options;
    options.dumpPath.clear();
    options.backupFirst = true;
    options.backupPath = dir.File("before.bin");
    const Result started = session.Transfers().StartDownload(image, options, session.NowMs());
    ASSERT_TRUE(started) << started.Message();
    ASSERT_TRUE(RunUntil(
        session, [&] { return !session.Transfers().BackingUp() && view.progressReports > 4; },
        20000));
    session.SetMinimised(true);
    EXPECT_TRUE(view.Saw("M:AUTO CLOSE:WAITING")) << "the download holds the port";
    EXPECT_TRUE(link.IsPortOpen());
    const Result mayEnd = session.MayEnd();
    EXPECT_FALSE(mayEnd) << "the program may not end half way through a download";
    EXPECT_NE(mayEnd.Message().find("Amp Configuration is running"), std::string::npos)
        << mayEnd.Message();

    ASSERT_TRUE(RunUntil(
        session, [&] { return !view.ends.empty(); }, 60000));
    const TransferEnd& end = view.ends.front();
    EXPECT_TRUE(end.Ok()) << end.message;
    EXPECT_TRUE(end.verified);
    EXPECT_EQ(view.backups, std::vector<std::string>{dir.File("before.bin")});
    EXPECT_TRUE(std::filesystem::exists(dir.File("before.bin")));
    EXPECT_TRUE(session.MayEnd());

    // The transfer let the port go: the next tick rests it.
    ASSERT_TRUE(RunUntil(
        session, [&] { return !link.IsPortOpen(); }, 1000));
    EXPECT_TRUE(view.Saw("M:AUTO CLOSE:" + sim.LinkPath() + " CLOSED WHILE MINIMISED"));
    EXPECT_FALSE(RunUntil(
        session, [&] { return link.IsPortOpen(); }, 1200))
        << "recovery must not reopen a resting port";

    // Brought back: the port opens as it was, recovery included.
    session.SetMinimised(false);
    ASSERT_TRUE(RunUntil(
        session, [&] { return link.State() == LinkState::Linked; }, 5000));
    EXPECT_TRUE(link.AutoRecovery());

    // The amplifier hangs up; recovery reopens its port once it is back.
    ASSERT_TRUE(sim.Command("hangup"));
    ASSERT_TRUE(RunUntil(
        session, [&] { return !link.IsPortOpen(); }, 5000));
    EXPECT_TRUE(view.Saw("M:ERROR:COMMUNICATION PORT " + sim.LinkPath() + " CLOSED."));
    ASSERT_TRUE(sim.Command("return"));
    ASSERT_TRUE(RunUntil(
        session, [&] { return link.State() == LinkState::Linked; }, 10000));
    EXPECT_TRUE(view.Saw("M:TRY:PORT_REOPEN " + sim.LinkPath()));
    EXPECT_TRUE(view.troubles.empty());
}
