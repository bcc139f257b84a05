// Runs the built `varnel-sim` program as a child process for tests and
// benchmarks: its device end behind a link in a private directory, its frame
// log next to it, its standard input under the test's control, its standard
// output and error kept apart.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace varnel::test {

class SimProcess {
public:
    SimProcess();
    // Ends the program (SIGTERM, then SIGKILL if it does not go) and removes
    // the private directory.
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    static std::string BinaryPath();

    // Starts the program with `args`. Unless they name their own, a --link
    // and a --log in the private directory are added. Waits until the link
    // exists (unless `waitForLink` is false, e.g. for a run expected to fail).
    bool Start(const std::vector<std::string>& args, std::string* error = nullptr,
               bool waitForLink = true);

    const std::string& Directory() const { return directory; }
    // A path inside the private directory, for output files.
    std::string PathFor(const std::string& name) const { return directory + "/" + name; }
    const std::string& LinkPath() const { return linkPath; }
    const std::string& LogPath() const { return logPath; }
    pid_t Pid() const { return pid; }

    // Waits until the link exists and points at a device end (or is gone).
    bool WaitForLink(int timeoutMs) const;
    bool WaitForLinkGone(int timeoutMs) const;
    // Where the link points now; empty when there is none.
    std::string LinkTarget() const;

    // One command line on the program's standard input. The program reads
    // it when it gets to it: a test that needs it in force before the next
    // frame uses Apply.
    bool Command(const std::string& line);
    // A command, then "status", waiting until the status printed after it
    // shows `shows` ("short-reads off"): the command is then in force.
    bool Apply(const std::string& line, const std::string& shows, int timeoutMs = 3000);
    // Writes a marker frame on the PC's end of the line through a descriptor
    // of the test's own. The simulator reads it after every byte the program
    // wrote before this call, logs it among them and answers nothing; what
    // comes back is its text in the log ("05 7F 5A 00 01"), unique to the call.
    std::string WriteMarker();
    static bool IsMarker(const std::string& frameText);
    bool Signal(int signal);
    // The exit status once the program has ended (128 + n for a signal n);
    // -1 when it is still running after `timeoutMs`.
    int WaitExit(int timeoutMs);
    bool Running();

    // What it printed so far on its standard output, and on its standard error.
    std::string Output() const;
    std::string Errors() const;
    bool WaitOutput(const std::string& text, int timeoutMs) const;
    bool WaitErrors(const std::string& text, int timeoutMs) const;
    // The frame log, one entry per line.
    std::vector<std::string> LogLines() const;
    // Waits until a file exists (written whole by the program).
    bool WaitFile(const std::string& path, int timeoutMs) const;

private:
    std::string directory;
    std::string linkPath;
    std::string logPath;
    std::string outputPath;
    std::string errorsPath;
    pid_t pid = -1;
    int input = -1;
    int exitStatus = -1;
    uint16_t markers = 0;
};

} // namespace varnel::test
