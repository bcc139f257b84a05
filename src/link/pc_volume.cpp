/*
 * Keeps the current volume and mute beside the values last sent or reported, and derives what is
 * due from the difference. User commands pass MayCommand first; reports from the amplifier skip it
 * and set the sent value too, so nothing becomes due. Setters store before they notify, and stay
 * silent when the value is unchanged.
 */
#include "link/pc_volume.h"

#include <algorithm>

namespace varnel {

template <typename Call> void PcVolume::Notify(Call call) {
    // A copy: an observer may stop watching (its window closing) while told.
    const Watch::List now = *observers;
    // The live list is searched before each call, so an observer removed by an earlier one is not
    // touched; one added meanwhile waits for the next notification.
    for (PcVolumeObserver* o : now)
        if (std::find(observers->begin(), observers->end(), o) != observers->end())
            call(*o);
}

bool PcVolume::MayCommand() {
    if (linked)
        return true;
    Notify([](PcVolumeObserver& o) { o.CommandRefused(); });
    return false;
}

bool PcVolume::SetVolume(int32_t hundredthsDb) {
    if (!MayCommand())
        return false;
    Take(std::min(hundredthsDb, upperBound));
    return true;
}

void PcVolume::Take(int32_t hundredthsDb) {
    if (hundredthsDb == volume)
        return;
    volume = hundredthsDb;
    // The lambda reads the member at each call, so if an observer changes the volume, those after
    // it get the newer value.
    Notify([&](PcVolumeObserver& o) { o.VolumeChanged(volume); });
}

bool PcVolume::StepVolume(int32_t step, const StepRule& rule) {
    // The rule's result still meets the bound: a step from -100 to 0 under a bound of -50 ends at
    // -50.
    return SetVolume(rule(volume, step));
}

bool PcVolume::SetMute(bool on) {
    if (!MayCommand())
        return false;
    TakeMute(on);
    return true;
}

void PcVolume::TakeMute(bool on) {
    if (on == muted)
        return;
    muted = on;
    Notify([&](PcVolumeObserver& o) { o.MuteChanged(muted); });
}

bool PcVolume::ToggleMute() {
    return SetMute(!muted);
}

void PcVolume::SetLinked(bool on) {
    if (on == linked)
        return;
    linked = on;
    Notify([&](PcVolumeObserver& o) { o.LinkChanged(linked); });
}

void PcVolume::SetMeterGain(int tenthsDb) {
    if (tenthsDb == meterGainTenthsDb)
        return;
    meterGainTenthsDb = tenthsDb;
    Notify([&](PcVolumeObserver& o) { o.MeterGainChanged(meterGainTenthsDb); });
}

void PcVolume::SetUpperBound(int32_t hundredthsDb) {
    if (hundredthsDb == upperBound)
        return;
    upperBound = hundredthsDb;
    Notify([&](PcVolumeObserver& o) { o.UpperBoundChanged(upperBound); });
}

void PcVolume::VolumeFromAmp(int32_t hundredthsDb) {
    // Set before Take, so an observer that asks VolumeDue during the call finds nothing to send.
    sentVolume = hundredthsDb;
    Take(hundredthsDb);
}

void PcVolume::MuteFromAmp(bool on) {
    sentMute = on;
    TakeMute(on);
}

std::optional<int32_t> PcVolume::VolumeDue() const {
    // An empty sentVolume equals no number, so the volume is due even at its start value.
    if (sentVolume == volume)
        return std::nullopt;
    return volume;
}

std::optional<bool> PcVolume::MuteDue() const {
    if (sentMute == muted)
        return std::nullopt;
    return muted;
}

PcVolume::Watch PcVolume::Observe(PcVolumeObserver& observer) const {
    observers->push_back(&observer);
    return Watch(observers, &observer);
}

PcVolume::Watch::Watch(Watch&& other) noexcept
    : list(std::move(other.list)), observer(other.observer) {
    other.observer = nullptr;
}

PcVolume::Watch& PcVolume::Watch::operator=(Watch&& other) noexcept {
    if (this != &other) {
        Release();
        list = std::move(other.list);
        observer = other.observer;
        other.observer = nullptr;
    }
    return *this;
}

PcVolume::Watch::~Watch() {
    Release();
}

void PcVolume::Watch::Release() {
    // The lock fails once the PcVolume is gone, and there is then no list to leave.
    if (const std::shared_ptr<List> watched = list.lock())
        watched->erase(std::remove(watched->begin(), watched->end(), observer), watched->end());
    list.reset();
    observer = nullptr;
}

} // namespace varnel
