#include "link/frame_codec.h"
#include "link/monitor_log.h"

#include "byte_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varnel;

using varnel::test::Bytes;

// Each case hands the formatter exactly the bytes the caller holds, so a read
// past them shows up under the address sanitizer as well as in the text.
TEST(MonitorFrameLine, ShowsHeadAndPayloadUpToTheStatedLength) {
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        char direction;
        const char* expected;
    };
    const Case cases[] = {
        {"status request sent", Bytes({3, '2', 1}), 'S', "T S:03/32, 01\n"},
        {"mute on received", Bytes({3, 'M', 1}), 'R', "T R:03/4D, 01\n"},
        {"volume frame", Bytes({10, 'V', 0x00, 0x05, 0xA5, 0x50, 0x00, 0x05, 0xA5, 0x50}), 'S',
         "T S:0A/56, 00 05 A5 50 00 05 A5 50\n"},
        {"length 2: no payload", Bytes({2, 0x30, 0xEE}), 'R', "T R:02/30,\n"},
        {"length 1: head only", Bytes({1, 0x41, 0xEE}), 'R', "T R:01/41,\n"},
        {"length 0: head only", Bytes({0, 0x41, 0xEE}), 'R', "T R:00/41,\n"},
        {"bytes after the stated length are not shown", Bytes({3, 'M', 0, 0x99, 0x98}), 'R',
         "T R:03/4D, 00\n"},
        {"length byte larger than what arrived", Bytes({200, 'V', 1, 2}), 'R',
         "T R:C8/56, 01 02\n"},
        {"only the length byte", Bytes({5}), 'R', "T R:05/--,\n"},
        {"nothing at all", {}, 'S', "T S:--/--,\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatFrameLine(c.frame.data(), c.frame.size(), c.direction, "T"), c.expected);
    }
}

TEST(MonitorFrameLine, NeverReadsPastAFrameBuffer) {
    // A full buffer whose length byte claims the most a byte can say: all of
    // it is within the 264 bytes, so every payload byte up to 255 is shown.
    std::vector<uint8_t> buffer(kFrameCapacity, 0xAB);
    buffer[0] = 0xFF;
    buffer[1] = 'T';
    const std::string line = FormatFrameLine(buffer.data(), buffer.size(), 'R', "T");
    EXPECT_EQ(line.size(), std::string("T R:FF/54,\n").size() + 3 * (255 - 2));
    // Even when the caller claims more than a buffer holds.
    EXPECT_EQ(LoggedLength(buffer.data(), 100000), 255u);
    EXPECT_EQ(LoggedLength(nullptr, 10), 0u);
    EXPECT_EQ(FormatFrameLine(nullptr, 10, 'S', "T"), "T S:--/--,\n");
}

TEST(MonitorTextLine, CarriesStampDirectionAndText) {
    EXPECT_EQ(FormatTextLine("ERROR:COMMUNICATION PORT /dev/ttyUSB0", monitor::kMessage, "T"),
              "T M:ERROR:COMMUNICATION PORT /dev/ttyUSB0\n");
    EXPECT_EQ(FormatTextLine("", "R", "T"), "T R:\n");
}

TEST(MonitorTimeStamp, UsesTheLocaleDateAndTime) {
    // 2026-06-15 12:00 UTC: the same day in every time zone's year.
    const std::string stamp = TimeStamp(1781524800);
    EXPECT_NE(stamp.find("2026"), std::string::npos) << stamp;
    EXPECT_EQ(stamp.find('\n'), std::string::npos) << stamp;
}

TEST(MonitorMeterLine, ShowsEachPayloadByteWithItsCharacter) {
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        const char* expected;
    };
    const Case cases[] = {
        {"printable bounds", Bytes({8, 'n', 31, 32, 'A', 126, 127, 0xC8}),
         "08/6E 1F/. 20/  41/A 7E/~ 7F/. C8/.\n"},
        {"length 2", Bytes({2, 'n'}), "02/6E\n"},
        {"length 0 with bytes behind it", Bytes({0, 'n', 0x41}), "00/6E\n"},
        {"cut short by what arrived", Bytes({18, 'n', 0x41}), "12/6E 41/A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatMeterLine(c.frame.data(), c.frame.size()), c.expected);
    }
}

