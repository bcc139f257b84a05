/*
 * Checks the two ways monitor text reaches disk: a running log that grows line by line, and a
 * saved copy written in one go. Open only opens the running log, while Start also writes a started
 * line and so finds an unwritable file at once; appends then answer Written, JustFailed or
 * Stopped. SavedLogText builds the saved copy from an optional gap line, the frame text, a
 * separator and the meter text, and SaveMonitorText puts that same text in a file.
 */
#include "link/monitor_log_file.h"

#include "scratch_dir.h"
#include "text_helpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnel;
using varnel::test::Has;
using varnel::test::ReadFile;
using varnel::test::ScratchDir;

namespace {

// A fixed moment, so the started line can be compared whole.
constexpr std::time_t kMoment = 1700000000;

} // namespace

TEST(MonitorLogFile, AppendsAfterWhatTheFileHeldAndEachLineIsThereAtOnce) {
    ScratchDir dir;
    dir.Write("session.log", "an earlier session\n");
    ResultOf<std::unique_ptr<MonitorLogFile>> log =
        MonitorLogFile::Start(dir.File("session.log"), "varnel 9.8.7", kMoment);
    ASSERT_TRUE(log) << log.Message();
    // Built with the same formatter and stamp as the code under test, because the stamp follows
    // the locale and time zone and cannot be written out as a literal.
    const std::string started =
        FormatTextLine("LOG:STARTED varnel 9.8.7", monitor::kMessage, TimeStamp(kMoment));
    EXPECT_EQ(dir.Read("session.log"), "an earlier session\n" + started);

    // Read while the file is still open: nothing waits in a buffer.
    const uint8_t request[] = {3, '2', 1};
    // The first byte is the frame's length and counts itself: 3 is length, command and one payload
    // byte. '2' is 0x32, which gives 03/32, 01.
    const std::string line = FormatFrameLine(request, sizeof request, monitor::kSent, "T");
    EXPECT_EQ(log.Value()->AppendLine(line), LogWrite::Written);
    EXPECT_EQ(dir.Read("session.log"), "an earlier session\n" + started + "T S:03/32, 01\n");
    EXPECT_FALSE(log.Value()->Failed());
    EXPECT_EQ(log.Value()->LastError(), "");
}

TEST(MonitorLogFile, ANewFileIsReadableByAll) {
    ScratchDir dir;
    // The mask belongs to the whole process, so it is put back before the first assertion, which
    // could leave the test early. The 0644 below depends on it: a mask of 077 would clear the read
    // bits for group and others.
    const mode_t mask = ::umask(022);
    ResultOf<std::unique_ptr<MonitorLogFile>> log = MonitorLogFile::Open(dir.File("new.log"));
    ::umask(mask);
    ASSERT_TRUE(log) << log.Message();
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("new.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(dir.Read("new.log"), "") << "Open alone writes nothing";
}

TEST(MonitorLogFile, AFileThatCannotBeOpenedIsNamedWithTheReason) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    // The reasons are the system's own error texts. An empty path fails like a missing file, and
    // its message then has nothing between "log " and the colon.
    const Case cases[] = {
        {"a folder", dir.File("folder"), "Is a directory"},
        {"in a missing folder", dir.File("gone/session.log"), "No such file or directory"},
        {"no name", "", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ResultOf<std::unique_ptr<MonitorLogFile>> log =
            MonitorLogFile::Start(c.path, "varnel 1", kMoment);
        ASSERT_FALSE(log);
        EXPECT_EQ(log.Message(), "cannot open log " + c.path + ": " + c.reason);
    }
    EXPECT_FALSE(dir.Exists("gone"));
}

// /dev/full opens and refuses every write with "no space", as a full disk does.
TEST(MonitorLogFile, AWriteFailureIsReportedOnceAndThenNothingIsWritten) {
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    // Opening succeeds because nothing is written yet, so the error first shows at an append.
    ResultOf<std::unique_ptr<MonitorLogFile>> log = MonitorLogFile::Open("/dev/full");
    ASSERT_TRUE(log) << log.Message();
    MonitorLogFile& file = *log.Value();
    // JustFailed comes back from the one append that meets the error, which lets a caller report
    // it once. After that all three append calls answer Stopped.
    EXPECT_EQ(file.AppendLine("T S:03/32, 01\n"), LogWrite::JustFailed);
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ(file.LastError(), "/dev/full: No space left on device");
    EXPECT_EQ(file.AppendLine("T R:03/4D, 01\n"), LogWrite::Stopped);
    EXPECT_EQ(file.AppendMark("."), LogWrite::Stopped);
    EXPECT_EQ(file.Append("x"), LogWrite::Stopped);
    EXPECT_EQ(file.LastError(), "/dev/full: No space left on device") << "the first reason stays";

    // Starting on it is refused at once, while the user is still there to read it.
    const ResultOf<std::unique_ptr<MonitorLogFile>> started =
        MonitorLogFile::Start("/dev/full", "varnel 1", kMoment);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.Message(), "cannot write log /dev/full: No space left on device");
}

