// The link supervision and frame handling, tick by tick, against a device
// played by the test on a real pseudo-terminal.
#include "link/link_session.h"
#include "link_recorder.h"
#include "pty_pair.h"
#include "sent_frames.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

using namespace varnel;
using varnel::test::LinkRecorder;
using varnel::test::PtyPair;
using varnel::test::StatusFrame;
using varnel::test::WaitUntil;
using Bytes = std::vector<uint8_t>;

namespace {

// Each test gets a session whose port is already open on a pseudo-terminal, with the test as the
// amplifier at the other end. The supervision counts calls of Tick(), not time, so the tick
// numbers are exact. Deliver puts bytes in, Sent takes out what the session wrote, and rec keeps
// what it logged and announced.
class LinkSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Result opened = link.OpenPort(pty.SlavePath(), 115200);
        ASSERT_TRUE(opened.Ok()) << opened.Message();
    }

    // Frames the PC has written so far (a marker frame closes them).
    std::vector<Bytes> Sent() { return sent.Take(); }

    // Sends frames as the amplifier and waits until the reader queued them.
    void Deliver(const Bytes& bytes, std::size_t frames = 1) {
        // The count is compared with the whole queue, so frames still waiting from before would
        // satisfy it too early; have them handled first. A failed ASSERT here returns from this
        // helper only, and the test goes on.
        pty.Write(bytes);
        ASSERT_TRUE(QueuedAtLeast(frames)) << "the reader did not queue the frame";
    }
    bool QueuedAtLeast(std::size_t n) {
        return WaitUntil([&] { return link.Port().QueuedFrames() >= n; }, 2000);
    }

    // The order matters: members are built top down and destroyed bottom up, so the link outlives
    // watch and sent, which use it, and ports and rec outlive the link.
    PtyPair pty;
    PortManager ports;
    LinkRecorder rec;
    LinkSession link{ports, rec};
    PcVolume::Watch watch = link.Volume().Observe(rec);
    varnel::test::SentFrames sent{pty, link.TransferLine()};
};

} // namespace

TEST_F(LinkSessionTest, SilentAmplifierIsAskedKeptAliveAndFinallyClosed) {
    std::map<int, Bytes> sentAt; // tick -> frame
    int closedAt = 0;
    for (int tick = 1; tick <= 80 && closedAt == 0; ++tick) {
        link.Tick();
        for (const Bytes& f : Sent())
            sentAt[tick] = f;
        if (!link.IsPortOpen())
            closedAt = tick;
    }
    // A tick that sends the status request is not counted as silent. One request has gone out by
    // tick 33, so that is silent tick 33 - 1 = 32; after the second, tick 66 is 66 - 2 = 64, and
    // the close at tick 75 is 75 - 2 = 73.
    const std::map<int, Bytes> expected = {
        {1, {3, '2', 1}},     // the hand-shake request
        {33, {3, '0', 0x20}}, // 32 silent ticks
        {42, {3, '2', 1}},    // 41 ticks after the first request
        {66, {3, '0', 0x20}}, // 64 silent ticks
    };
    EXPECT_EQ(sentAt, expected);
    EXPECT_EQ(closedAt, 75) << "closed on the 73rd silent tick";
    ASSERT_FALSE(rec.texts.empty());
    EXPECT_EQ(rec.texts.back(), "M:ERROR:COMMUNICATION PORT " + pty.SlavePath() + " CLOSED.");
    // Only the requests are logged, not the keep-alives.
    ASSERT_EQ(rec.frames.size(), 2u);
    EXPECT_EQ(rec.frames[0].direction, 'S');
}

TEST_F(LinkSessionTest, AutomaticRecoveryReopensOnThe33rdTickAfterAClose) {
    link.SetAutoRecovery(true);
    int tick = 0;
    while (link.IsPortOpen() && tick < 200) {
        link.Tick();
        ++tick;
    }
    ASSERT_FALSE(link.IsPortOpen());
    Sent();
    int reopenedAfter = 0;
    for (int t = 1; t <= 40 && !link.IsPortOpen(); ++t) {
        link.Tick();
        reopenedAfter = t;
    }
    // The loop stops as soon as the port is open, so reopenedAfter is the tick that opened it: 32
    // ticks wait and the 33rd tries.
    EXPECT_EQ(reopenedAfter, 33);
    EXPECT_TRUE(link.IsPortOpen());
    EXPECT_EQ(rec.texts.back(), "M:TRY:PORT_REOPEN " + pty.SlavePath());
    // The next tick starts the hand-shake again.
    link.Tick();
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{3, '2', 1}}));
}

