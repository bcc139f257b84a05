// The lines the communication monitor writes, built without any window so the
// formats can be checked on their own.
//
// A frame is read up to its own length byte, but never past the bytes the
// caller says it holds nor past the 264 bytes a frame buffer has: a corrupt
// length byte from the device must not make the monitor read foreign memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>

namespace varnel {

// Who a monitor line is about: a frame the program sent or received, or a
// text of the program's own (errors, reopen attempts) or about a reply.
namespace monitor {
constexpr char kSent = 'S';
constexpr char kReceived = 'R';
inline const std::string kMessage = "M";
inline const std::string kReceivedText = "R";
} // namespace monitor

// Bytes of `frame` a log line shows: the stated length, limited to `available`
// and 264. A length byte of 0 or 1 still shows the length and command bytes
// when they are there, and no payload.
std::size_t LoggedLength(const uint8_t* frame, std::size_t available);

// The local date and time in the locale's own representation ("%c").
std::string TimeStamp(std::time_t when);

// "<stamp> S:03/32, 01\n": direction, length and command, then each payload byte.
// A byte the caller does not have is shown as "--".
std::string FormatFrameLine(const uint8_t* frame, std::size_t available, char direction,
                            const std::string& stamp);

// "<stamp> M:text\n".
std::string FormatTextLine(const std::string& text, const std::string& direction,
                           const std::string& stamp);

// "12/6E 00/. 41/A ...\n": length and command, then each payload byte with
// itself as a character when printable, else ".". No time stamp.
std::string FormatMeterLine(const uint8_t* frame, std::size_t available);

// "SKIPPED 19 bytes: 12 6F 00 ...": bytes the reader skipped looking for a
// frame start, `shown` being the first of them; " ..." stands for the rest.
std::string FormatSkippedText(uint64_t count, const uint8_t* shown, std::size_t shownCount);

// Untimed progress marks (the firmware writer's dots) run on along one line
// until it has passed 128 characters; the next mark then starts a new line.
class ProgressColumn {
public:
    static constexpr int kWrapAfter = 128;

    // What to append for one mark: the mark itself, preceded by a line break
    // when the line already holds more than 128 characters.
    std::string Mark(const std::string& text);
    // What to append before a complete (timed or frame) line: a line break when
    // progress marks left the current line open, so the line starts on its own.
    std::string CloseOpenLine();
    void Reset() { column = 0; }
    int Column() const { return column; }

private:
    int column = 0;
};

// The monitor's window keeps the newest lines only, so it stays the same
// size however long the program runs; the --log file keeps everything. This
// counts the lines a text holds as it grows at its end, and says when the
// oldest should leave: once it holds `keep` + `slack` complete lines, whole
// lines go from the start until `keep` are left (in batches, so the text is
// not cut at every line). It counts the lines that left, so a copy of the
// window can say what it lacks.
class LineWindow {
public:
    static constexpr std::size_t kFrameLines = 5000;
    static constexpr std::size_t kMeterLines = 500;

    LineWindow(std::size_t keep, std::size_t slack) : keep(keep), slack(slack) {}

    // Notes UTF-8 text appended at the end; returns how many characters
    // (code points, as the text control counts them) to remove from the start.
    std::size_t Append(const std::string& utf8);
    // Forgets the lines held and the count of those that left: after a
    // clear the window starts a new log.
    void Clear();
    // Complete lines held.
    std::size_t Lines() const { return lineLengths.size(); }
    // Complete lines that left from the start since the last Clear.
    uint64_t Dropped() const { return dropped; }
    std::size_t Keep() const { return keep; }

private:
    std::size_t keep;
    std::size_t slack;
    std::deque<std::size_t> lineLengths; // complete lines, oldest first, with their breaks
    std::size_t openLength = 0;          // the line still being written
    uint64_t dropped = 0;
};

} // namespace varnel
