// Runs a built program as a user's shell would, for the tests of the
// programs themselves: the exit status and what it printed.
#pragma once

#include "scratch_dir.h"

#include <string>
#include <sys/types.h>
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

// Waits up to `timeoutMs` for the child `pid` to end and reaps it: its exit
// status (128 + n for a signal n), or -1 while it is still running.
int ReapChild(pid_t pid, int timeoutMs);

// A command run with sh in the background, for tests that act on a program
// while it runs (a signal half-way through). Its standard input is empty and
// both outputs are captured, as RunShell's are. Start the program with
// `exec` so that a signal reaches it rather than the shell.
class ShellJob {
public:
    explicit ShellJob(const std::string& command);
    // Kills a program still running and waits for it.
    ~ShellJob();
    ShellJob(const ShellJob&) = delete;
    ShellJob& operator=(const ShellJob&) = delete;

    bool Signal(int signal);
    // The exit status once it has ended (128 + n for a signal n); -1 while
    // it is still running after `timeoutMs`.
    int Wait(int timeoutMs);
    // What it printed so far.
    std::string Out() const { return captures.Read("out"); }
    std::string Err() const { return captures.Read("err"); }

private:
    ScratchDir captures;
    pid_t pid = -1;
    int status = -1;
};

// Width and height from a PNG's header chunk; {0, 0} when `bytes` is no PNG.
std::pair<int, int> PngSize(const std::string& bytes);

} // namespace varnel::test