TEST_F(LinkSessionTest, AFailedReopenSaysWhyInTheMonitor) {
    // Recovery stays on through ClosePort, unlike through CloseByUser, so the ticks below do try
    // to reopen.
    link.SetAutoRecovery(true);
    (void)link.ClosePort();
    SerialPort other; // another program takes the port meanwhile
    ASSERT_TRUE(other.Open(pty.SlavePath(), 115200));
    for (int t = 0; t < 33; ++t)
        link.Tick();
    EXPECT_FALSE(link.IsPortOpen());
    EXPECT_EQ(rec.LastText(), "M:TRY:PORT_REOPEN " + pty.SlavePath() + " FAILED: Port " +
                                  pty.SlavePath() +
                                  " is busy: another program (or this one) has it open.");

    // Freed first, or the next attempt would fail as busy again instead of for the missing device.
    // A failed attempt starts a new wait, so 33 more ticks bring the next one.
    other.Close();
    pty.Hangup(); // and then the device goes away
    for (int t = 0; t < 33; ++t)
        link.Tick();
    EXPECT_EQ(rec.LastText().rfind("M:TRY:PORT_REOPEN " + pty.SlavePath() +
                                       " FAILED: No such device: " + pty.SlavePath(),
                                   0),
              0u)
        << rec.LastText();
}

TEST_F(LinkSessionTest, AManualOpenAfterASilenceCloseGetsAFullHandshake) {
    // With no answer the port closes at the silence limit. Unless the manual open clears that
    // count, the first silent ticks after it would close the port again.
    for (int tick = 0; tick < 200 && link.IsPortOpen(); ++tick)
        link.Tick();
    ASSERT_FALSE(link.IsPortOpen());
    ASSERT_TRUE(link.OpenPort(pty.SlavePath(), 9600).Ok());
    Sent();
    // A slow amplifier: its answer has not come by the tick after the request.
    for (int tick = 0; tick < 3; ++tick)
        link.Tick();
    EXPECT_TRUE(link.IsPortOpen()) << "closed again by the old silence count";
    EXPECT_EQ(link.State(), LinkState::AwaitingStatus);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{3, '2', 1}}));
}

TEST_F(LinkSessionTest, WithoutRecoveryAClosedPortStaysClosed) {
    (void)link.ClosePort();
    // 100 ticks span three reopen waits of 33, so an attempt would show. The texts stay empty
    // because a requested close is not logged as an error.
    for (int t = 0; t < 100; ++t)
        link.Tick();
    EXPECT_FALSE(link.IsPortOpen());
    EXPECT_TRUE(rec.texts.empty());
    EXPECT_EQ(link.State(), LinkState::Closed);
}

TEST_F(LinkSessionTest, HandshakeSetsTheNFlagOnlyAfterTheFirstStatus) {
    link.Tick();
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{3, '2', 1}}));
    EXPECT_EQ(link.State(), LinkState::AwaitingStatus);

    // The arguments are the volume in thousandths of a dB, mute and the N flag. The session keeps
    // hundredths, so -30000 becomes -3000, and the flag at 0 is what draws the N frame.
    Deliver(StatusFrame(-30000, true, 0));
    link.Tick();
    EXPECT_EQ(link.State(), LinkState::Linked);
    EXPECT_EQ(link.CurrentVolume(), -3000);
    EXPECT_TRUE(link.CurrentMute());
    // The amplifier's own volume and mute are not sent back; N goes to 1.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{3, 'N', 1}}));
    EXPECT_EQ(rec.texts.front(), "R:VOL:-30000/-13000/-12000");

    Deliver(StatusFrame(-30000, true, 0));
    link.Tick();
    EXPECT_TRUE(Sent().empty()) << "a second status frame sets nothing";
}

