// varnelctl's transfer commands as a user runs them, against the varnel-sim
// program over its pseudo-terminal: what the simulator holds afterwards, the
// frames it received, the exit status and what was said.
#include "ampconf/amp_down_data.h"
#include "ampconf/definition_file.h"
#include "ampconf/picture_convert.h"
#include "common/hex.h"
#include "scratch_dir.h"
#include "shell_run.h"
#include "sim_process.h"
#include "text_helpers.h"
#include "transfer/eeprom_backup.h"
#include "transfer/eeprom_reader.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

const std::string kCtl = VARNEL_BINARY_DIR "/varnelctl";
constexpr uint32_t kFlashArea = 8 * 0x10000;

class VarnelCtlTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        if (RunShell("test -x " + ShellQuote(kCtl)).status != 0)
            FAIL() << kCtl << " is missing: build the varnelctl target first";
    }

    // Starts the simulator with its memory files in its own folder.
    void StartSim(std::vector<std::string> args = {}) {
        for (const char* a : {"--meter-rate", "0", "--eeprom-out"})
            args.emplace_back(a);
        args.push_back(sim.PathFor("eeprom.bin"));
        args.emplace_back("--flash-out");
        args.push_back(sim.PathFor("flash.bin"));
        std::string error;
        ASSERT_TRUE(sim.Start(args, &error)) << error;
    }

    // varnelctl in the work folder, with --port the simulator's link.
    ShellRun Ctl(const std::string& command, const std::vector<std::string>& args) {
        return RunShell(CtlLine(command, sim, args));
    }
    std::string CtlLine(const std::string& command, const SimProcess& amp,
                        const std::vector<std::string>& args) {
        std::string line = "cd " + ShellQuote(work.Path()) + " && exec " + ShellQuote(kCtl) + " " +
                           command + " --port " + ShellQuote(amp.LinkPath());
        for (const std::string& a : args)
            line += " " + ShellQuote(a);
        return line;
    }

    // What the simulator holds, written on request.
    std::string Memory(const char* name) {
        const std::string path = sim.PathFor(name);
        std::remove(path.c_str());
        EXPECT_TRUE(sim.Command("save"));
        EXPECT_TRUE(sim.WaitFile(path, 5000)) << name;
        return ReadFile(path);
    }
    // Frames the simulator received, as hex text ("03 4E 00").
    std::vector<std::string> Received() {
        std::vector<std::string> frames;
        for (const std::string& line : sim.LogLines()) {
            const std::size_t rx = line.find(" rx ");
            if (rx != std::string::npos)
                frames.push_back(line.substr(rx + 4));
        }
        return frames;
    }

    // A definition with both EEPROMs chosen and the installed pictures, and
    // the image a download of it must leave in the amplifier.
    // `upperLimitMdb` tells two such configurations apart.
    std::string BothEeproms(std::vector<uint8_t>* image, int32_t upperLimitMdb = 32500) {
        auto record = std::make_unique<AmpSettingRecord>();
        ConvertAllPictures(*record);
        record->eeprom2Type = 2;
        record->volumeUpperLimit = upperLimitMdb;
        const std::string path = work.File("both" + std::to_string(upperLimitMdb) + ".cnf");
        EXPECT_TRUE(SaveDefinition(*record, path).Ok());
        auto loaded = std::make_unique<AmpSettingRecord>();
        EXPECT_TRUE(LoadDefinition(*loaded, path).Ok());
        AmpDownData built(*loaded);
        built.BuildImage();
        EXPECT_TRUE(built.Fits());
        image->assign(built.imageBytes.begin(),
                      built.imageBytes.begin() + (built.imageEnd + 127) / 128 * 128);
        return path;
    }

    SimProcess sim;
    ScratchDir work;
};

