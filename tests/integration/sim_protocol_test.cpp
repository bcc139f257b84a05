// The simulator's side of every frame, met through the program's own serial
// port over a real pseudo-terminal.
#include "sim_client.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace varnel;
using namespace varnel::test;

namespace {

// Drives the simulator through its serial line with one request at a time and compares the answers
// with the protocol, and often with the simulator's own state as well. A test sets options where
// it needs them, makes a Started object, checks its `started` flag and then sends frames through
// it; Sim() gives direct access to memories, counters and controls. Frames are handled in order,
// so an answered status request also shows that what was sent before it has been dealt with.
// Status wraps that request; if no valid frame comes it records a failure and the test runs on
// with the report as it stands.
StatusReport Status(SimClient& c) {
    StatusReport r;
    const Frame f = c.Ask(StatusRequest(), cmd::Status);
    EXPECT_TRUE(DecodeStatusFrame(f.data(), f.size(), &r)) << "no status frame";
    return r;
}

} // namespace

TEST(SimProtocol, StatusFrameReportsTheInitialState) {
    struct Case {
        const char* what;
        // Without a volume the status still has its four volume bytes, and they then hold -120000.
        bool hasVolume;
        int32_t volumeMdb;
        bool muted;
        uint8_t nFlag;
        std::size_t length;
        int32_t rawExpected; // bytes 6-9, little-endian
    };
    const Case cases[] = {
        {"volume -30 dB, unmuted", true, -30000, false, 0, 26, -30000},
        {"positive volume, muted, N set", true, 6500, true, 1, 26, 6500},
        {"no volume to report", false, 0, false, 1, 26, -120000},
        {"longer status frame", true, -5, false, 0, 40, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatorOptions o = SimClient::QuietOptions();
        o.hasVolume = c.hasVolume;
        o.volumeMdb = c.volumeMdb;
        o.muted = c.muted;
        o.nFlag = c.nFlag;
        o.statusLength = c.length;
        Started s(o);
        ASSERT_TRUE(s.started);
        const Frame f = s.Ask(StatusRequest(), cmd::Status);
        ASSERT_EQ(f.size(), c.length);
        // The first byte gives the length of the whole frame, itself included, also when the frame
        // is longer than the usual 26 bytes.
        EXPECT_EQ(f[0], c.length);
        // The bytes are joined as unsigned values, because shifting the top one as a signed int
        // could run into the sign bit. D0 8A FF FF gives 0xFFFF8AD0, which becomes -30000.
        const int32_t raw = int32_t(uint32_t(f[6]) | uint32_t(f[7]) << 8 | uint32_t(f[8]) << 16 |
                                    uint32_t(f[9]) << 24);
        EXPECT_EQ(raw, c.rawExpected);
        EXPECT_EQ(f[22] != 0, c.muted);
        EXPECT_EQ(f[25], c.nFlag);
    }
}

TEST(SimProtocol, SettingFramesChangeWhatTheStatusReports) {
    Started s;
    ASSERT_TRUE(s.started);
    // The left channel is the one the device keeps.
    Frame volume(kVolumeFrameLength);
    // The two channels differ widely, so a device that kept the right one or a mean of both would
    // fail below.
    BuildVolumeFrame(volume.data(), -12340, -99000);
    ASSERT_TRUE(s.Send(volume));
    // 0x80 has bit 0 clear and is not 1, so the device must take it as mute by being non-zero.
    ASSERT_TRUE(s.Send(ShortFrame(cmd::Mute, 0x80)));
    ASSERT_TRUE(s.Send(ShortFrame(cmd::NFlag, 1)));
    // One request after three settings is enough: its answer comes after all of them have been
    // applied.
    StatusReport r = Status(s);
    EXPECT_TRUE(r.hasVolume);
    // The frame carried thousandths of a dB and the report gives hundredths, so -12340 reads as
    // -1234.
    EXPECT_EQ(r.volume, -1234);
    EXPECT_TRUE(r.muted);
    EXPECT_EQ(r.nFlag, 1);
    EXPECT_EQ(s.Sim().VolumeMdb(), -12340);

    ASSERT_TRUE(s.Send(ShortFrame(cmd::Mute, 0)));
    ASSERT_TRUE(s.Send(ShortFrame(cmd::NFlag, 0)));
    r = Status(s);
    EXPECT_FALSE(r.muted);
    EXPECT_EQ(r.nFlag, 0);
}

TEST(SimProtocol, KeepAliveIsAnsweredAndRefreshAndPowerOnlyCounted) {
    Started s;
    ASSERT_TRUE(s.started);
    const Frame answer = s.Ask(ShortFrame(cmd::KeepAlive, 0x20), cmd::KeepAliveAnswer);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], answer.size());

    ASSERT_TRUE(s.Send(ShortFrame(cmd::Refresh, 0)));
    ASSERT_TRUE(s.Send(ShortFrame(cmd::Power, 1)));
    // Neither is answered: the next frame to arrive is the status.
    ASSERT_TRUE(s.Send(StatusRequest()));
    // Next takes whatever frame comes first, where a wait for the status alone could hide an
    // unwanted answer to the two frames before it.
    const Frame next = s.Next();
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(next[1], cmd::Status);
    // Safe to read by now, since the status that followed both frames has been answered.
    EXPECT_EQ(s.Sim().DeviceCounters().refreshes, 1u);
    EXPECT_EQ(s.Sim().DeviceCounters().powerCommands, 1u);
}

