// What a soak run does when: the simulator's fault schedule (written as its
// --script) and the configuration downloads the run starts, for a run of any
// length. A long run repeats a five-minute cycle; a short one a compressed
// one-minute cycle of the same faults.
#pragma once

#include <string>
#include <vector>

namespace varnel::soak {

struct ScheduleStep {
    double at; // seconds from the start
    std::string command;
};

struct PlannedDownload {
    double at;
    std::string during;          // the phase it is started in: "normal", "drop-every", ...
    bool hangupExpected = false; // a hang-up comes before it can end
};

struct Schedule {
    double cycleSeconds = 0;
    std::vector<ScheduleStep> steps; // for the whole run, in order
    std::vector<PlannedDownload> downloads;
    std::string ScriptText() const; // the simulator's --script
};

// The steps of `runSeconds`; after them every fault is off and the meter
// sends 20 frames a second, so what follows measures a quiet link.
Schedule MakeSchedule(double runSeconds, bool shortCycle);

} // namespace varnel::soak
