/*
 * Checks how the simulator turns text into settings: start-up options, whole numbers, and the
 * one-line commands it carries out. The option tests parse a list of arguments into a fresh
 * SimulatorOptions and look at the returned action, the fields or the refusal. The command test
 * instead keeps one simulator for its whole length, so a setting made by one line must outlive the
 * refused lines after it and show up in the final status. Refusals are matched by a part of their
 * message, while the number test compares the whole text.
 */
#include "number_text.h"
#include "sim_command_line.h"
#include "sim_commands.h"
#include "varnel_simulator.h"

#include <gtest/gtest.h>

using namespace varnel;

namespace {

// Passes the call straight on to the static parser: the settings go into o, and the result holds
// the action or the reason for a refusal.
ResultOf<SimCommandLine::Action> Parse(const std::vector<std::string>& args, SimulatorOptions* o) {
    return SimCommandLine::Parse(args, o);
}

} // namespace

TEST(SimCommandLine, ReadsEveryOption) {
    SimulatorOptions o;
    // An option takes the next argument as its value; --log shows the joined form with an equals
    // sign. The value -12345 starts with a dash, so the parser has to take it as the volume and
    // not look it up as an option. --return-after is accepted only because --hangup-after is here
    // too.
    const std::vector<std::string> args = {"--link",
                                           "/tmp/amp",
                                           "--log=amp.log",
                                           "--eeprom-in",
                                           "in.bin",
                                           "--eeprom-out",
                                           "e.bin",
                                           "--flash-out",
                                           "f.bin",
                                           "--volume",
                                           "-12345",
                                           "--mute",
                                           "--nflag",
                                           "1",
                                           "--status-length",
                                           "32",
                                           "--meter-rate",
                                           "0",
                                           "--baud",
                                           "9600",
                                           "--eeprom-write-ms",
                                           "5",
                                           "--erase-ms-per-sector",
                                           "700",
                                           "--program-ms",
                                           "2",
                                           "--demo-knob",
                                           "--seed",
                                           "42",
                                           "--silent",
                                           "--silent-after",
                                           "1.5",
                                           "--drop-every",
                                           "3",
                                           "--corrupt-every",
                                           "4",
                                           "--erase-error",
                                           "5",
                                           "--eeprom-fault",
                                           "0x1234",
                                           "--short-reads",
                                           "--hangup-after",
                                           "2",
                                           "--return-after",
                                           "0.5"};
    const ResultOf<SimCommandLine::Action> action = Parse(args, &o);
    // Stops here on a refusal, so that the action is not read from a failed result.
    ASSERT_TRUE(action) << action.Message();
    EXPECT_EQ(*action, SimCommandLine::Action::Run);
    EXPECT_EQ(o.linkPath, "/tmp/amp");
    EXPECT_EQ(o.logPath, "amp.log");
    EXPECT_EQ(o.eepromIn, "in.bin");
    EXPECT_EQ(o.eepromOut, "e.bin");
    EXPECT_EQ(o.flashOut, "f.bin");
    // Fresh options already have hasVolume set, as the baud rows of the next test show, so it is
    // the value below that proves --volume was read.
    EXPECT_TRUE(o.hasVolume);
    // The option counts in thousandths of a dB: -12345 is -12.345 dB. The volume command takes dB
    // instead, so its -12.5 becomes -12500.
    EXPECT_EQ(o.volumeMdb, -12345);
    EXPECT_TRUE(o.muted);
    EXPECT_EQ(o.nFlag, 1);
    EXPECT_EQ(o.statusLength, 32u);
    EXPECT_EQ(o.meterRate, 0);
    EXPECT_EQ(o.baud, 9600u);
    EXPECT_EQ(o.eepromWriteMs, 5);
    EXPECT_EQ(o.eraseMsPerSector, 700);
    EXPECT_EQ(o.programMs, 2);
    EXPECT_TRUE(o.demoKnob);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.silent);
    EXPECT_DOUBLE_EQ(o.silentAfter, 1.5);
    EXPECT_EQ(o.dropEvery, 3u);
    EXPECT_EQ(o.corruptEvery, 4u);
    EXPECT_EQ(o.eraseError, 5);
    EXPECT_EQ(o.eepromFault, 0x1234);
    EXPECT_TRUE(o.shortReads);
    EXPECT_DOUBLE_EQ(o.hangupAfter, 2);
    EXPECT_DOUBLE_EQ(o.returnAfter, 0.5);
}

