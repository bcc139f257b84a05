#include "varnel_simulator.h"

#include "number_text.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace varnel {

namespace {

std::string ErrnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Reads a whole file; false with a message when it cannot.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes, std::size_t limit,
              std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = ErrnoText("cannot open " + path);
        return false;
    }
    bytes->clear();
    uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (bytes->size() + n > limit) {
            std::fclose(f);
            *error = path + " is larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        *error = "cannot read " + path;
        return false;
    }
    return true;
}

// Writes next to the target and renames over it, so a reader never sees half
// a memory image.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string* error) {
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        *error = ErrnoText("cannot write " + path);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        *error = ErrnoText("cannot write " + path);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Points `link` at `target`, replacing an older link but never a file.
bool MakeLink(const std::string& link, const std::string& target, std::string* error) {
    struct stat st;
    if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        *error = link + " exists and is not a symbolic link; not replacing it";
        return false;
    }
    const std::string temp = link + ".tmp" + std::to_string(getpid());
    std::remove(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), link.c_str()) != 0) {
        *error = ErrnoText("cannot create the link " + link);
        std::remove(temp.c_str());
        return false;
    }
    return true;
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

bool ParseOnOff(const std::string& text, bool* value) {
    if (text == "on" || text == "1") {
        *value = true;
        return true;
    }
    if (text == "off" || text == "0") {
        *value = false;
        return true;
    }
    return false;
}

std::string FormatMdb(int32_t mdb) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f dB", mdb / 1000.0);
    return text;
}

} // namespace

VarnelSimulator::VarnelSimulator(SimulatorOptions opts)
    : options(std::move(opts)), engine(options.seed), start(std::chrono::steady_clock::now()) {
    SimDevice& d = engine.Device();
    if (options.hasVolume)
        d.SetVolume(options.volumeMdb);
    else
        d.ClearVolume();
    d.SetMuted(options.muted);
    d.SetNFlag(options.nFlag);
    d.SetStatusLength(options.statusLength);
    d.SetEraseError(options.eraseError);
    d.SetTiming(options.eepromWriteMs, options.eraseMsPerSector, options.programMs);
    engine.SetMeterRate(options.meterRate);
    engine.SetBaud(options.baud);
    engine.SetSilent(options.silent);
    engine.SetDropEvery(options.dropEvery);
    engine.SetCorruptEvery(options.corruptEvery);
    engine.SetDemoKnob(options.demoKnob);
    engine.SetFrameSink([this](int64_t us, bool tx, const uint8_t* bytes, std::size_t count) {
        LogFrame(us, tx, bytes, count);
    });
}

VarnelSimulator::~VarnelSimulator() {
    Stop();
}

int64_t VarnelSimulator::NowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

bool VarnelSimulator::Start(std::string* error) {
    std::string ignored;
    if (!error)
        error = &ignored;
    std::lock_guard<std::mutex> lk(lock);
    if (started) {
        *error = "already started";
        return false;
    }
    if (!options.eepromIn.empty()) {
        std::vector<uint8_t> image;
        if (!ReadFile(options.eepromIn, &image, SimDevice::kEepromSize, error))
            return false;
        engine.Device().LoadEeprom(image.data(), image.size());
    }
    if (!options.logPath.empty()) {
        log = std::fopen(options.logPath.c_str(), "w");
        if (!log) {
            *error = ErrnoText("cannot write the log " + options.logPath);
            return false;
        }
    }
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    watchFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    auto fail = [&] {
        DropLine();
        for (int* fd : {&wakeFd, &watchFd}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        if (log)
            std::fclose(log);
        log = nullptr;
        return false;
    };
    if (wakeFd < 0) {
        *error = ErrnoText("cannot create an event descriptor");
        return fail();
    }
    start = std::chrono::steady_clock::now();
    if (!CreateLine(error))
        return fail();
    if (options.silentAfter >= 0)
        engine.SetSilentAtUs(static_cast<int64_t>(options.silentAfter * 1e6));
    if (options.hangupAfter >= 0)
        hangupAtUs = static_cast<int64_t>(options.hangupAfter * 1e6);
    started = true;
    stopping = false;
    thread = std::thread([this] { Run(); });
    return true;
}

bool VarnelSimulator::Stop() {
    {
        std::lock_guard<std::mutex> lk(lock);
        if (!started)
            return true;
        stopping = true;
    }
    Wake();
    if (thread.joinable())
        thread.join();
    std::string error;
    const bool saved = SaveMemories(&error);
    if (!saved)
        Notice(error);
    std::lock_guard<std::mutex> lk(lock);
    DropLine();
    if (watchFd >= 0)
        ::close(watchFd);
    if (wakeFd >= 0)
        ::close(wakeFd);
    watchFd = wakeFd = -1;
    if (log)
        std::fclose(log);
    log = nullptr;
    started = false;
    return saved;
}

bool VarnelSimulator::CreateLine(std::string* error) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[256];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        *error = ErrnoText("cannot create a pseudo-terminal");
        DropLine();
        return false;
    }
    slavePath = name;
    // We keep the device end open ourselves. Without it, a client that set
    // exclusive mode (as the program's serial code does) and then died or
    // closed leaves the flag on the terminal, and nobody but root could
    // open it again; with it we can clear the flag after every client. It
    // also keeps the line's settings raw between clients.
    holder = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (holder < 0) {
        *error = ErrnoText("cannot open " + slavePath);
        DropLine();
        return false;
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
    if (!options.linkPath.empty()) {
        if (!MakeLink(options.linkPath, slavePath, error)) {
            DropLine();
            return false;
        }
        linkMade = true;
    }
    return true;
}

