/*
 * Runs shell commands, either to completion or as a background child, with both outputs sent to
 * files in a scratch directory. A ShellJob keeps the child's pid and, once reaped, its status, on
 * which Signal, Wait and the destructor all depend.
 */
#include "shell_run.h"

#include "scratch_dir.h"
#include "wait_until.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace varnel::test {

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ShellRun RunShell(const std::string& command) {
    const ScratchDir captures;
    // Quoting the command for an inner sh makes the redirections cover all of it, even "a; b".
    const std::string line = "sh -c " + ShellQuote(command) + " </dev/null >" +
                             ShellQuote(captures.File("out")) + " 2>" +
                             ShellQuote(captures.File("err"));
    ShellRun run;
    const int raw = std::system(line.c_str());
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = captures.Read("out");
    run.err = captures.Read("err");
    return run;
}

ShellJob::ShellJob(const std::string& command) {
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out =
        ::open(captures.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err =
        ::open(captures.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The test process may have blocked signals for its own threads.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    for (int fd : {in, out, err})
        ::close(fd);
}

ShellJob::~ShellJob() {
    if (Wait(0) < 0 && pid > 0) {
        ::kill(pid, SIGKILL);
        Wait(5000);
    }
}

bool ShellJob::Signal(int signal) {
    // Once reaped, the pid may belong to another process, so it is no longer signalled.
    return pid > 0 && status < 0 && ::kill(pid, signal) == 0;
}

int ReapChild(pid_t pid, int timeoutMs) {
    int status = -1;
    WaitUntil(
        [&] {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) != pid)
                return false;
            // A child ended by SIGKILL, signal 9, gives 137.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        },
        timeoutMs);
    return status;
}

int ShellJob::Wait(int timeoutMs) {
    // A child can be reaped only once, so later calls return the stored status.
    if (status >= 0 || pid <= 0)
        return status;
    status = ReapChild(pid, timeoutMs);
    return status;
}

std::pair<int, int> PngSize(const std::string& bytes) {
    // Width and height are big-endian at bytes 16 and 20, after the signature, chunk length and
    // chunk type.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

} // namespace varnel::test
