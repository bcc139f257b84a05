// The PC's volume, mute and meter gain, held in one place. Every window that
// shows them is a view: it sends commands (set, step, toggle mute, gain) and
// redraws when an observer call tells it of a change; none keeps its own copy.
// A user's change waits here until the link's next tick sends it: one volume
// frame and one mute frame a tick at most, always the newest value, so a
// burst of steps never queues frames. A value the amplifier reported is taken
// as already sent and is never echoed back. The user's maximum level bounds
// every command, whichever window it comes from: no window can send more.
// While no link is up the user's volume and mute commands are refused, and
// the observers hear of each refusal: the amplifier cannot hear the change,
// and a value shown but not sent would only snap back to the amplifier's own
// when the link returns. What is shown stays the amplifier's last word.
// Nothing here knows about windows, the port or the amp settings record.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnel {

class PcVolumeObserver {
public:
    virtual ~PcVolumeObserver() = default;
    // Called after the value changed, whoever changed it (a window, the
    // amplifier); never for a command that left it as it was.
    virtual void VolumeChanged(int32_t hundredthsDb) { (void)hundredthsDb; }
    virtual void MuteChanged(bool muted) { (void)muted; }
    virtual void MeterGainChanged(int tenthsDb) { (void)tenthsDb; }
    // The highest volume a command may set changed: a window whose range
    // ends there follows it.
    virtual void UpperBoundChanged(int32_t hundredthsDb) { (void)hundredthsDb; }
    // The link to the amplifier came up or went down.
    virtual void LinkChanged(bool linked) { (void)linked; }
    // A user's volume or mute command was refused for want of a link.
    virtual void CommandRefused() {}
};

class PcVolume {
public:
    // -130 dB until the amplifier reports its own volume.
    static constexpr int32_t kStartVolume = -13000;
    // What the status line shows as the volume sent while the amplifier
    // knows none from the PC.
    static constexpr int32_t kNoVolumeSent = -12000;
    // No bound until the owner of the settings gives one.
    static constexpr int32_t kNoUpperBound = INT32_MAX;

    // A window's own step rule (its range, its grid): the volume a step of
    // `step` hundredths makes of `from`.
    using StepRule = std::function<int32_t(int32_t from, int32_t step)>;

    // Commands from the user, through any window; each change goes out on
    // the next tick. A volume above the upper bound becomes the bound; the
    // floor is the window's own rule. False, with nothing changed and the
    // observers told, while no link is up.
    bool SetVolume(int32_t hundredthsDb);
    bool StepVolume(int32_t step, const StepRule& rule);
    bool SetMute(bool muted);
    bool ToggleMute();
    // The program's own fresh start of the volume when it opens a port (sent
    // if the amplifier turns out to know none); taken with or without a link.
    void StartVolume(int32_t hundredthsDb) { Take(hundredthsDb); }
    // Said by the link as it comes up and goes down. A PcVolume no link owns
    // takes every command.
    void SetLinked(bool linked);
    bool Linked() const { return linked; }
    // The gain the meter readings get before they become needle levels.
    void SetMeterGain(int tenthsDb);
    // The user's maximum level. Bounds the commands from here on; the volume
    // the PC already has stays as it is until the next command.
    void SetUpperBound(int32_t hundredthsDb);

    // What the amplifier reported: shown everywhere, sent nowhere, and taken
    // as it is even above the bound (it is what the amplifier has).
    void VolumeFromAmp(int32_t hundredthsDb);
    void MuteFromAmp(bool muted);
    // The amplifier knows no volume (a status frame without one): the PC's
    // goes out on the next tick even though it did not change.
    void AmpLacksVolume() { sentVolume.reset(); }

    // For the link's tick: what is due to be sent, and what was.
    std::optional<int32_t> VolumeDue() const;
    std::optional<bool> MuteDue() const;
    void VolumeSent(int32_t hundredthsDb) { sentVolume = hundredthsDb; }
    void MuteSent(bool muted) { sentMute = muted; }

    int32_t Volume() const { return volume; }
    bool Muted() const { return muted; }
    int MeterGain() const { return meterGainTenthsDb; }
    int32_t UpperBound() const { return upperBound; }
    // The volume the amplifier has from the PC, or kNoVolumeSent.
    int32_t SentVolume() const { return sentVolume.value_or(kNoVolumeSent); }

    // An observer watches for as long as the returned Watch lives. Either
    // may go first: a Watch outliving the PcVolume lets go of nothing.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept;
        Watch& operator=(Watch&& other) noexcept;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch();

    private:
        friend class PcVolume;
        using List = std::vector<PcVolumeObserver*>;
        Watch(std::weak_ptr<List> list, PcVolumeObserver* observer)
            : list(std::move(list)), observer(observer) {}
        void Release();
        std::weak_ptr<List> list;
        PcVolumeObserver* observer = nullptr;
    };
    [[nodiscard]] Watch Observe(PcVolumeObserver& observer) const;

private:
    template <typename Call> void Notify(Call call);
    void Take(int32_t hundredthsDb);
    void TakeMute(bool muted);
    // False, and the observers told, while no link is up.
    bool MayCommand();

    int32_t volume = kStartVolume;
    std::optional<int32_t> sentVolume; // none: the amplifier has no volume from the PC
    bool muted = false;
    bool sentMute = false;
    int meterGainTenthsDb = 0;
    int32_t upperBound = kNoUpperBound;
    bool linked = true;
    std::shared_ptr<Watch::List> observers = std::make_shared<Watch::List>();
};

} // namespace varnel
