#include "sim_line.h"

#include "common/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace varnel {

namespace {

// While the terminal reports an error with nobody on it, look again this often.
constexpr int64_t kStuckRetryUs = 25000;
// A wait shorter than this is spun rather than slept: on a busy machine a
// thread that sleeps may wait a whole scheduler tick (4 ms) for its CPU back,
// which is most of an exchange at 230400 baud. The spin costs at most this
// much CPU time a frame, only on a paced line.
constexpr int64_t kSpinBelowUs = 400;

// Points `link` at `target`, replacing an older link but never a file.
Result MakeLink(const std::string& link, const std::string& target) {
    struct stat st;
    if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        return Result::Failure(link + " exists and is not a symbolic link; not replacing it");
    const std::string temp = link + ".tmp" + std::to_string(getpid());
    std::remove(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), link.c_str()) != 0) {
        const int err = errno;
        std::remove(temp.c_str());
        return Result::Failure(ErrnoText("Cannot create the link " + link, err));
    }
    return Result::Success();
}

// Removes `link` only while it still points at `target`: another simulator
// may have taken the name over since.
void RemoveLink(const std::string& link, const std::string& target) {
    char buffer[4096];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
        return;
    buffer[n] = 0;
    if (target == buffer)
        unlink(link.c_str());
}

} // namespace

SimLine::SimLine(SimEngine& e, std::mutex& l, std::string link, int64_t returnAfter,
                 SimNoticeSink sink)
    : engine(e), lock(l), linkPath(std::move(link)), returnAfterUs(returnAfter),
      notice(std::move(sink)), start(std::chrono::steady_clock::now()) {}

SimLine::~SimLine() {
    Stop();
    std::lock_guard<std::mutex> lk(lock);
    Close();
}

int64_t SimLine::NowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

Result SimLine::Start(int64_t hangupAt) {
    if (Running())
        return Result::Failure("The simulator is already running");
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    watchFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (wakeFd < 0) {
        const Result failed =
            Result::Failure(ErrnoText("Cannot create an event descriptor", errno));
        CloseDescriptors();
        return failed;
    }
    start = std::chrono::steady_clock::now();
    if (Result made = CreateTerminal(); !made) {
        CloseDescriptors();
        return made;
    }
    hangupAtUs = hangupAt;
    returnAtUs = -1;
    stopping = false;
    thread = std::thread([this] { Run(); });
    return Result::Success();
}

void SimLine::Stop() {
    {
        std::lock_guard<std::mutex> lk(lock);
        if (!Running())
            return;
        stopping = true;
    }
    Wake();
    thread.join();
}

void SimLine::Close() {
    if (Running())
        return;
    DropTerminal();
    CloseDescriptors();
}

void SimLine::CloseDescriptors() {
    for (int* fd : {&wakeFd, &watchFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void SimLine::Wake() {
    if (wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
    }
}

Result SimLine::CreateTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[256];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        const int err = errno;
        DropTerminal();
        return Result::Failure(ErrnoText("Cannot create a pseudo-terminal", err));
    }
    slavePath = name;
    // We keep the device end open ourselves. Without it, a client that set
    // exclusive mode (as the program's serial code does) and then died or
    // closed leaves the flag on the terminal, and nobody but root could
    // open it again; with it we can clear the flag after every client. It
    // also keeps the line's settings raw between clients.
    holder = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (holder < 0) {
        const int err = errno;
        DropTerminal();
        return Result::Failure(ErrnoText("Cannot open " + std::string(name), err));
    }
    termios tio;
    if (tcgetattr(holder, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tcsetattr(holder, TCSANOW, &tio);
    }
    clients = 0;
    outgoing.clear();
    outgoingDone = 0;
    // Holding the device end ourselves means the master never reports the
    // client's absence, so opens and closes are watched instead. Without
    // the watch the device behaves as if a client were always there.
    watch = watchFd >= 0 ? inotify_add_watch(watchFd, name, IN_OPEN | IN_CLOSE) : -1;
    if (watch < 0)
        engine.ClientOpened(NowUs());
    if (!linkPath.empty()) {
        if (Result linked = MakeLink(linkPath, slavePath); !linked) {
            DropTerminal();
            return linked;
        }
        linkMade = true;
    }
    return Result::Success();
}

void SimLine::DropTerminal() {
    engine.ClientClosed();
    if (watch >= 0 && watchFd >= 0)
        inotify_rm_watch(watchFd, watch);
    watch = -1;
    if (holder >= 0)
        ::close(holder);
    if (master >= 0)
        ::close(master);
    holder = master = -1;
    if (linkMade)
        RemoveLink(linkPath, slavePath);
    linkMade = false;
    slavePath.clear();
    clients = 0;
    outgoing.clear();
    outgoingDone = 0;
}

void SimLine::Unplug(int64_t nowUs) {
    if (master < 0)
        return;
    DropTerminal();
    notice(SimNoticeKind::Info, "unplugged");
    if (returnAtUs < 0 && returnAfterUs >= 0)
        returnAtUs = nowUs + returnAfterUs;
}

void SimLine::Hangup(int64_t returnAfter) {
    const int64_t now = NowUs();
    hangupAtUs = -1;
    returnAtUs = -1;
    Unplug(now);
    if (returnAfter >= 0)
        returnAtUs = now + returnAfter;
}

Result SimLine::Return() {
    returnAtUs = -1;
    if (master >= 0)
        return Result::Success();
    Result made = CreateTerminal();
    if (made)
        notice(SimNoticeKind::Info, "back on " + slavePath);
    return made;
}

void SimLine::ClientGone() {
    engine.ClientClosed();
    outgoing.clear();
    outgoingDone = 0;
    if (holder >= 0) {
        // Nothing meant for the old client may reach the next one, and the
        // next one must be able to open the line without being root.
        tcflush(holder, TCIFLUSH);
        ioctl(holder, TIOCNXCL);
    }
}

void SimLine::OnWatchEvents(int64_t nowUs) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(watchFd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            const int before = clients;
            if (e->mask & IN_Q_OVERFLOW) {
                // Lost count: assume somebody is there, the safe side.
                clients = std::max(clients, 1);
            } else if (e->wd != watch) {
                continue;
            } else if (e->mask & IN_OPEN) {
                ++clients;
            } else if (e->mask & IN_CLOSE) {
                clients = std::max(0, clients - 1);
            }
            if (before == 0 && clients > 0)
                engine.ClientOpened(nowUs);
            else if (before > 0 && clients == 0)
                ClientGone();
        }
    }
}

