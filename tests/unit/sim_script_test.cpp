/*
 * Checks scripts of timed commands, written one per line as a time in seconds and a command.
 * ParseSimScript either yields the steps or refuses the text with a reason, and SimScriptPlayer
 * then hands the steps out in turn. No test waits for a step: they compare the due times the
 * player reports.
 */
#include "sim_script.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace varnel;

namespace {

// (due time, command) of the first `count` steps the player hands out.
std::vector<std::pair<double, std::string>> Played(const SimScript& script, int count) {
    // The due time is read before Take, which moves the player on to the next step. The count is
    // needed because a looping script never runs out; one without a loop ends earlier, with an
    // empty due time.
    SimScriptPlayer player(script);
    std::vector<std::pair<double, std::string>> out;
    for (int i = 0; i < count; ++i) {
        const auto due = player.NextDueAt();
        if (!due)
            break;
        out.emplace_back(*due, player.Take().command);
    }
    return out;
}

} // namespace

// The loop time is the length of a pass: 2.5 comes back as 12.5, and the third pass starts at 20.
// The loop line itself is not handed out, and steps with equal times keep their order.
TEST(SimScript, LoopingScriptRepeatsItsPassesAtTheLoopTime) {
    const auto script = ParseSimScript("# faults\n"
                                       "0 knob on\n"
                                       "\n"
                                       "  2.5\tdrop-every 7  \n"
                                       "2.5 hangup 1\n"
                                       "10 loop\n",
                                       "s.txt");
    ASSERT_TRUE(script) << script.Message();
    EXPECT_EQ(script->steps[1].line, 4);
    const std::vector<std::pair<double, std::string>> expected = {
        {0, "knob on"},         {2.5, "drop-every 7"}, {2.5, "hangup 1"}, {10, "knob on"},
        {12.5, "drop-every 7"}, {12.5, "hangup 1"},    {20, "knob on"}};
    EXPECT_EQ(Played(*script, 7), expected);
}

TEST(SimScript, ScriptWithoutLoopRunsOnce) {
    const auto script = ParseSimScript("1 silent on\n4 silent off\n", "s.txt");
    ASSERT_TRUE(script) << script.Message();
    const std::vector<std::pair<double, std::string>> expected = {{1, "silent on"},
                                                                  {4, "silent off"}};
    // Ten steps are asked for, but the player runs dry after two.
    EXPECT_EQ(Played(*script, 10), expected);
}

TEST(SimScript, RefusalNamesTheFileLineAndFault) {
    // Commands are checked while the script is parsed, so a bad one is refused before a single
    // step is played.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"0 knob on\n1 frob\n", "s.txt:2: unknown command frob"},
        {"0 drop-every lots\n", "s.txt:1: drop-every takes a whole number"},
        {"soon hangup\n", "s.txt:1: the time takes a time in seconds"},
        {"-1 hangup\n", "s.txt:1: the time takes"},
        {"5 hangup\n3 return\n", "s.txt:2: the time 3 is before the line above's"},
        {"4\n", "s.txt:1: no command after the time"},
        {"3 loop\n", "s.txt:1: loop with nothing before it"},
        {"0 knob on\n0 loop\n", "s.txt:2: loop needs a time after 0"},
        {"0 knob on\n5 loop\n6 return\n", "s.txt:3: nothing may follow loop"},
        {"# only a comment\n\n", "s.txt: no command in the script"},
        {"0 return now\n", "s.txt:1: too many arguments for return"},
    };
    for (const auto& c : cases) {
        const auto script = ParseSimScript(c.text, "s.txt");
        ASSERT_FALSE(script) << c.text;
        EXPECT_NE(script.Message().find(c.message), std::string::npos)
            << c.text << " gave: " << script.Message();
    }
}

TEST(SimScript, MissingFileIsRefusedByName) {
    const auto script = ReadSimScript("/nonexistent/faults.txt");
    ASSERT_FALSE(script);
    EXPECT_NE(script.Message().find("/nonexistent/faults.txt"), std::string::npos);
}
