/*
 * Turns the text of a timed script into checked steps and plays them back one at a time. Parsing
 * stops at the first bad line, so a caller gets either a whole script or one message. The player
 * keeps only a step index and a pass count: the due time is worked out from these when asked for,
 * and taking a step moves them on.
 */
#include "sim_script.h"

#include "common/file_io.h"
#include "number_text.h"
#include "sim_commands.h"

#include <sstream>

namespace varnel {

namespace {

constexpr double kLongestScript = 1e6; // seconds, as the simulator's other times
constexpr std::size_t kLargestScript = 1 << 20;

std::string Trimmed(const std::string& text) {
    // getline strips only the line feed, so '\r' is trimmed here for scripts with CRLF endings.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

ResultOf<SimScript> ParseSimScript(const std::string& text, const std::string& fileName) {
    SimScript script;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    double last = 0;
    auto refuse = [&](const std::string& why) {
        return ResultOf<SimScript>::Failure(fileName + ":" + std::to_string(lineNumber) + ": " +
                                            why);
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = Trimmed(raw);
        if (line.empty() || line[0] == '#')
            continue;
        // loopAfter stays -1 until a loop line is accepted. Blank lines and '#' lines may still
        // follow it, as they are skipped above.
        if (script.loopAfter >= 0)
            return refuse("nothing may follow loop");
        const auto gap = line.find_first_of(" \t");
        const std::string timeText = line.substr(0, gap);
        const std::string command =
            gap == std::string::npos ? std::string() : Trimmed(line.substr(gap));
        const ResultOf<double> at =
            ParseDecimal("the time", timeText, 0, kLongestScript, "a time in seconds");
        if (!at)
            return refuse(at.Message() + " (a line is \"<seconds> <command>\")");
        // Equal times pass, and such steps keep their order in the file. The loop line goes
        // through this check too, so a pass cannot end before its last step.
        if (*at < last)
            return refuse("the time " + timeText +
                          " is before the line above's; the lines go "
                          "in the order they run");
        last = *at;
        if (command.empty())
            return refuse("no command after the time");
        if (command == "loop") {
            if (script.steps.empty())
                return refuse("loop with nothing before it to repeat");
            // A pass of length 0 would make every pass start at the same moment.
            if (*at <= 0)
                return refuse("loop needs a time after 0, the length of one pass");
            script.loopAfter = *at;
            continue;
        }
        if (const Result checked = SimCommands::Check(command); !checked)
            return refuse(checked.Message());
        script.steps.push_back({*at, command, lineNumber});
    }
    if (script.steps.empty())
        return ResultOf<SimScript>::Failure(fileName + ": no command in the script");
    return script;
}

ResultOf<SimScript> ReadSimScript(const std::string& path) {
    const ResultOf<std::vector<uint8_t>> bytes = ReadWholeFile(path, kLargestScript);
    if (!bytes)
        return ResultOf<SimScript>::Failure(bytes.Message());
    return ParseSimScript(std::string(bytes->begin(), bytes->end()), path);
}

std::optional<double> SimScriptPlayer::NextDueAt() const {
    if (next >= script.steps.size())
        return std::nullopt;
    // With a loop at 60, the step at 20 is due at 20, 80 and 140 for passes 0, 1 and 2.
    const double passStart = script.loopAfter >= 0 ? pass * script.loopAfter : 0;
    return passStart + script.steps[next].at;
}

const SimScript::Step& SimScriptPlayer::Take() {
    const SimScript::Step& step = script.steps[next++];
    // Wrapping here keeps next below the step count, so a looping script never runs out. The
    // returned reference stays good, as the steps themselves are not touched.
    if (next == script.steps.size() && script.loopAfter >= 0) {
        next = 0;
        ++pass;
    }
    return step;
}

} // namespace varnel
