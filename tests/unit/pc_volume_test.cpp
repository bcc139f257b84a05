// The PC's volume, mute and meter gain held once: what its observers are
// told, and what the link sends of it tick by tick against a device played
// by the test on a pseudo-terminal.
#include "ampconf/amp_setting_record.h"
#include "link/frame_codec.h"
#include "link/link_session.h"
#include "link/pc_volume.h"
#include "link_recorder.h"
#include "panel/face_logic.h"
#include "panel/volume_grid.h"
#include "pty_pair.h"
#include "sent_frames.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace varnel;
using varnel::test::LinkRecorder;
using varnel::test::PtyPair;
using varnel::test::StatusFrame;
using varnel::test::WaitUntil;
using Bytes = std::vector<uint8_t>;

namespace {

// Everything an observer is told, in order: "V-2500", "M1", "G200".
struct Told : PcVolumeObserver {
    // B is followed by the new upper bound, L1 or L0 is the link coming or going, and R is a
    // refused command. One list takes every kind, so a test can check the order between them as
    // well as the values.
    std::vector<std::string> calls;
    void VolumeChanged(int32_t v) override { calls.push_back("V" + std::to_string(v)); }
    void MuteChanged(bool m) override { calls.push_back(m ? "M1" : "M0"); }
    void MeterGainChanged(int g) override { calls.push_back("G" + std::to_string(g)); }
    void UpperBoundChanged(int32_t b) override { calls.push_back("B" + std::to_string(b)); }
    void LinkChanged(bool up) override { calls.push_back(up ? "L1" : "L0"); }
    void CommandRefused() override { calls.push_back("R"); }
};

// The program counts in hundredths of a dB and the frame in thousandths, hence the factor of 10.
// The frame is cut to the length the builder returns, so the unused rest of the buffer cannot
// spoil a comparison.
Bytes VolumeFrame(int32_t hundredths) {
    uint8_t f[kFrameCapacity];
    const std::size_t n = BuildVolumeFrame(f, hundredths * 10, hundredths * 10);
    return Bytes(f, f + n);
}

// The PC writes 1 for muted, whereas the amplifier played in these tests reports it as 0x80.
Bytes MuteFrame(bool on) {
    return {3, 'M', static_cast<uint8_t>(on ? 1 : 0)};
}

// A step rule of 0.25 dB between -111.5 dB and +31.5 dB, like the volume windows'.
int32_t GridStep(int32_t from, int32_t step) {
    // Limits the sum but does not round it to the grid, so the frames expected in the tests follow
    // from plain addition.
    return std::clamp(from + step, -11150, 3150);
}

// Gives each test a session already linked to a device that the test plays by hand, at -30 dB and
// not muted. Incoming frames are queued by Deliver and take effect once the session handles them;
// outgoing ones are collected by Sent.
class PcVolumeLink : public ::testing::Test {
protected:
    // The order is the handshake itself: opening the port does not link, the first Tick asks for
    // the status, and the second handles the answer. The last call throws away the frames of the
    // handshake so that a test starts with an empty record.
    void SetUp() override {
        ASSERT_TRUE(link.OpenPort(pty.SlavePath(), 115200).Ok());
        link.Tick(); // the status request
        Deliver(StatusFrame(-30000, false));
        link.Tick();
        ASSERT_EQ(link.State(), LinkState::Linked);
        Sent();
    }

    // Frames the PC wrote since the last call (a marker frame closes them).
    std::vector<Bytes> Sent() { return sent.Take(); }

    void Deliver(const Bytes& frame) {
        // The count is taken before writing; otherwise the frame could be queued before the count,
        // and the wait for a higher number would time out. Waiting is needed because the bytes
        // arrive through the pseudo-terminal some time after the write.
        const std::size_t before = link.Port().QueuedFrames();
        pty.Write(frame);
        ASSERT_TRUE(WaitUntil([&] { return link.Port().QueuedFrames() > before; }, 2000));
    }

    // Members are built in this order, and the later ones use the earlier: the session refers to
    // the port manager and the recorder, and the frame collector to the pseudo-terminal and the
    // session's line. Moving one up would hand out something not yet constructed.
    PtyPair pty;
    PortManager ports;
    LinkRecorder rec;
    LinkSession link{ports, rec};
    varnel::test::SentFrames sent{pty, link.TransferLine()};
};

} // namespace

