/*
 * Builds the monitor's lines as strings and does the counting that keeps its output tidy. The
 * frame formats share one path: AppendHead writes the first two bytes from what the caller holds,
 * then LoggedLength bounds the loop over the payload. ProgressColumn and LineWindow hold counts
 * instead of text, so they stay right only if they are told of each piece in the order it is
 * appended.
 */
#include "link/monitor_log.h"

#include "common/hex.h"
#include "link/frame_codec.h"

namespace varnel {

namespace {

// The length and command bytes as "LL/CC"; "--" for a byte the caller lacks.
void AppendHead(std::string& out, const uint8_t* frame, std::size_t available) {
    if (frame && available >= 1)
        AppendHexByte(out, frame[0]);
    else
        out += "--";
    out += '/';
    if (frame && available >= 2)
        AppendHexByte(out, frame[1]);
    else
        out += "--";
}

} // namespace

std::size_t LoggedLength(const uint8_t* frame, std::size_t available) {
    if (!frame || available == 0)
        return 0;
    // The length byte counts itself and the command byte, so a frame starting with 03 yields 3 and
    // has one payload byte.
    std::size_t length = frame[0];
    if (length > available)
        length = available;
    if (length > kFrameCapacity)
        length = kFrameCapacity;
    return length;
}

std::string TimeStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[128];
    // strftime returns 0 when the text does not fit, which gives an empty stamp.
    const std::size_t n = std::strftime(text, sizeof text, "%c", &local);
    return std::string(text, n);
}

std::string FormatFrameLine(const uint8_t* frame, std::size_t available, char direction,
                            const std::string& stamp) {
    std::string line;
    line.reserve(stamp.size() + 16 + 3 * (available < kFrameCapacity ? available : 16));
    line += stamp;
    line += ' ';
    line += direction;
    line += ':';
    AppendHead(line, frame, available);
    line += ',';
    const std::size_t length = LoggedLength(frame, available);
    // Bytes 0 and 1 are already in the head; a length of 0, 1 or 2 skips the loop.
    for (std::size_t i = 2; i < length; ++i) {
        line += ' ';
        AppendHexByte(line, frame[i]);
    }
    line += '\n';
    return line;
}

std::string FormatTextLine(const std::string& text, const std::string& direction,
                           const std::string& stamp) {
    std::string line;
    line.reserve(stamp.size() + direction.size() + text.size() + 3);
    line += stamp;
    line += ' ';
    line += direction;
    line += ':';
    line += text;
    line += '\n';
    return line;
}

std::string FormatMeterLine(const uint8_t* frame, std::size_t available) {
    std::string line;
    AppendHead(line, frame, available);
    const std::size_t length = LoggedLength(frame, available);
    // Each payload byte takes five characters, as in " 41/A".
    line.reserve(6 + 5 * length);
    for (std::size_t i = 2; i < length; ++i) {
        const uint8_t b = frame[i];
        line += ' ';
        AppendHexByte(line, b);
        line += '/';
        line += (b >= 32 && b <= 126) ? static_cast<char>(b) : '.';
    }
    line += '\n';
    return line;
}

std::string FormatSkippedText(uint64_t count, const uint8_t* shown, std::size_t shownCount) {
    std::string text = "SKIPPED " + std::to_string(count) + " bytes:";
    for (std::size_t i = 0; i < shownCount; ++i) {
        text += ' ';
        AppendHexByte(text, shown[i]);
    }
    if (count > shownCount)
        text += " ...";
    return text;
}

std::string ProgressColumn::Mark(const std::string& text) {
    std::string out;
    // The test comes before the mark is added, so a mark stays whole: at column 128 it still joins
    // the line, at 129 it starts a new one.
    if (column > kWrapAfter) {
        out += '\n';
        column = 0;
    }
    out += text;
    // A mark that carries its own line break leaves only what follows it open.
    const std::size_t lastBreak = text.rfind('\n');
    // For "ab\ncd" the break is at 2 and the size is 5, which leaves column 2.
    if (lastBreak == std::string::npos)
        column += static_cast<int>(text.size());
    else
        column = static_cast<int>(text.size() - lastBreak - 1);
    return out;
}

std::string ProgressColumn::CloseOpenLine() {
    if (column == 0)
        return std::string();
    column = 0;
    return "\n";
}

std::size_t LineWindow::Append(const std::string& utf8) {
    for (const char c : utf8) {
        // Continuation bytes of a UTF-8 sequence are not characters of their own.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80)
            continue;
        // The break counts as a character of its line, so removing whole lines takes their breaks
        // too.
        ++openLength;
        if (c == '\n') {
            lineLengths.push_back(openLength);
            openLength = 0;
        }
    }
    // With keep 3 and slack 2, nothing leaves until five lines are held; then the two oldest go
    // and their lengths are summed.
    if (lineLengths.size() < keep + slack)
        return 0;
    std::size_t removed = 0;
    while (lineLengths.size() > keep) {
        removed += lineLengths.front();
        lineLengths.pop_front();
        ++dropped;
    }
    return removed;
}

void LineWindow::Clear() {
    lineLengths.clear();
    openLength = 0;
    dropped = 0;
}

} // namespace varnel
