#include "app/link_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace varnel {

double MeterFilter::ScalePosition(int32_t reading, int gain) {
    if (reading <= 0)
        return 0;
    const double level = 200.0 * std::log(double(reading) / kMeterZeroReading) + gain;
    if (level > 200)
        return 800;
    return std::max(level, -600.0) + 600;
}

MeterFilter::Levels MeterFilter::Update(const MeterReadings& r, int gain) {
    const double p0 = ScalePosition(r.rightVu, gain);
    const double p1 = ScalePosition(r.leftVu, gain);
    const double p2 = ScalePosition(r.rightPeak, gain);
    const double p3 = ScalePosition(r.leftPeak, gain);
    rightAverage = static_cast<int>(p0 + rightAverage - rightAverage / 10);
    leftAverage = static_cast<int>(p1 + leftAverage - leftAverage / 10);
    rightPeakHold -= rightPeakHold / 80;
    leftPeakHold -= leftPeakHold / 80;
    if (p2 > rightPeakHold)
        rightPeakHold = static_cast<int>(p2);
    if (p3 > leftPeakHold)
        leftPeakHold = static_cast<int>(p3);
    return {rightAverage / 10 - 600, rightPeakHold - 600, leftAverage / 10 - 600,
            leftPeakHold - 600};
}

LinkSession::LinkSession(PortManager& p, LinkListener& l) : ports(p), listener(l) {}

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
        linkState = 0;
        return;
    }
    if (linkState == 0) {
        if (ports.SendCommand(frameBuffer, cmd::StatusRequest, 1)) {
            listener.LogFrame(frameBuffer, 'S');
            linkState = 1;
            handshakeCountdown = kHandshakeTicks;
        } else {
            ReportWriteFailure();
        }
        return;
    }
    ++silentTicks;
    --handshakeCountdown;
    HandleWaitingFrames();

    if (linkState == 2) {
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
    if (linkState == 1 && handshakeCountdown <= 0)
        linkState = 0;
    if (silentTicks == kFirstKeepAlive || silentTicks == kSecondKeepAlive) {
        uint8_t keepAlive[kShortFrameLength];
        if (!ports.SendCommand(keepAlive, cmd::KeepAlive, 0x20)) {
            ReportWriteFailure();
            return;
        }
    }
    if (silentTicks > kSilentLimit) {
        ports.linkPort.Close();
        ClosedLine();
    }
}

void LinkSession::TickClosed() {
    linkState = 0;
    if (!autoRecovery)
        return;
    if (++reopenTicks <= kReopenTicks)
        return;
    reopenTicks = 0;
    const std::string name = ports.linkPort.GetPortName();
    if (name.size() <= 5)
        return;
    listener.LogText("TRY:PORT_REOPEN " + name, "M", true);
    if (ports.linkPort.Reopen())
        silentTicks = 0;
}

void LinkSession::HandleWaitingFrames() {
    while ((linkState == 1 || linkState == 2) && ports.linkPort.IsOpen() &&
           !ports.linkPort.IsQueueEmpty()) {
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
    const int32_t raw =
        static_cast<int32_t>(uint32_t(frameBuffer[6]) | (uint32_t(frameBuffer[7]) << 8) |
                             (uint32_t(frameBuffer[8]) << 16) | (uint32_t(frameBuffer[9]) << 24));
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
    if (linkState != 2 && report.nFlag == 0) {
        uint8_t nFrame[kShortFrameLength];
        if (ports.SendNFlag(true, nFrame))
            listener.LogFrame(nFrame, 'S');
        else
            ReportWriteFailure();
    }
    linkState = 2;
}

void LinkSession::HandleMeter(std::size_t count) {
    MeterReadings r;
    if (DecodeMeterFrame(frameBuffer, count, &r)) {
        const MeterFilter::Levels l = meters.Update(r, meterGain);
        listener.MeterLevels(l.rightVu, l.rightPeak, l.leftVu, l.leftPeak);
    }
    listener.LogMeterFrame(frameBuffer);
}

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
