// The options of the `varnel-sim` program.
#pragma once

#include "varnel_simulator.h"

#include <string>
#include <vector>

namespace varnel {

class SimCommandLine {
public:
    enum class Outcome { Run, ShowHelp, Error };
    // Reads the arguments after the program name into `options`.
    static Outcome Parse(const std::vector<std::string>& args, SimulatorOptions* options,
                         std::string* error);
    static std::string Help();
};

} // namespace varnel
