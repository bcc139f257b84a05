// The options of the `varnel-sim` program, read with CLI11. Numbers go
// through the same parser as the operator's commands (number_text.h).
#pragma once

#include "common/result.h"
#include "varnel_simulator.h"

#include <string>
#include <vector>

namespace varnel {

class SimCommandLine {
public:
    enum class Action { Run, ShowHelp, ShowVersion };
    // Reads the arguments after the program name into `options`. A failure
    // names the option and what it takes; the program then exits with 2.
    static ResultOf<Action> Parse(const std::vector<std::string>& args, SimulatorOptions* options);
    static std::string Help();
    // "varnel-sim <version>".
    static std::string Version();
};

} // namespace varnel
