/*
 * Passes the transfer's frame-sending calls on to a borrowed serial port; a send on a closed port
 * returns false before any write is tried.
 */
#include "link/frame_sender.h"

#include "link/serial_port.h"

namespace varnel {

bool SerialPortSender::IsOpen() const {
    return port.IsOpen();
}

bool SerialPortSender::SendFrame(const uint8_t* frame, std::size_t count) {
    return port.IsOpen() && port.Write(frame, count);
}

unsigned SerialPortSender::LineSpeed() const {
    return port.GetBaudRate();
}

std::string SerialPortSender::LastError() const {
    return port.GetLastError();
}

} // namespace varnel