void VarnelSimulator::DropLine() {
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
        RemoveLink(options.linkPath, slavePath);
    linkMade = false;
    slavePath.clear();
    clients = 0;
    outgoing.clear();
    outgoingDone = 0;
}

void VarnelSimulator::DoHangup(int64_t nowUs) {
    if (master < 0)
        return;
    DropLine();
    Notice("unplugged");
    if (returnAtUs < 0 && options.returnAfter >= 0)
        returnAtUs = nowUs + static_cast<int64_t>(options.returnAfter * 1e6);
}

void VarnelSimulator::Wake() {
    if (wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
    }
}

void VarnelSimulator::ClientGone() {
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

void VarnelSimulator::OnWatchEvents(int64_t nowUs) {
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

void VarnelSimulator::WriteOut() {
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

void VarnelSimulator::Run() {
    std::unique_lock<std::mutex> lk(lock);
    bool masterStuck = false;
    while (!stopping) {
        int64_t now = NowUs();
        if (hangupAtUs >= 0 && now >= hangupAtUs) {
            hangupAtUs = -1;
            DoHangup(now);
        }
        if (returnAtUs >= 0 && now >= returnAtUs) {
            returnAtUs = -1;
            std::string error;
            if (master < 0) {
                if (CreateLine(&error))
                    Notice("back on " + slavePath);
                else
                    Notice("cannot come back: " + error);
            }
        }
        engine.Advance(now);
        if (master >= 0) {
            if (outgoing.empty())
                engine.TakeTransmit(now, &outgoing);
            WriteOut();
        }

        int64_t next = engine.NextEventUs();
        if (hangupAtUs >= 0)
            next = std::min(next, hangupAtUs);
        if (returnAtUs >= 0)
            next = std::min(next, returnAtUs);
        int timeoutMs = -1;
        if (next != SimEngine::kNever)
            timeoutMs = static_cast<int>(std::clamp<int64_t>((next - now + 999) / 1000, 0, 60000));
        if (masterStuck)
            timeoutMs = timeoutMs < 0 ? 25 : std::min(timeoutMs, 25);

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
        const int ready = ::poll(fds, count, timeoutMs);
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
            if (re & POLLIN) {
                uint8_t chunk[4096];
                const std::size_t room = std::min(sizeof chunk, engine.RxRoom());
                const ssize_t n = room > 0 ? ::read(master, chunk, room) : 0;
                if (n > 0)
                    engine.Receive(chunk, static_cast<std::size_t>(n), now);
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    masterStuck = true; // EIO with nobody on the line: look again later
            } else if (re & (POLLHUP | POLLERR)) {
                masterStuck = true;
            }
        }
    }
}

void VarnelSimulator::LogFrame(int64_t us, bool tx, const uint8_t* bytes, std::size_t count) {
    if (!log)
        return;
    std::string line;
    char head[48];
    std::snprintf(head, sizeof head, "%" PRId64 ".%03" PRId64 " %s", us / 1000000,
                  (us % 1000000) / 1000, tx ? "tx" : "rx");
    line = head;
    static const char* digits = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        line += ' ';
        line += digits[bytes[i] >> 4];
        line += digits[bytes[i] & 15];
    }
    line += '\n';
    std::fputs(line.c_str(), log);
    std::fflush(log);
}

void VarnelSimulator::SetNoticeSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lk(noticeLock);
    noticeSink = std::move(sink);
}