// Each row: what happens between ticks, and the frames the tick after it sends.
// The amplifier starts at -30 dB, not muted.
TEST_F(PcVolumeLink, EachTickSendsTheNewestChangeOnceAndNeverTheAmplifiersOwn) {
    enum class Do { Set, StepUp, ToggleMute, AmpVolume, AmpMute, Bound };
    struct Action {
        Do what;
        // Stays 0 for ToggleMute, which takes no value.
        int32_t value = 0;
    };
    // An empty list of actions with an empty list of frames is a quiet tick; it shows that the
    // change before it is not sent a second time.
    struct Tick {
        std::vector<Action> between;
        std::vector<Bytes> sent;
    };
    struct Case {
        const char* what;
        std::vector<Tick> ticks;
    };
    // What goes out depends on the difference between the PC's value and the one the amplifier is
    // known to have, not on whether a command was given. Setting -2000 and then -3000 ends where
    // the amplifier already is, so nothing is sent. With a maximum of 1000, setting 2900 sends
    // 1000, and a further step up changes nothing.
    const Case cases[] = {
        {"a change goes out on the next tick, once",
         {{{{Do::Set, -2500}}, {VolumeFrame(-2500)}}, {{}, {}}}},
        {"a burst of steps is one frame of the last value",
         {{{{Do::StepUp, 25}, {Do::StepUp, 25}, {Do::StepUp, 25}, {Do::StepUp, 25}},
           {VolumeFrame(-2900)}},
          {{}, {}}}},
        {"steps across ticks: one frame a tick, each the newest",
         {{{{Do::StepUp, 100}}, {VolumeFrame(-2900)}},
          {{{Do::StepUp, 100}, {Do::StepUp, 100}}, {VolumeFrame(-2700)}},
          {{{Do::StepUp, 100}}, {VolumeFrame(-2600)}}}},
        {"a change undone before the tick sends nothing",
         {{{{Do::Set, -2000}, {Do::Set, -3000}}, {}}}},
        {"volume and mute in one tick: the volume first",
         {{{{Do::ToggleMute}, {Do::Set, -1000}}, {VolumeFrame(-1000), MuteFrame(true)}}}},
        {"mute toggled twice sends nothing", {{{{Do::ToggleMute}, {Do::ToggleMute}}, {}}}},
        {"the amplifier's volume and mute are not echoed",
         {{{{Do::AmpVolume, -2000}, {Do::AmpMute, 1}}, {}}, {{}, {}}}},
        {"a user's step after the amplifier's value starts from it",
         {{{{Do::AmpVolume, -2000}}, {}}, {{{Do::StepUp, 100}}, {VolumeFrame(-1900)}}}},
        {"the amplifier's value arriving after a waiting change wins",
         {{{{Do::Set, -2500}, {Do::AmpVolume, -2000}}, {}}}},
        {"a command above the user's maximum sends the maximum",
         {{{{Do::Bound, 1000}, {Do::Set, 2900}}, {VolumeFrame(1000)}}, {{{Do::StepUp, 100}}, {}}}},
        {"the amplifier's own value above the maximum is not sent back lowered",
         {{{{Do::Bound, 1000}, {Do::AmpVolume, 2900}}, {}}, {{}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the amplifier's -30 dB, not muted, as the link knows it,
        // with no maximum.
        link.Volume().SetUpperBound(PcVolume::kNoUpperBound);
        // The reset comes as frames from the amplifier, because values set by the user would
        // themselves be due for sending. The tick handles both frames, and Sent then drops
        // whatever was written, so nothing carries over from the row before.
        Deliver(VolumeFrame(-3000));
        Deliver({3, 'M', 0});
        link.Tick();
        Sent();
        int tickNumber = 0;
        for (const Tick& t : c.ticks) {
            SCOPED_TRACE("tick " + std::to_string(++tickNumber));
            for (const Action& a : t.between) {
                switch (a.what) {
                case Do::Set:
                    link.Volume().SetVolume(a.value);
                    break;
                case Do::StepUp:
                    // Steps add up at once, without waiting for a tick: four of 25 from -3000 make
                    // -2900, which is the one value the tick finds.
                    link.Volume().StepVolume(a.value, GridStep);
                    break;
                case Do::ToggleMute:
                    link.Volume().ToggleMute();
                    break;
                case Do::AmpVolume:
                    // This only queues the frame. It takes effect in the tick below, after the
                    // user actions listed in the same tick.
                    Deliver(VolumeFrame(a.value));
                    break;
                case Do::AmpMute:
                    Deliver({3, 'M', static_cast<uint8_t>(a.value ? 0x80 : 0)});
                    break;
                case Do::Bound:
                    link.Volume().SetUpperBound(a.value);
                    break;
                }
            }
            // Waiting frames are handled before anything is sent. That is why an amplifier's
            // volume of -2000 replaces a waiting -2500, and no frame goes out.
            link.Tick();
            EXPECT_EQ(Sent(), t.sent);
        }
    }
}

TEST_F(PcVolumeLink, AmplifierValuesReachTheObserversAsTheyArrive) {
    Told told;
    // The watch has to be kept in a variable: observing ends when it is destroyed. It is declared
    // after the observer, so it goes first and leaves no registration pointing to a dead object.
    const PcVolume::Watch watch = link.Volume().Observe(told);
    Deliver(VolumeFrame(-2000));
    Deliver({3, 'M', 0x80});
    // Handles the queue without a tick, which shows that observers need not wait for the next one.
    link.HandleWaitingFrames();
    EXPECT_EQ(told.calls, (std::vector<std::string>{"V-2000", "M1"}));
    // -20000 thousandths is the -2000 already shown, and mute is on already, so neither value is a
    // change.
    Deliver(StatusFrame(-20000, true));
    link.HandleWaitingFrames();
    EXPECT_EQ(told.calls.size(), 2u) << "a status repeating what is shown tells nobody";
    // A value that came from the amplifier counts as known to it, so the tick has nothing to send
    // back.
    link.Tick();
    EXPECT_TRUE(Sent().empty());
}

// A volume key pressed during a hang-up must neither move what is shown (it
// would snap back on return) nor reach the amplifier later.
TEST_F(PcVolumeLink, WhileTheLinkIsDownUserCommandsAreRefusedAndNothingIsSentOnReturn) {
    Told told;
    const PcVolume::Watch watch = link.Volume().Observe(told);
    // The <= gives one tick more than the limit, and that takes the silent link past it.
    for (int i = 0; i <= LinkSession::kSilentLimit; ++i)
        link.Tick();
    ASSERT_FALSE(link.IsPortOpen()) << "the silent amplifier is declared lost";
    EXPECT_NE(link.State(), LinkState::Linked);
    EXPECT_FALSE(link.Volume().Linked());
    EXPECT_EQ(told.calls, (std::vector<std::string>{"L0"}));

    told.calls.clear();
    // A refused command returns false and is told as R alone; no V or M may follow, since the
    // shown value must not move.
    EXPECT_FALSE(link.Volume().StepVolume(-400, GridStep));
    EXPECT_FALSE(link.Volume().SetVolume(0));
    EXPECT_FALSE(link.Volume().ToggleMute());
    EXPECT_EQ(told.calls, (std::vector<std::string>{"R", "R", "R"}));
    EXPECT_EQ(link.CurrentVolume(), -3000);
    EXPECT_FALSE(link.CurrentMute());

    // Drops what was written during the hang-up, so that it cannot be mistaken for frames of the
    // new connection.
    Sent();
    ASSERT_TRUE(link.OpenPort(pty.SlavePath(), 115200).Ok());
    link.Tick(); // the status request
    // An open port is not yet a link: until the status arrives, the amplifier's volume is unknown
    // and commands are still refused.
    EXPECT_FALSE(link.Volume().SetVolume(0)) << "still waiting for the status";
    Deliver(StatusFrame(-25000, false));
    link.Tick();
    link.Tick();
    ASSERT_EQ(link.State(), LinkState::Linked);
    EXPECT_TRUE(link.Volume().Linked());
    EXPECT_EQ(link.CurrentVolume(), -2500) << "the amplifier's own volume, as it reports it";
    told.calls.clear();
    Sent();
    // The step starts from the volume just reported, -2500 + 100 = -2400, and not from the -3000
    // shown before the break.
    EXPECT_TRUE(link.Volume().StepVolume(100, GridStep));
    link.Tick();
    EXPECT_EQ(Sent(), (std::vector<Bytes>{VolumeFrame(-2400)}));
}

TEST(PcVolume, UserCommandsNeedTheLinkTheAmplifiersValuesAndAFreshStartDoNot) {
    using Command = std::function<bool(PcVolume&)>;
    struct Case {
        const char* what;
        Command command;
        int32_t volumeAfter; // once linked
        bool mutedAfter;
    };
    const Case cases[] = {
        {"set", [](PcVolume& v) { return v.SetVolume(-2000); }, -2000, false},
        {"step", [](PcVolume& v) { return v.StepVolume(300, GridStep); }, -2700, false},
        {"mute on", [](PcVolume& v) { return v.SetMute(true); }, -3000, true},
        {"toggle mute", [](PcVolume& v) { return v.ToggleMute(); }, -3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcVolume volume;
        // Set before the observer is registered, so it does not appear in the list of calls
        // checked below.
        volume.VolumeFromAmp(-3000);
        Told told;
        const PcVolume::Watch watch = volume.Observe(told);
        // A new PcVolume takes commands as if linked, so this is a real change and is told as L0.
        volume.SetLinked(false);
        EXPECT_FALSE(c.command(volume));
        EXPECT_EQ(volume.Volume(), -3000);
        EXPECT_FALSE(volume.Muted());
        // A refused command must not be kept for later either; something still due here would
        // reach the amplifier on return.
        EXPECT_FALSE(volume.VolumeDue().has_value());
        EXPECT_FALSE(volume.MuteDue().has_value());
        volume.SetLinked(true);
        // The very same command works once linked, which proves that the refusal came from the
        // link and not from the value. The step gives -3000 + 300 = -2700.
        EXPECT_TRUE(c.command(volume));
        EXPECT_EQ(volume.Volume(), c.volumeAfter);
        EXPECT_EQ(volume.Muted(), c.mutedAfter);
        // The order counts: the refusal falls between losing and regaining the link, and the
        // change itself is told after these three.
        EXPECT_EQ(told.calls.front(), "L0");
        EXPECT_EQ(told.calls[1], "R");
        EXPECT_EQ(told.calls[2], "L1");
    }

    // The amplifier's word and the program's own fresh start are taken
    // without a link: they are not the user's commands.
    PcVolume volume;
    volume.SetLinked(false);
    volume.VolumeFromAmp(-2000);
    volume.MuteFromAmp(true);
    EXPECT_EQ(volume.Volume(), -2000);
    EXPECT_TRUE(volume.Muted());
    // Replaces the amplifier's -2000 although the link is down, where SetVolume would be refused.
    volume.StartVolume(PcVolume::kStartVolume);
    EXPECT_EQ(volume.Volume(), PcVolume::kStartVolume);
}

TEST(PcVolume, ObserversHearOfChangesOnlyAndWatchForAsLongAsTheirWatchLives) {
    PcVolume pc;
    Told first, second;
    {
        const PcVolume::Watch a = pc.Observe(first);
        const PcVolume::Watch b = pc.Observe(second);
        // Each repeat below must stay silent, also when it comes by another way: the step from
        // -2500 by 100 gives -2400, so the amplifier's report of -2400 is no change, and neither
        // is SetMute(true) after the toggle.
        pc.SetVolume(-2500);
        pc.SetVolume(-2500);
        pc.StepVolume(100, GridStep);
        pc.ToggleMute();
        pc.SetMute(true);
        pc.SetMeterGain(200);
        pc.SetMeterGain(200);
        pc.VolumeFromAmp(-2400);
        pc.MuteFromAmp(false);
        pc.SetUpperBound(1000);
        pc.SetUpperBound(1000);
    }
    // Six entries for eleven calls: five of them repeat a value already held.
    const std::vector<std::string> expected = {"V-2500", "V-2400", "M1", "G200", "M0", "B1000"};
    EXPECT_EQ(first.calls, expected);
    EXPECT_EQ(second.calls, expected);
    pc.SetVolume(0);
    EXPECT_EQ(first.calls.size(), expected.size()) << "the watch has ended";
}

TEST(PcVolume, AnObserverLeavingWhileTold) {
    PcVolume pc;
    Told last;
    PcVolume::Watch lastWatch;
    // Ends the other observer's watch from inside a notification, so the list of observers changes
    // while it is being gone through.
    struct Leaver : PcVolumeObserver {
        PcVolume::Watch* other = nullptr;
        void VolumeChanged(int32_t) override { *other = PcVolume::Watch(); }
    } leaver;
    leaver.other = &lastWatch;
    // Observers are told in the order they registered. The leaver has to come first, or the other
    // one would have been told before its watch ended.
    const PcVolume::Watch leaverWatch = pc.Observe(leaver);
    lastWatch = pc.Observe(last);
    pc.SetVolume(-100);
    EXPECT_TRUE(last.calls.empty()) << "gone before its turn: not told";
    // And a watch outliving what it watched lets go of nothing.
    PcVolume::Watch outliving;
    {
        // Destroyed at the end of this block while the watch lives on, so releasing the watch
        // later must not reach into the object it came from.
        PcVolume shortLived;
        outliving = shortLived.Observe(last);
    }
}

TEST(PcVolume, WhatIsDueFollowsTheAmplifierAndTheUser) {
    PcVolume pc;
    // A fresh PC volume is due from the start, because no value has been exchanged yet. Mute
    // differs: nothing is due until it is changed.
    EXPECT_EQ(pc.VolumeDue(), PcVolume::kStartVolume) << "the amplifier has nothing from the PC";
    EXPECT_EQ(pc.SentVolume(), PcVolume::kNoVolumeSent);
    EXPECT_EQ(pc.MuteDue(), std::nullopt);
    pc.VolumeFromAmp(-3000);
    EXPECT_EQ(pc.VolumeDue(), std::nullopt);
    pc.SetVolume(-2000);
    EXPECT_EQ(pc.VolumeDue(), -2000);
    // Recording the value as sent is what stops it from being due again at the next tick.
    pc.VolumeSent(-2000);
    EXPECT_EQ(pc.VolumeDue(), std::nullopt);
    // Forgets what the amplifier is known to have but keeps the PC's own value, so -2000 becomes
    // due once more.
    pc.AmpLacksVolume();
    EXPECT_EQ(pc.VolumeDue(), -2000) << "an amplifier without a volume gets the PC's again";
    pc.ToggleMute();
    EXPECT_EQ(pc.MuteDue(), true);
    // The amplifier reports the state the toggle asked for, so the waiting mute is settled without
    // being sent.
    pc.MuteFromAmp(true);
    EXPECT_EQ(pc.MuteDue(), std::nullopt);
}

// The user's maximum (+10 dB in the default settings) bounds every command,
// whichever window gives it, through the rule that window uses; each window
// keeps its own floor. The amplifier's own value is shown as it is.
TEST(PcVolumeBound, EveryWindowsCommandStopsAtTheUsersMaximumAndKeepsItsFloor) {
    const FaceVolumeRange face = FaceRangeFrom(AmpSettingRecord());
    const int32_t maximum = face.upper;
    // The rows below are written for a maximum of 1000, so the test stops here if the default
    // settings give another one.
    ASSERT_EQ(maximum, 1000);
    const int top = GridTop(maximum);
    enum class Source { FrontPanelStep, RoundStep, WindowSet, Bare };
    struct Case {
        const char* what;
        Source source;
        // The request is a step for the two step sources and an absolute volume for the other two.
        int32_t from, request, expected;
    };
    // The maximum is common to all sources, but the floor belongs to the rule each window passes
    // in: the front panel stays at -9650, the grid stops at MUTE, and a bare SetVolume lets -13000
    // through. A round step from 2900 starts from the held 1000, so it ends at 1000 too.
    const Case cases[] = {
        {"front panel Up below the maximum", Source::FrontPanelStep, 950, 100, 1000},
        {"front panel Up at the maximum", Source::FrontPanelStep, 1000, 100, 1000},
        {"front panel Down at its floor, a dB below the minimum", Source::FrontPanelStep, -9650,
         -100, -9650},
        {"round knob louder below the maximum", Source::RoundStep, 900, 100, 1000},
        {"round wheel or spin louder at the maximum", Source::RoundStep, 1000, 300, 1000},
        {"round wheel louder from the amplifier's +29 dB", Source::RoundStep, 2900, 300, 1000},
        {"round or slide spin down at MUTE", Source::RoundStep, kMuteVolume, -25, kMuteVolume},
        {"slider dragged to +29 dB", Source::WindowSet, 0, 2900, 1000},
        {"slider at the maximum", Source::WindowSet, 0, 1000, 1000},
        {"slider just under the maximum", Source::WindowSet, 0, 975, 975},
        {"slider dragged to the bottom: MUTE", Source::WindowSet, 0, -20000, kMuteVolume},
        {"any command above the maximum", Source::Bare, 0, 3150, 1000},
        {"the power dialog's -130 dB, below every window's floor", Source::Bare, 0, -13000, -13000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcVolume pc;
        // The bound is in place before the amplifier's value arrives, so the check below shows
        // that 2900 is not lowered to 1000 on arrival.
        pc.SetUpperBound(maximum);
        pc.VolumeFromAmp(c.from);
        EXPECT_EQ(pc.Volume(), c.from) << "what the amplifier has is shown as it is";
        switch (c.source) {
        case Source::FrontPanelStep:
            // Goes through the front panel's own command handling, which gets the face's range and
            // the volume it is to change.
            GiveFaceCommand({FaceKeyAction::Step, c.request}, face, pc);
            break;
        case Source::RoundStep:
            pc.StepVolume(c.request,
                          [top](int32_t from, int32_t by) { return GridStepFrom(from, by, top); });
            break;
        case Source::WindowSet:
            pc.SetVolume(SnapVolume(c.request, top));
            break;
        case Source::Bare:
            // No window rule applies here, so the one limit at work is the upper bound held by
            // PcVolume itself.
            pc.SetVolume(c.request);
            break;
        }
        EXPECT_EQ(pc.Volume(), c.expected);
    }
}