TEST(SimProtocol, EepromBlocksReadBackAsWritten) {
    Started s;
    ASSERT_TRUE(s.started);
    struct Case {
        const char* what;
        uint32_t address;
        uint8_t seed;
    };
    // The addresses take in both ends of the memory and the start of its second half. The last
    // block ends at 0x03FF80 + 0x80 = 0x040000, exactly the size.
    const Case cases[] = {
        {"first block", 0x000000, 1},
        {"second block", 0x000080, 77},
        {"start of the second EEPROM", 0x020000, 200},
        {"last block", 0x03FF80, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame ack = s.Ask(WriteBlock(c.address, Pattern(c.seed, 3)), cmd::WriteBlockAck);
        ASSERT_FALSE(ack.empty());
    }
    // Reading starts after all the blocks are written. If two addresses shared the same cells, the
    // later write would have spoiled the earlier block, which reading back at once would not show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame u = s.Ask(ReadBlock(c.address), cmd::ReadBlockAnswer);
        ASSERT_EQ(u.size(), 6 + kBlockSize);
        uint32_t echoed = 0;
        ASSERT_TRUE(DecodeReadBlockAddress(u.data(), u.size(), &echoed));
        EXPECT_EQ(echoed, c.address);
        EXPECT_EQ(Frame(u.begin() + 6, u.end()), Pattern(c.seed, 3));
        // Looks into the memory itself as well, so that matching errors in the write and read
        // frames cannot cancel out.
        EXPECT_EQ(s.Sim().Eeprom(c.address, kBlockSize), Pattern(c.seed, 3));
    }
    // A block nobody wrote reads as an erased part.
    const Frame blank = s.Ask(ReadBlock(0x000100), cmd::ReadBlockAnswer);
    ASSERT_EQ(blank.size(), 6 + kBlockSize);
    EXPECT_EQ(Frame(blank.begin() + 6, blank.end()), Frame(kBlockSize, 0xFF));
}