void VarnelSimulator::Notice(const std::string& text) {
    std::lock_guard<std::mutex> lk(noticeLock);
    if (noticeSink)
        noticeSink(text);
}

std::string VarnelSimulator::SlavePath() const {
    std::lock_guard<std::mutex> lk(lock);
    return slavePath;
}

bool VarnelSimulator::Plugged() const {
    std::lock_guard<std::mutex> lk(lock);
    return master >= 0;
}

bool VarnelSimulator::ClientPresent() const {
    std::lock_guard<std::mutex> lk(lock);
    return engine.ClientPresent();
}

bool VarnelSimulator::HasVolume() const {
    std::lock_guard<std::mutex> lk(lock);
    return engine.Device().HasVolume();
}

int32_t VarnelSimulator::VolumeMdb() const {
    std::lock_guard<std::mutex> lk(lock);
    return engine.Device().VolumeMdb();
}

bool VarnelSimulator::Muted() const {
    std::lock_guard<std::mutex> lk(lock);
    return engine.Device().Muted();
}

uint8_t VarnelSimulator::NFlag() const {
    std::lock_guard<std::mutex> lk(lock);
    return engine.Device().NFlag();
}

std::vector<uint8_t> VarnelSimulator::Eeprom(uint32_t address, std::size_t size) const {
    std::lock_guard<std::mutex> lk(lock);
    return engine.Device().ReadEeprom(address, size);
}

std::vector<uint8_t> VarnelSimulator::Flash(uint32_t address, std::size_t size) const {
    std::lock_guard<std::mutex> lk(lock);
    return engine.Device().ReadFlash(address, size);
}

std::vector<std::vector<uint8_t>> VarnelSimulator::ReceivedFrames() const {
    std::lock_guard<std::mutex> lk(lock);
    return {engine.RecentFrames().begin(), engine.RecentFrames().end()};
}

SimEngine::Stats VarnelSimulator::Statistics() const {
    std::lock_guard<std::mutex> lk(lock);
    return engine.Statistics();
}

SimDevice::Counters VarnelSimulator::DeviceCounters() const {
    std::lock_guard<std::mutex> lk(lock);
    return engine.Device().Count();
}

void VarnelSimulator::TurnKnob(int32_t mdb) {
    {
        std::lock_guard<std::mutex> lk(lock);
        engine.TurnKnob(mdb, NowUs());
    }
    Wake();
}

void VarnelSimulator::PressMute(bool on) {
    {
        std::lock_guard<std::mutex> lk(lock);
        engine.PressMute(on, NowUs());
    }
    Wake();
}

void VarnelSimulator::SetDemoKnob(bool on) {
    {
        std::lock_guard<std::mutex> lk(lock);
        engine.SetDemoKnob(on);
    }
    Wake();
}

void VarnelSimulator::SetVolumeState(bool hasVolume, int32_t mdb) {
    std::lock_guard<std::mutex> lk(lock);
    if (hasVolume)
        engine.Device().SetVolume(mdb);
    else
        engine.Device().ClearVolume();
}

void VarnelSimulator::SetNFlag(uint8_t flag) {
    std::lock_guard<std::mutex> lk(lock);
    engine.Device().SetNFlag(flag);
}

void VarnelSimulator::SetSilent(bool on) {
    {
        std::lock_guard<std::mutex> lk(lock);
        engine.SetSilent(on);
        engine.SetSilentAtUs(-1);
    }
    Wake();
}

void VarnelSimulator::SetDropEvery(unsigned n) {
    std::lock_guard<std::mutex> lk(lock);
    engine.SetDropEvery(n);
}