// Counts the frames of one kind in a simulator's frame log as it grows,
// reading each line once, so it can be asked again and again while a
// transfer runs.
class FrameLogCounter {
public:
    // `frameStart`: the first bytes of the frame as the log shows them ("86 44").
    FrameLogCounter(const std::string& path, const std::string& frameStart)
        : in(path), wanted(" rx " + frameStart) {}
    std::size_t Count() {
        in.clear(); // past the end last time; the file has grown since
        char c;
        while (in.get(c)) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.find(wanted) != std::string::npos)
                ++count;
            line.clear();
        }
        return count;
    }

private:
    std::ifstream in;
    std::string wanted;
    std::string line;
    std::size_t count = 0;
};

} // namespace

TEST_F(VarnelCtlTransfer, DownloadWithVerifyLeavesTheImageInTheEeprom) {
    StartSim();
    std::vector<uint8_t> image;
    const std::string definition = BothEeproms(&image);
    const ShellRun r = Ctl("download", {"-d", definition, "--verify"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string blocks = std::to_string(image.size() / 128);
    EXPECT_TRUE(Has(r.out, "Downloaded " + blocks + " blocks")) << r.out;
    EXPECT_TRUE(Has(r.out, "verified")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one summary line: " << r.out;
    EXPECT_TRUE(r.err.empty()) << "no progress line without a terminal: " << r.err;

    const std::string eeprom = Memory("eeprom.bin");
    ASSERT_GE(eeprom.size(), image.size());
    EXPECT_TRUE(eeprom.compare(0, image.size(), std::string(image.begin(), image.end())) == 0);
    // Both EEPROMs: the amplifier's header is read before the 'N' 0.
    const std::vector<std::string> frames = Received();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], "06 55 00 00 00 00");
    EXPECT_EQ(frames[1], "03 4E 00");
    EXPECT_NE(std::find(frames.begin(), frames.end(), "03 32 01"), frames.end());
    EXPECT_NE(std::find(frames.begin(), frames.end(), "03 4E 01"), frames.end());
    EXPECT_TRUE(work.EntryCount() == 1) << "no dump or other file is left behind";
}

// Everything a download refuses sends nothing at all.
TEST_F(VarnelCtlTransfer, RefusedConfigurationsSendNoFrame) {
    StartSim();
    auto noEeprom = std::make_unique<AmpSettingRecord>();
    noEeprom->eeprom1Type = 0;
    ASSERT_TRUE(SaveDefinition(*noEeprom, work.File("none.cnf")).Ok());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* said;
    };
    const Case cases[] = {
        // The defaults with their pictures need the second EEPROM.
        {"the defaults on one EEPROM", {}, "choose its type under \"EEPROM (0x20000 - 0x3FFFF)\""},
        {"no EEPROM chosen", {"-d", "none.cnf"}, "Your Varnel has no EEPROM."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShellRun r = Ctl("download", c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.err, c.said)) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_TRUE(Has(Ctl("download", {}).err, "needs ")) << "the bytes needed are named";
    EXPECT_TRUE(Received().empty());
}

TEST_F(VarnelCtlTransfer, VerifyCatchesABadCellAndNamesItsAddress) {
    StartSim({"--eeprom-fault", "0x123"});
    std::vector<uint8_t> image;
    const std::string definition = BothEeproms(&image);
    // Without a verify the download cannot know; with one it fails.
    ASSERT_EQ(Ctl("download", {"-d", definition}).status, 0);
    const ShellRun verify = Ctl("verify", {"-d", definition});
    EXPECT_EQ(verify.status, 1);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "Verify failed at 0x000123 (volume font, small glyph '1': start address): the "
                  "amplifier holds 0x%02X, the configuration has "
                  "0x%02X",
                  image[0x123] ^ 1, image[0x123]);
    EXPECT_TRUE(Has(verify.err, expected)) << verify.err;

    const ShellRun checked = Ctl("download", {"-d", definition, "--verify"});
    EXPECT_EQ(checked.status, 1) << "a download that does not verify is no success";
    EXPECT_TRUE(Has(checked.err, "0x000123")) << checked.err;
}