TEST_F(LinkSessionTest, StatusWithoutVolumeMakesThePcSendItsOwn) {
    link.Tick();
    Sent();
    // A status volume of -120000 is taken as no volume: the PC keeps its -13000 and sends it as
    // -130000 in the same tick, and the volume watch hears of no change.
    Deliver(StatusFrame(-120000, false, 1));
    link.Tick();
    EXPECT_EQ(link.State(), LinkState::Linked);
    EXPECT_EQ(link.CurrentVolume(), -13000);
    uint8_t v[10];
    BuildVolumeFrame(v, -130000, -130000);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Bytes(v, v + 10)}));
    EXPECT_TRUE(rec.volumes.empty());
}

TEST_F(LinkSessionTest, AmplifierVolumeAndMuteAreTakenNotEchoed) {
    link.Tick();
    Deliver(StatusFrame(0, false, 1));
    link.Tick();
    Sent();

    uint8_t v[10];
    // The two values differ, so the check for -13000 shows that the first is the one taken.
    BuildVolumeFrame(v, -130000, 0);
    Deliver(Bytes(v, v + 10));
    link.Tick();
    Deliver({3, 'M', 0x80});
    link.Tick();
    link.Tick();
    EXPECT_EQ(link.CurrentVolume(), -13000);
    EXPECT_TRUE(link.CurrentMute());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(rec.volumes.back(), -13000);
    EXPECT_TRUE(rec.mutes.back());

    // A change on the PC side goes out on the next tick, volume before mute.
    link.Volume().SetVolume(-2500);
    link.Volume().SetMute(false);
    link.Tick();
    uint8_t mine[10];
    BuildVolumeFrame(mine, -25000, -25000);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Bytes(mine, mine + 10), {3, 'M', 0}}));
}

// Frames the amplifier cannot send never reach the handlers: their bytes are
// skipped, said once a burst just before the frame that follows, and counted.
TEST_F(LinkSessionTest, FramesTheAmplifierCannotSendAreSkippedAndSaidOnce) {
    // The monitor's one column: texts and frames in the order they came.
    struct InOrder : LinkRecorder {
        std::vector<std::string> lines;
        void LogFrame(const uint8_t* f, char d) override {
            LinkRecorder::LogFrame(f, d);
            lines.push_back(std::string(1, d) + ":frame " + std::string(1, char(f[1])));
        }
        void LogText(const std::string& t, const std::string& d, bool timed) override {
            LinkRecorder::LogText(t, d, timed);
            lines.push_back(d + ":" + t);
        }
    } log;
    // The session under test takes the line over from the fixture's.
    ASSERT_TRUE(link.ClosePort());
    LinkSession session{ports, log};
    ASSERT_TRUE(session.OpenPort(pty.SlavePath(), 115200));
    const auto deliver = [&](const Bytes& bytes, std::size_t frames) {
        pty.Write(bytes);
        ASSERT_TRUE(WaitUntil([&] { return session.Port().QueuedFrames() >= frames; }, 2000))
            << "the reader did not queue the frames";
    };
    session.Tick();
    deliver(StatusFrame(0, false, 1), 1);
    session.Tick();
    Sent();
    const int32_t before = session.CurrentVolume();
    const Bytes flashReply = {3, 't', 0}; // logged, and taken as one of the amplifier's
    struct Case {
        const char* what;
        Bytes skipped;
        const char* line;
    };
    // Each entry has a correct length byte, so its length alone would pass; it is skipped because
    // that command is not accepted at that length, or not known. The log prints bytes in hex, so
    // 'V' shows as 56.
    const Case cases[] = {
        {"status of 3 bytes", {3, 0xB2, 0}, "M:SKIPPED 3 bytes: 03 B2 00"},
        {"volume of 6 bytes", {6, 'V', 0, 0, 0, 0}, "M:SKIPPED 6 bytes: 06 56 00 00 00 00"},
        {"meter of 10 bytes",
         {10, 'n', 0, 0, 0, 0, 0, 0, 0, 0},
         "M:SKIPPED 10 bytes: 0A 6E 00 00 00 00 00 00 00 00"},
        {"mute of 2 bytes", {2, 'M'}, "M:SKIPPED 2 bytes: 02 4D"},
        {"unknown command", {4, 'Z', 1, 2}, "M:SKIPPED 4 bytes: 04 5A 01 02"},
    };
    uint64_t skipped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.lines.clear();
        // All queued before the tick: the line still comes between the two.
        Bytes stream = flashReply;
        stream.insert(stream.end(), c.skipped.begin(), c.skipped.end());
        stream.insert(stream.end(), flashReply.begin(), flashReply.end());
        // Waits for 2, not 3, because the skipped bytes never become a queued frame. The tick then
        // finds both replies queued, and the skip line must still fall between them.
        deliver(stream, 2);
        session.Tick();
        EXPECT_EQ(log.lines, (std::vector<std::string>{"R:frame t", c.line, "R:frame t"}));
        skipped += c.skipped.size();
    }
    EXPECT_EQ(session.SkippedBytes(), skipped);
    EXPECT_EQ(session.SkipBursts(), std::size(cases));
    EXPECT_EQ(session.CurrentVolume(), before);
    EXPECT_TRUE(log.levels.empty());
    EXPECT_TRUE(log.meterFrames.empty());

    // With no frame after them, the line's silence ends the burst.
    log.lines.clear();
    pty.Write({0xF0, 0xF1});
    // The burst is counted before a tick runs, and the tick after it logs the line.
    ASSERT_TRUE(WaitUntil([&] { return session.SkipBursts() == std::size(cases) + 1; }, 2000));
    session.Tick();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"M:SKIPPED 2 bytes: F0 F1"}));
    EXPECT_TRUE(session.IsPortOpen());
}

