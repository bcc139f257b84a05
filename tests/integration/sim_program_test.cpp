// The varnel-sim program as other tests and users run it: options, its frame
// log, commands on its standard input, signals and files.
#include "link/frame_codec.h"
#include "link/serial_port.h"
#include "sim_client.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace varnel;
using namespace varnel::test;

namespace {

// Starts the simulator as a separate process and checks what a user sees of it: frames on the
// serial link, the frame log, both output streams, the exit code and the files it writes. Client
// is the PC end of the link; it writes a request and waits for a frame with the wanted command
// byte. Orders reach the process by three separate ways, the link, standard input and signals, so
// tests wait for an answer or for output text on one before they rely on it in another. Tests of
// bad options, help and version open no port and look at the exit code and the streams instead.
// Input files are placed in the directory of a SimProcess and must be closed before the program
// that reads them starts.
struct Client {
    SerialPort port;

    bool Open(const std::string& path) { return port.Open(path, 115200).Ok(); }
    // Polls in slices of up to 50 ms until the deadline and returns the first frame whose second
    // byte is `command`. Frames with other commands are read and dropped, so a test that wants two
    // kinds must ask for them in the order they arrive. An empty frame means the time ran out.
    Frame Next(uint8_t command, int timeoutMs = 1500) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        uint8_t buffer[kFrameCapacity];
        std::size_t count = 0;
        while (std::chrono::steady_clock::now() < until) {
            // A frame shorter than two bytes has no command byte to compare, hence the count check
            // before buffer[1].
            if (port.WaitFrame(buffer, sizeof buffer, &count, 50) && count >= 2 &&
                buffer[1] == command)
                return Frame(buffer, buffer + count);
        }
        return {};
    }
    // A failed write and a missing answer both give an empty frame. A frame of the answer's kind
    // that was already waiting would be taken for the answer, because nothing is drained first.
    Frame Ask(const Frame& request, uint8_t answer) {
        if (!port.Write(request.data(), request.size()))
            return {};
        return Next(answer);
    }
};

// A file that cannot be opened gives an empty vector, which the callers notice when they check the
// size.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// lstat looks at the link itself. stat would follow it, and a link left behind that points to a
// closed terminal would look as if it had been removed.
bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsUpperHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F');
}

// Empty text is refused although the loop finds no bad character, so a time such as ".123" fails
// for want of seconds.
bool AllOf(const std::string& text, bool (*is)(char)) {
    for (char c : text)
        if (!is(c))
            return false;
    return !text.empty();
}

// "<seconds>.<milliseconds> <rx|tx> <two upper-case hex digits>..." with at
// least one byte; the time is put in `seconds`.
bool ParseLogLine(const std::string& line, double* seconds) {
    std::istringstream in(line);
    std::string time, direction, byte;
    if (!(in >> time >> direction))
        return false;
    const std::size_t dot = time.find('.');
    // For "12.345" the dot is at 2 and 6 - 2 - 1 leaves 3 decimals. A second dot falls into the
    // decimals and fails the digit check there.
    if (dot == std::string::npos || !AllOf(time.substr(0, dot), IsDigit) ||
        time.size() - dot - 1 != 3 || !AllOf(time.substr(dot + 1), IsDigit))
        return false;
    if (direction != "rx" && direction != "tx")
        return false;
    int bytes = 0;
    // The extraction skips any run of blanks, so doubled or trailing spaces go unnoticed here and
    // are caught by the length comparison after the loop.
    while (in >> byte) {
        if (byte.size() != 2 || !AllOf(byte, IsUpperHexDigit))
            return false;
        ++bytes;
    }
    // Exactly one space between the fields, none at the end.
    const std::size_t expectedLength = time.size() + 3 + 3 * std::size_t(bytes);
    *seconds = std::stod(time);
    // "12.345 rx 03 32 01" has 6 characters of time, 3 for a space and the direction, and 3 for
    // each of 3 bytes with its space: 18. One extra space makes the line longer than that.
    return bytes > 0 && line.size() == expectedLength;
}

// A folder that cannot be opened gives the same empty list as an empty one. Skipping names with a
// leading dot drops "." and "..", and hidden files with them.
std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

} // namespace

