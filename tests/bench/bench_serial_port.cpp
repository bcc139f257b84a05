// How quickly the reader queues a frame after its last byte, and how often it
// wakes up while the line is quiet and after the tty is hung up. Prints
// figures; judges nothing.
#include "link/serial_port.h"
#include "pty_pair.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace varnel;
using Clock = std::chrono::steady_clock;

namespace {

// Wake-ups of a reader over `seconds` after its tty is hung up, as an
// unplugged USB bridge is; -1 when hanging up is not allowed here.
double WakeupsAfterHangup(double seconds) {
    varnel::test::PtyPair pty;
    // A second descriptor on the same tty, because the hang-up is an ioctl that needs a descriptor
    // of its own. It strikes the tty itself, so the port's descriptor is hung up too. O_NOCTTY
    // keeps the pty from becoming this process's controlling terminal.
    const int held = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    SerialPort port;
    if (held < 0 || !port.Open(pty.SlavePath(), 115200))
        return -1;
    // Read before the hang-up, so the wake-ups that the hang-up itself causes are counted.
    const uint64_t before = port.ReaderWakeups();
    const int hungUp = ::ioctl(held, TIOCVHANGUP);
    ::close(held);
    // Linux grants TIOCVHANGUP only with CAP_SYS_ADMIN, so an ordinary user's run ends here with
    // -1.
    if (hungUp != 0)
        return -1;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return double(port.ReaderWakeups() - before);
}

} // namespace

int main() {
    varnel::test::PtyPair pty;
    SerialPort port;
    if (const Result opened = port.Open(pty.SlavePath(), 115200); !opened) {
        std::fprintf(stderr, "%s\n", opened.Message().c_str());
        return 1;
    }

    // Guards queuedAt and queued, which the notifier writes and the loop below reads.
    std::mutex m;
    std::condition_variable cv;
    Clock::time_point queuedAt;
    bool queued = false;
    // The time is stamped inside the notifier, so the delay in waking the main thread stays out of
    // the latency.
    port.SetFrameNotifier([&] {
        std::lock_guard<std::mutex> lk(m);
        queuedAt = Clock::now();
        queued = true;
        cv.notify_one();
    });

    const int rounds = 1000;
    std::vector<double> latencyUs;
    uint8_t frame[18] = {18, 'n'};
    uint8_t out[SerialPort::kFrameDataSize];
    for (int i = 0; i < rounds; ++i) {
        {
            // Cleared before the write; a flag left from the previous round would end the wait at
            // once with an old queuedAt.
            std::lock_guard<std::mutex> lk(m);
            queued = false;
        }
        pty.Write(std::vector<uint8_t>(frame, frame + sizeof frame));
        const Clock::time_point written = Clock::now();
        std::unique_lock<std::mutex> lk(m);
        // The predicate also covers a frame queued before the wait began, whose notification would
        // otherwise be missed.
        if (!cv.wait_for(lk, std::chrono::seconds(2), [&] { return queued; })) {
            std::fprintf(stderr, "frame %d never arrived\n", i);
            return 1;
        }
        latencyUs.push_back(std::chrono::duration<double, std::micro>(queuedAt - written).count());
        lk.unlock();
        std::size_t n;
        // Takes each frame out, so that frames don't pile up in the port over the rounds.
        port.TakeFrame(out, sizeof out, &n);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::sort(latencyUs.begin(), latencyUs.end());
    // Needs the sorted samples: with 1000 of them, p = 0.9 gives 0.9 * 999 = 899.1, hence index
    // 899.
    auto pct = [&](double p) { return latencyUs[std::size_t(p * (latencyUs.size() - 1))]; };
    std::printf("frame last byte written -> queued, %d frames over a pty:\n", rounds);
    std::printf(
        "  median %.1f us, p90 %.1f us, p99 %.1f us, max %.1f us (goal: median <= 1000 us)\n",
        pct(0.5), pct(0.9), pct(0.99), latencyUs.back());

    // Nothing is written to the pty from here on, so the difference counts idle wake-ups only.
    const uint64_t before = port.ReaderWakeups();
    const double seconds = 3;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double perSecond = double(port.ReaderWakeups() - before) / seconds;
    std::printf("reader wake-ups while open and silent: %.1f per second (goal: <= 20)\n",
                perSecond);

    const double afterHangup = WakeupsAfterHangup(0.5);
    if (afterHangup < 0)
        std::printf("reader wake-ups after a hang-up: not measured (TIOCVHANGUP refused)\n");
    else
        std::printf("reader wake-ups in the 0.5 s after a hang-up: %.0f (goal: a handful)\n",
                    afterHangup);
    return 0;
}