TEST_F(LinkSessionTest, QuietRepliesAreDroppedButStillCountAsLife) {
    link.Tick();
    Deliver(StatusFrame(0, false, 1));
    link.Tick();
    for (int i = 0; i < 30; ++i)
        link.Tick();
    Sent();
    rec.frames.clear();
    // The first tick takes this reply and sets the silence back to 0, the next 31 bring it to 31,
    // and the 33rd reaches 32 and sends. Without the reset the count would go on from 30 and the
    // keep-alive would come on the second tick.
    Deliver({3, 0xB0, 0});
    // The keep-alive, due at the 32nd silent tick after the status, now comes
    // 32 ticks after the quiet reply.
    for (int i = 0; i < 32; ++i)
        link.Tick();
    EXPECT_TRUE(Sent().empty());
    link.Tick();
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{3, '0', 0x20}}));
    EXPECT_TRUE(rec.frames.empty()) << "the quiet reply is not logged";
}

TEST_F(LinkSessionTest, FramesArrivingBetweenTicksAreHandledAtOnceOnceLinked) {
    Deliver(StatusFrame(0, false, 1));
    // The port is open, but the state is Closed until the first tick sends the request. The frame
    // stays queued meanwhile, and the later call handles it without another Deliver.
    link.HandleWaitingFrames();
    EXPECT_EQ(link.State(), LinkState::Closed) << "no frames are taken before the request";
    link.Tick(); // sends the request, does nothing else
    EXPECT_EQ(link.State(), LinkState::AwaitingStatus);
    link.HandleWaitingFrames();
    EXPECT_EQ(link.State(), LinkState::Linked);
    EXPECT_TRUE(link.Port().IsQueueEmpty());
}

TEST_F(LinkSessionTest, TransferAnswersAreLoggedAndHandedOnWhole) {
    link.Tick();
    Deliver(StatusFrame(0, false, 1));
    link.Tick();
    Bytes u(134, 0x5A);
    u[0] = 134;
    u[1] = 'u';
    const std::vector<Bytes> answers = {{3, 'd', 0}, u, {3, 't', 0}, {5, 'i', 0, 0, 5}};
    Bytes all;
    for (const Bytes& a : answers)
        all.insert(all.end(), a.begin(), a.end());
    // The four answers arrive as one run of bytes, so they have to be parted by their length
    // bytes; u takes 134 of them.
    Deliver(all, answers.size());
    rec.frames.clear();
    link.HandleWaitingFrames();
    EXPECT_EQ(rec.transferReplies, answers);
    ASSERT_EQ(rec.frames.size(), answers.size());
    for (const auto& logged : rec.frames)
        EXPECT_EQ(logged.direction, 'R');
}

