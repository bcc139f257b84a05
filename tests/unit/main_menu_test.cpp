#include "app/main_menu.h"

#include <gtest/gtest.h>

using namespace varnel;

// The keyboard's stops skip the separators: an entry after one is found
// where Home and Down reach it.
TEST(MainMenu, KeyStopsCountEntriesNotSeparators) {
    struct Case {
        const char* label;
        int stop;
    };
    const Case cases[] = {
        {"Meter Panel", 0},  {"Credit Height", 7},  {"PC Setting", 8}, {"Amp Configuration", 10},
        {"CommHistory", 16}, {"SetGain +40dB", 21}, {"Close", 24},     {"No Such Entry", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(main_menu::KeyStopOf(c.label), c.stop);
    }
}