void VarnelSimulator::SetCorruptEvery(unsigned n) {
    std::lock_guard<std::mutex> lk(lock);
    engine.SetCorruptEvery(n);
}

void VarnelSimulator::SetEraseError(int code) {
    std::lock_guard<std::mutex> lk(lock);
    engine.Device().SetEraseError(code);
}

void VarnelSimulator::SetMeterRate(int perSecond) {
    {
        std::lock_guard<std::mutex> lk(lock);
        engine.SetMeterRate(perSecond);
    }
    Wake();
}

void VarnelSimulator::SetBaud(unsigned baud) {
    std::lock_guard<std::mutex> lk(lock);
    engine.SetBaud(baud);
}

void VarnelSimulator::Hangup(double returnAfterSeconds) {
    {
        std::lock_guard<std::mutex> lk(lock);
        const int64_t now = NowUs();
        hangupAtUs = -1;
        returnAtUs = -1;
        DoHangup(now);
        if (returnAfterSeconds >= 0)
            returnAtUs = now + static_cast<int64_t>(returnAfterSeconds * 1e6);
    }
    Wake();
}

bool VarnelSimulator::Return(std::string* error) {
    std::string ignored;
    if (!error)
        error = &ignored;
    bool made;
    {
        std::lock_guard<std::mutex> lk(lock);
        returnAtUs = -1;
        if (master >= 0)
            return true;
        made = CreateLine(error);
    }
    Wake();
    if (made)
        Notice("back on " + SlavePath());
    return made;
}

bool VarnelSimulator::SaveMemories(std::string* error) {
    std::string ignored;
    if (!error)
        error = &ignored;
    if (options.eepromOut.empty() && options.flashOut.empty())
        return true;
    std::vector<uint8_t> eeprom, flash;
    {
        std::lock_guard<std::mutex> lk(lock);
        if (!options.eepromOut.empty())
            eeprom = engine.Device().ReadEeprom(0, SimDevice::kEepromSize);
        if (!options.flashOut.empty())
            flash = engine.Device().ReadFlash(0, SimDevice::kFlashSize);
    }
    bool ok = true;
    std::string message;
    if (!options.eepromOut.empty() && !WriteFileWhole(options.eepromOut, eeprom, &message)) {
        ok = false;
        *error = message;
    }
    if (!options.flashOut.empty() && !WriteFileWhole(options.flashOut, flash, &message)) {
        ok = false;
        *error = error->empty() ? message : *error + "; " + message;
    }
    return ok;
}

std::string VarnelSimulator::CommandHelp() {
    return "commands:\n"
           "  volume <dB>|none     turn the knob (sends 'V'); none: report no volume\n"
           "  mute on|off          press the mute button (sends 'M')\n"
           "  nflag 0|1            set the N flag (no frame)\n"
           "  knob on|off          the slow demonstration knob pattern\n"
           "  meter-rate <n>       meter frames a second, 0 for none\n"
           "  baud <n>             emulated line rate, 0 for unthrottled\n"
           "  silent on|off        stop or resume sending anything\n"
           "  drop-every <n>       no answer to every n-th request (0: off)\n"
           "  corrupt-every <n>    a flipped or stray byte in every n-th frame (0: off)\n"
           "  erase-error <code>|off   answer erases with 'i' and this code\n"
           "  hangup [seconds]     unplug; come back after that long if given\n"
           "  return               plug back in\n"
           "  save                 write the memory files now\n"
           "  status               show the device's state\n"
           "  help                 this list\n"
           "  quit                 end the simulator\n";
}