TEST(SimProtocol, BadEepromCellInvertsBitZeroOfWhatIsWrittenThere) {
    struct Case {
        const char* what;
        int32_t fault;         // the bad cell; -1 for none
        uint32_t address;      // of the block written and read back
        // For the last cell this is 0x03FFFF - 0x03FF80 = 127, the final byte of its block.
        std::size_t flippedAt; // offset in the block; kBlockSize for none
    };
    const Case cases[] = {
        {"first byte of a block", 0x000100, 0x000100, 0},
        {"inside a block", 0x000105, 0x000100, 5},
        {"last cell of the second EEPROM", 0x03FFFF, 0x03FF80, kBlockSize - 1},
        {"a block beside the cell", 0x000180, 0x000100, kBlockSize},
        {"no bad cell", -1, 0x000100, kBlockSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatorOptions o = SimClient::QuietOptions();
        o.eepromFault = c.fault;
        Started s(o);
        ASSERT_TRUE(s.started);
        // Both values of bit 0 pass through the cell.
        for (const std::vector<uint8_t>& written : {Pattern(0x10), Pattern(0x11)}) {
            ASSERT_FALSE(s.Ask(WriteBlock(c.address, written), cmd::WriteBlockAck).empty());
            const Frame u = s.Ask(ReadBlock(c.address), cmd::ReadBlockAnswer);
            ASSERT_EQ(u.size(), 6 + kBlockSize);
            std::vector<uint8_t> expected = written;
            // kBlockSize lies one past the last valid index. It stands for no flipped byte, and
            // the check keeps it from being used as an index.
            if (c.flippedAt < kBlockSize)
                expected[c.flippedAt] ^= 0x01;
            // The bit is inverted and not stuck: a cell fixed at 0 or 1 would return one of the
            // two patterns unchanged.
            EXPECT_EQ(Frame(u.begin() + 6, u.end()), expected);
        }
    }

    // Repaired at run time: the next write is stored as sent.
    SimulatorOptions o = SimClient::QuietOptions();
    o.eepromFault = 0x000100;
    Started s(o);
    ASSERT_TRUE(s.started);
    // -1 takes the bad cell away. It works on what is written afterwards, so the block is sent
    // after the call.
    s.Sim().SetEepromFault(-1);
    ASSERT_FALSE(s.Ask(WriteBlock(0x000100, Pattern(7)), cmd::WriteBlockAck).empty());
    EXPECT_EQ(s.Sim().Eeprom(0x000100, kBlockSize), Pattern(7));
}

// Short reads: every 'u' ends after the address echo, until switched off.
TEST(SimProtocol, ShortReadsAnswerWithTheAddressEchoAlone) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.shortReads = true;
    Started s(o);
    ASSERT_TRUE(s.started);
    // The fault concerns reads, so the write is stored and acknowledged as usual. The full read at
    // the end depends on that.
    ASSERT_FALSE(s.Ask(WriteBlock(0x000280, Pattern(9)), cmd::WriteBlockAck).empty());
    const Frame u = s.Ask(ReadBlock(0x000280), cmd::ReadBlockAnswer);
    ASSERT_EQ(u.size(), 6u);
    // The length byte says 6 too, so this is a complete, well-formed frame that lacks its data,
    // and not one cut off on the way.
    EXPECT_EQ(u[0], 6);
    uint32_t echoed = 0;
    ASSERT_TRUE(DecodeReadBlockAddress(u.data(), u.size(), &echoed));
    EXPECT_EQ(echoed, 0x000280u);
    // A read answered short still counts as a read.
    EXPECT_EQ(s.Sim().DeviceCounters().eepromReads, 1u);

    s.Sim().SetShortReads(false);
    const Frame whole = s.Ask(ReadBlock(0x000280), cmd::ReadBlockAnswer);
    ASSERT_EQ(whole.size(), 6 + kBlockSize);
    EXPECT_EQ(Frame(whole.begin() + 6, whole.end()), Pattern(9));
}

TEST(SimProtocol, FlashEraseThenProgramOnlyClearsBits) {
    Started s;
    ASSERT_TRUE(s.started);
    // The chip starts out erased, all bits 1, so this first program leaves exactly 0x0F.
    ASSERT_FALSE(s.Ask(FirmwareBlock(0x10000, Frame(kBlockSize, 0x0F)), cmd::FlashDone).empty());
    ASSERT_FALSE(s.Ask(FirmwareBlock(0x10000, Frame(kBlockSize, 0xF5)), cmd::FlashDone).empty());
    // 0x0F then 0xF5: only the bits both leave set survive.
    EXPECT_EQ(s.Sim().Flash(0x10000, kBlockSize), Frame(kBlockSize, 0x05));

    ASSERT_TRUE(s.Send(FirmwareBlock(0x20000, Frame(kBlockSize, 0x00))));
    ASSERT_FALSE(s.NextWith(cmd::FlashDone).empty());
    // Two sectors erased: the block in sector 1 is blank again, the one in
    // sector 2 stays programmed.
    ASSERT_FALSE(s.Ask(EraseFrame(2), cmd::FlashDone).empty());
    // A sector is 0x10000 bytes and erasing counts from sector 0, so two sectors cover 0x00000 to
    // 0x1FFFF. The block at 0x20000 is the first one beyond them.
    EXPECT_EQ(s.Sim().Flash(0x10000, kBlockSize), Frame(kBlockSize, 0xFF));
    EXPECT_EQ(s.Sim().Flash(0x20000, kBlockSize), Frame(kBlockSize, 0x00));

    // After the erase the bits are 1 again, so the pattern is stored as sent. Over the old 0x05 it
    // would have come out as the AND of both.
    ASSERT_FALSE(s.Ask(FirmwareBlock(0x10000, Pattern(9)), cmd::FlashDone).empty());
    EXPECT_EQ(s.Sim().Flash(0x10000, kBlockSize), Pattern(9));
}

