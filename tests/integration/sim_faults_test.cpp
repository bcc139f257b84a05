// The simulator's deliberate misbehaviour, met through the program's serial
// port: silence, lost and damaged answers, flash errors, unplugging, and the
// line rate and device times.
#include "scratch_dir.h"
#include "sim_client.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace varnel;
using namespace varnel::test;

namespace {

using Clock = std::chrono::steady_clock;

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

} // namespace

TEST(SimFaults, SilentDeviceHearsButDoesNotAnswer) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.silent = true;
    o.meterRate = 20;
    Started s(o);
    ASSERT_TRUE(s.started);
    ASSERT_TRUE(s.Send(VolumeFrame(-8000)));
    ASSERT_TRUE(s.Send(StatusRequest()));
    ASSERT_TRUE(WaitUntil([&] { return s.Sim().Statistics().framesReceived == 2; }));
    EXPECT_EQ(s.Sim().VolumeMdb(), -8000);
    s.Sim().TurnKnob(-9000);
    // The knob's frame and the meter's next two are made and held back.
    ASSERT_TRUE(WaitUntil([&] { return s.Sim().Statistics().framesSilenced >= 3; }));
    EXPECT_EQ(s.Sim().Statistics().framesSent, 0u) << "not even meter or knob frames may leave";
    EXPECT_TRUE(s.Collect(0).empty());

    s.Sim().SetSilent(false);
    const Frame f = s.Ask(StatusRequest(), cmd::Status);
    StatusReport r;
    ASSERT_TRUE(DecodeStatusFrame(f.data(), f.size(), &r));
    EXPECT_EQ(r.volume, -900);
}

// Answers until its time, and not a moment less: only the lower bound is the
// clock's; the silence itself is waited for.
TEST(SimFaults, SilentAfterAnswersUntilItsTime) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.silentAfter = 1.0;
    const auto start = std::chrono::steady_clock::now();
    Started s(o);
    ASSERT_TRUE(s.started);
    EXPECT_FALSE(s.Ask(StatusRequest(), cmd::Status).empty());
    ASSERT_TRUE(WaitUntil([&] { return s.Sim().State().silent; }, 10000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(s.Ask(StatusRequest(), cmd::Status, 300).empty());
}

TEST(SimFaults, DropEveryLeavesEveryNthRequestUnanswered) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.dropEvery = 2;
    Started s(o);
    ASSERT_TRUE(s.started);
    std::vector<bool> answered;
    for (int i = 0; i < 4; ++i)
        answered.push_back(
            !s.Ask(ShortFrame(cmd::KeepAlive, 0x20), cmd::KeepAliveAnswer, 300).empty());
    EXPECT_EQ(answered, (std::vector<bool>{true, false, true, false}));
}

TEST(SimFaults, CorruptEveryDamagesTheFramesItSends) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.corruptEvery = 1;
    Started s(o);
    ASSERT_TRUE(s.started);
    Frame clean(kStatusFrameMinLength);
    BuildStatusFrame(clean.data(), clean.size(), o.volumeMdb, o.muted, o.nFlag);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(s.Send(StatusRequest()));
        // A damaged frame may be cut short or run into the stray byte; give
        // the reader its silence to start afresh.
        for (const Frame& f : s.Collect(200))
            EXPECT_NE(f, clean);
    }
    EXPECT_EQ(s.Sim().Statistics().framesCorrupted, 4u);

    s.Sim().SetCorruptEvery(0);
    EXPECT_EQ(s.Ask(StatusRequest(), cmd::Status), clean);
}

TEST(SimFaults, EraseErrorIsAnsweredWithItsCodeAndErasesNothing) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.eraseError = 5;
    Started s(o);
    ASSERT_TRUE(s.started);
    ASSERT_FALSE(s.Ask(FirmwareBlock(0, Pattern(4)), cmd::FlashDone).empty());
    const Frame i = s.Ask(EraseFrame(8), cmd::FlashError);
    uint8_t code = 0;
    ASSERT_TRUE(DecodeFlashError(i.data(), i.size(), &code));
    EXPECT_EQ(code, 5);
    EXPECT_EQ(s.Sim().Flash(0, kBlockSize), Pattern(4));

    s.Sim().SetEraseError(-1);
    EXPECT_FALSE(s.Ask(EraseFrame(8), cmd::FlashDone).empty());
    EXPECT_EQ(s.Sim().Flash(0, kBlockSize), Frame(kBlockSize, 0xFF));
}