TEST_F(LinkSessionTest, HandlingStopsAtItsLimitAndSaysFramesAreLeft) {
    link.Tick();
    Deliver(StatusFrame(0, false, 1));
    link.Tick();
    // All three are queued before the first call. That call handles 2 and returns true for the one
    // left; the second handles it and returns false.
    Deliver(Bytes{3, 'd', 0, 3, 'd', 0, 3, 'd', 0}, 3);
    EXPECT_TRUE(link.HandleWaitingFrames(2));
    EXPECT_EQ(rec.transferReplies.size(), 2u);
    EXPECT_FALSE(link.HandleWaitingFrames(2));
    EXPECT_EQ(rec.transferReplies.size(), 3u);
}

// A firmware run owns the link: the supervision must neither speak nor act
// on what comes, however long the flash takes.
TEST_F(LinkSessionTest, ALinkLentToFirmwareSendsNothingAndHandsOnOnlyFlashAnswers) {
    link.Tick();
    Deliver(StatusFrame(-30000, false, 1));
    link.Tick();
    Sent();
    const int32_t volume = link.CurrentVolume();
    link.LendToFirmware(true);
    link.Volume().SetVolume(-1000); // would go out at once on a linked tick
    for (int i = 0; i < 3 * LinkSession::kSilentLimit; ++i)
        link.Tick();
    EXPECT_TRUE(Sent().empty()) << "no status request, keep-alive or volume while lent";
    EXPECT_TRUE(link.IsPortOpen()) << "the silence of a long erase does not close the port";

    uint8_t v[10];
    BuildVolumeFrame(v, -5000, -5000);
    rec.frames.clear();
    rec.volumes.clear();
    // Four frames: status and volume, to be dropped, then 't' and 'i', to be handed on. Mute on, N
    // at 0 and a new volume would each leave a trace if acted on.
    Bytes arriving = StatusFrame(0, true, 0);
    arriving.insert(arriving.end(), v, v + 10);
    for (const Bytes& flash : {Bytes{3, 't', 0}, Bytes{5, 'i', 0, 0, 7}})
        arriving.insert(arriving.end(), flash.begin(), flash.end());
    Deliver(arriving, 4);
    EXPECT_FALSE(link.HandleWaitingFrames());
    EXPECT_TRUE(link.Port().IsQueueEmpty()) << "every frame is taken off the queue";
    EXPECT_EQ(rec.transferReplies, (std::vector<Bytes>{{3, 't', 0}, {5, 'i', 0, 0, 7}}));
    EXPECT_EQ(rec.frames.size(), 2u) << "only the flash answers are logged";
    EXPECT_EQ(link.CurrentVolume(), -1000) << "the status and volume frames were not acted on";
    EXPECT_TRUE(rec.volumes.empty());
    EXPECT_TRUE(Sent().empty()) << "the status frame's N flag got no answer either";

    link.LendToFirmware(false);
    // One tick is enough, and the volume is all that goes out: no new hand-shake, and no
    // keep-alive for the ticks spent lent. -1000 becomes -10000 in the frame.
    link.Tick();
    uint8_t expected[10];
    BuildVolumeFrame(expected, -10000, -10000);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Bytes(expected, expected + 10)}))
        << "the link is back: the volume changed meanwhile goes out";
    EXPECT_NE(link.CurrentVolume(), volume);
}

TEST_F(LinkSessionTest, AnUnpluggedDeviceClosesThePortWithTheErrorLine) {
    link.Tick();
    pty.Hangup();
    // The wait itself ticks the session, which notices the loss as it ticks, and the hang-up may
    // take a moment to reach the port.
    ASSERT_TRUE(WaitUntil(
        [&] {
            link.Tick();
            return !link.IsPortOpen();
        },
        1000));
    const std::string line = "M:ERROR:COMMUNICATION PORT " + pty.SlavePath() + " CLOSED.";
    EXPECT_NE(std::find(rec.texts.begin(), rec.texts.end(), line), rec.texts.end());
}

