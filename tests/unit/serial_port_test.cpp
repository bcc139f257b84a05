// The reader's framing rules, on a real pseudo-terminal.
#include "link/serial_port.h"
#include "pty_pair.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace varnel;
using varnel::test::PtyPair;
using varnel::test::WaitUntil;

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Result opened = port.Open(pty.SlavePath(), 115200);
        ASSERT_TRUE(opened.Ok()) << opened.Message();
    }

    std::vector<uint8_t> NextFrame(int timeoutMs = 2000) {
        uint8_t buf[SerialPort::kFrameDataSize];
        std::size_t n = 0;
        if (!port.WaitFrame(buf, sizeof buf, &n, timeoutMs))
            return {};
        return {buf, buf + n};
    }

    PtyPair pty;
    SerialPort port;
};

using Bytes = std::vector<uint8_t>;

// Keeps the line quiet for a while: the silence is what the reader is tested
// on, not a wait for its result.
void QuietLine(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

TEST_F(SerialPortTest, FrameEndsAtItsLengthAndTheNextByteStartsAnother) {
    pty.Write({3, 'A', 1, 4, 'B'});
    EXPECT_EQ(NextFrame(), (Bytes{3, 'A', 1}));
    pty.Write({2, 3});
    EXPECT_EQ(NextFrame(), (Bytes{4, 'B', 2, 3}));
    EXPECT_TRUE(port.IsQueueEmpty());
}

TEST_F(SerialPortTest, SilenceDropsAPartialFrame) {
    pty.Write({5, 'X', 1});
    QuietLine(250);
    pty.Write({3, 'Y', 0});
    EXPECT_EQ(NextFrame(), (Bytes{3, 'Y', 0}));

    // A short pause inside a frame does not split it. The pause is what the
    // test thread got, not what it asked for: a run where a loaded machine
    // stretched it near the 110 ms limit says nothing and is tried again.
    bool shortPause = false;
    for (int run = 0; run < 5 && !shortPause; ++run) {
        const auto before = std::chrono::steady_clock::now();
        pty.Write({5, 'X', 1});
        QuietLine(20);
        pty.Write({2, 3});
        const auto paused = std::chrono::steady_clock::now() - before;
        const Bytes frame = NextFrame();
        if (paused > std::chrono::milliseconds(80)) {
            QuietLine(250); // let a split frame's remains go
            while (!NextFrame(0).empty()) {
            }
            continue;
        }
        shortPause = true;
        EXPECT_EQ(frame, (Bytes{5, 'X', 1, 2, 3}));
    }
    EXPECT_TRUE(shortPause) << "the machine never gave a pause short enough to test";
}

TEST_F(SerialPortTest, LengthBytesThatCanNeverCompleteAreCutAt264) {
    struct Case {
        const char* what;
        uint8_t lengthByte;
    };
    for (const Case& c : {Case{"length 0", 0}, Case{"length 1", 1}}) {
        SCOPED_TRACE(c.what);
        Bytes junk(264, 0xAA);
        junk[0] = c.lengthByte;
        pty.Write(junk);
        // Sent straight after, without a pause: only the cap can resynchronise.
        pty.Write({3, 'Z', 9});
        EXPECT_EQ(NextFrame(), (Bytes{3, 'Z', 9}));
        EXPECT_TRUE(port.IsQueueEmpty());
    }
}

TEST_F(SerialPortTest, ReopeningDiscardsQueuedFrames) {
    pty.Write({3, 'A', 1});
    uint8_t buf[8];
    std::size_t n = 0;
    ASSERT_TRUE(WaitUntil([&] { return !port.IsQueueEmpty(); }));
    ASSERT_TRUE(port.Reopen().Ok());
    EXPECT_TRUE(port.IsQueueEmpty());
    EXPECT_FALSE(port.TakeFrame(buf, sizeof buf, &n));
    EXPECT_EQ(n, 0u);
}

TEST_F(SerialPortTest, TakeFrameOnAnEmptyQueue) {
    uint8_t buf[8];
    std::size_t n = 99;
    EXPECT_FALSE(port.TakeFrame(buf, sizeof buf, &n));
    EXPECT_EQ(n, 0u);
}

TEST_F(SerialPortTest, TakeFrameCopiesAtMostTheCapacity) {
    pty.Write({6, 'u', 1, 2, 3, 4});
    uint8_t buf[4];
    std::size_t n = 0;
    ASSERT_TRUE(port.WaitFrame(buf, sizeof buf, &n, 2000));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(buf[3], 2);
}

TEST_F(SerialPortTest, MoreFramesThanBuffersAreAllDelivered) {
    // Every buffer ends up on the received queue; the reader must wait for
    // one to come back instead of losing bytes or the queue.
    const int total = 300;
    Bytes all;
    for (int i = 0; i < total; ++i) {
        const Bytes f{4, 'q', uint8_t(i >> 8), uint8_t(i)};
        all.insert(all.end(), f.begin(), f.end());
    }
    pty.Write(all);
    ASSERT_TRUE(WaitUntil([&] { return port.QueuedFrames() == SerialPort::kBufferCount; }));
    for (int i = 0; i < total; ++i) {
        SCOPED_TRACE(i);
        const Bytes f = NextFrame();
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ((f[2] << 8) | f[3], i);
    }
}

TEST_F(SerialPortTest, FramesOfAClosedOpeningNeverReachTheNextOne) {
    // The reader stops in the middle of a chunk while every buffer is queued;
    // a close and reopen during that wait must drop the rest of the chunk.
    // Whether the reader wakes before or after the reopen is up to the
    // scheduler, so the case is run a number of times.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        Bytes old;
        for (std::size_t i = 0; i < SerialPort::kBufferCount + 60; ++i) {
            const Bytes f{3, 'O', uint8_t(i)};
            old.insert(old.end(), f.begin(), f.end());
        }
        pty.Write(old);
        ASSERT_TRUE(WaitUntil([&] { return port.QueuedFrames() == SerialPort::kBufferCount; }));
        port.Close();
        ASSERT_TRUE(port.Reopen().Ok());
        pty.Write({3, 'N', 0});
        EXPECT_EQ(NextFrame(), (Bytes{3, 'N', 0}));
        EXPECT_TRUE(port.IsQueueEmpty());
    }
}

