// The simulated device on a clock the test drives: answers, device times,
// line pacing, faults and bounds, exact to the microsecond.
#include "sim_client.h"
#include "sim_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace varnel;
using varnel::test::Frame;

namespace {

struct Received {
    int64_t atUs; // when its last byte arrived at the PC
    Frame bytes;
};

// The PC end of a line: sends frames at the current time, runs the engine
// from event to event and cuts what arrives into frames by the same rules
// the program's reader keeps.
class Line {
public:
    explicit Line(uint32_t seed = 1) : engine(seed) {
        engine.SetMeterRate(0);
        engine.ClientOpened(0);
    }

    void Send(const Frame& f) { engine.Receive(f.data(), f.size(), now); }

    void RunUntil(int64_t untilUs) {
        for (int guard = 0; guard < 1000000; ++guard) {
            Step();
            const int64_t next = engine.NextEventUs();
            if (next > untilUs)
                break;
            now = std::max(now + 1, next);
        }
        now = untilUs;
        Step();
    }
    void RunMs(int ms) { RunUntil(now + int64_t(ms) * 1000); }

    std::vector<Received> Take() {
        std::vector<Received> out;
        out.swap(frames);
        return out;
    }

    SimEngine engine;
    int64_t now = 0;
    std::vector<uint8_t> raw; // every byte sent to the PC

private:
    void Step() {
        engine.Advance(now);
        std::vector<uint8_t> out;
        engine.TakeTransmit(now, &out);
        raw.insert(raw.end(), out.begin(), out.end());
        for (uint8_t b : out)
            if (pc.Push(b, now))
                frames.push_back({now, Frame(pc.Frame(), pc.Frame() + pc.Size())});
    }

    FrameAssembler pc;
    std::vector<Received> frames;
};

Frame Request(char kind) {
    switch (kind) {
    case 'D':
        return test::WriteBlock(0x80, test::Pattern(1));
    case 'I':
        return test::EraseFrame(8);
    case 'T':
        return test::FirmwareBlock(0, test::Pattern(2));
    default:
        return test::StatusRequest();
    }
}

} // namespace

TEST(SimEngine, DeviceTimesDelayTheAnswers) {
    struct Case {
        const char* what;
        char request;
        uint8_t answer;
        int64_t expectedUs;
    };
    const Case cases[] = {
        {"status is immediate", '2', cmd::Status, 0},
        {"EEPROM write time", 'D', cmd::WriteBlockAck, 30000},
        {"erase time per sector, 8 sectors", 'I', cmd::FlashDone, 8 * 50000},
        {"programming time", 'T', cmd::FlashDone, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Line line;
        line.engine.Device().SetTiming(30, 50, 7);
        line.Send(Request(c.request));
        line.RunMs(1000);
        const auto got = line.Take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].bytes[1], c.answer);
        EXPECT_EQ(got[0].atUs, c.expectedUs);
    }
}

TEST(SimEngine, RequestsWaitForTheOneBeingCarriedOut) {
    Line line;
    line.engine.Device().SetTiming(0, 50, 7);
    line.Send(Request('I'));
    line.Send(Request('T'));
    line.Send(Request('2'));
    line.RunMs(1000);
    const auto got = line.Take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].atUs, 400000);
    EXPECT_EQ(got[1].atUs, 407000);
    EXPECT_EQ(got[2].atUs, 407000);
    EXPECT_EQ(got[2].bytes[1], cmd::Status);
}

TEST(SimEngine, BaudRatePacesBothDirections) {
    // Byte times that are not whole microseconds (43.4 us at 230400 baud)
    // must not gather rounding error along a frame.
    for (unsigned baud : {9600u, 115200u, 230400u, 1000000u}) {
        SCOPED_TRACE(baud);
        Line line;
        line.engine.SetBaud(baud);
        // 134 bytes in, 3 bytes back: the exchange takes 137 byte times.
        line.Send(Request('D'));
        line.RunMs(1000);
        const auto got = line.Take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(double(got[0].atUs), 137 * 10e6 / baud, 1.0);
    }
}

