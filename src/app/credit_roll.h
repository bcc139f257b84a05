// The texts of the credit roll and the arithmetic that places them, kept apart
// from the drawing so the layout rules can be checked without a display.
//
// The roll is a list of lines: a line beginning with a space is a name (a lone
// space is a blank line), any other line is a role heading. An empty string
// ends the list.
#pragma once

#include <string>

namespace varnel {

constexpr int kCreditHeaderLines = 3;
// Title, release, rights.
extern const char* const kCreditHeader[kCreditHeaderLines];
// Ends with "".
extern const char* const kCreditRollLines[];

// Entries up to and including the terminating empty string.
int CountRollLines(const char* const* lines);

bool IsNameLine(const std::string& line);
// A name line without its leading spaces; a heading unchanged.
std::string RollLineText(const std::string& line);
// Headings sit a little left of centre, by a third of their length in pixels,
// so a bold heading looks centred over the normal-weight names below it.
int RollLineOffset(const std::string& line);
// Left edge of a line `textWidth` wide in a roll `rollWidth` wide; never below 0.
int RollLineX(int rollWidth, int textWidth, int offset);

// Scroll position after which the roll starts again from the bottom.
int CreditWrapLimit(int lineHeight, int lineCount, int clientHeight);

// The top of the scrolling area, just below the separator at y = 55.
constexpr int kCreditSeparatorY = 55;

// Which part of the prepared roll shows below the separator at a scroll
// position: copy `height` rows from `sourceY` of the roll to `destY` of the
// panel, `width` columns from x = 1. The copy is clipped to both the roll and
// the panel; `visible` is false when nothing of the roll is on screen.
struct RollCopy {
    bool visible = false;
    int sourceY = 0;
    int destY = 0;
    int width = 0;
    int height = 0;
};
RollCopy RollWindow(int position, int panelWidth, int panelHeight, int rollWidth, int rollHeight);

} // namespace varnel
