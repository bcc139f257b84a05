/*
 * Starts child processes, watches for their exit, reads their use of the system from /proc and
 * follows the files they write. A child's pid and the write end of its input pipe are held from a
 * successful start until its exit is collected or it is stopped. Checking whether a child runs,
 * waiting for it and stopping it go through one polling wait, which remembers the status. Sampling
 * keeps no state, while following a file carries its offset and an unfinished last line from one
 * call to the next.
 */
#include "soak_process.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace varnel::soak {

Child::~Child() {
    Stop();
}

bool Child::Start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                  const std::string& outputFile, bool withInput, std::string* error,
                  const std::string& folder) {
    int pipeEnds[2] = {-1, -1};
    // Both ends close on exec, so no other child inherits them; the copy dup2 makes at descriptor
    // 0 stays open in this one.
    if (withInput && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The actions run in the order added: descriptor 1 must be the output file before 2 copies it,
    // and the folder changes last, so a relative `outputFile` is taken from our folder.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> envText;
    // Names are compared with their "=", so "HOME=/x" replaces our HOME but leaves HOMEPAGE alone.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& mine : environment)
            if (entry.compare(0, entry.find('=') + 1, mine, 0, mine.find('=') + 1) == 0)
                replaced = true;
        if (!replaced)
            envText.push_back(entry);
    }
    envText.insert(envText.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    // These pointers reach into the strings of `envText`, which must not change until the spawn.
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = args;
    std::vector<char*> argv;
    for (std::string& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the read end closed, the child alone holds it, and closing `input` later
    // gives it end of file.
    if (withInput)
        close(pipeEnds[0]);
    // posix_spawn returns the error number itself instead of setting errno.
    if (spawned != 0) {
        pid = -1;
        if (withInput)
            close(pipeEnds[1]);
        *error = args[0] + ": " + std::strerror(spawned);
        return false;
    }
    input = withInput ? pipeEnds[1] : -1;
    return true;
}

bool Child::Send(const std::string& line) {
    if (input < 0)
        return false;
    const std::string text = line + "\n";
    return write(input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool Child::Running() {
    // This also collects a child that has ended, after which Pid() gives -1 and WaitExit the kept
    // status.
    return WaitExit(0) < 0;
}

int Child::WaitExit(int timeoutMs) {
    if (pid < 0)
        return status;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            // A child ended by SIGKILL (9) gives 128 + 9 = 137.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            // Once collected, the number may go to another process, so Stop must not signal it.
            pid = -1;
            return status;
        }
        // Tested after waitpid, so a timeout of 0 still looks once.
        if (Clock::now() >= until)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Child::Stop() {
    if (input >= 0) {
        close(input);
        input = -1;
    }
    if (pid < 0)
        return;
    kill(pid, SIGTERM);
    if (WaitExit(5000) < 0) {
        // SIGKILL cannot be caught; the second wait collects the child. Stop, and so the
        // destructor, can take about ten seconds.
        kill(pid, SIGKILL);
        WaitExit(5000);
    }
}

Resources Sample(pid_t pid) {
    Resources r;
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream status(base + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // "VmRSS:    5120 kB" gives 5120, as atol skips the blanks and stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0)
            r.rssKb = std::atol(line.c_str() + 6);
        else if (line.rfind("Threads:", 0) == 0)
            r.threads = std::atoi(line.c_str() + 8);
    }
    std::ifstream stat(base + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // Fields after the command's closing bracket: state is field 3, utime 14, stime 15.
    const std::size_t close = text.rfind(')');
    // The last bracket is the one sought, since a command name may hold brackets itself.
    if (close != std::string::npos) {
        // Skipping ") " puts the state first, hence the count from 3. Times are in clock ticks:
        // 150 + 50 at 100 a second make 2.0 s.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15)
                stime = std::stoull(field);
        }
        r.cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    if (DIR* d = opendir((base + "/fd").c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++r.descriptors;
        closedir(d);
        // A process that is gone, or a zombie without memory, leaves `ok` false.
        r.ok = r.rssKb > 0;
    }
    return r;
}

std::vector<SeenLine> LineFollower::Poll() {
    std::vector<SeenLine> out;
    // Opened anew at each call, so polling may begin before the file exists; `offset` then stays
    // where it was.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            offset += static_cast<long long>(n);
            partial.append(buffer, n);
        }
    }
    std::fclose(f);
    // Lines read in one call share this moment: it tells when they were seen, not written.
    const Clock::time_point now = Clock::now();
    std::size_t start = 0;
    for (std::size_t nl; (nl = partial.find('\n', start)) != std::string::npos; start = nl + 1) {
        out.push_back({now, partial.substr(start, nl - start)});
        ++lines;
    }
    // The unfinished tail waits for its newline: "ab\ncd" gives "ab" and keeps "cd", and a later
    // "e\n" completes "cde".
    partial.erase(0, start);
    return out;
}

} // namespace varnel::soak
