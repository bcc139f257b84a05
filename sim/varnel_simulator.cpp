/*
 * Ties the simulated device's engine, the line to the client, the frame log and the memory files
 * together behind one lock. The constructor applies the options, Start loads the image and brings
 * up the line, and Stop halts it, saves the memories and then closes line and log. Reads copy
 * their answer out under the lock; run-time changes are made under it and then wake the line's
 * thread, which works on the same engine. Notices have a lock of their own.
 */
#include "varnel_simulator.h"

namespace varnel {

namespace {

// Any negative time becomes -1, the mark for never; 1.5 becomes 1500000. Fractions of a
// microsecond are cut off.
int64_t SecondsToUs(double seconds) {
    return seconds < 0 ? -1 : static_cast<int64_t>(seconds * 1e6);
}

} // namespace

// The plain auto return type drops references, so the caller gets a copy, made before the lock is
// released.
template <typename Get> auto VarnelSimulator::Locked(Get get) const {
    std::lock_guard<std::mutex> lk(lock);
    return get();
}

template <typename Change> void VarnelSimulator::ChangeEngine(Change change) {
    {
        std::lock_guard<std::mutex> lk(lock);
        change();
    }
    // Woken only after the lock is released, so the thread does not wake just to wait for it.
    line.Wake();
}

VarnelSimulator::VarnelSimulator(SimulatorOptions opts)
    : options(std::move(opts)), engine(options.seed),
      files(options.eepromIn, options.eepromOut, options.flashOut),
      line(engine, lock, options.linkPath, SecondsToUs(options.returnAfter),
           [this](SimNoticeKind kind, const std::string& text) { Notice(kind, text); }) {
    SimDevice& d = engine.Device();
    if (options.hasVolume)
        d.SetVolume(options.volumeMdb);
    else
        d.ClearVolume();
    d.SetMuted(options.muted);
    d.SetNFlag(options.nFlag);
    d.SetStatusLength(options.statusLength);
    d.SetEraseError(options.eraseError);
    d.SetEepromFault(options.eepromFault);
    d.SetShortReads(options.shortReads);
    d.SetFittedEeproms(options.eeproms);
    d.SetTiming(options.eepromWriteMs, options.eraseMsPerSector, options.programMs);
    engine.SetMeterRate(options.meterRate);
    engine.SetBaud(options.baud);
    engine.SetSilent(options.silent);
    engine.SetDropEvery(options.dropEvery);
    engine.SetCorruptEvery(options.corruptEvery);
    engine.SetDemoKnob(options.demoKnob);
    engine.SetFrameSink([this](int64_t us, bool tx, const uint8_t* bytes, std::size_t count) {
        log.Write(us, tx, bytes, count);
    });
}

// The callbacks given to the line and the engine capture this, so the thread has to end before any
// member is destroyed.
VarnelSimulator::~VarnelSimulator() {
    Stop();
}

// Holds the lock throughout. The output files and the input image are tried before the log is
// opened and the line started, so a refusal there leaves neither to close.
Result VarnelSimulator::Start() {
    std::lock_guard<std::mutex> lk(lock);
    if (line.Running())
        return Result::Failure("The simulator is already running");
    if (Result writable = files.CheckOutputs(); !writable)
        return writable;
    const ResultOf<std::vector<uint8_t>> image = files.ReadEepromIn(SimDevice::kEepromSize);
    if (!image)
        return image.Status();
    engine.Device().LoadEeprom(image->data(), image->size());
    if (Result opened = log.Open(options.logPath); !opened)
        return opened;
    // The log is already open at this point, so a line that fails to start has to close it again.
    if (Result started = line.Start(SecondsToUs(options.hangupAfter)); !started) {
        log.Close();
        return started;
    }
    if (options.silentAfter >= 0)
        engine.SetSilentAtUs(SecondsToUs(options.silentAfter));
    return Result::Success();
}

bool VarnelSimulator::Start(std::string* error) {
    const Result started = Start();
    if (!started && error)
        *error = started.Message();
    return started.Ok();
}

bool VarnelSimulator::Stop() {
    {
        std::lock_guard<std::mutex> lk(lock);
        // Never started or already stopped: nothing is saved, and the answer is still true.
        if (!line.Running())
            return true;
    }
    // Called without the lock: the thread takes it for its own work, so waiting for the thread
    // while holding it could block both for good. Once the thread has ended, the device can no
    // longer change through the line, and the images saved next are final.
    line.Stop();
    // SaveMemories takes the lock itself and std::mutex is not recursive, so the lock is taken
    // again only afterwards. A failed save is reported, but the line and the log are closed all
    // the same.
    const Result saved = SaveMemories();
    if (!saved)
        Notice(SimNoticeKind::Error, saved.Message());
    std::lock_guard<std::mutex> lk(lock);
    // The link goes last, so whoever waits for it to go finds the files written.
    line.Close();
    log.Close();
    return saved.Ok();
}

void VarnelSimulator::SetNoticeSink(SimNoticeSink sink) {
    std::lock_guard<std::mutex> lk(noticeLock);
    noticeSink = std::move(sink);
}

// The sink runs with noticeLock held, so calls to it never overlap, and once SetNoticeSink returns
// the old sink is no longer in use. A sink must not call SetNoticeSink or do anything that raises
// a notice on its own thread, or it would wait for itself.
void VarnelSimulator::Notice(SimNoticeKind kind, const std::string& text) {
    std::lock_guard<std::mutex> lk(noticeLock);
    if (noticeSink)
        noticeSink(kind, text);
}

std::string VarnelSimulator::SlavePath() const {
    return Locked([&] { return line.SlavePath(); });
}

bool VarnelSimulator::Plugged() const {
    return Locked([&] { return line.Plugged(); });
}

bool VarnelSimulator::ClientPresent() const {
    return Locked([&] { return engine.ClientPresent(); });
}

bool VarnelSimulator::HasVolume() const {
    return Locked([&] { return engine.Device().HasVolume(); });
}

int32_t VarnelSimulator::VolumeMdb() const {
    return Locked([&] { return engine.Device().VolumeMdb(); });
}

bool VarnelSimulator::Muted() const {
    return Locked([&] { return engine.Device().Muted(); });
}

uint8_t VarnelSimulator::NFlag() const {
    return Locked([&] { return engine.Device().NFlag(); });
}

std::vector<uint8_t> VarnelSimulator::Eeprom(uint32_t address, std::size_t size) const {
    return Locked([&] { return engine.Device().ReadEeprom(address, size); });
}

std::vector<uint8_t> VarnelSimulator::Flash(uint32_t address, std::size_t size) const {
    return Locked([&] { return engine.Device().ReadFlash(address, size); });
}

std::vector<std::vector<uint8_t>> VarnelSimulator::ReceivedFrames() const {
    return Locked([&] {
        // Built inside the lambda, because the iterators are good only while the lock keeps new
        // frames out.
        return std::vector<std::vector<uint8_t>>(engine.RecentFrames().begin(),
                                                 engine.RecentFrames().end());
    });
}

SimEngine::Stats VarnelSimulator::Statistics() const {
    return Locked([&] { return engine.Statistics(); });
}

SimDevice::Counters VarnelSimulator::DeviceCounters() const {
    return Locked([&] { return engine.Device().Count(); });
}

SimulatorState VarnelSimulator::State() const {
    // One hold of the lock covers every field, so they belong together. The engine and line are
    // read directly: this class's own getters would take the lock a second time and hang.
    std::lock_guard<std::mutex> lk(lock);
    const SimDevice& d = engine.Device();
    SimulatorState s;
    s.hasVolume = d.HasVolume();
    s.volumeMdb = d.VolumeMdb();
    s.muted = d.Muted();
    s.nFlag = d.NFlag();
    s.plugged = line.Plugged();
    s.slavePath = line.SlavePath();
    s.clientPresent = engine.ClientPresent();
    s.baud = engine.Baud();
    s.meterRate = engine.MeterRate();
    s.silent = engine.Silent();
    s.dropEvery = engine.DropEvery();
    s.corruptEvery = engine.CorruptEvery();
    s.eraseError = d.EraseError();
    s.eepromFault = d.EepromFault();
    s.shortReads = d.ShortReads();
    s.eeproms = d.FittedEeproms();
    s.stats = engine.Statistics();
    s.counters = d.Count();
    return s;
}

void VarnelSimulator::TurnKnob(int32_t mdb) {
    // The time is read inside the lambda, so it is the moment the change is made and not the
    // moment the caller began to wait for the lock.
    ChangeEngine([&] { engine.TurnKnob(mdb, line.NowUs()); });
}

void VarnelSimulator::PressMute(bool on) {
    ChangeEngine([&] { engine.PressMute(on, line.NowUs()); });
}

void VarnelSimulator::SetDemoKnob(bool on) {
    ChangeEngine([&] { engine.SetDemoKnob(on); });
}

// mdb is ignored when hasVolume is false.
void VarnelSimulator::SetVolumeState(bool hasVolume, int32_t mdb) {
    ChangeEngine([&] {
        if (hasVolume)
            engine.Device().SetVolume(mdb);
        else
            engine.Device().ClearVolume();
    });
}

void VarnelSimulator::SetNFlag(uint8_t flag) {
    ChangeEngine([&] { engine.Device().SetNFlag(flag); });
}

void VarnelSimulator::SetSilent(bool on) {
    ChangeEngine([&] {
        engine.SetSilent(on);
        // Also drops the timed silence that Start sets from silentAfter, so it cannot later
        // override the choice made here.
        engine.SetSilentAtUs(-1);
    });
}

void VarnelSimulator::SetDropEvery(unsigned n) {
    ChangeEngine([&] { engine.SetDropEvery(n); });
}

void VarnelSimulator::SetCorruptEvery(unsigned n) {
    ChangeEngine([&] { engine.SetCorruptEvery(n); });
}

void VarnelSimulator::SetEraseError(int code) {
    ChangeEngine([&] { engine.Device().SetEraseError(code); });
}

void VarnelSimulator::SetEepromFault(int32_t address) {
    ChangeEngine([&] { engine.Device().SetEepromFault(address); });
}

void VarnelSimulator::SetShortReads(bool on) {
    ChangeEngine([&] { engine.Device().SetShortReads(on); });
}

void VarnelSimulator::SetMeterRate(int perSecond) {
    ChangeEngine([&] { engine.SetMeterRate(perSecond); });
}

void VarnelSimulator::SetBaud(unsigned baud) {
    ChangeEngine([&] { engine.SetBaud(baud); });
}

void VarnelSimulator::Hangup(double returnAfterSeconds) {
    ChangeEngine([&] { line.Hangup(SecondsToUs(returnAfterSeconds)); });
}

Result VarnelSimulator::Return() {
    Result back = Result::Success();
    // ChangeEngine returns nothing, so the outcome is carried out through the captured local.
    ChangeEngine([&] { back = line.Return(); });
    return back;
}

Result VarnelSimulator::SaveMemories() {
    if (!files.WritesEeprom() && !files.WritesFlash())
        return Result::Success();
    std::vector<uint8_t> eeprom, flash;
    {
        // Copied under the lock, written without it: a 4 MiB write must not
        // hold up the line.
        std::lock_guard<std::mutex> lk(lock);
        // Both copies come from one hold of the lock, so the two images show the same moment. A
        // memory without a file is not copied and stays empty.
        if (files.WritesEeprom())
            eeprom = engine.Device().ReadEeprom(0, SimDevice::kEepromSize);
        if (files.WritesFlash())
            flash = engine.Device().ReadFlash(0, SimDevice::kFlashSize);
    }
    return files.Write(eeprom, flash);
}

} // namespace varnel