std::string VarnelSimulator::StatusText() const {
    const SimDevice& d = engine.Device();
    const SimEngine::Stats& s = engine.Statistics();
    const SimDevice::Counters& c = d.Count();
    std::ostringstream out;
    out << "volume " << (d.HasVolume() ? FormatMdb(d.VolumeMdb()) : std::string("none"))
        << ", mute " << (d.Muted() ? "on" : "off") << ", nflag " << int(d.NFlag()) << "\n";
    out << "line " << (master < 0 ? "unplugged" : slavePath)
        << (master < 0               ? ""
            : engine.ClientPresent() ? ", client connected"
                                     : ", no client")
        << ", baud " << engine.Baud() << ", meter-rate " << engine.MeterRate() << "\n";
    out << "faults: silent " << (engine.Silent() ? "on" : "off") << ", drop-every "
        << engine.DropEvery() << ", corrupt-every " << engine.CorruptEvery() << ", erase-error ";
    if (d.EraseError() >= 0)
        out << d.EraseError();
    else
        out << "off";
    out << "\n";
    out << "frames: received " << s.framesReceived << ", sent " << s.framesSent
        << ", answers dropped " << s.answersDropped << ", corrupted " << s.framesCorrupted
        << ", partial dropped " << s.partialsDropped << ", malformed " << c.malformed
        << ", unknown " << c.unknown << "\n";
    out << "memory: eeprom writes " << c.eepromWrites << ", reads " << c.eepromReads << ", erases "
        << c.erases << ", flash writes " << c.flashWrites << ", refreshes " << c.refreshes << "\n";
    return out.str();
}

VarnelSimulator::CommandResult VarnelSimulator::Execute(const std::string& line) {
    std::istringstream in(line);
    std::string word, arg, extra;
    in >> word >> arg >> extra;
    CommandResult r;
    auto fail = [&r](const std::string& text) {
        r.ok = false;
        r.text = text + "\n";
        return r;
    };
    if (!extra.empty())
        return fail("too many arguments; try help");
    long n = 0;
    bool on = false;
    double value = 0;
    if (word.empty()) {
        return r;
    } else if (word == "help") {
        r.text = CommandHelp();
    } else if (word == "status") {
        std::lock_guard<std::mutex> lk(lock);
        r.text = StatusText();
    } else if (word == "quit" || word == "exit") {
        r.quit = true;
    } else if (word == "volume") {
        if (arg == "none") {
            SetVolumeState(false, 0);
        } else if (ParseDouble(arg, -200, 100, &value)) {
            TurnKnob(static_cast<int32_t>(std::lround(value * 1000)));
        } else {
            return fail("volume takes dB from -200 to 100, or none");
        }
    } else if (word == "mute") {
        if (!ParseOnOff(arg, &on))
            return fail("mute takes on or off");
        PressMute(on);
    } else if (word == "nflag") {
        if (!ParseLong(arg, 0, 255, &n))
            return fail("nflag takes 0 or 1");
        SetNFlag(static_cast<uint8_t>(n));
    } else if (word == "knob") {
        if (!ParseOnOff(arg, &on))
            return fail("knob takes on or off");
        SetDemoKnob(on);
    } else if (word == "silent") {
        if (!ParseOnOff(arg, &on))
            return fail("silent takes on or off");
        SetSilent(on);
    } else if (word == "meter-rate") {
        if (!ParseLong(arg, 0, 1000, &n))
            return fail("meter-rate takes 0 to 1000");
        SetMeterRate(static_cast<int>(n));
    } else if (word == "baud") {
        if (!ParseLong(arg, 0, 10000000, &n))
            return fail("baud takes 0 to 10000000");
        SetBaud(static_cast<unsigned>(n));
    } else if (word == "drop-every" || word == "corrupt-every") {
        if (!ParseLong(arg, 0, 1000000, &n))
            return fail(word + " takes a count, 0 for off");
        if (word == "drop-every")
            SetDropEvery(static_cast<unsigned>(n));
        else
            SetCorruptEvery(static_cast<unsigned>(n));
    } else if (word == "erase-error") {
        if (arg == "off")
            SetEraseError(-1);
        else if (ParseLong(arg, 0, 255, &n))
            SetEraseError(static_cast<int>(n));
        else
            return fail("erase-error takes a code from 0 to 255, or off");
    } else if (word == "hangup") {
        if (arg.empty())
            Hangup();
        else if (ParseDouble(arg, 0, 86400, &value))
            Hangup(value);
        else
            return fail("hangup takes an optional time in seconds");
    } else if (word == "return") {
        std::string error;
        if (!Return(&error))
            return fail(error);
    } else if (word == "save") {
        std::string error;
        if (!SaveMemories(&error))
            return fail(error);
    } else {
        return fail("unknown command " + word + "; try help");
    }
    return r;
}

} // namespace varnel
