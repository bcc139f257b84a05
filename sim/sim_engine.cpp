#include "sim_engine.h"

#include <algorithm>

namespace varnel {

SimEngine::SimEngine(uint32_t seed) : meter(seed), rng(0xD1B54A32D192ED03ull ^ seed) {}

uint32_t SimEngine::Random() {
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    return static_cast<uint32_t>((rng * 2685821657736338717ull) >> 32);
}

int64_t SimEngine::LineClock::EndUs(unsigned baud) const {
    // Ten bit times a byte: start, eight data bits, stop.
    return baud == 0 ? runStartUs : runStartUs + (runBytes * 10000000 + baud / 2) / baud;
}

int64_t SimEngine::LineClock::Next(int64_t readyUs, unsigned baud) {
    if (readyUs >= EndUs(baud))
        Restart(readyUs);
    ++runBytes;
    return EndUs(baud);
}

void SimEngine::SetBaud(unsigned b) {
    // Bytes already on the line keep their times; the new rate starts after them.
    rxClock.Restart(rxClock.EndUs(baud));
    txClock.Restart(txClock.EndUs(baud));
    baud = b;
}

void SimEngine::SetMeterRate(int perSecond) {
    meterRate = std::clamp(perSecond, 0, 1000);
}

void SimEngine::ClientOpened(int64_t nowUs) {
    present = true;
    heardSinceOpen = false;
    assembler.Reset();
    rxFrames.clear();
    rxFrameBytes = 0;
    queue.clear();
    queuedBytes = 0;
    txLine.clear();
    rxClock.Restart(nowUs);
    txClock.Restart(nowUs);
    busyUntilUs = nowUs;
    quietUntilUs = nowUs + kQuietAfterOpenUs;
    nextMeterUs = quietUntilUs;
    lastMeterUs = nowUs;
    nextKnobUs = quietUntilUs;
}

void SimEngine::ClientClosed() {
    // What the client wrote before it closed still counts; what was meant
    // for it is lost with it.
    present = false;
    queue.clear();
    queuedBytes = 0;
    txLine.clear();
}

std::size_t SimEngine::RxRoom() const {
    return rxFrameBytes >= kMaxRxPending ? 0 : kMaxRxPending - rxFrameBytes;
}

void SimEngine::Receive(const uint8_t* bytes, std::size_t count, int64_t nowUs) {
    count = std::min(count, RxRoom());
    for (std::size_t i = 0; i < count; ++i) {
        const int64_t atUs = baud == 0 ? nowUs : rxClock.Next(nowUs, baud);
        if (!assembler.Push(bytes[i], atUs))
            continue;
        rxFrames.push_back(
            {atUs, std::vector<uint8_t>(assembler.Frame(), assembler.Frame() + assembler.Size())});
        rxFrameBytes += assembler.Size();
    }
    stats.partialsDropped = assembler.Dropped();
}

void SimEngine::Advance(int64_t nowUs) {
    // While its answers back up, the device stops taking bytes in; they wait
    // in its input as in a receive FIFO, and the silence rule does not run.
    while (!rxFrames.empty() && rxFrames.front().atUs <= nowUs && !InputHeld()) {
        const TimedFrame frame = std::move(rxFrames.front());
        rxFrames.pop_front();
        rxFrameBytes -= frame.bytes.size();
        OnFrame(frame.bytes.data(), frame.bytes.size(), frame.atUs, nowUs);
    }
    assembler.Expire(nowUs);
    stats.partialsDropped = assembler.Dropped();

    if (silentAtUs >= 0 && nowUs >= silentAtUs) {
        silent = true;
        silentAtUs = -1;
    }

    if (MaySpeakUnasked(nowUs)) {
        if (meterRate > 0) {
            const int64_t period = 1000000 / meterRate;
            // After a stall (no client, a stopped clock) pick up from now
            // rather than sending the missed frames in a burst.
            if (nextMeterUs < nowUs - 4 * period)
                nextMeterUs = nowUs;
            while (nextMeterUs <= nowUs) {
                const MeterReadings r = meter.Next(double(nextMeterUs - lastMeterUs) / 1e6);
                lastMeterUs = nextMeterUs;
                if (Backlog() < kMeterBacklogBytes) {
                    uint8_t frame[kMeterFrameMinLength];
                    const std::size_t n = BuildMeterFrame(frame, r);
                    Queue(nextMeterUs, frame, n);
                } else {
                    ++stats.meterFramesSkipped;
                }
                nextMeterUs += period;
            }
        }
        if (demoKnob) {
            if (nextKnobUs < nowUs - 4 * kKnobStepUs)
                nextKnobUs = nowUs;
            while (nextKnobUs <= nowUs) {
                KnobStep(nextKnobUs);
                nextKnobUs += kKnobStepUs;
            }
        }
    }

    while (!queue.empty() && queue.front().atUs <= nowUs) {
        TimedFrame frame = std::move(queue.front());
        queue.pop_front();
        queuedBytes -= frame.bytes.size();
        PutOnLine(frame, nowUs);
    }
}

bool SimEngine::MaySpeakUnasked(int64_t nowUs) const {
    return present && (heardSinceOpen || nowUs >= quietUntilUs);
}

void SimEngine::OnFrame(const uint8_t* frame, std::size_t count, int64_t atUs, int64_t nowUs) {
    ++stats.framesReceived;
    if (!heardSinceOpen) {
        // The client is listening now: the meter need not wait any longer.
        heardSinceOpen = true;
        nextMeterUs = std::min(nextMeterUs, nowUs);
        nextKnobUs = std::min(nextKnobUs, nowUs);
    }
    if (frameSink)
        frameSink(nowUs, false, frame, count);
    if (history.size() >= kHistoryFrames)
        history.pop_front();
    history.emplace_back(frame, frame + count);

    SimDevice::Answer answer;
    if (!device.Handle(frame, count, &answer))
        return;
    ++stats.requests;
    if (dropEvery != 0 && stats.requests % dropEvery == 0) {
        ++stats.answersDropped;
        return;
    }
    // One request at a time, as the device's firmware works: a request that
    // arrives while an earlier one is still being carried out is answered
    // after it.
    const int64_t start = std::max(atUs, busyUntilUs);
    const int64_t due = start + int64_t(answer.delayMs) * 1000;
    busyUntilUs = due;
    Queue(due, answer.bytes, answer.length);
}

void SimEngine::Queue(int64_t dueUs, const uint8_t* bytes, std::size_t count) {
    auto at = std::upper_bound(queue.begin(), queue.end(), dueUs,
                               [](int64_t due, const TimedFrame& o) { return due < o.atUs; });
    queue.insert(at, TimedFrame{dueUs, std::vector<uint8_t>(bytes, bytes + count)});
    queuedBytes += count;
}

void SimEngine::PutOnLine(TimedFrame& frame, int64_t nowUs) {
    if (silent || !present) {
        ++stats.framesSilenced;
        return;
    }
    ++stats.framesSent;
    if (corruptEvery != 0 && stats.framesSent % corruptEvery == 0)
        Corrupt(frame.bytes);
    // Logged when the device hands the frame to its line, so the log stays in
    // time order; on a paced line the bytes follow one by one from then.
    if (frameSink)
        frameSink(nowUs, true, frame.bytes.data(), frame.bytes.size());
    // Paced from when it was due rather than from now, so a late wake-up of
    // the device thread does not make the line slower than its rate.
    const std::size_t first = txLine.size();
    for (uint8_t b : frame.bytes)
        txLine.push_back({b, baud == 0 ? nowUs : txClock.Next(frame.atUs, baud), 0});
    for (std::size_t i = first; i < txLine.size(); ++i)
        txLine[i].frameEndUs = txLine.back().atUs;
}

void SimEngine::Corrupt(std::vector<uint8_t>& bytes) {
    ++stats.framesCorrupted;
    if (bytes.size() < 2)
        return;
    // Alternate the two faults a noisy line produces. The length byte is
    // left alone by the flip so the PC meets a frame that looks whole.
    if (stats.framesCorrupted % 2 == 1) {
        const std::size_t pos = 1 + Random() % (bytes.size() - 1);
        bytes[pos] ^= static_cast<uint8_t>(1u << (Random() % 8));
    } else {
        const std::size_t pos = 1 + Random() % bytes.size();
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                     static_cast<uint8_t>(Random()));
    }
}

