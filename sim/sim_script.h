// A timed script of the operator's commands, so a fault schedule can be
// replayed exactly: one "<seconds> <command>" a line, the seconds counted
// from the simulator's start. A last line "<seconds> loop" starts the script
// over at that time, for as long as the simulator runs. Blank lines and
// lines starting with '#' are skipped.
//
//     0    knob on
//     20   drop-every 7
//     40   drop-every 0
//     45   hangup 2
//     60   loop
#pragma once

#include "common/result.h"

#include <optional>
#include <string>
#include <vector>

namespace varnel {

struct SimScript {
    struct Step {
        double at = 0; // seconds from the start of a pass
        std::string command;
        int line = 0; // in the file, for messages
    };
    std::vector<Step> steps;
    double loopAfter = -1; // length of a pass when the script loops; -1: it does not
};

// Every line is checked before anything runs: a refusal names the file, the
// line and what is wrong with it.
ResultOf<SimScript> ParseSimScript(const std::string& text, const std::string& fileName);
ResultOf<SimScript> ReadSimScript(const std::string& path);

// Hands out the steps in order, each with the time it is due, pass after
// pass when the script loops.
class SimScriptPlayer {
public:
    explicit SimScriptPlayer(SimScript script) : script(std::move(script)) {}

    // Seconds from the start at which the next step is due; none when the
    // script has run out.
    std::optional<double> NextDueAt() const;
    // The next step, and moves past it. Only after NextDueAt gave a time.
    const SimScript::Step& Take();
    int Pass() const { return pass; }

private:
    SimScript script;
    std::size_t next = 0;
    int pass = 0;
};

} // namespace varnel
