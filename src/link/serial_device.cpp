#include "link/serial_device.h"

#include "common/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/serial.h>
#endif

namespace varnel {

namespace {

// Speeds termios has a constant for; the port refuses any other.
const struct {
    unsigned baud;
    speed_t constant;
} kSpeedConstants[] = {
    {1200, B1200},     {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400},   {57600, B57600}, {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

speed_t SpeedConstant(unsigned baud) {
    for (const auto& s : kSpeedConstants)
        if (s.baud == baud)
            return s.constant;
    return 0;
}

std::string GroupOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return {};
    if (const group* g = getgrgid(st.st_gid))
        return g->gr_name;
    return std::to_string(st.st_gid);
}

void MakeRaw8N1(termios* tio, speed_t speed) {
    cfmakeraw(tio);
    tio->c_cflag |= CLOCAL | CREAD;
    tio->c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio->c_cflag |= CS8;
    tio->c_iflag &= ~(IXON | IXOFF | IXANY);
    tio->c_cc[VMIN] = 0;
    tio->c_cc[VTIME] = 0;
    cfsetispeed(tio, speed);
    cfsetospeed(tio, speed);
}

// FTDI bridges otherwise hold short replies back for 16 ms.
void AskForLowLatency(int fd) {
#ifdef __linux__
    serial_struct ss;
    if (ioctl(fd, TIOCGSERIAL, &ss) == 0) {
        ss.flags |= ASYNC_LOW_LATENCY;
        (void)ioctl(fd, TIOCSSERIAL, &ss);
    }
#else
    (void)fd;
#endif
}

} // namespace

Said SerialDevice::OpenErrorText(const std::string& path, int err) {
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return Say("No such device: %s. Is the amplifier plugged in and switched on?",
                   path.c_str());
    case EACCES:
    case EPERM: {
        const std::string group = GroupOf(path);
        if (group.empty())
            return Say("Permission denied opening %s.", path.c_str());
        return Say("Permission denied opening %1$s. Add your user to the group \"%2$s\" (sudo "
                   "usermod -aG %2$s $USER) and log in again.",
                   path.c_str(), group.c_str());
    }
    case EBUSY:
    case EWOULDBLOCK:
        return Say("Port %s is busy: another program (or this one) has it open.", path.c_str());
    default:
        return Say("Cannot open %s: %s.", path.c_str(), std::strerror(err));
    }
}

SerialDevice::SerialDevice() {
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Result SerialDevice::MakeWakeEvent() {
    if (wakeFd >= 0)
        return Result::Success();
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd >= 0)
        return Result::Success();
    return Result::Failure(ErrnoText("The port's reader cannot be set up (eventfd)", errno) +
                           ". Close some programs or files and try again.");
}

SerialDevice::~SerialDevice() {
    Close();
    if (wakeFd >= 0)
        ::close(wakeFd);
}

std::string SerialDevice::FullName(const std::string& name) {
    std::string full = name;
    if (!full.empty() && full.back() == ':')
        full.pop_back();
    // Absolute and explicitly relative paths name a file as they stand; bare
    // names are devices.
    if (full.empty() || full[0] == '/' || full.rfind("./", 0) == 0 || full.rfind("../", 0) == 0)
        return full;
    return "/dev/" + full;
}

Result SerialDevice::Open(const std::string& fullName, unsigned baud) {
    Close();
    // Without its wake-up event the reader could never be pulled out of its
    // wait, and closing the port would hang.
    if (Result wake = MakeWakeEvent(); !wake)
        return wake;
    const speed_t speed = SpeedConstant(baud);
    if (speed == 0)
        return Result::Failure(Say("Cannot open %s at %u baud: this system has no such line speed.",
                                   fullName.c_str(), baud));
    const int f = ::open(fullName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0)
        return Result::Failure(OpenErrorText(fullName, errno));
    auto fail = [f](Said why) {
        ::close(f);
        return Result::Failure(std::move(why));
    };
    // The advisory lock stops a second opener even where TIOCEXCL does not
    // (root ignores it); TIOCEXCL stops programs that do not lock.
    if (flock(f, LOCK_EX | LOCK_NB) != 0)
        return fail(OpenErrorText(fullName, errno == EWOULDBLOCK ? EBUSY : errno));
    if (!isatty(f))
        return fail(Say("%s is not a serial device.", fullName.c_str()));
    // Not fatal: the lock above already guards this program's instances.
    (void)ioctl(f, TIOCEXCL);
    termios tio;
    if (tcgetattr(f, &tio) != 0)
        return fail(
            Say("Cannot read the settings of %s: %s.", fullName.c_str(), std::strerror(errno)));
    MakeRaw8N1(&tio, speed);
    // tcsetattr succeeds when any of the settings took, so the speed is read
    // back: a port left at another speed would only ever give garbage.
    if (tcsetattr(f, TCSANOW, &tio) != 0)
        return fail(Say("Cannot set %s to %u baud, 8 data bits, no parity: %s.", fullName.c_str(),
                        baud, std::strerror(errno)));
    termios set;
    if (tcgetattr(f, &set) != 0 || cfgetospeed(&set) != speed || cfgetispeed(&set) != speed)
        return fail(
            Say("The port %s did not take the line speed of %u baud.", fullName.c_str(), baud));

    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(f, TIOCMBIS, &lines);
    AskForLowLatency(f);
    fd = f;
    Purge();
    return Result::Success();
}

void SerialDevice::Close() {
    if (fd < 0)
        return;
    (void)ioctl(fd, TIOCNXCL);
    flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
}

SerialDevice::Wait SerialDevice::WaitReadable(int timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    if (n < 0)
        return errno == EINTR ? Wait::Timeout : Wait::Lost;
    if (n == 0)
        return Wait::Timeout;
    if (fds[1].revents & POLLIN) {
        uint64_t v;
        while (::read(wakeFd, &v, sizeof v) > 0) {
        }
        return Wait::Woken;
    }
    // A hung-up tty reports POLLIN as well, with nothing to read ever again:
    // the hang-up wins.
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
        return Wait::Lost;
    if (fds[0].revents & POLLIN)
        return Wait::Readable;
    return Wait::Timeout;
}

void SerialDevice::Wake() {
    if (wakeFd < 0)
        return;
    const uint64_t one = 1;
    (void)!::write(wakeFd, &one, sizeof one);
}

long SerialDevice::Read(uint8_t* into, std::size_t max) {
    const ssize_t n = ::read(fd, into, max);
    if (n < 0)
        return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    // The descriptor is non-blocking, so an empty line gives EAGAIN; 0 is the
    // end of the file, which a tty only reaches when hung up.
    if (n == 0)
        return -1;
    return n;
}

Result SerialDevice::Write(const uint8_t* bytes, std::size_t count, std::size_t* written) {
    std::size_t done = 0;
    auto failed = [&](int err) {
        if (written)
            *written = done;
        return Result::Failure(err ? ErrnoText("Write failed", err)
                                   : std::string("Write failed: timed out"));
    };
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        const int err = n < 0 ? errno : 0;
        if (err == EINTR)
            continue;
        if (err == EAGAIN) {
            // The driver's output buffer is full: wait for room, bounded so a
            // wedged device cannot hang the caller for ever.
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 2000) > 0 && !(p.revents & (POLLHUP | POLLERR)))
                continue;
            return failed(0);
        }
        return failed(err ? err : EIO);
    }
    if (written)
        *written = done;
    // Block until the bytes have left, as the protocol paces itself on that.
    if (tcdrain(fd) != 0 && errno != ENOTTY && errno != EINVAL)
        return failed(errno);
    return Result::Success();
}

void SerialDevice::Purge() {
    if (fd >= 0)
        tcflush(fd, TCIOFLUSH);
}

} // namespace varnel
