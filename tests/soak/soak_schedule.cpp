#include "soak_schedule.h"

#include <cstdio>

namespace varnel::soak {

namespace {

struct CycleStep {
    double at;
    const char* command;
};

// One cycle: normal traffic with the knob turning, then lost answers,
// damaged frames, three seconds of silence, an unplug and return, and a
// burst of 200 meter frames a second.
const CycleStep kLongCycle[] = {
    {0, "knob on"},       {0, "meter-rate 20"},     {40, "drop-every 9"},
    {70, "drop-every 0"}, {80, "corrupt-every 25"}, {110, "corrupt-every 0"},
    {120, "silent on"},   {123, "silent off"},      {140, "hangup"},
    {145, "return"},      {170, "meter-rate 200"},  {200, "meter-rate 20"},
};
constexpr double kLongCycleSeconds = 300;

// Compressed, with room at the start for a download in normal traffic.
const CycleStep kShortCycle[] = {
    {0, "knob on"},       {0, "meter-rate 20"},     {18, "drop-every 9"},
    {22, "drop-every 0"}, {22, "corrupt-every 25"}, {26, "corrupt-every 0"},
    {27, "silent on"},    {30, "silent off"},       {36, "hangup"},
    {38, "return"},       {44, "meter-rate 200"},   {50, "meter-rate 20"},
};
constexpr double kShortCycleSeconds = 60;

struct DownloadSlot {
    double at; // in the cycle
    const char* during;
    bool hangupExpected;
};

// A long run starts one download every other cycle (every ten minutes),
// each in the next of these places; the second is cut by the hang-up.
const DownloadSlot kLongDownloads[] = {{10, "normal", false},
                                       {135, "hangup", true},
                                       {45, "drop-every", false},
                                       {85, "corrupt-every", false}};
// A short run starts two a cycle: one in normal traffic, one the hang-up cuts.
const DownloadSlot kShortDownloads[] = {{1, "normal", false}, {31, "hangup", true}};

} // namespace

Schedule MakeSchedule(double runSeconds, bool shortCycle) {
    Schedule s;
    s.cycleSeconds = shortCycle ? kShortCycleSeconds : kLongCycleSeconds;
    const CycleStep* first = shortCycle ? std::begin(kShortCycle) : std::begin(kLongCycle);
    const CycleStep* last = shortCycle ? std::end(kShortCycle) : std::end(kLongCycle);
    for (int cycle = 0; cycle * s.cycleSeconds < runSeconds; ++cycle) {
        const double start = cycle * s.cycleSeconds;
        for (const CycleStep* step = first; step != last; ++step)
            if (start + step->at < runSeconds)
                s.steps.push_back({start + step->at, step->command});
        if (shortCycle) {
            for (const DownloadSlot& d : kShortDownloads)
                if (start + d.at < runSeconds)
                    s.downloads.push_back({start + d.at, d.during, d.hangupExpected});
        } else if (cycle % 2 == 0) {
            const DownloadSlot& d = kLongDownloads[(cycle / 2) % std::size(kLongDownloads)];
            if (start + d.at < runSeconds)
                s.downloads.push_back({start + d.at, d.during, d.hangupExpected});
        }
    }
    // Whatever the run was cut in, the link ends quiet and plugged in.
    bool unplugged = false;
    for (const ScheduleStep& step : s.steps)
        unplugged = step.command == "hangup" || (unplugged && step.command != "return");
    if (unplugged)
        s.steps.push_back({runSeconds, "return"});
    for (const char* quiet : {"silent off", "drop-every 0", "corrupt-every 0", "meter-rate 20"})
        s.steps.push_back({runSeconds, quiet});
    return s;
}

std::string Schedule::ScriptText() const {
    std::string text = "# The soak run's fault schedule.\n";
    for (const ScheduleStep& step : steps) {
        char at[32];
        std::snprintf(at, sizeof at, "%.1f", step.at);
        text += std::string(at) + " " + step.command + "\n";
    }
    return text;
}

} // namespace varnel::soak
