// Runs a built program as a user's shell would, for the tests of the
// programs themselves: the exit status and what it printed.
#pragma once

#include <string>
#include <utility>

namespace varnel::test {

struct ShellRun {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// `text` as one word for sh, whatever it holds.
std::string ShellQuote(const std::string& text);

// Runs `command` with sh, its standard input empty, and captures both outputs.
ShellRun RunShell(const std::string& command);

// Width and height from a PNG's header chunk; {0, 0} when `bytes` is no PNG.
std::pair<int, int> PngSize(const std::string& bytes);

} // namespace varnel::test
