// The soak run's view of the programs it runs: starting them with their
// output kept in files, what /proc says of their resources, and the lines
// their files grow by, each with the moment it was seen.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace varnel::soak {

using Clock = std::chrono::steady_clock;

class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts `args` (args[0] the program) with `environment` added to ours;
    // standard output and error go to `outputFile`; with `withInput`, its
    // standard input is a pipe Send writes to. It runs in `folder`.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
               const std::string& outputFile, bool withInput, std::string* error,
               const std::string& folder);
    bool Send(const std::string& line);
    bool Running();
    // Its exit status (128 + n for a signal n), or -1 while it still runs
    // after `timeoutMs`.
    int WaitExit(int timeoutMs);
    void Stop(); // SIGTERM, then SIGKILL after five seconds
    pid_t Pid() const { return pid; }

private:
    pid_t pid = -1;
    int input = -1;
    int status = -1;
};

struct Resources {
    bool ok = false;
    long rssKb = 0;
    int descriptors = 0;
    int threads = 0;
    double cpuSeconds = 0; // user + system
};
Resources Sample(pid_t pid);

struct SeenLine {
    Clock::time_point at;
    std::string text;
};

// Follows a file that another program appends to.
class LineFollower {
public:
    explicit LineFollower(std::string path) : path(std::move(path)) {}
    // The complete lines added since the last call.
    std::vector<SeenLine> Poll();
    long long Bytes() const { return offset; }
    long long Lines() const { return lines; }

private:
    std::string path;
    long long offset = 0;
    long long lines = 0;
    std::string partial;
};

} // namespace varnel::soak
