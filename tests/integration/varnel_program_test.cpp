// Runs the built `varnel` program as a user would: its command line answers
// without a display, and a port that cannot be opened is reported, not
// swallowed. Runs that need a display get a private X server of their own.
#include "app/app_options.h"

#include "scratch_dir.h"
#include "shell_run.h"
#include "sim_process.h"
#include "text_helpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

const std::string kBinary = VARNEL_BINARY_DIR "/varnel";

class VarnelProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (RunShell("test -x " + ShellQuote(kBinary)).status != 0)
            FAIL() << kBinary << " is missing: build the varnel target first";
    }

    // `script` is a shell command line; $VARNEL names the program.
    static ShellRun Shell(const std::string& script) {
        return RunShell("export VARNEL=" + ShellQuote(kBinary) + "; exec sh -c " +
                        ShellQuote(script));
    }
    static ShellRun WithoutDisplay(const std::string& args) {
        return Shell("unset DISPLAY WAYLAND_DISPLAY; exec \"$VARNEL\" " + args);
    }
    // On a private X server, so no other test's windows or pointer meet it.
    static ShellRun OnOwnDisplay(const std::string& script) {
        return Shell("exec xvfb-run -a -s '-screen 0 1280x1024x24' sh -c " + ShellQuote(script));
    }

    ScratchDir work;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The index of the first line holding `part` at or after `from`; -1 if none.
int FindLine(const std::vector<std::string>& lines, const std::string& part, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (Has(lines[i], part))
            return i;
    return -1;
}

} // namespace