TEST_F(VarnelCtlTransfer, ReadbackWritesTheRawBytesOfAnyRange) {
    StartSim();
    std::vector<uint8_t> image;
    const std::string definition = BothEeproms(&image);
    ASSERT_EQ(Ctl("download", {"-d", definition}).status, 0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        uint32_t start, length;
    };
    const Case cases[] = {
        {"hex start, decimal length", {"--start", "0x100", "--length", "300"}, 0x100, 300},
        {"decimal start, hex length", {"--start", "1000", "--length", "0x81"}, 1000, 0x81},
        {"one byte", {"--start", "0x7F", "--length", "1"}, 0x7F, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "read.bin"});
        const ShellRun r = Ctl("readback", args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(work.Read("read.bin"),
                  std::string(image.begin() + c.start, image.begin() + c.start + c.length));
    }
    // Without a length, to the end of the 256 KiB.
    ASSERT_EQ(Ctl("readback", {"--start", "0x3FF00", "-o", "tail.bin"}).status, 0);
    const std::string eeprom = Memory("eeprom.bin");
    EXPECT_EQ(work.Read("tail.bin"), eeprom.substr(0x3FF00, 0x100));
}

TEST_F(VarnelCtlTransfer, AWrongCommandLineExitsWithTwoAndSendsNothing) {
    StartSim();
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"no port", kCtl + " erase"},
        {"a range past the EEPROM",
         kCtl + " readback --port " + sim.LinkPath() + " --start 0x3FFFF --length 2 -o x"},
        {"no address", kCtl + " readback --port " + sim.LinkPath() + " --start 12k -o x"},
        {"a speed the link has not", kCtl + " download --port " + sim.LinkPath() + " --speed 1234"},
        {"no firmware file", kCtl + " firmware --port " + sim.LinkPath()},
        {"a backup without its file", kCtl + " backup --port " + sim.LinkPath()},
        {"a backup of no bytes", kCtl + " backup --port " + sim.LinkPath() + " --length 0 -o x"},
        {"a backup past the EEPROM",
         kCtl + " backup --port " + sim.LinkPath() + " --length 0x40001 -o x"},
        {"a restore without its file", kCtl + " restore --port " + sim.LinkPath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunShell(c.line).status, 2);
    }
    EXPECT_TRUE(Received().empty());

    // A port that cannot be opened is a failure, said with its reason.
    const ShellRun missing = RunShell(ShellQuote(kCtl) + " erase --port " + sim.PathFor("none"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Has(missing.err, "cannot open the port " + sim.PathFor("none"))) << missing.err;
}

