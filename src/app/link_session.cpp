/*
 * Each tick either works the open port or counts towards reopening a closed one. On an open port
 * the state goes from Closed, where a status request is sent, through AwaitingStatus to Linked
 * once a status frame has been handled. Volume and mute are each kept as a current and a sent
 * copy, and a difference between the two is what makes a linked tick send. frameBuffer serves both
 * directions, so a frame is logged or decoded before the next one overwrites it.
 */
#include "app/link_session.h"

#include "common/byte_order.h"

#include <cstdio>

namespace varnel {

LinkSession::LinkSession(PortManager& p, LinkListener& l) : ports(p), listener(l) {}

// Leaves the hand-shake to the next Tick: Closed makes TickOpen send the status request. A failed
// open leaves the state as it was.
Result LinkSession::OpenPort(const std::string& name, int baud) {
    if (!ports.linkPort.Open(name, static_cast<unsigned>(baud)))
        return Result::Failure(ports.linkPort.GetLastError());
    state = LinkState::Closed;
    return Result::Success();
}

void LinkSession::ClosePort() {
    ports.linkPort.Close();
    state = LinkState::Closed;
}

PortList LinkSession::ListPorts(int baud) {
    return RefreshPortList(ports, static_cast<unsigned>(baud));
}

void LinkSession::Tick() {
    if (ports.linkPort.IsOpen())
        TickOpen();
    else
        TickClosed();
}

void LinkSession::ClosedLine() {
    listener.LogText("ERROR:COMMUNICATION PORT " + ports.linkPort.GetPortName() + " CLOSED.", "M",
                     true);
}

// A write can fail with the port still open; nothing is logged then, and the caller's unchanged
// state or sent copy makes a later tick try again.
void LinkSession::ReportWriteFailure() {
    if (ports.linkPort.IsOpen())
        return;
    ClosedLine();
    const std::string why = ports.linkPort.GetLastError();
    if (!why.empty())
        listener.LogText(why, "M", true);
}

void LinkSession::TickOpen() {
    // An unplugged device is noticed by the reader at once; closing now
    // beats waiting for the silence limit.
    if (ports.linkPort.IsLost()) {
        ports.linkPort.Close();
        ClosedLine();
        state = LinkState::Closed;
        return;
    }
    // A port opened since the last tick starts afresh: the silence of the
    // previous opening would otherwise close it again one tick after the
    // first request.
    if (const uint64_t generation = ports.linkPort.OpenGeneration(); generation != seenGeneration) {
        seenGeneration = generation;
        silentTicks = 0;
        state = LinkState::Closed;
    }
    if (state == LinkState::Closed) {
        if (ports.SendCommand(frameBuffer, cmd::StatusRequest, 1)) {
            listener.LogFrame(frameBuffer, 'S');
            state = LinkState::AwaitingStatus;
            handshakeCountdown = kHandshakeTicks;
        } else {
            ReportWriteFailure();
        }
        return;
    }
    // The tick that sends a status request returns before this point, so it counts neither as
    // silence nor against the hand-shake.
    ++silentTicks;
    --handshakeCountdown;
    HandleWaitingFrames();

    if (state == LinkState::Linked) {
        // The sent copy follows only after a successful write, so a failed change is tried again.
        // The frame takes a unit ten times finer: -3000 here goes out as -30000.
        if (currentVolume != sentVolume) {
            if (ports.SendVolume(currentVolume * 10, currentVolume * 10, frameBuffer)) {
                listener.LogFrame(frameBuffer, 'S');
                sentVolume = currentVolume;
            } else {
                ReportWriteFailure();
                return;
            }
        }
        if (currentMute != sentMute) {
            if (ports.SendMute(currentMute, frameBuffer)) {
                listener.LogFrame(frameBuffer, 'S');
                sentMute = currentMute;
            } else {
                ReportWriteFailure();
                return;
            }
        }
    }
    // Checked after the queue is emptied, so an answer arriving on the fortieth tick still links.
    // Otherwise the next tick sends a fresh request; silentTicks runs on across these retries.
    if (state == LinkState::AwaitingStatus && handshakeCountdown <= 0)
        state = LinkState::Closed;
    // Received frames reset the count, so these go out only in silence, after 32 and 64 ticks (0.8
    // s and 1.6 s). The local buffer leaves frameBuffer alone, and the frame is not logged.
    if (silentTicks == kFirstKeepAlive || silentTicks == kSecondKeepAlive) {
        uint8_t keepAlive[kShortFrameLength];
        if (!ports.SendCommand(keepAlive, cmd::KeepAlive, 0x20)) {
            ReportWriteFailure();
            return;
        }
    }
    // The 73rd silent tick closes the port, about 1.8 s without a frame. TickClosed resets the
    // state on the next tick.
    if (silentTicks > kSilentLimit) {
        ports.linkPort.Close();
        ClosedLine();
    }
}

void LinkSession::TickClosed() {
    state = LinkState::Closed;
    if (!autoRecovery)
        return;
    // Attempts come on every 33rd closed tick, about 0.8 s apart, while autoRecovery is on.
    if (++reopenTicks <= kReopenTicks)
        return;
    reopenTicks = 0;
    const std::string name = ports.linkPort.GetPortName();
    // An empty or very short name is not tried: "/dev/" has five characters and stops here,
    // "/dev/ttyUSB0" goes on.
    if (name.size() <= 5)
        return;
    // The reason goes with the attempt, so a user watching the monitor sees
    // why the port stays closed (unplugged, permission, taken by another program).
    if (ports.linkPort.Reopen())
        listener.LogText("TRY:PORT_REOPEN " + name, "M", true);
    else
        listener.LogText("TRY:PORT_REOPEN " + name + " FAILED: " + ports.linkPort.GetLastError(),
                         "M", true);
}

void LinkSession::HandleWaitingFrames() {
    // State and port are tested again for each frame, since handling one may send a reply whose
    // failure closes the port. While the state is Closed, frames stay queued.
    while ((state == LinkState::AwaitingStatus || state == LinkState::Linked) &&
           ports.linkPort.IsOpen() && !ports.linkPort.IsQueueEmpty()) {
        // Any frame counts as a sign of life, even one HandleFrame cannot decode.
        silentTicks = 0;
        HandleFrame();
    }
}

void LinkSession::HandleFrame() {
    std::size_t count = 0;
    if (!ports.linkPort.TakeFrame(frameBuffer, sizeof frameBuffer, &count) || count < 2)
        return;
    const uint8_t command = frameBuffer[1];
    switch (command) {
    case cmd::Mute: {
        uint8_t arg;
        if (!DecodeArgument(frameBuffer, count, &arg))
            break;
        // Both copies are set together, so the next tick sees no difference and does not send the
        // amplifier's own change back to it.
        currentMute = sentMute = arg != 0;
        listener.MuteFromAmp(currentMute);
        listener.LogFrame(frameBuffer, 'R');
        return;
    }
    case cmd::Volume: {
        int32_t v;
        if (!DecodeVolumeFrame(frameBuffer, count, &v))
            break;
        currentVolume = sentVolume = v;
        listener.VolumeFromAmp(v);
        listener.LogFrame(frameBuffer, 'R');
        return;
    }
    case cmd::Status:
        if (count < kStatusFrameMinLength)
            break;
        HandleStatus(count);
        return;
    case cmd::Meter:
        if (count < kMeterFrameMinLength)
            break;
        HandleMeter(count);
        return;
    case cmd::WriteBlockAck:
        listener.LogFrame(frameBuffer, 'R');
        listener.WriteBlockAcknowledged();
        return;
    case cmd::ReadBlockAnswer:
        // Logged before the listener gets it, because ReadBackReply receives frameBuffer itself
        // and may write to it. Answers under 6 bytes are only logged.
        listener.LogFrame(frameBuffer, 'R');
        if (count >= 6)
            listener.ReadBackReply(frameBuffer, count);
        return;
    case cmd::KeepAliveAnswer:
    case 'q':
    case 'r':
    case 's':
        return;
    default:
        break;
    }
    // Unknown, or too short for what its handler reads: logged only.
    listener.LogFrame(frameBuffer, 'R');
}

void LinkSession::HandleStatus(std::size_t count) {
    listener.LogFrame(frameBuffer, 'R');
    StatusReport report;
    DecodeStatusFrame(frameBuffer, count, &report);
    // Reads bytes 6 to 9, relying on the length check in HandleFrame. The line shows the PC's two
    // copies as they stood before this report replaces them.
    const int32_t raw = static_cast<int32_t>(ReadLe32(frameBuffer + 6));
    char line[64];
    std::snprintf(line, sizeof line, "VOL:%d/%d/%d", raw, currentVolume, sentVolume);
    listener.LogText(line, "R", true);
    if (!report.hasVolume) {
        // The amplifier has no volume: the PC's goes out in this same tick.
        sentVolume = -12000;
    } else {
        currentVolume = sentVolume = report.volume;
        listener.VolumeFromAmp(report.volume);
        currentMute = sentMute = report.muted;
        listener.MuteFromAmp(report.muted);
    }
    // Only the report that establishes the link can trigger this; later reports find the state
    // already Linked. A separate buffer keeps the received frame intact.
    if (state != LinkState::Linked && report.nFlag == 0) {
        uint8_t nFrame[kShortFrameLength];
        if (ports.SendNFlag(true, nFrame))
            listener.LogFrame(nFrame, 'S');
        else
            ReportWriteFailure();
    }
    state = LinkState::Linked;
}

void LinkSession::HandleMeter(std::size_t count) {
    MeterReadings r;
    if (DecodeMeterFrame(frameBuffer, count, &r)) {
        const MeterFilter::Levels l = meters.Update(r, meterGainTenthsDb);
        listener.MeterLevels(l.rightVu, l.rightPeak, l.leftVu, l.leftPeak);
    }
    listener.LogMeterFrame(frameBuffer);
}

// Sends the request with argument 0, where the hand-shake uses 1, and leaves the link state alone.
bool LinkSession::SendStatusReport() {
    if (!ports.SendCommand(frameBuffer, cmd::StatusRequest, 0))
        return false;
    listener.LogFrame(frameBuffer, 'S');
    return true;
}

bool LinkSession::SendRefresh() {
    if (!ports.SendCommand(frameBuffer, cmd::Refresh, 0))
        return false;
    listener.LogFrame(frameBuffer, 'S');
    return true;
}

} // namespace varnel
