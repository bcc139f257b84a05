/*
 * Passes a blocking caller the port's frames and a millisecond clock that counts from
 * construction, so times from two instances cannot be compared.
 */
#include "transfer/frame_sender.h"

#include "link/serial_port.h"

namespace varnel {

SerialFrameSource::SerialFrameSource(SerialPort& port)
    : port(port), start(std::chrono::steady_clock::now()) {}

bool SerialFrameSource::WaitFrame(uint8_t* frame, std::size_t capacity, std::size_t* count,
                                  int timeoutMs) {
    return port.WaitFrame(frame, capacity, count, timeoutMs);
}

// The steady clock does not jump when the system time is set.
int64_t SerialFrameSource::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

} // namespace varnel
