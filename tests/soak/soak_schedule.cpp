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
    {0, "knob on"},       {0, "meter-rate 20"},      {60, "drop-every 9"},
    {90, "drop-every 0"}, {100, "corrupt-every 25"}, {130, "corrupt-every 0"},
    {140, "silent on"},   {143, "silent off"},       {160, "hangup"},
    {165, "return"},      {190, "meter-rate 200"},   {220, "meter-rate 20"},
};
constexpr double kLongCycleSeconds = 300;

// Compressed, with room at the start for a download and its verify in
// normal traffic (some 20 s at the short run's line rate on a busy machine),
// and for the link to come back after the silence before the download the
// unplug cuts.
const CycleStep kShortCycle[] = {
    {0, "knob on"},       {0, "meter-rate 20"},     {36, "drop-every 9"},
    {39, "drop-every 0"}, {39, "corrupt-every 25"}, {42, "corrupt-every 0"},
    {42, "silent on"},    {45, "silent off"},       {50, "hangup"},
    {52, "return"},       {54, "meter-rate 200"},   {59, "meter-rate 20"},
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
                                       {155, "hangup", true},
                                       {65, "drop-every", false},
                                       {105, "corrupt-every", false}};
// A short run starts two a cycle: one in normal traffic, one the hang-up cuts.
const DownloadSlot kShortDownloads[] = {{1, "normal", false}, {47, "hangup", true}};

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
