#include "app/credit_roll.h"

#include <algorithm>

namespace varnel {

const char* const kCreditHeader[kCreditHeaderLines] = {
    "Varnel Control",
    "Release 0.1.0",
    "(C) 2026 The Varnel project",
};

const char* const kCreditRollLines[] = {
    "Bench Notes, Winter Issue",
    "The Varnel Amplifier Project",
    " ",
    "Producer",
    " Halvard Quist",
    " ",
    "Director",
    " Maren Osterlo",
    " ",
    "Hardware Design",
    " Tobiah Renwick",
    " Ilse Varga",
    " ",
    "FPGA Design",
    " Corwin Ashdale",
    " ",
    "Software",
    " Petra Lindqvist",
    " Emeric Dufay",
    " ",
    "Display Artwork",
    " Sunniva Hallan",
    " ",
    "Testing",
    " Jorun Bekk",
    " Amadeo Crisp",
    " ",
    "Special Thanks",
    " Everyone at the workbench",
    " ",
    "Supporters",
    " The early listeners",
    " and you",
    "",
};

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
    return -static_cast<int>(line.size() / 3);
}

int RollLineX(int rollWidth, int textWidth, int offset) {
    return std::max(0, (rollWidth - textWidth) / 2 + offset);
}

int CreditWrapLimit(int lineHeight, int lineCount, int clientHeight) {
    return lineHeight * lineCount + clientHeight;
}

RollCopy RollWindow(int position, int panelWidth, int panelHeight, int rollWidth, int rollHeight) {
    RollCopy copy;
    int sourceY = position - panelHeight + kCreditSeparatorY;
    int destY = kCreditSeparatorY + 1;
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
    copy.height = std::max(0, height);
    copy.width = std::max(0, width);
    copy.visible = copy.height > 0 && copy.width > 0;
    return copy;
}

} // namespace varnel
