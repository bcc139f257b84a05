// The operating system's serial device: POSIX termios. The only OS code of the
// link; everything above it is portable.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

class SerialDevice {
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // "ttyUSB0" -> "/dev/ttyUSB0"; a name beginning with "/" is kept; a
    // trailing ":" is dropped.
    static std::string FullName(const std::string& name);
    // What to tell the user when opening `path` failed with `err` (an errno).
    static Said OpenErrorText(const std::string& path, int err);

    // Opens exclusively (TIOCEXCL and flock, so even root cannot open it twice),
    // raw 8-N-1 at `baud`, no flow control, DTR and RTS on. A failure says
    // what the user can do about it; a speed the system has no constant for,
    // or settings the device does not take, fail the open.
    Result Open(const std::string& fullName, unsigned baud);
    void Close();
    bool IsOpen() const { return fd >= 0; }

    enum class Wait { Readable, Timeout, Woken, Lost };
    // Waits until bytes are waiting, `timeoutMs` passes (-1: no limit), Wake()
    // is called from another thread, or the device goes away.
    Wait WaitReadable(int timeoutMs);
    void Wake();

    // Reads what is waiting, up to `max`; 0 when nothing, -1 when the device
    // has gone (an error, or the end of file of a hung-up tty).
    long Read(uint8_t* into, std::size_t max);
    // Writes everything, then blocks until it has been transmitted;
    // `written` counts what the driver took.
    Result Write(const uint8_t* bytes, std::size_t count, std::size_t* written);
    // Discards what is waiting in both directions.
    void Purge();

private:
    // The event that wakes WaitReadable; made again at an open if it could
    // not be made before.
    Result MakeWakeEvent();

    int fd = -1;
    int wakeFd = -1; // eventfd that interrupts WaitReadable
};

} // namespace varnel