TEST(SimProgram, AnswersOnItsLinkAndLogsEveryFrame) {
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({}, &error)) << error;
    Client c;
    ASSERT_TRUE(c.Open(sim.LinkPath())) << c.port.GetLastError();
    const Frame status = c.Ask(StatusRequest(), cmd::Status);
    ASSERT_EQ(status.size(), kStatusFrameMinLength);
    // Besides showing that meter frames flow by default, this wait makes sure that a third frame
    // has been sent before the log is read.
    ASSERT_FALSE(c.Next(cmd::Meter).empty()) << "no meter frames by default";
    c.port.Close();

    const std::vector<std::string> lines = sim.LogLines();
    ASSERT_GE(lines.size(), 3u);
    double last = 0;
    for (const std::string& l : lines) {
        SCOPED_TRACE(l);
        double t = 0;
        ASSERT_TRUE(ParseLogLine(l, &t));
        EXPECT_GE(t, last) << "out of time order";
        last = t;
    }
    // Cutting at the first space removes the time, which differs from run to run. What stays is
    // the direction and the request: length 3, the command and one argument.
    EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " rx 03 32 01");
    // 1A is the length, 26 bytes. D0 8A FF FF is the volume with its low byte first: 0xFFFF8AD0,
    // or -30000 thousandths of a dB.
    EXPECT_EQ(lines[1].substr(lines[1].find(' ')),
              " tx 1A B2 00 00 00 00 D0 8A FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // Only the length, 0x12 or 18 bytes, and the command are compared, since the meter readings
    // after them move.
    EXPECT_NE(lines[2].find(" tx 12 6E "), std::string::npos);
}

TEST(SimProgram, CommandsOnItsInputWorkTheKnobAndReport) {
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0"}, &error)) << error;
    Client c;
    ASSERT_TRUE(c.Open(sim.LinkPath()));
    // The answered request shows that the program is serving this client before the knob turns, so
    // the volume frame has an open port to arrive at.
    ASSERT_FALSE(c.Ask(StatusRequest(), cmd::Status).empty());

    ASSERT_TRUE(sim.Command("volume -12.5"));
    const Frame v = c.Next(cmd::Volume);
    int32_t hundredths = 0;
    ASSERT_TRUE(DecodeVolumeFrame(v.data(), v.size(), &hundredths));
    // The command takes dB and the frame decodes to hundredths, so -12.5 becomes -1250. The status
    // text further down shows the same value with three decimals.
    EXPECT_EQ(hundredths, -1250);
    ASSERT_TRUE(sim.Command("mute on"));
    const Frame m = c.Next(cmd::Mute);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[2], 1);

    ASSERT_TRUE(sim.Command("status"));
    EXPECT_TRUE(sim.WaitOutput("volume -12.500 dB, mute on", 2000)) << sim.Output();
    EXPECT_TRUE(sim.WaitOutput("client connected", 2000)) << sim.Output();
    ASSERT_TRUE(sim.Command("bogus"));
    EXPECT_TRUE(sim.WaitErrors("unknown command bogus", 2000)) << sim.Errors();
    ASSERT_TRUE(sim.Command("help"));
    EXPECT_TRUE(sim.WaitOutput("hangup [seconds]", 2000)) << sim.Output();
    // The complaint about "bogus" has to appear on standard error alone. By now the later help
    // text has been seen, so the program is past the bad command.
    EXPECT_EQ(sim.Output().find("unknown command"), std::string::npos) << "an error on stdout";

    ASSERT_TRUE(sim.Command("quit"));
    EXPECT_EQ(sim.WaitExit(5000), 0);
    // An orderly end also takes the link away.
    EXPECT_FALSE(IsLink(sim.LinkPath()));
}

