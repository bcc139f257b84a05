/*
 * Drives the amplifier link from two sides: the periodic tick and the arrival of frames. On an
 * open port a tick asks for the status, handles what is queued, then sends changed values and
 * keep-alives; on a closed one it reports the loss once and, with recovery on, retries. Logged
 * frames, sent and received, share frameBuffer, so one must be logged or handed on before the next
 * is built or taken. Listener and watches hear of changes only through TellChanges, which compares
 * the present with what it last told.
 */
#include "link/link_session.h"

#include "link/monitor_log.h"

#include <algorithm>
#include <cstdio>

namespace varnel {

LinkSession::LinkSession(PortManager& p, LinkListener& l)
    : LinkSession(p, l, std::make_unique<SerialPort>()) {}

// Once `own` has been moved from, only ownPort reaches the object. It is declared before `port`,
// and `port` before the writer, so each is ready when the next one binds to it.
LinkSession::LinkSession(PortManager& p, LinkListener& l, std::unique_ptr<LinkPort> own)
    : ports(p), listener(l), ownPort(std::move(own)), port(*ownPort) {
    port.SetAmpFraming(true);
    volume.SetLinked(false);
}

void LinkSession::Enter(LinkState next) {
    state = next;
    volume.SetLinked(state == LinkState::Linked);
}

Result LinkSession::MayChangePort() const {
    const std::string& running = holder;
    if (running.empty())
        return Result::Success();
    // The running transfer's name is a window title: the window's language
    // names it too.
    const char* format = N_("%s is using the port %s. Wait until it ends, or cancel it in its "
                            "progress window, before closing or changing the port.");
    // Said gets the text twice: first as written, then with both the format and the holder's name
    // passed through Tr.
    return Result::Failure(
        Said{FormatText(format, running.c_str(), PortName().c_str()),
             FormatText(Tr(format), Tr(running.c_str()).c_str(), PortName().c_str())});
}

Result LinkSession::OpenPort(const std::string& name, int baud) {
    if (Result held = MayChangePort(); !held)
        return held;
    Result opened = port.Open(name, static_cast<unsigned>(baud));
    // The state is Closed although the port is now open: that is what makes the next TickOpen send
    // the status request.
    if (opened)
        Enter(LinkState::Closed);
    TellChanges();
    return opened;
}

Result LinkSession::ClosePort() {
    if (Result held = MayChangePort(); !held)
        return held;
    port.Close();
    Enter(LinkState::Closed);
    // A requested close is not a loss, so TickClosed must not report it as one.
    closeSaid = true;
    TellChanges();
    return Result::Success();
}

Result LinkSession::OpenByUser(const std::string& name, int baud) {
    // Checked here as well as in OpenPort, because a refusal must leave recovery and the volume as
    // they were.
    if (Result held = MayChangePort(); !held)
        return held;
    autoRecovery = true;
    volume.StartVolume(PcVolume::kStartVolume);
    return OpenPort(name, baud);
}

Result LinkSession::CloseByUser() {
    if (Result held = MayChangePort(); !held)
        return held;
    autoRecovery = false;
    return ClosePort();
}

PortList LinkSession::ListPorts(int baud) {
    return RefreshPortList(ports, port.IsOpen() ? port.GetPortName() : std::string(),
                           static_cast<unsigned>(baud));
}

// `name` must not be null, as it is copied into a std::string. An empty one would not protect the
// port, since MayChangePort reads an empty holder as no transfer.
void LinkSession::Lease::Hold(const char* name, bool wholeLink) {
    link.holder = name;
    link.LendToFirmware(wholeLink);
}

void LinkSession::Lease::Release() {
    link.holder.clear();
    link.LendToFirmware(false);
}

LinkSession::LinkWatch::LinkWatch(LinkSession& l, std::function<void()> c)
    : link(&l), changed(std::move(c)) {
    link->watches.push_back(this);
}

LinkSession::LinkWatch::~LinkWatch() {
    if (link)
        link->watches.erase(std::remove(link->watches.begin(), link->watches.end(), this),
                            link->watches.end());
}

// Watches may outlive the session; clearing their link keeps their destructors from reaching into
// a destroyed list.
LinkSession::~LinkSession() {
    for (LinkWatch* watch : watches)
        watch->link = nullptr;
}

void LinkSession::TellChanges() {
    const bool open = port.IsOpen();
    if (state == toldState && open == toldOpen)
        return;
    // Recorded before anyone is called, so a callback that opens or closes the port, and so comes
    // back here, does not announce the same change twice.
    toldState = state;
    toldOpen = open;
    listener.LinkChanged();
    // A watch may end while it is told (its dialog closing).
    const std::vector<LinkWatch*> told = watches;
    // The lookup in the live list skips a watch destroyed during this round without touching it.
    // One added during the round is not in the copy and waits for the next change.
    for (LinkWatch* watch : told)
        if (std::find(watches.begin(), watches.end(), watch) != watches.end() && watch->changed)
            watch->changed();
}

// ---------------------------------------------------------------------------
// The tick

void LinkSession::Tick() {
    if (!lentToFirmware) {
        if (port.IsOpen())
            TickOpen();
        else
            TickClosed();
    }
    // Runs while the link is lent too, so a port closed by a failed write during a firmware run is
    // still announced.
    TellChanges();
}

void LinkSession::TickOpen() {
    if (CloseIfLost())
        return;
    // A port opened since the last tick starts afresh: the silence of the
    // previous opening would otherwise close it again one tick after the
    // first request.
    if (const uint64_t generation = port.OpenGeneration(); generation != seenGeneration) {
        seenGeneration = generation;
        closeSaid = false;
        silentTicks = 0;
        Enter(LinkState::Closed);
    }
    if (state == LinkState::Closed) {
        if (SentAndLogged(
                writer.SendCommand(frameBuffer, cmd::StatusRequest, arg::StatusOpensLink))) {
            Enter(LinkState::AwaitingStatus);
            // At 25 ms a tick, 40 ticks give the amplifier one second. The countdown then reaches
            // 0, the state falls back to Closed, and the tick after that repeats the request.
            handshakeCountdown = kHandshakeTicks;
        }
        return;
    }
    // Counted before the queue is read: a frame taken below sets the count back to 0, so the later
    // checks see only unbroken silence.
    ++silentTicks;
    --handshakeCountdown;
    TakeWaitingFrames(SIZE_MAX);
    if (state == LinkState::Linked && !SendChanges())
        return;
    // Tested after the frames are taken, so a status that arrives by the last tick of the wait
    // still links.
    if (state == LinkState::AwaitingStatus && handshakeCountdown <= 0)
        Enter(LinkState::Closed);
    // Equality makes each keep-alive go out once per silence, at 32 ticks (800 ms) and 64 ticks
    // (1600 ms).
    if (silentTicks == kFirstKeepAlive || silentTicks == kSecondKeepAlive) {
        // Keep-alives are not logged: they would bury the monitor in silence.
        uint8_t keepAlive[kShortFrameLength];
        if (!writer.SendCommand(keepAlive, cmd::KeepAlive, arg::KeepAlive)) {
            ReportWriteFailure();
            return;
        }
    }
    // The 73rd silent tick closes the port. The count runs on across a repeated hand-shake: with
    // no answer at all, the first wait uses 40 ticks and the second is cut off after 33.
    if (silentTicks > kSilentLimit) {
        port.Close();
        ClosedLine();
        Enter(LinkState::Closed);
    }
}

bool LinkSession::CloseIfLost() {
    // An unplugged device is noticed by the reader at once; closing now
    // beats waiting for the silence limit.
    if (!port.IsLost())
        return false;
    port.Close();
    ClosedLine();
    Enter(LinkState::Closed);
    return true;
}

bool LinkSession::SendChanges() {
    // The value due is in hundredths of a dB: -1250 (-12.5 dB) goes out as -12500 on both
    // channels. It is marked as sent only after the write succeeded.
    if (const std::optional<int32_t> due = volume.VolumeDue()) {
        // The wire carries thousandths of a dB.
        if (!SentAndLogged(writer.SendVolume(*due * 10, *due * 10, frameBuffer)))
            return false;
        volume.VolumeSent(*due);
    }
    if (const std::optional<bool> due = volume.MuteDue()) {
        if (!SentAndLogged(writer.SendMute(*due, frameBuffer)))
            return false;
        volume.MuteSent(*due);
    }
    return true;
}

void LinkSession::TickClosed() {
    // A write can close the port without touching the state, so the state is brought into line
    // here.
    Enter(LinkState::Closed);
    // Closed by a write that failed elsewhere (a transfer's): the monitor
    // and the log say so as for any other loss of the port.
    if (!closeSaid) {
        ClosedLine();
        const std::string why = port.GetLastError();
        if (!why.empty())
            listener.LogText(why, monitor::kMessage, true);
    }
    if (!autoRecovery)
        return;
    // The attempt falls on the tick that takes the count past 32, the 33rd; closed ticks with
    // recovery off are not counted.
    if (++reopenTicks <= kReopenTicks)
        return;
    reopenTicks = 0;
    const std::string name = port.GetPortName();
    if (name.size() <= 5)
        return;
    // The reason goes with the attempt, so a user watching the monitor sees
    // why the port stays closed (unplugged, permission, taken by another program).
    std::string line = "TRY:PORT_REOPEN " + name;
    // Success changes no state here: the next tick sees a new OpenGeneration and starts the
    // hand-shake.
    if (const Result reopened = port.Reopen(); !reopened)
        line += " FAILED: " + reopened.Message();
    listener.LogText(line, monitor::kMessage, true);
}

// Callers pass the write call itself as the argument, so frameBuffer already holds the finished
// frame when the body runs.
bool LinkSession::SentAndLogged(bool sent) {
    if (sent)
        listener.LogFrame(frameBuffer, monitor::kSent);
    else
        ReportWriteFailure();
    return sent;
}

void LinkSession::ClosedLine() {
    closeSaid = true;
    listener.LogText("ERROR:COMMUNICATION PORT " + port.GetPortName() + " CLOSED.",
                     monitor::kMessage, true);
}

void LinkSession::ReportWriteFailure() {
    // A failed write that left the port open adds no line to the monitor.
    if (port.IsOpen())
        return;
    ClosedLine();
    const std::string why = port.GetLastError();
    if (!why.empty())
        listener.LogText(why, monitor::kMessage, true);
}

// ---------------------------------------------------------------------------
// Frames from the amplifier

void LinkSession::LendToFirmware(bool lent) {
    // Only the end of a real loan resets the count; releasing an ordinary transfer leaves it
    // running.
    if (lentToFirmware && !lent)
        silentTicks = 0;
    lentToFirmware = lent;
}

bool LinkSession::HandleWaitingFrames(std::size_t limit) {
    const bool more = TakeWaitingFrames(limit);
    // The status frame links.
    TellChanges();
    return more;
}

// The limit is tested after the queue, so true means a frame is really waiting: with a limit of 2,
// three queued frames give true and two give false. State and port are checked again on each pass,
// since handling a frame can change both.
bool LinkSession::TakeWaitingFrames(std::size_t limit) {
    for (std::size_t handled = 0;; ++handled) {
        LogSkipped();
        const bool taking =
            lentToFirmware || state == LinkState::AwaitingStatus || state == LinkState::Linked;
        if (!taking || !port.IsOpen() || port.IsQueueEmpty())
            return false;
        if (handled == limit)
            return true;
        // Any frame shows that the amplifier is alive, even one that is unknown or too short.
        silentTicks = 0;
        HandleFrame();
    }
}

void LinkSession::LogSkipped() {
    SkippedRun run;
    while (port.TakeSkippedRun(&run))
        listener.LogText(FormatSkippedText(run.count, run.shown, run.shownCount), monitor::kMessage,
                         true);
}

void LinkSession::HandleFrame() {
    std::size_t count = 0;
    // The command is the second byte, so a shorter frame has none and is dropped.
    if (!port.TakeFrame(frameBuffer, sizeof frameBuffer, &count) || count < 2)
        return;
    if (lentToFirmware) {
        if (frameBuffer[1] == cmd::FlashDone || frameBuffer[1] == cmd::FlashError) {
            listener.LogFrame(frameBuffer, monitor::kReceived);
            listener.TransferReply(frameBuffer, count);
        }
        return;
    }
    if (!Dispatch(frameBuffer[1], count)) {
        // Unknown, or too short for what its handler reads: logged only.
        listener.LogFrame(frameBuffer, monitor::kReceived);
    }
}

bool LinkSession::Dispatch(uint8_t command, std::size_t count) {
    switch (command) {
    case cmd::Mute:
        return HandleMute(count);
    case cmd::Volume:
        return HandleVolume(count);
    case cmd::Status:
        if (count < kStatusFrameMinLength)
            return false;
        HandleStatus(count);
        return true;
    case cmd::Meter:
        if (count < kMeterFrameMinLength)
            return false;
        HandleMeter(count);
        return true;
    case cmd::WriteBlockAck:
    case cmd::ReadBlockAnswer:
    case cmd::FlashDone:
    case cmd::FlashError:
        // Whether it is complete, expected and for the right address is the
        // transfers' to judge; they ignore what nobody waits for.
        listener.LogFrame(frameBuffer, monitor::kReceived);
        listener.TransferReply(frameBuffer, count);
        return true;
    // Their arrival is all that counts: TakeWaitingFrames has already reset the silence, and
    // returning true keeps them out of the log.
    case cmd::KeepAliveAnswer:
    case cmd::QuietReplyQ:
    case cmd::QuietReplyR:
    case cmd::QuietReplyS:
        return true;
    default:
        return false;
    }
}

bool LinkSession::HandleMute(std::size_t count) {
    uint8_t muted;
    if (!DecodeArgument(frameBuffer, count, &muted))
        return false;
    // The amplifier's own change: taken, never sent back.
    volume.MuteFromAmp(muted != 0);
    listener.LogFrame(frameBuffer, monitor::kReceived);
    return true;
}

bool LinkSession::HandleVolume(std::size_t count) {
    int32_t hundredthsDb;
    if (!DecodeVolumeFrame(frameBuffer, count, &hundredthsDb))
        return false;
    volume.VolumeFromAmp(hundredthsDb);
    listener.LogFrame(frameBuffer, monitor::kReceived);
    return true;
}

void LinkSession::HandleStatus(std::size_t count) {
    // Logged first, because SendNFlag below builds its frame in the same buffer.
    listener.LogFrame(frameBuffer, monitor::kReceived);
    StatusReport report;
    DecodeStatusFrame(frameBuffer, count, &report);
    char line[64];
    // Printed before the report is applied, so the line shows the amplifier's volume beside the
    // PC's values from before it.
    std::snprintf(line, sizeof line, "VOL:%d/%d/%d", report.wireVolume, volume.Volume(),
                  volume.SentVolume());
    listener.LogText(line, monitor::kReceivedText, true);
    if (!report.hasVolume) {
        // The amplifier has no volume: the PC's goes out in this same tick.
        volume.AmpLacksVolume();
    } else {
        volume.VolumeFromAmp(report.volume);
        volume.MuteFromAmp(report.muted);
    }
    // Only the status that establishes the link can trigger this; one requested while linked does
    // not. Enter must therefore come after the test.
    if (state != LinkState::Linked && report.nFlag == 0)
        SentAndLogged(writer.SendNFlag(true, frameBuffer));
    Enter(LinkState::Linked);
}

void LinkSession::HandleMeter(std::size_t count) {
    MeterReadings r;
    // A frame that does not decode moves no needle but is still logged.
    if (DecodeMeterFrame(frameBuffer, count, &r)) {
        const MeterFilter::Levels l = meters.Update(r, volume.MeterGain());
        listener.MeterLevels(l.rightVu, l.rightPeak, l.leftVu, l.leftPeak);
    }
    listener.LogMeterFrame(frameBuffer);
}

// ---------------------------------------------------------------------------
// Menu commands

bool LinkSession::SendAndLog(uint8_t command, uint8_t argument) {
    // A firmware run's frames alone go out while it has the link.
    if (lentToFirmware || !writer.SendCommand(frameBuffer, command, argument))
        return false;
    // A failed write returned above without a line; if it closed the port, TickClosed reports the
    // loss.
    listener.LogFrame(frameBuffer, monitor::kSent);
    return true;
}

bool LinkSession::SendStatusReport() {
    return SendAndLog(cmd::StatusRequest, arg::StatusOnRequest);
}

bool LinkSession::SendRefresh() {
    return SendAndLog(cmd::Refresh, arg::Unused);
}

} // namespace varnel