TEST(SimFaults, HangupThenReturnOnTheSameLinkKeepsTheMemories) {
    ScratchDir dir;
    SimulatorOptions o = SimClient::QuietOptions();
    o.linkPath = dir.File("amp");
    // Long enough for the first exchange on a loaded machine; the steps
    // after it are waited for, not timed.
    o.hangupAfter = 1.0;
    o.returnAfter = 0.4;
    VarnelSimulator sim(o);
    const Result started = sim.Start();
    ASSERT_TRUE(started) << started.Message();
    SerialPort port;
    ASSERT_TRUE(port.Open(o.linkPath, 115200)) << port.GetLastError();
    uint8_t frame[kFrameCapacity];
    std::size_t count = 0;
    const Frame write = WriteBlock(0x1000, Pattern(42));
    ASSERT_TRUE(port.Write(write.data(), write.size()));
    ASSERT_TRUE(port.WaitFrame(frame, sizeof frame, &count, 1000));
    EXPECT_EQ(frame[1], cmd::WriteBlockAck);

    // Unplugged: the link goes, and the program's next write fails.
    ASSERT_TRUE(WaitUntil([&] { return !sim.Plugged(); }));
    EXPECT_FALSE(Exists(o.linkPath));
    const Frame request = StatusRequest();
    EXPECT_TRUE(WaitUntil([&] { return !port.Write(request.data(), request.size()); }));
    EXPECT_FALSE(port.IsOpen());

    // Back on a new pseudo-terminal behind the same link.
    ASSERT_TRUE(WaitUntil([&] { return Exists(o.linkPath); }));
    ASSERT_TRUE(port.Open(o.linkPath, 115200)) << port.GetLastError();
    const Frame read = ReadBlock(0x1000);
    ASSERT_TRUE(port.Write(read.data(), read.size()));
    ASSERT_TRUE(port.WaitFrame(frame, sizeof frame, &count, 1000));
    ASSERT_EQ(count, 6 + kBlockSize);
    EXPECT_EQ(Frame(frame + 6, frame + count), Pattern(42));
    port.Close();
    sim.Stop();
    EXPECT_FALSE(Exists(o.linkPath)) << "link left behind";
}

TEST(SimFaults, LineRateMakesAnExchangeTakeItsTime) {
    // The line time is a floor the simulator must keep; how close to it an
    // exchange comes is a figure of the simulator benchmark, not a test.
    SimulatorOptions o = SimClient::QuietOptions();
    o.baud = 9600;
    Started s(o);
    ASSERT_TRUE(s.started);
    const double lineMs = 137 * 10 * 1000.0 / 9600;
    const auto t = Clock::now();
    ASSERT_FALSE(s.Ask(WriteBlock(0, Pattern(1)), cmd::WriteBlockAck).empty());
    const double took = MsSince(t);
    EXPECT_GT(took, 0.8 * lineMs);
}

TEST(SimFaults, DeviceTimesHoldTheAnswersBack) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.eepromWriteMs = 150;
    o.eraseMsPerSector = 40;
    o.programMs = 120;
    Started s(o);
    ASSERT_TRUE(s.started);
    struct Case {
        const char* what;
        Frame request;
        uint8_t answer;
        double atLeastMs;
    };
    const Case cases[] = {
        {"EEPROM write", WriteBlock(0, Pattern(1)), cmd::WriteBlockAck, 150},
        {"erase of 8 sectors", EraseFrame(8), cmd::FlashDone, 8 * 40},
        {"firmware block", FirmwareBlock(0, Pattern(1)), cmd::FlashDone, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = Clock::now();
        ASSERT_FALSE(s.Ask(c.request, c.answer, 3000).empty());
        EXPECT_GE(MsSince(t), c.atLeastMs);
    }
}
