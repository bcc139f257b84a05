/*
 * Checks how ParseCommandLine turns a list of arguments into a CommandLine. There are three
 * outcomes: run is true and the options are filled in; run is false with exit status 2 and a text
 * that names the mistake; or run is false with status 0 and a help or version text to print. A
 * caller therefore looks at run first, and uses the options only when it is true.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varnel;

TEST(CommandLine, ReadsEachOptionInBothFormsAndRefusesNonsense) {
    struct Case {
        const char* what;
        // The arguments without the program name, so an empty list is a plain start.
        std::vector<std::string> args;
        // When this is false the expected options below are not compared, and their values in the
        // table mean nothing.
        bool run;
        std::string port;
        bool demo;
        double closeAfterSeconds;
        std::string screenshotFile;
        std::string logFile;
    };
    // "--close-after" also works without the demo. A blank inside a value, as in "/tmp/a b", is
    // kept, because each argument arrives whole. "--demo" and "--port" are fine alone and refused
    // only together.
    const Case cases[] = {
        {"nothing opens no port", {}, true, "", false, 0, "", ""},
        {"port", {"--port", "ttyUSB0"}, true, "ttyUSB0", false, 0, "", ""},
        {"port with =", {"--port=/dev/ttyACM0"}, true, "/dev/ttyACM0", false, 0, "", ""},
        {"demo with close", {"--demo", "--close-after", "2.5"}, true, "", true, 2.5, "", ""},
        {"close with =", {"--close-after=0.5"}, true, "", false, 0.5, "", ""},
        {"screenshot alone", {"--screenshot", "shot.png"}, true, "", false, 0, "shot.png", ""},
        {"screenshot with =", {"--screenshot=a.png", "--demo"}, true, "", true, 0, "a.png", ""},
        {"log with the demo", {"--demo", "--log", "s.log"}, true, "", true, 0, "", "s.log"},
        {"log with =", {"--log=/tmp/a b", "--port", "x"}, true, "x", false, 0, "", "/tmp/a b"},
        {"port without a name", {"--port"}, false, "", false, 0, "", ""},
        {"port named empty", {"--port="}, false, "", false, 0, "", ""},
        {"screenshot without a file", {"--screenshot"}, false, "", false, 0, "", ""},
        {"log without a file", {"--log"}, false, "", false, 0, "", ""},
        {"log named empty", {"--log="}, false, "", false, 0, "", ""},
        {"close-after not a number", {"--close-after", "soon"}, false, "", false, 0, "", ""},
        {"negative time", {"--close-after", "-1"}, false, "", false, 0, "", ""},
        {"unknown option", {"--fast"}, false, "", false, 0, "", ""},
        {"stray argument", {"ttyUSB0"}, false, "", false, 0, "", ""},
        {"demo and port together", {"--demo", "--port", "x"}, false, "", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.run, c.run) << line.text;
        if (c.run) {
            EXPECT_EQ(line.exitStatus, 0);
            EXPECT_EQ(line.options.port, c.port);
            EXPECT_EQ(line.options.demo, c.demo);
            EXPECT_DOUBLE_EQ(line.options.closeAfterSeconds, c.closeAfterSeconds);
            EXPECT_EQ(line.options.screenshotFile, c.screenshotFile);
            EXPECT_EQ(line.options.logFile, c.logFile);
        } else {
            // A usage error: status 2, and a line that names the trouble.
            EXPECT_EQ(line.exitStatus, 2);
            // rfind with position 0 can match only at the very start, so this checks the prefix
            // without searching the whole text.
            EXPECT_EQ(line.text.rfind("varnel: ", 0), 0u) << line.text;
            EXPECT_NE(line.text.find("--help"), std::string::npos) << line.text;
        }
    }
}

TEST(CommandLine, ErrorsSayWhatIsWrongWithTheValue) {
    // The refused value is repeated in quotes, so the user sees which word was not taken as a
    // number.
    EXPECT_NE(ParseCommandLine({"--close-after", "soon"}).text.find("\"soon\""), std::string::npos);
    EXPECT_NE(ParseCommandLine({"--fast"}).text.find("--fast"), std::string::npos);
}

TEST(CommandLine, PanelsNamesTheWindowsOpenedAtStart) {
    // Builds the expected panels from five flags, in the order selector, meters, round, slide,
    // monitor.
    const auto panels = [](bool selector, bool meters, bool round, bool slide, bool monitor) {
        StartPanels p;
        p.selector = selector;
        p.meters = meters;
        p.round = round;
        p.slide = slide;
        p.monitor = monitor;
        return p;
    };
    // Names in the list add up, so "round,all" gives the same as "all".
    const struct {
        const char* list;
        StartPanels expected;
    } cases[] = {
        {"meters", panels(false, true, false, false, false)},
        {"selector,slide,monitor", panels(true, false, false, true, true)},
        {"all", panels(true, true, true, true, true)},
        {"round,all", panels(true, true, true, true, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const CommandLine line = ParseCommandLine({"--panels", c.list});
        // Stops here if parsing failed, since the options of a refused line say nothing.
        ASSERT_TRUE(line.run) << line.text;
        EXPECT_TRUE(line.options.panels == c.expected);
    }
    // Without "--panels" the defaults of StartPanels stay as they are.
    EXPECT_TRUE(ParseCommandLine({}).options.panels == StartPanels{});
    // An unknown name is refused, and so is an empty one, whether it stands in the middle, at the
    // end or as the whole list.
    for (const char* bad : {"meter", "meters,,slide", "", "meters,"}) {
        SCOPED_TRACE(bad);
        const CommandLine line = ParseCommandLine({"--panels", bad});
        EXPECT_FALSE(line.run);
        EXPECT_EQ(line.exitStatus, 2);
        // The message lists the accepted names, so a new panel name has to be added to this text
        // as well.
        EXPECT_NE(line.text.find("selector, meters, round, slide, monitor or all"),
                  std::string::npos)
            << line.text;
    }
}

TEST(CommandLine, HelpAndVersionPrintAndExitCleanly) {
    const CommandLine help = ParseCommandLine({"--help"});
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitStatus, 0);
    // Each option listed here has to appear in the help text; add a new option to both.
    for (const char* option :
         {"--port", "--demo", "--close-after", "--screenshot", "--log", "--panels", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(help.text.find(option), std::string::npos) << help.text;
    }
    // -h as well, and help wins over the other options given with it.
    EXPECT_EQ(ParseCommandLine({"--demo", "-h"}).text, help.text);

    const CommandLine version = ParseCommandLine({"--version"});
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exitStatus, 0);
    // The printed text ends with a line break that VersionLine itself does not have.
    EXPECT_EQ(version.text, VersionLine() + "\n");
    EXPECT_EQ(VersionLine().rfind("varnel ", 0), 0u);
    EXPECT_NE(VersionLine().find('.'), std::string::npos) << "a version number, not a stand-in";
}