TEST(SerialPortHangup, AHungUpTtyIsLostAndTheReaderRests) {
    // What the kernel does to a tty whose device goes away: poll reports
    // POLLIN with POLLHUP and POLLERR, and every read returns 0.
    PtyPair pty;
    const int held = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), 115200).Ok());
    if (::ioctl(held, TIOCVHANGUP) != 0) {
        ::close(held);
        GTEST_SKIP() << "hanging up a tty needs CAP_SYS_ADMIN";
    }
    ::close(held);
    ASSERT_TRUE(WaitUntil([&] { return port.IsLost(); }, 2000));
    const uint64_t wakeups = port.ReaderWakeups();
    EXPECT_FALSE(WaitUntil([&] { return port.ReaderWakeups() > wakeups + 10; }, 200))
        << "the reader keeps waking on a lost device";
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPortTest, WritesReachTheDevice) {
    const Bytes frame{3, '2', 1};
    ASSERT_TRUE(port.Write(frame.data(), frame.size()));
    EXPECT_EQ(port.GetBytesWritten(), 3u);
    EXPECT_EQ(pty.Read(3, 2000), frame);
}

TEST_F(SerialPortTest, AWriteToAnUnpluggedDeviceClosesThePort) {
    pty.Hangup();
    const Bytes frame{3, '0', 0x20};
    EXPECT_FALSE(port.Write(frame.data(), frame.size()));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.GetLastError().empty());
    // Name and speed survive the close, for reopening.
    EXPECT_EQ(port.GetPortName(), pty.SlavePath());
    EXPECT_EQ(port.GetBaudRate(), 115200u);
}

TEST_F(SerialPortTest, NotifierRunsOncePerFrame) {
    std::atomic<int> calls{0};
    port.SetFrameNotifier([&] { ++calls; });
    pty.Write({3, 'A', 1, 3, 'B', 2});
    EXPECT_FALSE(NextFrame().empty());
    EXPECT_FALSE(NextFrame().empty());
    // The reader signals just after it queues a frame, so the second call may
    // still be on its way when the frame is taken.
    EXPECT_TRUE(WaitUntil([&] { return calls.load() >= 2; }));
    EXPECT_EQ(calls.load(), 2);
}

// Meter frames wait in the queue for the owner's tick without a call.
TEST_F(SerialPortTest, NotifierSkipsTheCommandsItIsNotFor) {
    std::atomic<int> calls{0};
    port.SetFrameNotifier([&] { ++calls; }, [](uint8_t command) { return command != 'n'; });
    pty.Write({3, 'n', 1, 3, 'V', 2, 3, 'n', 3});
    EXPECT_EQ(NextFrame(), (Bytes{3, 'n', 1}));
    EXPECT_EQ(NextFrame(), (Bytes{3, 'V', 2}));
    EXPECT_EQ(NextFrame(), (Bytes{3, 'n', 3})) << "queued all the same";
    EXPECT_TRUE(WaitUntil([&] { return calls.load() >= 1; }));
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(SerialPortTest, SecondOpenOfTheSameDeviceIsRefused) {
    SerialPort other;
    const Result refused = other.Open(pty.SlavePath(), 115200);
    EXPECT_NE(refused.Message().find("busy"), std::string::npos) << refused.Message();
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.GetPortName(), pty.SlavePath());
    port.Close();
    const Result opened = other.Open(pty.SlavePath(), 115200);
    EXPECT_TRUE(opened.Ok()) << opened.Message();
}

TEST(SerialPortClosed, CloseAndBuildersAreHarmless) {
    SerialPort port;
    port.Close();
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    const uint8_t frame[3] = {3, '2', 0};
    EXPECT_FALSE(port.Write(frame, 3));
    EXPECT_TRUE(port.GetPortName().empty());
}