TEST_F(VarnelCtlTransfer, FirmwareFromSrecCatLandsInTheFlash) {
    StartSim();
    std::mt19937 random(5);
    std::string data(150000, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    work.Write("fw.bin", data);
    const std::string make = "cd " + ShellQuote(work.Path()) +
                             " && srec_cat fw.bin -binary -o fw.mcs -intel -address-length=4";
    ASSERT_EQ(RunShell(make).status, 0);

    const ShellRun r = Ctl("firmware", {"fw.mcs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Firmware written: 4096 blocks (524288 bytes)")) << r.out;
    const std::string flash = Memory("flash.bin");
    ASSERT_GE(flash.size(), kFlashArea);
    EXPECT_TRUE(flash.compare(0, data.size(), data) == 0);
    EXPECT_EQ(flash.substr(data.size(), kFlashArea - data.size()),
              std::string(kFlashArea - data.size(), '\xFF'));
}

TEST_F(VarnelCtlTransfer, AMalformedFileIsRefusedByLineWithNoFrameSent) {
    StartSim();
    const std::string good = ":0400000001020304F2\n:00000001FF\n";
    struct Case {
        const char* what;
        std::string text;
        const char* said;
    };
    const Case cases[] = {
        {"a wrong checksum", ":0400000001020304F3\n:00000001FF\n", "line 1"},
        {"no end record", ":0400000001020304F2\n", ""},
        {"a record without its colon", good + "0400000001020304F2\n", "line 3"},
        {"data past the flash area", ":020000040008F2\n:0100000000FF\n:00000001FF\n", "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        work.Write("bad.mcs", c.text);
        const ShellRun r = Ctl("firmware", {"bad.mcs"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.err, "bad.mcs")) << r.err;
        EXPECT_TRUE(Has(r.err, c.said)) << r.err;
        EXPECT_TRUE(Has(r.err, "Nothing was sent.")) << r.err;
    }
    EXPECT_TRUE(Received().empty()) << "not even the 'N' frame";
}

TEST_F(VarnelCtlTransfer, EraseSaysWhatTheAmplifierAnswered) {
    {
        SCOPED_TRACE("a clean erase");
        StartSim();
        const ShellRun r = Ctl("erase", {});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.out, "The FPGA flash is erased")) << r.out;
        EXPECT_EQ(Received(), (std::vector<std::string>{"0A 49 00 00 00 00 08 01 00 00"}));
    }
    SimProcess failing;
    std::string error;
    ASSERT_TRUE(failing.Start({"--meter-rate", "0", "--erase-error", "5"}, &error)) << error;
    const ShellRun r = RunShell(ShellQuote(kCtl) + " erase --port " + failing.LinkPath());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "error code 5")) << r.err;
}

// Ctrl-C half-way through a download stops it, and the amplifier is left as
// after any download, its N flag back at 1. A second Ctrl-C stops it at once
// the same way, rather than ending the program with the flag down.
TEST_F(VarnelCtlTransfer, CtrlCHalfWayStopsTheDownloadWithTheNFlagBackAtOne) {
    struct Case {
        const char* what;
        int interrupts;
        const char* said;
    };
    const Case cases[] = {
        {"once: after the block on its way", 1, "Download cancelled after block "},
        // The block on its way may be acknowledged before the second one
        // lands, so either stop may be the one that ends it.
        {"twice", 2, "Download cancelled "},
    };
    std::vector<uint8_t> image;
    const std::string definition = BothEeproms(&image);
    const std::size_t blocks = image.size() / 128;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimProcess amp;
        std::string error;
        // A device write time keeps the download going long enough to stop.
        ASSERT_TRUE(amp.Start({"--meter-rate", "0", "--eeprom-write-ms", "3"}, &error)) << error;
        ShellJob ctl(CtlLine("download", amp, {"-d", definition}));
        FrameLogCounter written(amp.LogPath(), "86 44");
        ASSERT_TRUE(WaitUntil([&] { return written.Count() >= blocks / 2; }, 60000))
            << "blocks written: " << written.Count() << "; varnelctl said: " << ctl.Err();
        ASSERT_TRUE(ctl.Signal(SIGINT));
        if (c.interrupts == 2) {
            ASSERT_TRUE(WaitUntil([&] { return Has(ctl.Err(), "Ctrl-C again stops at once"); }))
                << ctl.Err();
            ASSERT_TRUE(ctl.Signal(SIGINT));
        }
        EXPECT_EQ(ctl.Wait(30000), 1) << ctl.Err();
        EXPECT_TRUE(Has(ctl.Err(), c.said)) << ctl.Err();
        EXPECT_LT(written.Count(), blocks) << "it stopped half-way";

        FrameLogCounter lowered(amp.LogPath(), "03 4E 00");
        FrameLogCounter raised(amp.LogPath(), "03 4E 01");
        EXPECT_EQ(lowered.Count(), 1u);
        EXPECT_EQ(raised.Count(), 1u);
        ASSERT_TRUE(amp.Command("status"));
        EXPECT_TRUE(amp.WaitOutput("nflag 1", 5000)) << amp.Output();
    }
}