TEST_F(VarnelProgram, CommandLineAnswersWithoutADisplay) {
    const ShellRun help = WithoutDisplay("--help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(Has(help.out, "Usage: varnel")) << help.out;
    EXPECT_TRUE(Has(help.out, "--screenshot FILE")) << help.out;
    EXPECT_EQ(help.err, "");

    const ShellRun version = WithoutDisplay("--version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, VersionLine() + "\n");

    struct Case {
        const char* args;
        const char* said;
    };
    const Case wrong[] = {
        {"--nonsense", "--nonsense"},
        {"--port", "--port"},
        {"--close-after=soon", "\"soon\""},
        {"--demo --port ttyUSB0", "--demo and --port"},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.args);
        const ShellRun r = WithoutDisplay(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("varnel: ", 0), 0u) << r.err;
        EXPECT_TRUE(Has(r.err, c.said)) << r.err;
        EXPECT_FALSE(Has(r.err, "cannot open display")) << "it reached the toolkit";
    }
}

TEST_F(VarnelProgram, APortThatCannotBeOpenedIsReportedOnTheTerminal) {
    work.Write("plain", "not a device");
    ASSERT_EQ(mkfifo(work.File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(work.File("folder").c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string port;
        const char* reason;
    };
    const Case cases[] = {
        {"missing device", work.File("ttyGone"), "No such device"},
        {"regular file", work.File("plain"), "is not a serial device"},
        {"fifo", work.File("fifo"), "is not a serial device"},
        {"folder", work.File("folder"), "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShellRun r =
            OnOwnDisplay("\"$VARNEL\" --port " + ShellQuote(c.port) + " --close-after 0.5");
        EXPECT_EQ(r.status, 0) << "the program goes on and closes cleanly\n" << r.err;
        EXPECT_TRUE(Has(r.err, "varnel: cannot open " + c.port + ": ")) << r.err;
        EXPECT_TRUE(Has(r.err, c.reason)) << r.err;
    }
}

// In every language the desktop may name, installed on this machine or not
// (the program finds its catalogue by the language's name): nothing on the
// terminal, and a clean end.
TEST_F(VarnelProgram, DemoStartsAndClosesCleanly) {
    for (const char* lang : {"C", "ja_JP.UTF-8", "en_US.UTF-8", "xx_YY.UTF-8"}) {
        SCOPED_TRACE(lang);
        const ShellRun r =
            OnOwnDisplay(std::string("LANG=") + lang +
                         " LC_ALL= LC_MESSAGES= \"$VARNEL\" --demo --close-after 1.5");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

// Alone, --screenshot takes its picture once the windows are placed and the
// program carries on; with --close-after, just before it closes.
TEST_F(VarnelProgram, ScreenshotAloneOrBeforeClosing) {
    const std::string alone = work.File("alone.png");
    const ShellRun running =
        OnOwnDisplay("\"$VARNEL\" --screenshot " + ShellQuote(alone) +
                     " & pid=$!; i=0; while [ ! -s " + ShellQuote(alone) +
                     " ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done;"
                     " kill -0 $pid && echo still running; kill $pid; wait $pid; true");
    EXPECT_TRUE(Has(running.out, "still running")) << running.err;
    EXPECT_EQ(PngSize(work.Read("alone.png")), std::make_pair(1280, 1024));

    const std::string closing = work.File("closing.png");
    const ShellRun closed =
        OnOwnDisplay("\"$VARNEL\" --close-after 0.5 --screenshot " + ShellQuote(closing));
    EXPECT_EQ(closed.status, 0) << closed.err;
    EXPECT_EQ(PngSize(work.Read("closing.png")), std::make_pair(1280, 1024));
}

// Without --demo the monitor stays hidden, and the file still gets every
// frame-log line. The program is killed rather than closed: what is in the
// file was written as it happened, not at exit.
TEST_F(VarnelProgram, LogFileTakesTheHandshakeWhileTheMonitorIsHidden) {
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({}, &error)) << error;
    work.Write("session.log", "an earlier session\n");
    const std::string log = ShellQuote(work.File("session.log"));
    const ShellRun r = OnOwnDisplay(
        "\"$VARNEL\" --port " + ShellQuote(sim.LinkPath()) + " --log " + log +
        " & pid=$!; i=0; while ! grep -q 'R:VOL:' " + log +
        " && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; kill $pid; wait $pid; true");

    const std::vector<std::string> lines = Lines(work.Read("session.log"));
    ASSERT_FALSE(lines.empty()) << r.err;
    EXPECT_EQ(lines[0], "an earlier session");
    const int started = FindLine(lines, " M:LOG:STARTED " + VersionLine());
    const int request = FindLine(lines, " S:03/32, 01", started);
    const int answer = FindLine(lines, " R:1A/B2, ", request);
    const int volume = FindLine(lines, " R:VOL:", answer);
    EXPECT_EQ(started, 1) << work.Read("session.log");
    EXPECT_GT(request, started) << work.Read("session.log");
    EXPECT_GT(answer, request) << work.Read("session.log");
    EXPECT_GT(volume, answer) << work.Read("session.log");
    // Meter frames come many times a second: they stay out of the file.
    EXPECT_EQ(FindLine(lines, "12/6E"), -1) << work.Read("session.log");
    EXPECT_FALSE(Has(r.err, "varnel:")) << r.err;
}

// Messages of the program's own go in as well: here the start-up port's failure.
TEST_F(VarnelProgram, LogFileTakesTheProgramsMessages) {
    const std::string missing = work.File("ttyGone");
    const ShellRun r = OnOwnDisplay("\"$VARNEL\" --port " + ShellQuote(missing) + " --log " +
                                    ShellQuote(work.File("session.log")) + " --close-after 0.5");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(work.Read("session.log"));
    EXPECT_EQ(FindLine(lines, " M:LOG:STARTED "), 0) << work.Read("session.log");
    EXPECT_GT(FindLine(lines, " M:OPEN:FAILED " + missing), 0) << work.Read("session.log");
}

// A log that cannot be written stops the program before it needs a display.
TEST_F(VarnelProgram, ALogFileThatCannotBeOpenedStopsTheProgram) {
    ASSERT_EQ(mkdir(work.File("folder").c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"folder", work.File("folder"), "cannot open log %: Is a directory"},
        {"missing folder", work.File("gone/session.log"),
         "cannot open log %: No such file or directory"},
        {"full disk", "/dev/full", "cannot write log %: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said = c.reason;
        said.replace(said.find('%'), 1, c.path);
        const ShellRun r = WithoutDisplay("--demo --log " + ShellQuote(c.path));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "varnel: " + said + "\n");
    }
    EXPECT_EQ(work.EntryCount(), 1) << "nothing created beside the folder";
}