bool SimLine::ReadIn(int64_t nowUs) {
    uint8_t chunk[4096];
    const std::size_t room = std::min(sizeof chunk, engine.RxRoom());
    const ssize_t n = room > 0 ? ::read(master, chunk, room) : 0;
    if (n > 0)
        engine.Receive(chunk, static_cast<std::size_t>(n), nowUs);
    // EIO with nobody on the line.
    return n >= 0 || errno == EAGAIN || errno == EINTR;
}

void SimLine::WriteOut() {
    while (master >= 0 && outgoingDone < outgoing.size()) {
        const ssize_t n =
            ::write(master, outgoing.data() + outgoingDone, outgoing.size() - outgoingDone);
        if (n <= 0)
            return; // full (the client is not reading): keep the rest
        outgoingDone += static_cast<std::size_t>(n);
    }
    outgoing.clear();
    outgoingDone = 0;
}

void SimLine::Run() {
    // The line's byte times are the simulator's measure: wake when asked, not
    // up to the default 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    std::unique_lock<std::mutex> lk(lock);
    bool masterStuck = false;
    while (!stopping) {
        int64_t now = NowUs();
        if (hangupAtUs >= 0 && now >= hangupAtUs) {
            hangupAtUs = -1;
            Unplug(now);
        }
        if (returnAtUs >= 0 && now >= returnAtUs) {
            if (Result back = Return(); !back)
                notice(SimNoticeKind::Error, "cannot come back: " + back.Message());
        }
        engine.Advance(now);
        if (master >= 0) {
            if (outgoing.empty())
                engine.TakeTransmit(now, &outgoing);
            WriteOut();
        }

        // Bytes the terminal would not take wait for POLLOUT, not for a time.
        int64_t next = engine.NextEventUs(!outgoing.empty());
        for (int64_t at : {hangupAtUs, returnAtUs})
            if (at >= 0)
                next = std::min(next, at);
        if (masterStuck)
            next = std::min(next, now + kStuckRetryUs);
        // To the microsecond: a wait rounded up to whole milliseconds made
        // every exchange late by up to one (17 % of a 137-byte exchange at
        // 230400 baud).
        timespec wait{};
        const timespec* timeout = nullptr;
        if (next != SimEngine::kNever) {
            int64_t us = std::clamp<int64_t>(next - now, 0, 60000000);
            if (us < kSpinBelowUs)
                us = 0;
            wait.tv_sec = static_cast<time_t>(us / 1000000);
            wait.tv_nsec = static_cast<long>(us % 1000000) * 1000;
            timeout = &wait;
        }

        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {wakeFd, POLLIN, 0};
        if (watchFd >= 0)
            fds[count++] = {watchFd, POLLIN, 0};
        int masterIndex = -1;
        if (master >= 0 && !masterStuck) {
            short events = 0;
            if (engine.RxRoom() > 0)
                events |= POLLIN;
            if (!outgoing.empty())
                events |= POLLOUT;
            if (events) {
                masterIndex = static_cast<int>(count);
                fds[count++] = {master, events, 0};
            }
        }
        lk.unlock();
        const int ready = ::ppoll(fds, count, timeout, nullptr);
        lk.lock();
        if (stopping)
            break;
        now = NowUs();
        masterStuck = false;
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            uint64_t v;
            while (::read(wakeFd, &v, sizeof v) > 0) {
            }
        }
        if (watchFd >= 0 && (fds[1].revents & POLLIN))
            OnWatchEvents(now);
        if (masterIndex >= 0 && master >= 0) {
            const short re = fds[masterIndex].revents;
            if (re & POLLIN)
                masterStuck = !ReadIn(now);
            else if (re & (POLLHUP | POLLERR))
                masterStuck = true;
        }
    }
}

} // namespace varnel