TEST(SimEngine, BackToBackFramesKeepTheLineRate) {
    // Ten status requests at once: 30 bytes in, then 10 status frames of 26
    // bytes out, one after another on the line without a gap or a rounding
    // drift.
    constexpr unsigned kBaud = 230400;
    Line line;
    line.engine.SetBaud(kBaud);
    for (int i = 0; i < 10; ++i)
        line.Send(test::StatusRequest());
    line.RunMs(1000);
    const auto got = line.Take();
    ASSERT_EQ(got.size(), 10u);
    const double byteUs = 10e6 / kBaud;
    EXPECT_NEAR(double(got[9].atUs), (3 + 10 * 26) * byteUs, 1.0);
}

TEST(SimEngine, LongFramesReachThePcAsTheyGoAndEndOnTime) {
    // A read answer of 134 bytes at 57600 baud is on the line for 23 ms: its
    // bytes must not all arrive at its end (the PC would see a silence), nor
    // need a wake-up each.
    constexpr unsigned kBaud = 57600;
    SimEngine engine;
    engine.SetMeterRate(0);
    engine.SetBaud(kBaud);
    engine.ClientOpened(0);
    const Frame request = test::ReadBlock(0x80);
    engine.Receive(request.data(), request.size(), 0);
    std::vector<int64_t> wakeUs;
    std::size_t received = 0;
    int64_t lastByteUs = -1;
    for (int64_t now = 0; engine.NextEventUs() != SimEngine::kNever && wakeUs.size() < 1000;) {
        now = std::max(now, engine.NextEventUs());
        engine.Advance(now);
        std::vector<uint8_t> out;
        engine.TakeTransmit(now, &out);
        if (!out.empty()) {
            wakeUs.push_back(now);
            received += out.size();
            lastByteUs = now;
        }
    }
    ASSERT_EQ(received, 6 + kBlockSize);
    const double byteUs = 10e6 / kBaud;
    EXPECT_NEAR(double(lastByteUs), (request.size() + 6 + kBlockSize) * byteUs, 1.0);
    EXPECT_LE(double(wakeUs.front()),
              (request.size() + 1) * byteUs + double(SimEngine::kTxBatchUs) + 1);
    for (std::size_t i = 1; i < wakeUs.size(); ++i)
        EXPECT_LE(wakeUs[i] - wakeUs[i - 1], SimEngine::kTxBatchUs + int64_t(byteUs) + 1);
    EXPECT_LT(wakeUs.size(), (6 + kBlockSize) / 4) << "a wake-up for nearly every byte";
}

TEST(SimEngine, DropEveryLosesEveryNthAnswerOnly) {
    Line line;
    line.engine.SetDropEvery(3);
    std::vector<int> answered;
    for (int i = 1; i <= 7; ++i) {
        // Frames that ask for nothing do not count as requests.
        line.Send(test::VolumeFrame(-1000 * i));
        line.Send(test::ShortFrame(cmd::KeepAlive, static_cast<uint8_t>(i)));
        line.RunMs(10);
        for (const Received& r : line.Take())
            answered.push_back(r.bytes[2]);
    }
    EXPECT_EQ(answered, (std::vector<int>{1, 2, 4, 5, 7}));
    EXPECT_EQ(line.engine.Device().VolumeMdb(), -7000) << "a dropped answer undid the request";
    EXPECT_EQ(line.engine.Statistics().answersDropped, 2u);
}

