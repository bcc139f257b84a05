#include "sim_command_line.h"
#include "varnel_simulator.h"

#include <gtest/gtest.h>

using namespace varnel;

TEST(SimCommandLine, ReadsEveryOption) {
    SimulatorOptions o;
    std::string error;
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
                                           "--hangup-after",
                                           "2",
                                           "--return-after",
                                           "0.5"};
    ASSERT_EQ(SimCommandLine::Parse(args, &o, &error), SimCommandLine::Outcome::Run) << error;
    EXPECT_EQ(o.linkPath, "/tmp/amp");
    EXPECT_EQ(o.logPath, "amp.log");
    EXPECT_EQ(o.eepromIn, "in.bin");
    EXPECT_EQ(o.eepromOut, "e.bin");
    EXPECT_EQ(o.flashOut, "f.bin");
    EXPECT_TRUE(o.hasVolume);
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
    EXPECT_DOUBLE_EQ(o.hangupAfter, 2);
    EXPECT_DOUBLE_EQ(o.returnAfter, 0.5);

    SimulatorOptions none;
    ASSERT_EQ(SimCommandLine::Parse({"--volume", "none"}, &none, &error),
              SimCommandLine::Outcome::Run);
    EXPECT_FALSE(none.hasVolume);
}

TEST(SimCommandLine, RefusesWhatItCannotUse) {
    struct Case {
        std::vector<std::string> args;
        const char* message; // part of the error
    };
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--link"}, "--link needs a value"},
        {{"--meter-rate", "fast"}, "--meter-rate takes a whole number"},
        {{"--meter-rate", "-1"}, "from 0 to 1000"},
        {{"--nflag", "256"}, "--nflag"},
        {{"--volume", "-3dB"}, "--volume takes thousandths"},
        {{"--status-length", "25"}, "from 26 to 255"},
        {{"--silent-after", "-2"}, "--silent-after takes a time"},
        {{"--mute=yes"}, "--mute takes no value"},
        {{"--return-after", "1"}, "--return-after needs --hangup-after"},
        {{"--log", ""}, "--log needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        SimulatorOptions o;
        std::string error;
        EXPECT_EQ(SimCommandLine::Parse(c.args, &o, &error), SimCommandLine::Outcome::Error);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(SimCommandLine, HelpNamesEveryOptionAndCommand) {
    SimulatorOptions o;
    std::string error;
    EXPECT_EQ(SimCommandLine::Parse({"--baud", "9600", "--help"}, &o, &error),
              SimCommandLine::Outcome::ShowHelp);
    const std::string help = SimCommandLine::Help();
    for (const char* name : {"--link",
                             "--log",
                             "--eeprom-in",
                             "--eeprom-out",
                             "--flash-out",
                             "--volume",
                             "--mute",
                             "--nflag",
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
                             "--hangup-after",
                             "--return-after",
                             "--demo-knob",
                             "volume <dB>",
                             "mute on|off",
                             "silent on|off",
                             "hangup",
                             "help",
                             "status",
                             "quit"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST(SimCommands, ChangeTheDeviceOrSayWhatIsWrong) {
    // Commands work on a simulator that has not been started: nothing is sent.
    VarnelSimulator sim;
    struct Case {
        const char* line;
        bool ok;
    };
    const Case cases[] = {
        {"volume -12.5", true},    {"mute on", true},
        {"nflag 1", true},         {"drop-every 4", true},
        {"corrupt-every 0", true}, {"erase-error 9", true},
        {"meter-rate 5", true},    {"", true},
        {"volume loud", false},    {"volume", false},
        {"mute maybe", false},     {"nflag 300", false},
        {"volume -1 -2", false},   {"erase-error 256", false},
        {"teleport", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const VarnelSimulator::CommandResult r = sim.Execute(c.line);
        EXPECT_EQ(r.ok, c.ok) << r.text;
        EXPECT_FALSE(r.quit);
        if (!c.ok) {
            EXPECT_FALSE(r.text.empty());
        }
    }
    EXPECT_EQ(sim.VolumeMdb(), -12500);
    EXPECT_TRUE(sim.Muted());
    EXPECT_EQ(sim.NFlag(), 1);
    const std::string status = sim.Execute("status").text;
    for (const char* part : {"volume -12.500 dB", "mute on", "nflag 1", "drop-every 4",
                             "erase-error 9", "meter-rate 5"})
        EXPECT_NE(status.find(part), std::string::npos) << part << " in\n" << status;
    EXPECT_TRUE(sim.Execute("quit").quit);
    sim.Execute("volume none");
    EXPECT_FALSE(sim.HasVolume());
}