// Each row starts from fresh options, so the columns a row does not set show the defaults: a
// volume present, no EEPROM fault and baud 0.
TEST(SimCommandLine, ReadsEachFormOfAValue) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool hasVolume;
        // -1 stands for no fault, because 0 is a valid address, that of the first cell.
        int32_t eepromFault;
        unsigned baud;
    };
    // 4660 without a prefix is read as decimal and equals 0x1234; the prefix and the digits of a
    // hex address may be in upper case. 0x3FFFF is the last address the option accepts. Of two
    // --baud options the later one, 115200, replaces 9600.
    const Case cases[] = {
        {"no volume", {"--volume", "none"}, false, -1, 0},
        {"value after =", {"--volume=none", "--baud=230400"}, false, -1, 230400},
        {"a repeated option takes the last",
         {"--baud", "9600", "--baud", "115200"},
         true,
         -1,
         115200},
        {"fault address in decimal", {"--eeprom-fault", "4660"}, true, 4660, 0},
        {"fault address in upper-case hex", {"--eeprom-fault=0X3FFFF"}, true, 0x3FFFF, 0},
        {"first cell", {"--eeprom-fault", "0x0"}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Options kept from the row before would carry its fault address or baud rate into this
        // one and hide the defaults.
        SimulatorOptions o;
        const ResultOf<SimCommandLine::Action> action = Parse(c.args, &o);
        ASSERT_TRUE(action) << action.Message();
        EXPECT_EQ(o.hasVolume, c.hasVolume);
        EXPECT_EQ(o.eepromFault, c.eepromFault);
        EXPECT_EQ(o.baud, c.baud);
    }
}

TEST(SimCommandLine, RefusesWhatItCannotUse) {
    struct Case {
        std::vector<std::string> args;
        const char* message; // part of the error
    };
    // Several values sit on an edge: 0x40000 and 262144 are the same address, one past the last,
    // and 25 is one below the shortest status length. 256 would become 0 if it were cut to a byte
    // before the range check, and so pass as a valid N flag. --return-after fails although its
    // value is good, because --hangup-after is absent.
    const Case cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"stray"}, "stray"},
        {{"--link"}, "--link"},
        {{"--meter-rate", "fast"},
         "--meter-rate takes a whole number from 0 to 1000, not \"fast\""},
        {{"--meter-rate", "-1"}, "from 0 to 1000"},
        {{"--nflag", "2"}, "--nflag takes 0 or 1, not \"2\""},
        {{"--nflag", "256"}, "--nflag takes 0 or 1"},
        {{"--volume", "-3dB"}, "--volume takes a whole number from -10000000 to 10000000 or none"},
        {{"--status-length", "25"}, "from 26 to 134"},
        {{"--silent-after", "-2"}, "--silent-after takes a time in seconds"},
        {{"--mute=yes"}, "mute"},
        {{"--return-after", "1"}, "--return-after needs --hangup-after"},
        {{"--log", ""}, "--log needs a file name"},
        {{"--eeprom-fault", "0x40000"}, "--eeprom-fault takes an address from 0 to 0x3FFFF"},
        {{"--eeprom-fault", "262144"}, "--eeprom-fault takes an address"},
        {{"--eeprom-fault", "0x"}, "--eeprom-fault takes an address"},
        {{"--eeprom-fault", "0x12G"}, "--eeprom-fault takes an address"},
        {{"--eeprom-fault", "-1"}, "--eeprom-fault takes an address"},
    };
    for (const Case& c : cases) {
        // Names the row by its first two arguments. A row must hold at least one, and the size
        // check keeps a lone argument from reading past the end.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        SimulatorOptions o;
        const ResultOf<SimCommandLine::Action> action = Parse(c.args, &o);
        ASSERT_FALSE(action);
        EXPECT_NE(action.Message().find(c.message), std::string::npos) << action.Message();
    }
}

