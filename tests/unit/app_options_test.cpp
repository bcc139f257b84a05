#include "app/app_options.h"

#include <gtest/gtest.h>

using namespace varnel;

TEST(AppOptions, ParsesEachOptionAndRefusesNonsense) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool ok;
        std::string port;
        bool demo;
        double closeAfter;
    };
    const Case cases[] = {
        {"nothing opens no port", {}, true, "", false, 0},
        {"port", {"--port", "ttyUSB0"}, true, "ttyUSB0", false, 0},
        {"demo with close", {"--demo", "--close-after", "2.5"}, true, "", true, 2.5},
        {"port without a name", {"--port"}, false, "", false, 0},
        {"close-after not a number", {"--close-after", "soon"}, false, "", false, 0},
        {"negative time", {"--close-after", "-1"}, false, "", false, 0},
        {"unknown option", {"--fast"}, false, "", false, 0},
        {"demo and port together", {"--demo", "--port", "x"}, false, "x", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppOptions o = ParseAppOptions(c.args);
        EXPECT_EQ(o.error.empty(), c.ok) << o.error;
        if (c.ok) {
            EXPECT_EQ(o.port, c.port);
            EXPECT_EQ(o.demo, c.demo);
            EXPECT_DOUBLE_EQ(o.closeAfter, c.closeAfter);
        }
    }
}