void SimEngine::TakeTransmit(int64_t nowUs, std::vector<uint8_t>* out) {
    while (!txLine.empty() && txLine.front().atUs <= nowUs) {
        out->push_back(txLine.front().byte);
        txLine.pop_front();
    }
}

int64_t SimEngine::NextEventUs(bool transmitBlocked) const {
    int64_t next = kNever;
    auto consider = [&next](int64_t t) { next = std::min(next, t); };
    if (!InputHeld() && !rxFrames.empty())
        consider(rxFrames.front().atUs);
    if (assembler.Pending() > 0)
        consider(assembler.ExpiryUs());
    if (silentAtUs >= 0)
        consider(silentAtUs);
    if (present) {
        const int64_t from = heardSinceOpen ? 0 : quietUntilUs;
        if (meterRate > 0)
            consider(std::max(from, nextMeterUs));
        if (demoKnob)
            consider(std::max(from, nextKnobUs));
    }
    if (!queue.empty())
        consider(queue.front().atUs);
    if (!txLine.empty() && !transmitBlocked)
        consider(std::min(txLine.front().frameEndUs, txLine.front().atUs + kTxBatchUs));
    return next;
}

void SimEngine::TurnKnob(int32_t mdb, int64_t nowUs) {
    device.SetVolume(mdb);
    uint8_t frame[kVolumeFrameLength];
    Queue(nowUs, frame, BuildVolumeFrame(frame, mdb, mdb));
}

void SimEngine::PressMute(bool on, int64_t nowUs) {
    device.SetMuted(on);
    uint8_t frame[kShortFrameLength];
    Queue(nowUs, frame, BuildFlagFrame(frame, cmd::Mute, on));
}

void SimEngine::KnobStep(int64_t nowUs) {
    // A slow sweep down and back up in half-dB steps, then a short mute.
    constexpr unsigned kCycle = 160;
    const unsigned phase = knobStep++ % kCycle;
    if (phase < 120) {
        const int32_t from = device.HasVolume() ? device.VolumeMdb() : -30000;
        const int32_t step = phase < 60 ? -500 : 500;
        TurnKnob(std::clamp(from + step, -60000, 0), nowUs);
    } else if (phase == 120) {
        PressMute(true, nowUs);
    } else if (phase == 128) {
        PressMute(false, nowUs);
    }
}

} // namespace varnel