TEST(SimEngine, CorruptEveryFlipsABitThenAddsAStrayByte) {
    Line line;
    line.engine.SetCorruptEvery(2);
    std::vector<Frame> sent;
    for (int i = 0; i < 4; ++i) {
        const std::size_t before = line.raw.size();
        line.Send(test::StatusRequest());
        line.RunMs(200);
        sent.emplace_back(line.raw.begin() + before, line.raw.end());
    }
    Frame clean(kStatusFrameMinLength);
    BuildStatusFrame(clean.data(), clean.size(), -30000, false, 0);
    EXPECT_EQ(sent[0], clean);
    EXPECT_EQ(sent[2], clean);

    // Second frame: same length, exactly one bit different, length byte kept.
    ASSERT_EQ(sent[1].size(), clean.size());
    int bits = 0;
    for (std::size_t i = 0; i < clean.size(); ++i)
        bits += __builtin_popcount(sent[1][i] ^ clean[i]);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(sent[1][0], clean[0]);

    // Fourth frame: one byte more, and taking one out gives the frame back.
    ASSERT_EQ(sent[3].size(), clean.size() + 1);
    bool found = false;
    for (std::size_t i = 1; i < sent[3].size() && !found; ++i) {
        Frame without = sent[3];
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
        found = without == clean;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(line.engine.Statistics().framesCorrupted, 2u);
}

TEST(SimEngine, SilentDeviceListensButSaysNothing) {
    Line line;
    line.engine.SetSilentAtUs(500000);
    line.Send(test::StatusRequest());
    line.RunMs(100);
    EXPECT_EQ(line.Take().size(), 1u);
    line.RunMs(500);
    line.Send(test::VolumeFrame(-5000));
    line.Send(test::StatusRequest());
    line.RunMs(100);
    EXPECT_EQ(line.engine.Device().VolumeMdb(), -5000);
    line.engine.TurnKnob(-7000, line.now);
    line.RunMs(100);
    EXPECT_TRUE(line.Take().empty());

    line.engine.SetSilent(false);
    line.Send(test::StatusRequest());
    line.RunMs(100);
    EXPECT_EQ(line.Take().size(), 1u);
}

TEST(SimEngine, FramesNobodyAskedForWaitUntilTheClientSpeaks) {
    Line line;
    line.engine.SetMeterRate(20);
    line.engine.ClientOpened(0);
    line.RunMs(100);
    EXPECT_TRUE(line.Take().empty()) << "meter frames during the client's open";
    line.Send(test::StatusRequest());
    line.RunUntil(1100000 - 1);
    line.Take();
    // Once started, the rate holds exactly.
    line.RunUntil(2100000 - 1);
    const auto got = line.Take();
    EXPECT_EQ(got.size(), 20u);
    for (const Received& r : got)
        EXPECT_EQ(r.bytes[1], cmd::Meter);

    // Nobody talks to the device at all: it starts on its own after a while.
    Line quiet;
    quiet.engine.SetMeterRate(20);
    quiet.engine.ClientOpened(0);
    quiet.RunMs(1000);
    EXPECT_GE(quiet.Take().size(), 10u);
}

TEST(SimEngine, AnswersForAClientThatLeftNeverReachTheNext) {
    Line line;
    line.engine.Device().SetTiming(200, 0, 0);
    line.Send(Request('D'));
    line.RunMs(100);
    line.engine.ClientClosed();
    line.RunMs(50);
    line.engine.ClientOpened(line.now);
    line.RunMs(500);
    EXPECT_TRUE(line.Take().empty());
    // The block itself was written: the device finished what it was doing.
    EXPECT_EQ(line.engine.Device().ReadEeprom(0x80, 1)[0], test::Pattern(1)[0]);
}

TEST(SimEngine, FloodingPcMeetsBackPressure) {
    Line line;
    line.engine.SetBaud(9600);
    // Read requests cost 6 bytes in and 134 out: the answers back up.
    const Frame request = test::ReadBlock(0);
    std::size_t accepted = 0;
    bool pushedBack = false;
    for (int ms = 0; ms < 20000; ++ms) {
        for (int k = 0; k < 10 && line.engine.RxRoom() >= request.size(); ++k) {
            line.Send(request);
            accepted += request.size();
        }
        pushedBack = pushedBack || line.engine.RxRoom() < request.size();
        ASSERT_LE(line.engine.BacklogBytes(), SimEngine::kMaxBacklogBytes + 2 * kFrameCapacity);
        line.RunMs(1);
    }
    EXPECT_TRUE(pushedBack);
    // It keeps working through the flood: answers flow at the line rate.
    const auto got = line.Take();
    EXPECT_GT(got.size(), 100u);
    EXPECT_LT(accepted, 20 * 960u + SimEngine::kMaxRxPending + SimEngine::kMaxBacklogBytes);
}