// An amplifier whose read answers end after the address echo: the download
// itself works, but nothing that reads back can, and each command says why
// rather than naming a difference or a read that was never answered.
TEST_F(VarnelCtlTransfer, ReadAnswersWithoutDataAreNamedAsTheReason) {
    StartSim({"--short-reads"});
    std::vector<uint8_t> image;
    const std::string definition = BothEeproms(&image);
    const std::string noData = kReadAnswersCarryNoData;
    struct Case {
        const char* what;
        const char* command;
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {"a download with verify",
         "download",
         {"-d", definition, "--verify"},
         noData + ", so the download could not be verified. All " +
             std::to_string(image.size() / 128) + " blocks were written"},
        {"a verify",
         "verify",
         {"-d", definition},
         noData + ", so the configuration could not be "
                  "verified."},
        {"a read-back",
         "readback",
         {"--length", "512", "-o", "read.bin"},
         noData + " (only the address each answer echoes), so the EEPROM could not be read from "
                  "0x000000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShellRun r = Ctl(c.command, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.err, c.said)) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_FALSE(work.Exists("read.bin"));
    const std::string eeprom = Memory("eeprom.bin");
    ASSERT_GE(eeprom.size(), image.size());
    EXPECT_TRUE(eeprom.compare(0, image.size(), std::string(image.begin(), image.end())) == 0)
        << "the download itself went through";

    // Answers with their data again, and the same verify passes.
    ASSERT_TRUE(sim.Apply("short-reads off", "short-reads off"));
    const ShellRun verify = Ctl("verify", {"-d", definition});
    EXPECT_EQ(verify.status, 0) << verify.err;
}

namespace {

// A whole EEPROM of bytes no configuration would hold, with `fitted` as the
// header's fitted-EEPROM byte; with `endAddress`, a header a restore takes
// for a configuration's.
std::string EepromSeed(uint8_t fitted, uint32_t endAddress = 0) {
    std::mt19937 random(fitted);
    std::string bytes(kRestoreMaxBytes, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    bytes[image_address::kEepromsFitted] = static_cast<char>(fitted);
    if (endAddress != 0)
        for (int i = 0; i < 4; ++i)
            bytes[image_address::kEndAddress + i] = static_cast<char>(endAddress >> (24 - 8 * i));
    return bytes;
}

std::size_t FramesStartingWith(const SimProcess& amp, const std::string& start) {
    std::size_t n = 0;
    for (const std::string& line : amp.LogLines())
        if (Has(line, " rx " + start))
            ++n;
    return n;
}

} // namespace

TEST_F(VarnelCtlTransfer, BackupReadsTheRangeTheHeaderNamesAndLeavesTheNFlagAlone) {
    struct Case {
        const char* what;
        uint8_t fitted;
        std::vector<std::string> args;
        std::size_t bytes;
        const char* said;
        const char* warned; // empty: no warning
    };
    const Case cases[] = {
        {"one EEPROM", 0x02, {}, 0x20000, "Backed up 131072 bytes (one EEPROM) into b.bin.", ""},
        {"two EEPROMs", 0x0E, {}, 0x40000, "Backed up 262144 bytes (two EEPROMs) into b.bin.", ""},
        {"never configured",
         0xFF,
         {},
         0x20000,
         "Backed up 131072 bytes (the first EEPROM only) into b.bin.",
         "as in an amplifier never configured; back up 262144 bytes to include a second EEPROM "
         "(--length 262144)."},
        {"a length asked for",
         0x0E,
         {"--length", "0x1001"},
         0x1001,
         "Backed up 4097 bytes (the length asked for) into b.bin.",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string seed = EepromSeed(c.fitted);
        work.Write("seed.bin", seed);
        SimProcess amp;
        std::string error;
        ASSERT_TRUE(amp.Start({"--meter-rate", "0", "--eeprom-in", work.File("seed.bin")}, &error))
            << error;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "b.bin"});
        const ShellRun r = RunShell(CtlLine("backup", amp, args));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.said) + "\n");
        EXPECT_EQ(Has(r.err, "warning"), *c.warned != '\0') << r.err;
        EXPECT_TRUE(Has(r.err, c.warned)) << r.err;
        const std::string backup = work.Read("b.bin");
        ASSERT_EQ(backup.size(), c.bytes);
        EXPECT_TRUE(backup == seed.substr(0, c.bytes)) << "the backup is the EEPROM's bytes";
        EXPECT_EQ(FramesStartingWith(amp, "03 4E"), 0u);
        EXPECT_GT(FramesStartingWith(amp, "06 55"), 0u);
    }
}