// A transfer writes through the same port: when its write finds the device
// gone, the port closes under the session, which says so once, as for a
// loss it found itself. A close the user asks for is no error.
TEST_F(LinkSessionTest, APortClosedByAnotherWriterIsSaidOnceAndAUserCloseNever) {
    const std::string closed = "M:ERROR:COMMUNICATION PORT " + pty.SlavePath() + " CLOSED.";
    const auto closedLines = [&] { return std::count(rec.texts.begin(), rec.texts.end(), closed); };
    link.Tick();
    pty.Hangup();
    const uint8_t block[] = {3, 'N', 0};
    // This write finds the device gone and closes the port outside a tick. After the five ticks
    // below there must be one error line, not one for each tick.
    EXPECT_FALSE(link.TransferLine().SendFrame(block, sizeof block));
    ASSERT_FALSE(link.IsPortOpen());
    for (int i = 0; i < 5; ++i)
        link.Tick();
    EXPECT_EQ(closedLines(), 1);
    const auto said = std::find(rec.texts.begin(), rec.texts.end(), closed);
    ASSERT_NE(said, rec.texts.end());
    ASSERT_NE(said + 1, rec.texts.end());
    EXPECT_NE(said[1].find("Write failed"), std::string::npos) << said[1];

    // The first device is hung up, so the second half needs a new one. Its path differs, which is
    // why the last count looks for "CLOSED." alone.
    PtyPair other;
    ASSERT_TRUE(link.OpenPort(other.SlavePath(), 115200).Ok());
    link.Tick();
    ASSERT_TRUE(link.ClosePort().Ok());
    for (int i = 0; i < 5; ++i)
        link.Tick();
    EXPECT_EQ(std::count_if(rec.texts.begin(), rec.texts.end(),
                            [](const std::string& t) { return t.find("CLOSED.") != t.npos; }),
              1)
        << "the user's close was said as an error";
}

TEST_F(LinkSessionTest, StatusReportCommandSendsAndLogsTheRequest) {
    ASSERT_TRUE(link.SendStatusReport());
    // The third byte is 0 here, while the hand-shake's own request carries 1. No tick has run yet,
    // so the command does not wait for a link.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{3, '2', 0}}));
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].frame, (Bytes{3, '2', 0}));
    (void)link.ClosePort();
    EXPECT_FALSE(link.SendStatusReport());
    EXPECT_EQ(rec.frames.size(), 1u);
}

TEST(MeterFilter, ReadingsBecomeSmoothedNeedleAndPeakLevels) {
    struct Case {
        const char* what;
        int32_t reading;
        int gain;
        int frames;
        int vu, peak;
    };
    // Levels are in tenths of a dB on a scale from -600 to 200, and 48768 reads as 0. The peak
    // takes the level at once, the needle goes a tenth of the way in the first frame: from -600
    // towards 0 gives -600 + 60 = -540, towards 200 gives -600 + 80 = -520. A gain of 400 is cut
    // to 200 and so gives the same.
    const Case cases[] = {
        {"zero level, one frame", 48768, 0, 1, -540, 0},
        {"zero level settles at 0 dB", 48768, 0, 200, 0, 0},
        {"reading 0 is the bottom of the scale", 0, 0, 1, -600, -600},
        {"negative reading", -5, 0, 1, -600, -600},
        {"+40 dB gain pins the scale", 48768, 400, 1, -520, 200},
        {"+20 dB gain at zero level", 48768, 200, 1, -520, 200},
        {"far below the scale", 1, 0, 1, -600, -600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeterFilter f;
        MeterFilter::Levels l{};
        for (int i = 0; i < c.frames; ++i)
            l = f.Update({c.reading, c.reading, c.reading, c.reading}, c.gain);
        EXPECT_NEAR(l.rightVu, c.vu, 1);
        EXPECT_EQ(l.rightVu, l.leftVu);
        EXPECT_EQ(l.rightPeak, c.peak);
        EXPECT_EQ(l.leftPeak, c.peak);
    }
}

TEST(MeterFilter, PeakDecaysSlowlyAfterAHit) {
    MeterFilter f;
    EXPECT_EQ(f.Update({48768, 48768, 48768, 48768}, 0).rightPeak, 0);
    // Only the last two readings drop, and the peaks move, so those two feed the peaks. Their
    // level falls to the bottom, yet the peak, 600 above it, loses just 600 / 80 = 7 in whole
    // numbers and reads -7.
    const MeterFilter::Levels l = f.Update({48768, 48768, 1, 1}, 0);
    EXPECT_EQ(l.rightPeak, -(600 / 80)) << "an eightieth of the hold position";
    EXPECT_EQ(l.leftPeak, -(600 / 80));
}
