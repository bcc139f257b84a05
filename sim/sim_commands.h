// The operator's command language of the simulator: one command a line on
// its standard input ("volume -12.5", "hangup 2", "status"). One table names
// every command with its arguments, its help line and what it does, so the
// help can never miss a command.
#pragma once

#include "common/result.h"

#include <string>

namespace varnel {

class VarnelSimulator;

struct CommandReply {
    std::string text; // for the operator, possibly several lines
    bool quit = false;
};

class SimCommands {
public:
    explicit SimCommands(VarnelSimulator& sim) : sim(sim) {}

    // Carries out one line. A failure's message says what is wrong with it.
    ResultOf<CommandReply> Execute(const std::string& line);
    // Whether Execute would take the line, without carrying it out.
    static Result Check(const std::string& line);
    static std::string Help();

private:
    VarnelSimulator& sim;
};

} // namespace varnel
