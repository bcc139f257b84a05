/*
 * Drives the simulator through what a child process offers its parent: a pipe to its standard
 * input, signals, and the files it writes. The constructor makes the private directory, which
 * Start needs before it can fill in paths, fork and put the pipe and two output files in place of
 * the child's standard streams. After that the waiting methods poll the link and those files,
 * reading them afresh each time. WaitExit alone collects the exit status and keeps it, so Running,
 * the destructor and the tests can ask in turn.
 */
#include "sim_process.h"

#include "common/hex.h"
#include "shell_run.h"
#include "wait_until.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnel::test {

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool HasOption(const std::vector<std::string>& args, const std::string& name) {
    for (const std::string& a : args)
        if (a == name || a.rfind(name + "=", 0) == 0)
            return true;
    return false;
}

// Takes the first match in either spelling: "--link=/tmp/a" yields "/tmp/a", while a "--link" that
// is the last argument has no value and yields an empty text.
std::string OptionValue(const std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size())
            return args[i + 1];
        if (args[i].rfind(name + "=", 0) == 0)
            return args[i].substr(name.size() + 1);
    }
    return {};
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    // Any other value would stop nftw's walk at this entry.
    return 0;
}

} // namespace

SimProcess::SimProcess() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array. If it fails,
    // `directory` stays empty and Start refuses to run.
    char pattern[] = "/tmp/varnel-sim-test-XXXXXX";
    if (mkdtemp(pattern))
        directory = pattern;
}

