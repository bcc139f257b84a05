// The firmware update and the flash erase against the simulated amplifier over
// a real pseudo-terminal: a file made by a standard tool lands in its flash,
// damaged files send nothing, and its errors and its silence end the run as
// they should, within the time limits (run on virtual time).
#include "scratch_dir.h"
#include "sim_client.h"
#include "sim_transfer_link.h"
#include "transfer/firmware_update.h"
#include "transfer_fakes.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace varnel;
using namespace varnel::test;

namespace {

// Runs firmware updates and flash erases against the simulated amplifier and checks the end code,
// the flash contents and the simulator's counters. An update reads and checks its whole file
// first, then erases, then writes; the tests stop it at each of these stages in turn. The link's
// clock is virtual, so waits of 80 seconds pass without real delay. The constant is the stretch of
// flash, eight sectors, that a finished update is compared over.
constexpr uint32_t kArea = 8 * kFlashSectorBytes;

using Link = SimTransferLink<VirtualTimeSource>;

std::string Bytes(std::size_t count, uint32_t seed) {
    // The standard fixes this generator's output for a given seed, so each run writes the same
    // bytes and a failure can be repeated.
    std::mt19937 random(seed);
    std::string out(count, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

} // namespace

TEST(TransferFirmwareSim, AFileFromSrecCatEndsUpInTheFlash) {
    ScratchDir dir;
    // Two pieces, the second past 64 KiB so extended address records are needed.
    const std::string low = Bytes(200000, 1);
    const std::string high = Bytes(70000, 2);
    // The first piece ends at 200000 and this one starts at 393216, which leaves a gap the file
    // says nothing about; the second piece ends at 463216.
    const uint32_t highAt = 0x60000;
    dir.Write("low.bin", low);
    dir.Write("high.bin", high);
    const std::string command =
        "srec_cat " + dir.File("low.bin") + " -binary " + dir.File("high.bin") +
        " -binary -offset " + std::to_string(highAt) + " -o " + dir.File("fw.mcs") + " -intel 2>&1";
    // Needs srec_cat on the search path; a missing or failing tool ends the test here and not in a
    // puzzling parse error later.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    Link link;
    ASSERT_TRUE(link.client.started);
    FirmwareUpdate firmware(link.sender, link.listener);
    ASSERT_TRUE(firmware.StartUpdate(dir.File("fw.mcs"), link.source.NowMs()));
    const TransferEnd& end = RunToEnd(firmware, link.source);
    ASSERT_TRUE(end.Ok()) << end.message;
    EXPECT_EQ(end.code, 0);

    // Erased flash reads 0xFF, so the gap between the pieces and the space after the second must
    // still hold it.
    std::vector<uint8_t> want(kArea, 0xFF);
    std::copy(low.begin(), low.end(), want.begin());
    std::copy(high.begin(), high.end(), want.begin() + highAt);
    const std::vector<uint8_t> flash = link.client.Sim().Flash(0, kArea);
    ASSERT_EQ(flash.size(), want.size());
    const auto diff = std::mismatch(flash.begin(), flash.end(), want.begin());
    EXPECT_TRUE(diff.first == flash.end())
        << "first difference at " << EepromAddressText(uint32_t(diff.first - flash.begin()));
    EXPECT_EQ(link.client.Sim().DeviceCounters().flashWrites, 4096u);
    // The closing flag frame may still be on its way when the run ends, so the flag is polled. A
    // firmware update leaves it at 0, where a configuration download leaves it at 1.
    EXPECT_TRUE(WaitUntil([&] { return link.client.Sim().NFlag() == 0; })) << "'N' 0 closes it";
}

TEST(TransferFirmwareSim, DamagedFilesAreRefusedBeforeAnyFrame) {
    ScratchDir dir;
    // Four data bytes at address 0. The bytes before the checksum add up to 0x0E, and 0xF2 brings
    // the sum to 0x100, whose low byte is zero as Intel HEX requires.
    const std::string good = ":0400000001020304F2\n";
    // One fault per file: a data byte changed to 05 under the old checksum, no end record, an
    // extended address of 0x0008 that moves the data to 0x80000, and an 'x' among the hex digits.
    const std::pair<const char*, std::string> files[] = {
        {"checksum.mcs", good + ":0400000001020305F2\n:00000001FF\n"},
        {"cut.mcs", good + good},
        {"beyond.mcs", ":020000040008F2\n" + good + ":00000001FF\n"},
        {"letters.mcs", good + ":04000000010x0304F2\n:00000001FF\n"},
    };
    Link link;
    ASSERT_TRUE(link.client.started);
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        dir.Write(name, text);
        FirmwareUpdate firmware(link.sender, link.listener);
        const Result r = firmware.StartUpdate(dir.File(name), link.source.NowMs());
        EXPECT_FALSE(r);
        EXPECT_NE(r.Message().find("line "), std::string::npos) << r.Message();
        // Lets a second go by after the refusal, so that a run wrongly left active would have the
        // chance to send something.
        firmware.Advance(link.source.NowMs() + 1000);
    }
    // Works as a barrier: once this request is answered, any frame sent earlier has arrived and
    // would be in the list below.
    ASSERT_FALSE(link.client.Ask(StatusRequest(0), cmd::Status).empty());
    EXPECT_EQ(link.Received(), (std::vector<Frame>{StatusRequest(0)}));
    EXPECT_EQ(link.client.Sim().DeviceCounters().erases, 0u);
}

TEST(TransferFirmwareSim, EraseErrorFiveIsShownAsSuch) {
    SimulatorOptions o = SimClient::QuietOptions();
    o.eraseError = 5;
    Link link(o);
    ASSERT_TRUE(link.client.started);
    ScratchDir dir;
    // The file has to be valid, because a damaged one is refused before the erase whose error is
    // wanted here.
    dir.Write("fw.mcs", ":0400000001020304F2\n:00000001FF\n");

    FirmwareUpdate update(link.sender, link.listener);
    ASSERT_TRUE(update.StartUpdate(dir.File("fw.mcs"), link.source.NowMs()));
    const TransferEnd& failed = RunToEnd(update, link.source);
    // The amplifier's own error code is passed on as the end code; the negative codes in the next
    // test stand for a missing answer.
    EXPECT_EQ(failed.code, 5);
    EXPECT_EQ(failed.message,
              "The flash erase failed: the amplifier answered with error code 5; nothing was "
              "written.");
    EXPECT_TRUE(link.listener.Logged("FPGA firmware download Finished. (5)"));

    FirmwareUpdate erase(link.sender, link.listener);
    ASSERT_TRUE(erase.StartErase(link.source.NowMs()));
    EXPECT_EQ(RunToEnd(erase, link.source).code, 5);
    // Covers both runs: neither the failed update nor the failed erase went on to write.
    EXPECT_EQ(link.client.Sim().DeviceCounters().flashWrites, 0u);
}

TEST(TransferFirmwareSim, SilenceGivesMinusThreeAndMinusTwoAtTheTimeLimits) {
    struct Case {
        const char* what;
        bool eraseOnly;
        bool silentFromStart;
        int code;
        int64_t limitMs; // from the last frame answered
    };
    // The code depends on the kind of run, -3 for an erase alone and -2 for an update, while the
    // limit depends on the stage: 80 seconds for the erase, 4 for a block.
    const Case cases[] = {
        {"erase only, no answer", true, true, -3, 80000},
        {"update, erase not answered", false, true, -2, 80000},
        {"update, silent while writing", false, false, -2, 4000},
    };
    ScratchDir dir;
    dir.Write("fw.mcs", ":0400000001020304F2\n:00000001FF\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatorOptions o = SimClient::QuietOptions();
        o.silent = c.silentFromStart;
        Link link(o);
        ASSERT_TRUE(link.client.started);
        // Silence falls after the answer to the 100th block.
        struct Silencer : RecordingListener {
            VarnelSimulator* sim = nullptr;
            int64_t* now = nullptr;
            // Stays negative until silence has been set, as 0 could be a real time on the virtual
            // clock.
            int64_t lastAnswerMs = -1;
            void Progress(const TransferProgress& p) override {
                // The test on lastAnswerMs keeps the first time noted, should the same progress be
                // reported twice.
                if (p.phase == TransferPhase::Writing && p.done == 100 && lastAnswerMs < 0) {
                    sim->SetSilent(true);
                    lastAnswerMs = *now;
                }
            }
        } listener;
        // Both pointers must be set before the run starts, since Progress uses them without a
        // check.
        listener.sim = &link.client.Sim();
        listener.now = &link.source.nowMs;
        FirmwareUpdate firmware(link.sender, listener);
        const int64_t start = link.source.NowMs();
        ASSERT_TRUE(c.eraseOnly ? firmware.StartErase(start)
                                : firmware.StartUpdate(dir.File("fw.mcs"), start));
        const TransferEnd& end = RunToEnd(firmware, link.source);
        EXPECT_EQ(end.code, c.code) << end.message;
        // The wait is counted from the last sign of life: the start if nothing was ever answered,
        // otherwise the answer to block 100.
        const int64_t from = c.silentFromStart ? start : listener.lastAnswerMs;
        const int64_t waited = link.source.NowMs() - from;
        EXPECT_GE(waited, c.limitMs);
        // The end may come up to 200 ms late but never early, so the writing case must give up
        // between 4000 and 4200 ms.
        EXPECT_LE(waited, c.limitMs + 200);
    }
}