TEST(SimProgram, SignalsWriteTheMemories) {
    struct Case {
        const char* what;
        int signal;
        // Tells whether the process must exit after the signal or keep serving its client.
        bool ends;
    };
    const Case cases[] = {
        {"SIGUSR1 writes and goes on", SIGUSR1, false},
        {"SIGTERM writes and ends", SIGTERM, true},
        {"SIGINT writes and ends", SIGINT, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new process for each signal, because two of the three end it.
        SimProcess sim;
        const std::string eeprom = sim.PathFor("eeprom.bin");
        const std::string flash = sim.PathFor("flash.bin");
        std::string error;
        ASSERT_TRUE(
            sim.Start({"--meter-rate", "0", "--eeprom-out", eeprom, "--flash-out", flash}, &error))
            << error;
        Client c;
        ASSERT_TRUE(c.Open(sim.LinkPath()));
        // Both blocks are acknowledged before the signal goes out. Without the waits the signal
        // could overtake the frames, and the files would lack the blocks.
        ASSERT_FALSE(c.Ask(WriteBlock(0x20080, Pattern(5, 7)), cmd::WriteBlockAck).empty());
        ASSERT_FALSE(c.Ask(FirmwareBlock(0x30000, Pattern(6)), cmd::FlashDone).empty());
        ASSERT_TRUE(sim.Signal(k.signal));
        ASSERT_TRUE(sim.WaitFile(eeprom, 3000));
        ASSERT_TRUE(sim.WaitFile(flash, 3000));
        if (k.ends) {
            EXPECT_EQ(sim.WaitExit(5000), 0);
            EXPECT_FALSE(IsLink(sim.LinkPath()));
        } else {
            // Running is not enough after SIGUSR1: the client that was connected before the signal
            // must still get answers.
            EXPECT_TRUE(sim.Running());
            EXPECT_FALSE(c.Ask(StatusRequest(), cmd::Status).empty());
        }
        const std::vector<uint8_t> e = ReadAll(eeprom);
        const std::vector<uint8_t> f = ReadAll(flash);
        // The files hold the whole memories, 262144 bytes of EEPROM and 4194304 of flash, and not
        // just the blocks that were written. That lets an address serve directly as an offset into
        // the file.
        ASSERT_EQ(e.size(), 0x40000u);
        ASSERT_EQ(f.size(), 0x400000u);
        EXPECT_EQ(Frame(e.begin() + 0x20080, e.begin() + 0x20100), Pattern(5, 7));
        // The byte just below the written block must still be erased. A block stored one byte too
        // low would show here, as one running on too far would in the flash check below.
        EXPECT_EQ(e[0x2007F], 0xFF);
        EXPECT_EQ(Frame(f.begin() + 0x30000, f.begin() + 0x30080), Pattern(6));
        EXPECT_EQ(f[0x30080], 0xFF);
    }
}

TEST(SimProgram, StartsFromAGivenEeprom) {
    SimProcess sim;
    const std::string image = sim.PathFor("image.bin");
    {
        // The inner scope closes the stream, which puts the image on disk before the program is
        // started to read it.
        std::ofstream out(image, std::ios::binary);
        for (int i = 0; i < 300; ++i)
            out.put(static_cast<char>(i * 3));
    }
    std::string error;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0", "--eeprom-in", image}, &error)) << error;
    Client c;
    ASSERT_TRUE(c.Open(sim.LinkPath()));
    const Frame u = c.Ask(ReadBlock(0x80), cmd::ReadBlockAnswer);
    ASSERT_EQ(u.size(), 6 + kBlockSize);
    // Byte i of the image is i * 3, cut to 8 bits. The block at 0x80 therefore begins with 128 * 3
    // = 384, which is 0x80 again, and rises by 3. The six bytes before the data are skipped.
    EXPECT_EQ(Frame(u.begin() + 6, u.end()), Pattern(0x80, 3));
    // Past the end of the file the part reads as erased.
    const Frame tail = c.Ask(ReadBlock(0x100), cmd::ReadBlockAnswer);
    ASSERT_EQ(tail.size(), 6 + kBlockSize);
    // The file ends at byte 299, which is 43 bytes into the block that starts at 256. Its value is
    // 897, cut to 129. The next byte, at 44, is the first one the file did not supply.
    EXPECT_EQ(tail[6 + 43], static_cast<uint8_t>(299 * 3));
    EXPECT_EQ(tail[6 + 44], 0xFF);
}

TEST(SimProgram, RefusesBadStartsOnStandardError) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    SimProcess files; // a directory for the inputs
    const std::string big = files.PathFor("big.bin");
    // The image is one byte over the limit of 0x40000, or 262144. The unnamed stream is destroyed
    // at the end of the statement, so the file is complete from here on.
    std::ofstream(big, std::ios::binary) << std::string(0x40001, 'x');
    const std::string plain = files.PathFor("plain");
    std::ofstream(plain) << "keep me";
    const std::string folder = files.PathFor("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string script = files.PathFor("faults.txt");
    std::ofstream(script) << "0 knob on\n5 drop-every often\n";
    // The expected code is 2 when an option or the script is at fault, and 1 when the command line
    // is well formed but a file, folder or link it names cannot be used.
    const Case cases[] = {
        {"script with a bad line", {"--script", script}, 2, "faults.txt:2: drop-every takes"},
        {"missing script", {"--script", files.PathFor("none.txt")}, 2, "none.txt"},
        {"unknown option", {"--bogus"}, 2, "--bogus"},
        {"bad number", {"--baud", "fast"}, 2, "--baud takes a whole number"},
        {"N flag other than 0 or 1", {"--nflag", "2"}, 2, "--nflag takes 0 or 1"},
        {"EEPROM image too large", {"--eeprom-in", big}, 1, "larger than 262144"},
        {"missing EEPROM image", {"--eeprom-in", files.PathFor("none.bin")}, 1, "Cannot read"},
        {"link over a file", {"--link", plain}, 1, "not a symbolic link"},
        {"EEPROM file in a missing folder",
         {"--eeprom-out", files.PathFor("missing/e.bin")},
         1,
         "Cannot write the EEPROM to"},
        {"flash file in a missing folder",
         {"--flash-out=" + files.PathFor("missing/f.bin")},
         1,
         "Cannot write the flash to"},
        {"a file in place of the folder", {"--eeprom-out", plain + "/e.bin"}, 1, "Not a directory"},
        {"a folder in place of the file", {"--flash-out", folder}, 1, "is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimProcess sim;
        ASSERT_TRUE(sim.Start(c.args, nullptr, false));
        EXPECT_EQ(sim.WaitExit(5000), c.exitCode);
        EXPECT_NE(sim.Errors().find(c.message), std::string::npos) << sim.Errors();
        EXPECT_EQ(sim.Output(), "") << "nothing on standard output";
    }
    // Two cases used this file as a path, once as the link and once as a folder. Its text must
    // have survived both refusals.
    std::ifstream in(plain);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
    EXPECT_TRUE(DirectoryEntries(folder).empty()) << "the folder check left a file behind";
}

// A memory file that could not be written at the end is refused at the
// start. Root writes into read-only folders, so a file standing where the
// folder should be makes the refusal happen for root too.
TEST(SimProgram, RefusesAFolderItCannotWriteTheMemoriesInto) {
    struct Case {
        const char* what;
        // True when the refusal also holds for root. An ordinary user runs both cases and root
        // just the second, since permission bits do not stop root.
        bool asRoot;
        const char* reason;
    };
    const Case cases[] = {
        {"a read-only folder", false, "Permission denied"},
        {"a file where the folder should be", true, "Not a directory"},
    };
    // Counts the cases that were not skipped, so that the test cannot pass without having started
    // the program.
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (geteuid() == 0 && !c.asRoot)
            continue;
        ++ran;
        SimProcess sim;
        const std::string folder = sim.PathFor("out");
        // Puts either a plain file or a folder without write permission at the same path, so the
        // option below is the same in both cases.
        if (c.asRoot)
            std::ofstream(folder) << "a file";
        else
            ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
        ASSERT_TRUE(sim.Start({"--eeprom-out", folder + "/e.bin"}, nullptr, false));
        EXPECT_EQ(sim.WaitExit(5000), 1);
        EXPECT_NE(sim.Errors().find("Cannot write the EEPROM to " + folder + "/e.bin."),
                  std::string::npos)
            << sim.Errors();
        EXPECT_NE(sim.Errors().find(c.reason), std::string::npos) << sim.Errors();
    }
    EXPECT_GT(ran, 0);
}

TEST(SimProgram, HelpAndVersionGoToStandardOutput) {
    struct Case {
        std::vector<std::string> args;
        const char* text;
    };
    const Case cases[] = {
        {{"--help"}, "--return-after SECONDS"},
        {{"--help"}, "eeprom-fault <addr>|off"},
        {{"--version"}, "varnel-sim "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " shows " + c.text);
        SimProcess sim;
        ASSERT_TRUE(sim.Start(c.args, nullptr, false));
        EXPECT_EQ(sim.WaitExit(5000), 0);
        EXPECT_NE(sim.Output().find(c.text), std::string::npos) << sim.Output();
        EXPECT_EQ(sim.Errors(), "");
    }
    SimProcess version;
    ASSERT_TRUE(version.Start({"--version"}, nullptr, false));
    ASSERT_EQ(version.WaitExit(5000), 0);
    const std::string line = version.Output();
    // Needed before the next check: on empty text find gives npos, and size() - 1 wraps round to
    // the same value, so the comparison would pass.
    ASSERT_FALSE(line.empty());
    // The first newline has to be the last character, which rules out both a second line and a
    // missing line end.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    // "varnel-sim " and a newline make 12 characters, so at least one more must stand between
    // them.
    EXPECT_GT(line.size(), std::string("varnel-sim \n").size()) << "no version number";
}

TEST(SimProgram, WritesTheMemoriesOnlyAtTheEndOrWhenAsked) {
    // The start-up check of the output folders leaves nothing there.
    SimProcess sim;
    const std::string eeprom = sim.PathFor("eeprom.bin");
    std::string error;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0", "--eeprom-out", eeprom}, &error)) << error;
    // Searches within each name instead of comparing it whole, so a trial file such as
    // "eeprom.bin.tmp" would be found too.
    for (const std::string& name : DirectoryEntries(sim.Directory()))
        EXPECT_EQ(name.find("eeprom.bin"), std::string::npos) << name;
    ASSERT_TRUE(sim.Command("save"));
    ASSERT_TRUE(sim.WaitFile(eeprom, 3000));
}

TEST(SimProgram, BadCellFromTheOptionUntilTheOperatorRepairsIt) {
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0", "--eeprom-fault", "0x105"}, &error)) << error;
    Client c;
    ASSERT_TRUE(c.Open(sim.LinkPath()));
    // Gives the 128 data bytes as read back, or an empty frame if either step failed. An empty
    // frame never equals the pattern, so a lost answer fails the comparison.
    auto writeThenRead = [&] {
        if (c.Ask(WriteBlock(0x100, Pattern(0x40)), cmd::WriteBlockAck).empty())
            return Frame();
        const Frame u = c.Ask(ReadBlock(0x100), cmd::ReadBlockAnswer);
        return u.size() == 6 + kBlockSize ? Frame(u.begin() + 6, u.end()) : Frame();
    };
    Frame expected = Pattern(0x40);
    // The bad cell 0x105 is 5 bytes into the block at 0x100, and it turns over bit 0 of what is
    // written there.
    expected[5] ^= 0x01;
    EXPECT_EQ(writeThenRead(), expected);

    ASSERT_TRUE(sim.Command("eeprom-fault off"));
    // Standard input and the serial link are separate channels. Waiting until the status shows the
    // fault as off makes sure the repair comes before the next write, which would otherwise race
    // it.
    ASSERT_TRUE(sim.Command("status"));
    ASSERT_TRUE(sim.WaitOutput("eeprom-fault off", 2000)) << sim.Output();
    EXPECT_EQ(writeThenRead(), Pattern(0x40));
}

TEST(SimProgram, ReplacesAStaleLink) {
    SimProcess sim;
    const std::string link = sim.PathFor("amp");
    // A link whose target does not exist, put at the path the program will want for its own.
    ASSERT_EQ(symlink("/dev/nonexistent-amp", link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0"}, &error)) << error;
    // rfind with position 0 tries only the start of the text, so 0 means that the target begins
    // with /dev/pts/.
    EXPECT_EQ(sim.LinkTarget().rfind("/dev/pts/", 0), 0u) << sim.LinkTarget();
    Client c;
    ASSERT_TRUE(c.Open(link));
    EXPECT_FALSE(c.Ask(StatusRequest(), cmd::Status).empty());
}

TEST(SimProgram, ComesBackAfterAHangupOnTheSameLink) {
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(
        sim.Start({"--meter-rate", "0", "--hangup-after", "0.5", "--return-after", "0.5"}, &error))
        << error;
    Client c;
    ASSERT_TRUE(c.Open(sim.LinkPath()));
    const Frame volume = VolumeFrame(-4000);
    ASSERT_TRUE(c.port.Write(volume.data(), volume.size()));
    // Frames are handled in the order sent, so an answer here means that the volume before it was
    // taken in, ahead of the hangup.
    ASSERT_FALSE(c.Ask(StatusRequest(), cmd::Status).empty());
    ASSERT_TRUE(sim.WaitForLinkGone(3000));
    EXPECT_TRUE(sim.WaitOutput("unplugged", 1000)) << sim.Output();
    ASSERT_TRUE(sim.WaitForLink(3000));
    EXPECT_TRUE(sim.WaitOutput("back on /dev/pts/", 1000)) << sim.Output();
    // The old port belongs to a terminal that is gone. The client has to open the link again to
    // reach the one it points to now.
    c.port.Close();
    ASSERT_TRUE(c.Open(sim.LinkPath())) << c.port.GetLastError();
    const Frame f = c.Ask(StatusRequest(), cmd::Status);
    StatusReport r;
    ASSERT_TRUE(DecodeStatusFrame(f.data(), f.size(), &r));
    // -4000 thousandths of a dB, reported in hundredths.
    EXPECT_EQ(r.volume, -400) << "the device forgot its state";
}

// The schedule runs against the clock from the start, says each step as it
// runs, repeats at its loop and still takes the operator's own commands.
TEST(SimProgram, ScriptReplaysItsCommandsAtTheirTimes) {
    SimProcess files;
    const std::string script = files.PathFor("faults.txt");
    std::ofstream(script) << "# turn, unplug, come back\n"
                             "0.3 volume -12.5\n"
                             "0.6 hangup\n"
                             "1.2 return\n"
                             "1.5 loop\n";
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0", "--script", script}, &error)) << error;
    Client c;
    ASSERT_TRUE(c.Open(sim.LinkPath()));
    const Frame v = c.Next(cmd::Volume);
    int32_t hundredths = 0;
    ASSERT_TRUE(DecodeVolumeFrame(v.data(), v.size(), &hundredths));
    EXPECT_EQ(hundredths, -1250);
    ASSERT_TRUE(sim.WaitForLinkGone(3000));
    EXPECT_TRUE(sim.WaitOutput("script line 3: hangup", 1000)) << sim.Output();
    ASSERT_TRUE(sim.WaitForLink(3000));
    // The second pass: the knob turns again after the return.
    ASSERT_TRUE(c.Open(sim.LinkPath())) << c.port.GetLastError();
    // The loop at 1.5 s starts the times over, so the knob turns again at about 1.8 s, some 0.6 s
    // after the return. The limit of 3 s leaves room for a slow machine.
    EXPECT_FALSE(c.Next(cmd::Volume, 3000).empty()) << sim.Output();
    ASSERT_TRUE(sim.Command("quit"));
    EXPECT_EQ(sim.WaitExit(5000), 0);
    const std::string out = sim.Output();
    // Compares the first return with the last knob turn. With a single pass the turn would come
    // first, so this order needs the second pass.
    EXPECT_LT(out.find("script line 4: return"), out.rfind("script line 2: volume -12.5")) << out;
}

TEST(SimProgram, HangupAndReturnCommandsUnplugAndPlugBackIn) {
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--meter-rate", "0"}, &error)) << error;
    Client c;
    ASSERT_TRUE(c.Open(sim.LinkPath()));
    ASSERT_FALSE(c.Ask(WriteBlock(0x80, Pattern(3)), cmd::WriteBlockAck).empty());
    ASSERT_TRUE(sim.Command("hangup"));
    ASSERT_TRUE(sim.WaitForLinkGone(3000));
    c.port.Close();
    // With the link gone there is no path to open. Unlike the timed hangup, this one lasts until
    // the return command.
    EXPECT_FALSE(c.Open(sim.LinkPath()));
    ASSERT_TRUE(sim.Command("return"));
    ASSERT_TRUE(sim.WaitForLink(3000));
    ASSERT_TRUE(c.Open(sim.LinkPath())) << c.port.GetLastError();
    // The block was acknowledged before the unplugging and must read back after it: a hangup cuts
    // the connection and leaves the memories as they were.
    const Frame u = c.Ask(ReadBlock(0x80), cmd::ReadBlockAnswer);
    ASSERT_EQ(u.size(), 6 + kBlockSize);
    EXPECT_EQ(Frame(u.begin() + 6, u.end()), Pattern(3));
}