// Help and version are successful parses with an action of their own, so a caller has to look at
// the action before it starts a simulator.
TEST(SimCommandLine, HelpAndVersionStopBeforeRunning) {
    struct Case {
        std::vector<std::string> args;
        SimCommandLine::Action action;
    };
    // --help decides the action even after an option that was read correctly, so the 9600 baud
    // does not lead to Run.
    const Case cases[] = {
        {{"--baud", "9600", "--help"}, SimCommandLine::Action::ShowHelp},
        {{"-h"}, SimCommandLine::Action::ShowHelp},
        {{"--version"}, SimCommandLine::Action::ShowVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        SimulatorOptions o;
        const ResultOf<SimCommandLine::Action> action = Parse(c.args, &o);
        ASSERT_TRUE(action) << action.Message();
        EXPECT_EQ(*action, c.action);
    }
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
    // starts with this name; what follows it is left open.
    EXPECT_EQ(SimCommandLine::Version().rfind("varnel-sim ", 0), 0u);
}

// Looks for plain pieces of text in the help. Entries with a placeholder, such as --nflag 0|1 or
// volume <dB>, also pin how the argument is shown. Start-up options and typed commands are
// expected in the same text.
TEST(SimCommandLine, HelpNamesEveryOptionAndCommand) {
    const std::string help = SimCommandLine::Help();
    for (const char* name : {"--link",
                             "--log",
                             "--eeprom-in",
                             "--eeprom-out",
                             "--flash-out",
                             "--volume",
                             "--mute",
                             "--nflag 0|1",
                             "--meter-rate",
                             "--baud",
                             "--eeprom-write-ms",
                             "--erase-ms-per-sector",
                             "--program-ms",
                             "--silent",
                             "--silent-after",
                             "--drop-every",
                             "--corrupt-every",
                             "--erase-error",
                             "--eeprom-fault ADDR",
                             "--short-reads",
                             "--hangup-after",
                             "--return-after SECONDS",
                             "--demo-knob",
                             "--version",
                             "volume <dB>",
                             "mute on|off",
                             "silent on|off",
                             "eeprom-fault <addr>|off",
                             "short-reads on|off",
                             "hangup",
                             "help",
                             "status",
                             "quit"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST(SimNumbers, OptionsAndCommandsShareOneReading) {
    struct Case {
        const char* text;
        bool ok;
        // Compared only when ok is true.
        long value;
    };
    // The range includes both its ends: 0 and 1000 pass, -1 and 1001 do not. Trailing letters, a
    // hex prefix and an exponent are refused, not read up to the first odd character. The
    // twenty-digit number is beyond a 64-bit long and must be refused instead of wrapping or being
    // clamped into range.
    const Case cases[] = {
        {"0", true, 0},     {"1000", true, 1000}, {"-1", false, 0},
        {"1001", false, 0}, {"", false, 0},       {"12x", false, 0},
        {"0x10", false, 0}, {"1e3", false, 0},    {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The first argument is the name that the refusal starts with.
        const ResultOf<long> n = ParseWhole("rate", c.text, 0, 1000);
        ASSERT_EQ(n.Ok(), c.ok) << n.Message();
        if (c.ok) {
            EXPECT_EQ(*n, c.value);
        } else {
            // Text that is malformed, out of range or overflowing gets one and the same sentence,
            // with the text quoted as given: 12x is quoted whole, and empty text shows as an empty
            // pair of quotes.
            EXPECT_EQ(n.Message(), "rate takes a whole number from 0 to 1000, not \"" +
                                       std::string(c.text) + "\"");
        }
    }
}

// The rows run in order on one simulator and are not undone. That lets the good values at the top
// be checked after the refusals: nflag 2 must leave the 1 set by nflag 1, and erase-error 256 must
// leave 9.
TEST(SimCommands, ChangeTheDeviceOrSayWhatIsWrong) {
    // Commands work on a simulator that has not been started: nothing is sent.
    VarnelSimulator sim;
    SimCommands commands(sim);
    struct Case {
        const char* line;
        const char* refusal; // part of the message; nullptr when it is carried out
    };
    // An empty line counts as carried out. volume -1 -2 is refused as a whole, so its first number
    // must not be taken either.
    const Case cases[] = {
        {"volume -12.5", nullptr},
        {"mute on", nullptr},
        {"nflag 1", nullptr},
        {"drop-every 4", nullptr},
        {"corrupt-every 0", nullptr},
        {"erase-error 9", nullptr},
        {"eeprom-fault 0x2A", nullptr},
        {"short-reads on", nullptr},
        {"meter-rate 5", nullptr},
        {"", nullptr},
        {"volume loud", "volume takes dB from -200 to 100 or none, not \"loud\""},
        {"volume", "volume takes <dB>|none"},
        {"mute maybe", "mute takes on or off"},
        {"nflag 2", "nflag takes 0 or 1"},
        {"volume -1 -2", "too many arguments"},
        {"status now", "too many arguments"},
        {"erase-error 256", "erase-error takes a whole number from 0 to 255 or off"},
        {"eeprom-fault 0x40000", "eeprom-fault takes an address from 0 to 0x3FFFF"},
        {"short-reads yes", "short-reads takes on or off"},
        {"hangup soon", "hangup takes a time in seconds"},
        {"teleport", "unknown command teleport"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ResultOf<CommandReply> r = commands.Execute(c.line);
        // Success is expected exactly when the row has no refusal text. As an assertion it also
        // keeps the quit check below from reading a failed result.
        ASSERT_EQ(r.Ok(), c.refusal == nullptr) << r.Message();
        if (c.refusal)
            EXPECT_NE(r.Message().find(c.refusal), std::string::npos) << r.Message();
        else
            EXPECT_FALSE(r->quit);
    }
    // This is -12.5 dB in thousandths, still the value of the first row, so none of the refused
    // volume lines got through.
    EXPECT_EQ(sim.VolumeMdb(), -12500);
    EXPECT_TRUE(sim.Muted());
    EXPECT_EQ(sim.NFlag(), 1);
    const ResultOf<CommandReply> status = commands.Execute("status");
    ASSERT_TRUE(status);
    // Status prints values in its own form: the volume with three decimals and the fault address
    // in hex.
    for (const char* part :
         {"volume -12.500 dB", "mute on", "nflag 1", "drop-every 4", "erase-error 9",
          "eeprom-fault 0x2A", "short-reads on", "meter-rate 5"})
        EXPECT_NE(status->text.find(part), std::string::npos) << part << " in\n" << status->text;

    // The word off clears the fault, and status then shows that word in place of an address.
    ASSERT_TRUE(commands.Execute("eeprom-fault off"));
    EXPECT_NE(commands.Execute("status")->text.find("eeprom-fault off"), std::string::npos);
    // none takes the volume away rather than setting a very low one, so the result is read through
    // HasVolume.
    ASSERT_TRUE(commands.Execute("volume none"));
    EXPECT_FALSE(sim.HasVolume());
    // Quitting is a successful reply with its flag set, left to the caller to act on; the two
    // words mean the same.
    for (const char* quit : {"quit", "exit"}) {
        const ResultOf<CommandReply> r = commands.Execute(quit);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->quit) << quit;
    }
}
