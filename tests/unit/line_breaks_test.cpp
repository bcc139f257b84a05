// Lines for labels the windows wrap themselves, in English and in Japanese,
// measured here one unit a character so every row can be read off.
#include "common/line_breaks.h"

#include <gtest/gtest.h>

#include <string>

using namespace varnel;

namespace {

// Counts characters, not UTF-8 bytes, so a kana is one unit wide like a Latin letter.
int Characters(const wxString& s) {
    return static_cast<int>(s.length());
}

std::string Broken(const char* utf8, int width) {
    return BreakIntoLines(wxString::FromUTF8(utf8), width, Characters).utf8_string();
}

} // namespace

TEST(LineBreaks, EnglishAtBlanksJapaneseBetweenCharacters) {
    struct Case {
        const char* what;
        const char* text;
        int width;
        const char* expected;
    };
    // At width 11 the row could end in た, but the 。 after it would then start a line, so た moves
    // down with it and the first row holds 10. At width 8, "Backed up" needs 9 and is broken,
    // while "/tmp/a b" is exactly 8 and stays whole.
    const Case cases[] = {
        {"fits", "Opens the port.", 20, "Opens the port."},
        {"at the last blank that fits", "Opens the port now.", 10, "Opens the\nport now."},
        {"a word wider than the line stands alone", "Reading /dev/serial/by-id/usb-x now", 10,
         "Reading\n/dev/serial/by-id/usb-x\nnow"},
        {"line ends kept", "Backed up to\n/tmp/a b", 8, "Backed\nup to\n/tmp/a b"},
        {"Japanese between any two characters", "通信ポートをオープンします。", 6,
         "通信ポートを\nオープンしま\nす。"},
        {"closing punctuation never starts a line", "ファイルを確認しました。消去", 11,
         "ファイルを確認しまし\nた。消去"},
        {"mixed, at a blank or beside a kanji", "FPGA の更新中です", 7, "FPGA の更\n新中です"},
        {"empty", "", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Broken(c.text, c.width), c.expected);
    }
}