TEST(SimProtocol, FlashRequestsOutsideTheChipAreRefused) {
    Started s;
    ASSERT_TRUE(s.started);
    struct Case {
        const char* what;
        Frame request;
        uint8_t code;
    };
    // The chip has 0x400000 / 0x10000 = 64 sectors, so 65 is the first count too large. The block
    // starts 64 bytes before the end and would run 64 bytes past it.
    const Case cases[] = {
        {"erase of 65 sectors", EraseFrame(65), SimDevice::kErrorSectorCount},
        {"erase of no sector", EraseFrame(0), SimDevice::kErrorSectorCount},
        {"block past the end", FirmwareBlock(0x400000 - 64, Frame(kBlockSize, 0)),
         SimDevice::kErrorOutsideFlash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame i = s.Ask(c.request, cmd::FlashError);
        uint8_t code = 0;
        // A missing answer gives an empty frame, which does not decode, so a request that was
        // silently dropped fails here.
        ASSERT_TRUE(DecodeFlashError(i.data(), i.size(), &code));
        EXPECT_EQ(code, c.code);
    }
    // Half of the refused block lay inside the chip. That half must not have been programmed, and
    // neither refused erase can explain a change here.
    EXPECT_EQ(s.Sim().Flash(0x400000 - kBlockSize, kBlockSize), Frame(kBlockSize, 0xFF));
}

TEST(SimProtocol, KnobAndMuteButtonAreReportedToThePc) {
    Started s;
    ASSERT_TRUE(s.started);
    // An answered request first, so that the line is known to work before the device sends frames
    // of its own accord.
    ASSERT_FALSE(s.Ask(StatusRequest(), cmd::Status).empty());
    s.Sim().TurnKnob(-45500);
    const Frame v = s.NextWith(cmd::Volume);
    int32_t hundredths = 0;
    ASSERT_TRUE(DecodeVolumeFrame(v.data(), v.size(), &hundredths));
    // TurnKnob takes thousandths of a dB: -45500 arrives as -4550 hundredths.
    EXPECT_EQ(hundredths, -4550);

    s.Sim().PressMute(true);
    const Frame m = s.NextWith(cmd::Mute);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NE(m[2], 0);
    // The button changes the device's own state as well as sending a frame, so a later status must
    // agree with it.
    EXPECT_TRUE(Status(s).muted);
}

TEST(SimProtocol, ShortAndUnknownFramesAreIgnored) {
    Started s;
    ASSERT_TRUE(s.started);
    // In each frame the first byte matches the real length, so it gets through the framing and is
    // judged by its command. The first three are too short for theirs and count as malformed; 'Z'
    // is no known command.
    const std::vector<Frame> junk = {
        {6, cmd::WriteBlock, 0, 0, 0, 0}, // a 'D' without its data
        {2, cmd::StatusRequest},          // no argument byte
        {5, cmd::Volume, 0, 7, 0xA1},     // half a volume
        {3, 'Z', 1},
    };
    for (const Frame& f : junk)
        ASSERT_TRUE(s.Send(f));
    // The answer shows that the junk has been worked through and that the device still finds the
    // start of the next frame.
    ASSERT_FALSE(s.Ask(StatusRequest(), cmd::Status).empty());
    EXPECT_TRUE(s.Collect(100).empty()) << "a malformed frame was answered";
    EXPECT_EQ(s.Sim().DeviceCounters().malformed, 3u);
    EXPECT_EQ(s.Sim().DeviceCounters().unknown, 1u);
    EXPECT_EQ(s.Sim().DeviceCounters().eepromWrites, 0u);
    // The half volume frame must not have been applied in part: the starting -30 dB still stands.
    EXPECT_EQ(s.Sim().VolumeMdb(), -30000);
}

TEST(SimProtocol, PartialFrameIsDroppedAfterSilence) {
    struct Case {
        const char* what;
        Frame partial;
    };
    // The first case promises 3 bytes and sends 2. Lengths 0 and 1 are less than the length and
    // command bytes together need, so such a frame never completes, and a valid request further on
    // in the run is dropped along with it.
    const Case cases[] = {
        {"half a status request", {3, cmd::StatusRequest}},
        {"length byte 0", {0, cmd::StatusRequest, 1, 3, cmd::StatusRequest, 1}},
        {"length byte 1", {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started s;
        ASSERT_TRUE(s.started);
        ASSERT_TRUE(s.Send(c.partial));
        // After 110 ms of silence the device gives up on the partial frame.
        ASSERT_TRUE(WaitUntil([&] { return s.Sim().Statistics().partialsDropped == 1; }));
        const Frame f = s.Ask(StatusRequest(), cmd::Status);
        EXPECT_EQ(f.size(), kStatusFrameMinLength);
        // Still one: the whole run counted as a single partial, and the request after it left
        // nothing over.
        EXPECT_EQ(s.Sim().Statistics().partialsDropped, 1u);
    }
}

TEST(SimProtocol, RunWithoutAFrameStopsAt264Bytes) {
    Started s;
    ASSERT_TRUE(s.started);
    // A length byte of 0 never completes: 264 bytes are thrown away and the
    // byte after them starts a fresh frame.
    Frame stream(264, 0);
    const Frame request = StatusRequest();
    stream.insert(stream.end(), request.begin(), request.end());
    // Junk and request go out in a single write. With a pause between them the silence rule could
    // drop the zeros, and the limit of 264 bytes would not be tested.
    ASSERT_TRUE(s.Send(stream));
    EXPECT_FALSE(s.NextWith(cmd::Status).empty());
}

TEST(SimProtocol, MeterFramesArriveAtTheSetRateAndMove) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.meterRate = 50;
    Started s(o);
    ASSERT_TRUE(s.started);
    ASSERT_FALSE(s.Ask(StatusRequest(), cmd::Status).empty());
    const std::vector<Frame> frames = s.Collect(1000);
    std::vector<MeterReadings> readings;
    for (const Frame& f : frames) {
        MeterReadings r;
        // Applies to every frame collected, so a frame of another size in the stream fails the
        // test.
        ASSERT_EQ(f.size(), kMeterFrameMinLength);
        ASSERT_TRUE(DecodeMeterFrame(f.data(), f.size(), &r));
        readings.push_back(r);
    }
    // Loose: the point is a steady stream, not its exact pace.
    EXPECT_GE(readings.size(), 25u);
    // At 50 frames a second about 50 arrive in the second of collecting; the limits are half of
    // that below and above.
    EXPECT_LE(readings.size(), 75u);
    int changes = 0;
    for (std::size_t i = 1; i < readings.size(); ++i)
        changes += readings[i].leftVu != readings[i - 1].leftVu;
    // Each comparison adds 0 or 1. With 50 readings there are 49 pairs, and at least 26 of them
    // must differ.
    EXPECT_GT(changes, int(readings.size()) / 2) << "the needles would stand still";

    s.Sim().SetMeterRate(0);
    // Takes up frames that were already on their way when the rate was set to 0. The 300 ms after
    // it would hold about 15 frames at the old rate and must hold none.
    s.Collect(100);
    EXPECT_TRUE(s.Collect(300).empty());
}

TEST(SimProtocol, ClientThatClosesCanOpenAgainAndIsAnswered) {
    Started s;
    ASSERT_TRUE(s.started);
    ASSERT_TRUE(s.Send(VolumeFrame(-20000)));
    ASSERT_FALSE(s.Ask(StatusRequest(), cmd::Status).empty());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        s.Port().Close();
        // The simulator has to notice the close before the port is opened again. Otherwise the
        // wait for a client below could be met by the old connection.
        ASSERT_TRUE(WaitUntil([&] { return !s.Sim().ClientPresent(); }));
        ASSERT_TRUE(s.Open()) << s.Port().GetLastError();
        ASSERT_TRUE(WaitUntil([&] { return s.Sim().ClientPresent(); }));
        const StatusReport r = Status(s);
        // The volume was sent once, before the loop, so each round reads back what outlived the
        // closing: -20000 thousandths, reported as -2000 hundredths.
        EXPECT_EQ(r.volume, -2000) << "the device forgot its state";
    }
}

TEST(SimProtocol, ExclusiveModeLeftByADeadClientIsCleared) {
    Started s;
    ASSERT_TRUE(s.started);
    // Frees the line, so that the raw descriptor opened below is the one client the simulator can
    // see.
    s.Port().Close();
    // A client that set exclusive mode and vanished without clearing it, as
    // a crashed program does. Only root could open the line after it unless
    // the device end clears the flag.
    const std::string path = s.Sim().SlavePath();
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process,
    // which could then receive its hangup signal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // The simulator must have seen this client first. Without the wait, the later one for its
    // absence could succeed before the client was ever noticed.
    ASSERT_TRUE(WaitUntil([&] { return s.Sim().ClientPresent(); }));
    // From here on further opens of the line fail with EBUSY, except for a privileged process.
    ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
    ::close(fd);
    ASSERT_TRUE(WaitUntil([&] { return !s.Sim().ClientPresent(); }));

    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // Starts at a value that is neither set nor clear, so the 0 expected below must come from the
    // ioctl.
    int exclusive = -1;
    // Reads the flag itself, because for root the open above succeeds even when the flag is still
    // set and so proves nothing.
    ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
    ::close(fd);
    EXPECT_EQ(exclusive, 0);
}