// A configuration backed up, another downloaded over it, and the backup
// restored: the amplifier holds the first again, byte for byte.
TEST_F(VarnelCtlTransfer, RestoreOfABackupBringsTheConfigurationBack) {
    StartSim();
    std::vector<uint8_t> first, second;
    const std::string kept = BothEeproms(&first);
    const std::string other = BothEeproms(&second, 20000);
    ASSERT_NE(first, second);
    ASSERT_EQ(Ctl("download", {"-d", kept}).status, 0);
    const ShellRun backup = Ctl("backup", {"-o", "kept.bin"});
    ASSERT_EQ(backup.status, 0) << backup.err;
    EXPECT_TRUE(Has(backup.out, "(two EEPROMs)")) << backup.out;
    const std::string saved = work.Read("kept.bin");
    EXPECT_TRUE(saved == Memory("eeprom.bin")) << "the backup is the whole EEPROM";

    ASSERT_EQ(Ctl("download", {"-d", other}).status, 0);
    ASSERT_NE(Ctl("verify", {"-d", kept}).status, 0) << "the other configuration is in";
    const std::size_t before = Received().size();
    const ShellRun restore = Ctl("restore", {"kept.bin", "--verify"});
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.out.rfind("Restored 2048 blocks (262144 bytes) in ", 0), 0u) << restore.out;
    EXPECT_TRUE(Has(restore.out, " and verified them in ")) << restore.out;
    EXPECT_TRUE(Has(restore.out, ", 0 blocks sent again.\n")) << restore.out;
    EXPECT_TRUE(Memory("eeprom.bin") == saved);
    const ShellRun verify = Ctl("verify", {"-d", kept});
    EXPECT_EQ(verify.status, 0) << verify.err;

    // The restore's own frames: the amplifier's header read, then 'N' 0,
    // every block, '2' 1 and 'N' 1.
    const std::vector<std::string> all = Received();
    const std::vector<std::string> frames(all.begin() + before, all.end());
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], "06 55 00 00 00 00");
    EXPECT_EQ(frames[1], "03 4E 00");
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                            [](const std::string& f) { return f.rfind("86 44", 0) == 0; }),
              2048);
    EXPECT_NE(std::find(frames.begin(), frames.end(), "03 32 01"), frames.end());
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "03 4E 01"), 1);
}