TEST(MonitorLogFile, ProgressMarksWrapAsInTheMonitor) {
    ScratchDir dir;
    ResultOf<std::unique_ptr<MonitorLogFile>> log = MonitorLogFile::Open(dir.File("marks.log"));
    ASSERT_TRUE(log) << log.Message();
    MonitorLogFile& file = *log.Value();
    // This line ends in a break, so the marks start at column 0. A break goes in before a mark
    // once more than 128 characters stand on the line: marks 1 to 129 share a line, 130 and 131
    // start the next, and the following AppendLine closes it first.
    file.AppendLine("T M:FPGA write\n");
    for (int i = 0; i < 131; ++i)
        file.AppendMark(".");
    file.AppendLine("T M:done\n");
    EXPECT_EQ(dir.Read("marks.log"),
              "T M:FPGA write\n" + std::string(129, '.') + "\n..\nT M:done\n");
}

TEST(SavedMonitorLog, FrameLogThenSeparatorThenMeterLog) {
    const std::string separator = kSavedLogMeterSeparator;
    struct Case {
        const char* what;
        std::string frames;
        std::string meters;
        std::string expected;
    };
    // The separator has to start at the beginning of a line, so an open last line gets a break,
    // while text that already ends in one gets no second. It is written even when both logs are
    // empty.
    const Case cases[] = {
        {"both logs", "T S:03/32, 01\nT R:03/4D, 01\n", "12/6E 00/.\n",
         "T S:03/32, 01\nT R:03/4D, 01\n" + separator + "12/6E 00/.\n"},
        {"progress marks left the line open", "T M:FPGA write\n...", "",
         "T M:FPGA write\n...\n" + separator},
        {"empty monitor", "", "", separator},
        {"meters only", "", "12/6E 00/.\n", separator + "12/6E 00/.\n"},
        {"meter log without a final break", "T M:x\n", "12/6E", "T M:x\n" + separator + "12/6E\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SavedLogText(c.frames, c.meters), c.expected);
    }
    // The separator must be exactly one line: a break at its end and none before.
    EXPECT_EQ(separator.back(), '\n');
    EXPECT_FALSE(Has(separator.substr(0, separator.size() - 1), "\n"));
}

// A window that let older lines go says so on the file's first line, with
// the way to keep them; one that kept everything adds nothing.
TEST(SavedMonitorLog, FirstLineSaysHowManyOlderLinesAreMissing) {
    const std::string separator = kSavedLogMeterSeparator;
    struct Case {
        const char* what;
        SavedLogGaps gaps;
        std::string firstLine; // empty: none added
    };
    // One count above zero is enough for the line, and it then names both, so {0, 7} still
    // mentions 0 frame lines.
    const Case cases[] = {
        {"nothing left the window", {0, 0}, ""},
        {"frame and meter lines left",
         {3012, 140},
         "NOT IN THIS FILE: 3012 older frame lines and 140 older meter lines; the monitor keeps "
         "only the newest 5000 frame lines and 500 meter lines. Start varnel with --log FILE to "
         "keep every frame line.\n"},
        {"meter lines only",
         {0, 7},
         "NOT IN THIS FILE: 0 older frame lines and 7 older meter lines; the monitor keeps only "
         "the newest 5000 frame lines and 500 meter lines. Start varnel with --log FILE to keep "
         "every frame line.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SavedLogGapLine(c.gaps), c.firstLine);
        EXPECT_EQ(SavedLogText("T M:x\n", "12/6E\n", c.gaps),
                  c.firstLine + "T M:x\n" + separator + "12/6E\n");
    }
    ScratchDir dir;
    ASSERT_TRUE(SaveMonitorText(dir.File("saved.log"), "T M:x\n", "", {1, 2}));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. A
    // count of 1 takes the singular "line".
    EXPECT_EQ(dir.Read("saved.log").rfind("NOT IN THIS FILE: 1 older frame line and 2 ", 0), 0u);
}

TEST(SavedMonitorLog, OffersANameWithTheDateAndTime) {
    const std::string name = SavedLogName(kMoment);
    // '#' stands for any digit.
    const std::string shape = "varnel-monitor-20231###-######.log";
    // Equal length is checked first to keep name[i] in range. The cast is needed because isdigit
    // is undefined for negative char values.
    bool fits = name.size() == shape.size();
    for (std::size_t i = 0; fits && i < shape.size(); ++i)
        fits = shape[i] == '#' ? std::isdigit(static_cast<unsigned char>(name[i])) != 0
                               : shape[i] == name[i];
    EXPECT_TRUE(fits) << name;
    EXPECT_NE(SavedLogName(kMoment + 1), name) << "one save a second gets a name of its own";
}

TEST(SavedMonitorLog, ReplacesTheFileWholeOrSaysWhyNot) {
    ScratchDir dir;
    // Unlike the running log, a save must not keep what the file held before.
    dir.Write("saved.log", "an older save\n");
    ASSERT_TRUE(SaveMonitorText(dir.File("saved.log"), "T M:x\n", "12/6E\n"));
    EXPECT_EQ(dir.Read("saved.log"), SavedLogText("T M:x\n", "12/6E\n"));
    EXPECT_EQ(dir.EntryCount(), 1) << "no temporary file left behind";

    // Made only after the entry count above, which it would raise to 2. The two paths fail for
    // different reasons, a missing parent and a directory in the file's place, so only the common
    // start of the message is compared.
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    for (const std::string& path : {dir.File("gone/saved.log"), dir.File("folder")}) {
        SCOPED_TRACE(path);
        const Result saved = SaveMonitorText(path, "T M:x\n", "");
        ASSERT_FALSE(saved);
        EXPECT_TRUE(Has(saved.Message(), "Cannot save the log to " + path + ": "))
            << saved.Message();
    }
    EXPECT_EQ(dir.Read("saved.log"), SavedLogText("T M:x\n", "12/6E\n"));
}