SimProcess::~SimProcess() {
    if (pid > 0 && Running()) {
        Signal(SIGTERM);
        if (WaitExit(5000) < 0) {
            ::kill(pid, SIGKILL);
            WaitExit(5000);
        }
    }
    if (input >= 0)
        ::close(input);
    // Depth first, a directory comes after its entries and is empty when removed; with FTW_PHYS
    // the link itself goes, not the device it points to.
    if (!directory.empty())
        nftw(directory.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

std::string SimProcess::BinaryPath() {
    return VARNEL_BINARY_DIR "/varnel-sim";
}

bool SimProcess::Start(const std::vector<std::string>& given, std::string* error,
                       bool waitForLink) {
    std::string ignored;
    if (!error)
        error = &ignored;
    if (directory.empty()) {
        *error = "no private directory";
        return false;
    }
    std::vector<std::string> args = given;
    if (HasOption(args, "--link")) {
        linkPath = OptionValue(args, "--link");
    } else {
        linkPath = PathFor("amp");
        args.insert(args.end(), {"--link", linkPath});
    }
    if (HasOption(args, "--log")) {
        logPath = OptionValue(args, "--log");
    } else {
        logPath = PathFor("amp.log");
        args.insert(args.end(), {"--log", logPath});
    }
    outputPath = PathFor("output.txt");
    errorsPath = PathFor("errors.txt");

    int pipeFds[2];
    // Close-on-exec keeps the write end out of the program, which would otherwise hold its own
    // standard input open and never see its end. dup2 clears the flag on descriptors 0, 1 and 2.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char*> argv;
    const std::string binary = BinaryPath();
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid = fork();
    if (pid == 0) {
        dup2(pipeFds[0], 0);
        dup2(out, 1);
        dup2(err, 2);
        // The test process may have blocked signals for its own threads.
        sigset_t none;
        // The mask survives execv, so a blocked SIGTERM would stay pending in the program.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(binary.c_str(), argv.data());
        // _exit skips the exit handlers and the buffered output copied from the test process.
        _exit(127);
    }
    ::close(pipeFds[0]);
    ::close(out);
    ::close(err);
    if (pid < 0) {
        ::close(pipeFds[1]);
        *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    input = pipeFds[1];
    // WaitExit returns a kept status first, so one from an earlier run must be cleared.
    exitStatus = -1;
    if (waitForLink && !WaitForLink(5000)) {
        *error = "varnel-sim did not create " + linkPath + "; it said: " + Output() + Errors();
        return false;
    }
    return true;
}

std::string SimProcess::LinkTarget() const {
    char buffer[4096];
    const ssize_t n = readlink(linkPath.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

bool SimProcess::WaitForLink(int timeoutMs) const {
    return WaitUntil(
        [&] {
            // stat follows the link, so one whose device is not there does not count.
            struct stat st;
            return stat(linkPath.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
        },
        timeoutMs);
}

bool SimProcess::WaitForLinkGone(int timeoutMs) const {
    return WaitUntil(
        [&] {
            // lstat looks at the link itself, so a dangling one still counts as present.
            struct stat st;
            return lstat(linkPath.c_str(), &st) != 0;
        },
        timeoutMs);
}

bool SimProcess::Command(const std::string& line) {
    if (input < 0)
        return false;
    const std::string text = line + "\n";
    return ::write(input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

namespace {
constexpr uint8_t kMarkerCommand = 0x7F; // no command of the amplifier's
} // namespace

std::string SimProcess::WriteMarker() {
    ++markers;
    // The first byte is the frame's length and the last two the counter, high byte first: the
    // 258th call sends 05 7F 5A 01 02.
    const uint8_t frame[] = {5, kMarkerCommand, 0x5A, static_cast<uint8_t>(markers >> 8),
                             static_cast<uint8_t>(markers)};
    const int fd = ::open(linkPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const bool written = ::write(fd, frame, sizeof frame) == ssize_t(sizeof frame);
    ::close(fd);
    return written ? HexBytes(frame, sizeof frame) : std::string();
}

// In "05 7F 5A 00 01" the command's digits stand at positions 3 and 4. The size check comes first
// because compare throws when it starts past the end.
bool SimProcess::IsMarker(const std::string& frameText) {
    return frameText.size() >= 5 && frameText.compare(3, 2, HexBytes(&kMarkerCommand, 1)) == 0;
}

// kill reads 0 and -1 as the process group and as every process it may signal, so the pid of an
// unstarted child must not reach it.
bool SimProcess::Signal(int signal) {
    return pid > 0 && ::kill(pid, signal) == 0;
}

// A child can be waited for only once, so its status is kept for later calls; -1 leaves the
// question open and the next call tries again.
int SimProcess::WaitExit(int timeoutMs) {
    if (exitStatus >= 0)
        return exitStatus;
    if (pid <= 0)
        return -1;
    exitStatus = ReapChild(pid, timeoutMs);
    return exitStatus;
}

bool SimProcess::Running() {
    return pid > 0 && WaitExit(0) < 0;
}

std::string SimProcess::Output() const {
    return ReadText(outputPath);
}

std::string SimProcess::Errors() const {
    return ReadText(errorsPath);
}

bool SimProcess::WaitOutput(const std::string& text, int timeoutMs) const {
    return WaitUntil([&] { return Output().find(text) != std::string::npos; }, timeoutMs);
}

bool SimProcess::Apply(const std::string& line, const std::string& shows, int timeoutMs) {
    auto count = [&] {
        const std::string out = Output();
        std::size_t n = 0;
        for (std::size_t at = out.find(shows); at != std::string::npos;
             at = out.find(shows, at + 1))
            ++n;
        return n;
    };
    // Counted before the command goes out, because the text may already stand there from an
    // earlier status: with two old matches, the wait is for a third.
    const std::size_t before = count();
    return Command(line) && Command("status") &&
           WaitUntil([&] { return count() > before; }, timeoutMs);
}

bool SimProcess::WaitErrors(const std::string& text, int timeoutMs) const {
    return WaitUntil([&] { return Errors().find(text) != std::string::npos; }, timeoutMs);
}

std::vector<std::string> SimProcess::LogLines() const {
    std::ifstream in(logPath);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool SimProcess::WaitFile(const std::string& path, int timeoutMs) const {
    return WaitUntil([&] { return ::access(path.c_str(), F_OK) == 0; }, timeoutMs);
}

} // namespace varnel::test