TEST(SerialPortClosed, OpeningAMissingDeviceSaysSo) {
    SerialPort port;
    const Result refused = port.Open("/dev/ttyNoSuchPort42", 115200);
    EXPECT_NE(refused.Message().find("No such device"), std::string::npos) << refused.Message();
    EXPECT_EQ(port.GetLastError(), refused.Message());
    EXPECT_EQ(port.GetPortName(), "/dev/ttyNoSuchPort42");
    EXPECT_EQ(port.GetBaudRate(), 115200u);
}

TEST(SerialDeviceNames, MapToTheDeviceFolder) {
    struct Case {
        const char* given;
        const char* full;
    };
    const Case cases[] = {
        {"ttyUSB0", "/dev/ttyUSB0"}, {"ttyUSB0:", "/dev/ttyUSB0"}, {"/dev/ttyACM1", "/dev/ttyACM1"},
        {"/tmp/amp:", "/tmp/amp"},   {"./amp", "./amp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(SerialDevice::FullName(c.given), c.full);
    }
}

TEST(SerialDeviceErrors, SayWhatTheUserCanDo) {
    // /dev/null belongs to group root; a tty would name its own (dialout).
    struct Case {
        int err;
        const char* mustContain;
    };
    const Case cases[] = {
        {ENOENT, "No such device: /dev/null"},
        {EACCES, "group \"root\""},
        {EBUSY, "busy"},
        {EIO, "Cannot open /dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mustContain);
        const std::string text = SerialDevice::OpenErrorText("/dev/null", c.err).english;
        EXPECT_NE(text.find(c.mustContain), std::string::npos) << text;
    }
}

// The notifier runs outside every lock, so it may close the port it hears
// from (a link that gives up on an answer it did not expect).
TEST_F(SerialPortTest, TheNotifierMayCloseThePort) {
    std::atomic<int> calls{0};
    port.SetFrameNotifier([&] {
        ++calls;
        port.Close();
    });
    pty.Write({3, 'A', 1});
    ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1 && !port.IsOpen(); }))
        << "the reader is stuck in the notifier";
    port.SetFrameNotifier({});
    ASSERT_TRUE(port.Reopen().Ok());
    pty.Write({3, 'B', 2});
    EXPECT_EQ(NextFrame(), (Bytes{3, 'B', 2}));
}

// A frame the amplifier sends the moment the port opens belongs to the new
// opening and must not be swept away with the old one's.
TEST_F(SerialPortTest, TheFirstFrameOfANewOpeningIsKept) {
    pty.Write({3, 'O', 0});
    ASSERT_TRUE(WaitUntil([&] { return port.QueuedFrames() == 1; }));
    bool queued = false;
    port.SetAfterOpen([&] {
        pty.Write({3, 'N', 1});
        queued = WaitUntil([&] { return port.QueuedFrames() == 1; });
    });
    ASSERT_TRUE(port.Reopen().Ok());
    port.SetAfterOpen({});
    ASSERT_TRUE(queued);
    EXPECT_EQ(NextFrame(), (Bytes{3, 'N', 1}));
}

TEST_F(SerialPortTest, ASpeedTheSystemHasNoConstantForFailsTheOpen) {
    const Result refused = port.Open(pty.SlavePath(), 123456);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Message().find("123456 baud"), std::string::npos) << refused.Message();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.Open(pty.SlavePath(), 230400).Ok());
}

// A close on another thread waits until a write in progress is done with the
// device, rather than closing the descriptor under it.
TEST_F(SerialPortTest, ACloseWaitsForTheWriteInProgress) {
    // The master side never reads, so the write fills the line's buffer and
    // waits for room until its own time-out.
    const Bytes big(1 << 20, 0x55);
    std::thread writer([&] { EXPECT_FALSE(port.Write(big.data(), big.size())); });
    pollfd p{pty.MasterFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 3000), 1) << "the write never started";
    std::thread closer([&] { port.Close(); });
    writer.join();
    closer.join();
    // The write ended on its own time-out; closed under it, it would have
    // failed on a descriptor that was no longer there.
    EXPECT_NE(port.GetLastError().find("timed out"), std::string::npos) << port.GetLastError();
    EXPECT_FALSE(port.IsOpen());
}

// Without its wake-up event the reader could not be pulled out of a wait and
// a close would hang; the open fails instead, and succeeds once the system
// has a descriptor to spare.
TEST(SerialPortDescriptors, NoWakeUpEventFailsTheOpenAndCloseStillReturns) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
    PtyPair pty;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    for (int fd; (fd = ::dup(0)) >= 0;)
        held.push_back(fd);
    auto port = std::make_unique<SerialPort>();
    const Result refused = port->Open(pty.SlavePath(), 115200);
    port->Close();
    for (const int fd : held)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Message().find("eventfd"), std::string::npos) << refused.Message();
    const Result opened = port->Open(pty.SlavePath(), 115200);
    EXPECT_TRUE(opened.Ok()) << opened.Message();
    port.reset(); // the destructor wakes the reader and returns
}