TEST_F(VarnelCtlTransfer, RestoreRefusesAFileThatIsNoWholeBackupAndSendsNothing) {
    StartSim();
    struct Case {
        const char* what;
        std::size_t size;
        const char* said;
    };
    const Case cases[] = {
        {"empty", 0, "the file is empty (0 bytes)"},
        {"not whole blocks", 1000, "holds 1000 bytes, which is not a whole number of 128-byte"},
        {"more than both EEPROMs", kRestoreMaxBytes + 128, "holds 262272 bytes, more than the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        work.Write("bad.bin", std::string(c.size, '\x5A'));
        const ShellRun r = Ctl("restore", {"bad.bin"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.err, "bad.bin")) << r.err;
        EXPECT_TRUE(Has(r.err, c.said)) << r.err;
        EXPECT_TRUE(Has(r.err, "Nothing was sent.")) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_TRUE(Received().empty()) << "not even the 'N' frame";
}

// Every end of a restore, as of a download, leaves the N flag at 1.
TEST_F(VarnelCtlTransfer, RestoreSetsTheNFlagBackWhenItFailsOrIsStopped) {
    const std::string image = EepromSeed(0x0E, 0x30000);
    work.Write("image.bin", image);
    struct Case {
        const char* what;
        std::vector<std::string> simArgs;
        std::vector<std::string> args;
        bool interrupt;
        const char* said;
    };
    const Case cases[] = {
        {"a verify that differs",
         {"--eeprom-fault", "0x2345"},
         {"image.bin", "--verify"},
         false,
         "Verify failed at 0x002345"},
        // A device write time keeps the restore going long enough to stop.
        {"Ctrl-C half-way",
         {"--eeprom-write-ms", "3"},
         {"image.bin"},
         true,
         "Restore cancelled after block "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimProcess amp;
        std::vector<std::string> simArgs = c.simArgs;
        // The amplifier's header names both EEPROMs, as the image's does.
        simArgs.insert(simArgs.end(), {"--meter-rate", "0", "--eeprom-in", work.File("image.bin")});
        std::string error;
        ASSERT_TRUE(amp.Start(simArgs, &error)) << error;
        ShellJob ctl(CtlLine("restore", amp, c.args));
        if (c.interrupt) {
            FrameLogCounter written(amp.LogPath(), "86 44");
            ASSERT_TRUE(WaitUntil([&] { return written.Count() >= 1024; }, 60000))
                << "blocks written: " << written.Count() << "; varnelctl said: " << ctl.Err();
            ASSERT_TRUE(ctl.Signal(SIGINT));
        }
        EXPECT_EQ(ctl.Wait(60000), 1) << ctl.Err();
        EXPECT_TRUE(Has(ctl.Err(), c.said)) << ctl.Err();
        EXPECT_EQ(FramesStartingWith(amp, "03 4E 00"), 1u);
        EXPECT_EQ(FramesStartingWith(amp, "03 4E 01"), 1u);
        ASSERT_TRUE(amp.Command("status"));
        EXPECT_TRUE(amp.WaitOutput("nflag 1", 5000)) << amp.Output();
    }
}

// A backup that cannot read the EEPROM writes nothing, and an earlier file
// of that name is kept as it was.
TEST_F(VarnelCtlTransfer, AFailedBackupLeavesTheFileAlone) {
    StartSim({"--short-reads"});
    work.Write("old.bin", "an earlier backup");
    for (const char* name : {"old.bin", "new.bin"}) {
        SCOPED_TRACE(name);
        const ShellRun r = Ctl("backup", {"-o", name});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.err, kReadAnswersCarryNoData)) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(work.Read("old.bin"), "an earlier backup");
    EXPECT_FALSE(work.Exists("new.bin"));
    EXPECT_EQ(work.EntryCount(), 1);
}

// An amplifier with one 128 KiB EEPROM whose top address line is not
// decoded: a backup of both EEPROMs would write its second half over the
// first. The restore reads the amplifier's header first and refuses, --force
// or not, and the first EEPROM keeps every byte; a file that is no backup at
// all is refused unless forced.
TEST_F(VarnelCtlTransfer, ARestoreNeverWritesPastTheEepromsTheAmplifierHas) {
    const std::string onePart = EepromSeed(0x02, 0x10000);
    work.Write("one.bin", onePart);
    StartSim({"--eeproms", "1", "--eeprom-in", work.File("one.bin")});
    const std::string both = EepromSeed(0x0A, 0x30000);
    work.Write("both.bin", both);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"both.bin"}, {"both.bin", "--force"}}) {
        SCOPED_TRACE(args.back());
        const ShellRun r = Ctl("restore", args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Has(r.err, "The backup holds 262144 bytes, but the amplifier's header says it "
                               "has one EEPROM (131072 bytes)."))
            << r.err;
        EXPECT_TRUE(Has(r.err, "Nothing was written.")) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(FramesStartingWith(sim, "86 44"), 0u) << "no block written";
    EXPECT_EQ(FramesStartingWith(sim, "03 4E"), 0u) << "the N flag untouched";
    const std::string held = Memory("eeprom.bin");
    ASSERT_GE(held.size(), kOneEepromBytes);
    EXPECT_TRUE(held.compare(0, kOneEepromBytes, onePart, 0, kOneEepromBytes) == 0)
        << "the first EEPROM holds what it held";

    // A read-back of another range has no configuration's header.
    work.Write("range.bin", both.substr(0x1000, 0x2000));
    const ShellRun range = Ctl("restore", {"range.bin"});
    EXPECT_EQ(range.status, 1);
    EXPECT_TRUE(Has(range.err, "is not a configuration backup: its header's")) << range.err;
    EXPECT_TRUE(Has(range.err, "--force")) << range.err;
    EXPECT_EQ(FramesStartingWith(sim, "06 55"), 2u) << "only the two header reads above";

    // Forced, it goes in and is verified by default.
    const ShellRun forced = Ctl("restore", {"range.bin", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(Has(forced.err, "warning: range.bin: ")) << forced.err;
    EXPECT_TRUE(Has(forced.out, " and verified them in ")) << forced.out;
    EXPECT_TRUE(Memory("eeprom.bin").compare(0, 0x2000, both, 0x1000, 0x2000) == 0);
}

// A configuration for two EEPROMs, downloaded to an amplifier whose header
// names one: the command line cannot ask, so it says so before it writes.
TEST_F(VarnelCtlTransfer, ADownloadForTwoEepromsWarnsWhenTheAmplifierNamesOne) {
    work.Write("one.bin", EepromSeed(0x02, 0x10000));
    StartSim({"--eeprom-in", work.File("one.bin")});
    std::vector<uint8_t> image;
    const std::string definition = BothEeproms(&image);
    const ShellRun r = Ctl("download", {"-d", definition, "--verify"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "varnelctl: warning: The configuration names a second EEPROM "
                           "(0x20000 - 0x3FFFF), but the amplifier's header says only the first"))
        << r.err;
    const ShellRun again = Ctl("download", {"-d", definition});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(Has(again.err, "warning")) << "its header names both now: " << again.err;
}

// download --backup: the amplifier's configuration as it was is kept in the
// file before the first write, and the new one then lands; a backup that
// cannot be written stops the run with nothing sent after the reads.
TEST_F(VarnelCtlTransfer, DownloadWithBackupKeepsTheOldConfigurationFirst) {
    StartSim();
    std::vector<uint8_t> first, second;
    const std::string kept = BothEeproms(&first);
    const std::string other = BothEeproms(&second, 20000);
    ASSERT_EQ(Ctl("download", {"-d", kept}).status, 0);
    const std::string before = Memory("eeprom.bin");

    const ShellRun r = Ctl("download", {"-d", other, "--verify", "--backup", "old.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Backed up 262144 bytes (two EEPROMs) into old.bin.")) << r.out;
    EXPECT_TRUE(Has(r.out, "verified")) << r.out;
    EXPECT_TRUE(work.Read("old.bin") == before) << "the file is the EEPROM before the download";
    const std::string after = Memory("eeprom.bin");
    EXPECT_TRUE(after.compare(0, second.size(), std::string(second.begin(), second.end())) == 0)
        << "the download landed";

    work.Write("plain", "a file, not a folder");
    const std::size_t sent = Received().size();
    const ShellRun stopped = Ctl("download", {"-d", kept, "--backup", "plain/old.bin"});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_TRUE(Has(stopped.err, "The backup could not be written: ")) << stopped.err;
    EXPECT_TRUE(Has(stopped.err, "Nothing was written to the amplifier")) << stopped.err;
    const std::vector<std::string> all = Received();
    for (std::size_t i = sent; i < all.size(); ++i)
        EXPECT_EQ(all[i].rfind("06 55", 0), 0u) << "only reads: " << all[i];
    EXPECT_TRUE(Memory("eeprom.bin") == after);
}