TEST(MonitorMeterLine, FullMeterFrameHasSixteenPayloadEntries) {
    uint8_t frame[kFrameCapacity];
    MeterReadings readings;
    readings.rightVu = kMeterZeroReading;
    readings.leftPeak = 0x41424344;
    const std::size_t n = BuildMeterFrame(frame, readings);
    const std::string line = FormatMeterLine(frame, n);
    EXPECT_EQ(line.substr(0, 5), "12/6E");
    EXPECT_EQ(line.size(), 5u + 16u * 5u + 1u) << line;
    EXPECT_NE(line.find(" 41/A 42/B 43/C 44/D\n"), std::string::npos) << line;
}

TEST(MonitorProgress, WrapsOnlyAfterTheLinePassesTheLimit) {
    ProgressColumn progress;
    std::string log;
    for (int i = 0; i < ProgressColumn::kWrapAfter + 1; ++i)
        log += progress.Mark(".");
    // 129 marks: more than 128 on the line, but no break yet.
    EXPECT_EQ(log, std::string(129, '.'));
    EXPECT_EQ(progress.Mark("."), "\n.");
    EXPECT_EQ(progress.Column(), 1);
}

TEST(MonitorProgress, CountsCharactersNotMarks) {
    ProgressColumn progress;
    std::string log;
    for (int i = 0; i < 13; ++i) // 13 x 10 = 130 characters
        log += progress.Mark("[block 00]");
    EXPECT_EQ(log.find('\n'), std::string::npos);
    EXPECT_EQ(progress.Mark("x"), "\nx");
}

TEST(MonitorProgress, CompleteLineAfterMarksStartsOnItsOwnLine) {
    ProgressColumn progress;
    EXPECT_EQ(progress.CloseOpenLine(), "") << "nothing open yet";
    progress.Mark("...");
    EXPECT_EQ(progress.CloseOpenLine(), "\n");
    EXPECT_EQ(progress.CloseOpenLine(), "") << "closed once only";
    EXPECT_EQ(progress.Column(), 0);
    // A mark that ends its own line leaves nothing open.
    progress.Mark("done\n");
    EXPECT_EQ(progress.CloseOpenLine(), "");
    progress.Mark("ab\ncd");
    EXPECT_EQ(progress.Column(), 2);
}

// The window as the text control holds it: characters, not bytes; and the
// count of lines that left it, which a saved copy reports.
TEST(MonitorLineWindow, KeepsTheNewestLinesWhateverWasAppendedInWhatPieces) {
    LineWindow window(3, 2);
    std::u32string held;
    const auto append = [&](const std::string& utf8, const std::u32string& chars) {
        held += chars;
        held.erase(0, window.Append(utf8));
    };
    append("one\n", U"one\n");
    append("two\nthr", U"two\nthr");
    append("ee\n", U"ee\n");
    append("f\xC3\xBCnf\n", U"f\u00FCnf\n"); // one character in two bytes
    EXPECT_EQ(held, U"one\ntwo\nthree\nf\u00FCnf\n") << "under keep + slack nothing leaves";
    EXPECT_EQ(window.Dropped(), 0u);
    // Progress marks run on along an open line; it counts once it ends.
    append(".", U".");
    append(".", U".");
    append("\n", U"\n");
    EXPECT_EQ(held, U"three\nf\u00FCnf\n..\n");
    EXPECT_EQ(window.Lines(), 3u);
    EXPECT_EQ(window.Dropped(), 2u);
    append("six\nseven\n", U"six\nseven\n");
    EXPECT_EQ(held, U"..\nsix\nseven\n");
    append("eight\n", U"eight\n");
    EXPECT_EQ(held, U"..\nsix\nseven\neight\n");
    append("nine\n", U"nine\n");
    EXPECT_EQ(held, U"seven\neight\nnine\n");
    EXPECT_EQ(window.Dropped(), 6u) << "one to four, the dots and six";

    window.Clear();
    held.clear();
    EXPECT_EQ(window.Dropped(), 0u) << "the user cleared those; none went unasked";
    append("a\nb\n", U"a\nb\n");
    EXPECT_EQ(held, U"a\nb\n") << "a cleared window counts from nothing";
}

TEST(MonitorSkippedText, CountThenTheBytesShown) {
    const uint8_t bytes[] = {0x12, 0x6F, 0x00, 0xBE};
    struct Case {
        const char* what;
        uint64_t count;
        std::size_t shown;
        const char* expected;
    };
    const Case cases[] = {
        {"all shown", 4, 4, "SKIPPED 4 bytes: 12 6F 00 BE"},
        {"one byte", 1, 1, "SKIPPED 1 bytes: 12"},
        {"more than shown", 300, 2, "SKIPPED 300 bytes: 12 6F ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatSkippedText(c.count, bytes, c.shown), c.expected);
    }
}
