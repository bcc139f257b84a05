/*
 * Holds the credit texts and the arithmetic that scrolls them upwards through a framed panel; it
 * draws nothing itself. The line functions give each row's text and horizontal place in the roll,
 * and RollWindow picks the strip of the roll to copy for a scroll position. A leading space in a
 * line selects its layout and is not shown.
 */
#include "app/credit_roll.h"

#include "app/app_version.h"

#include <algorithm>

namespace varnel {

// The release line is joined from literals at compile time, which needs the macro; kVersion is a
// pointer.
const char* const kCreditHeader[kCreditHeaderLines] = {
    "Varnel Control",
    "Release " VARNEL_VERSION,
    "(C) 2026 the Varnel Control developers",
};

// What the program is built on, each with its licence's short name.
const char* const kCreditRollLines[] = {
    "Varnel Control",
    "is built on free software",
    " ",
    "wxWidgets",
    " wxWindows Library Licence",
    " ",
    "GTK",
    " LGPL-2.1+",
    " ",
    "CLI11",
    " BSD-3-Clause",
    " ",
    "GoogleTest",
    " BSD-3-Clause",
    " ",
    "Google Benchmark",
    " Apache-2.0",
    " ",
    "libjpeg-turbo",
    " IJG / BSD-3-Clause",
    " ",
    "libpng",
    " libpng licence",
    " ",
    "zlib",
    " zlib licence",
    " ",
    "IPA Gothic font",
    " (fonts-ipafont-gothic)",
    " IPA Font License",
    " ",
    "DejaVu fonts",
    " Bitstream Vera licence",
    " ",
    "With thanks",
    " to the people behind them",
    "",
};

// The list must end with an empty string, which is counted too: {"A", " ", ""} gives 3. A " " line
// is only a gap.
int CountRollLines(const char* const* lines) {
    int count = 0;
    while (lines[count][0] != '\0')
        ++count;
    return count + 1;
}

bool IsNameLine(const std::string& line) {
    return !line.empty() && line[0] == ' ';
}

std::string RollLineText(const std::string& line) {
    if (!IsNameLine(line))
        return line;
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

int RollLineOffset(const std::string& line) {
    if (IsNameLine(line))
        return 0;
    // Converted before negating, as size() is unsigned. "wxWidgets", 9 bytes, gives -3.
    return -static_cast<int>(line.size() / 3);
}

int RollLineX(int rollWidth, int textWidth, int offset) {
    // A text wider than the roll starts at 0, so its beginning stays visible.
    return std::max(0, (rollWidth - textWidth) / 2 + offset);
}

int CreditWrapLimit(int lineHeight, int lineCount, int clientHeight) {
    return lineHeight * lineCount + clientHeight;
}

RollCopy RollWindow(int position, int panelWidth, int panelHeight, int rollWidth, int rollHeight) {
    RollCopy copy;
    int sourceY = position - panelHeight + kCreditSeparatorY;
    int destY = kCreditSeparatorY + 1;
    // The roll's top is still below the separator, so the copy starts lower by the shortfall:
    // height 100 and position 30 give destY 71.
    if (sourceY < 0) {
        destY -= sourceY;
        sourceY = 1;
    }
    copy.sourceY = sourceY;
    copy.destY = destY;
    // The panel's frame runs along row H-1 and columns 0 and W-1; the roll
    // stays inside it and never reads past its own last row.
    const int height = std::min(panelHeight - 1 - destY, rollHeight - sourceY);
    const int width = std::min(panelWidth - 2, rollWidth - 1);
    // Either size can come out negative, for instance before the roll has entered the panel.
    copy.height = std::max(0, height);
    copy.width = std::max(0, width);
    copy.visible = copy.height > 0 && copy.width > 0;
    return copy;
}

} // namespace varnel
