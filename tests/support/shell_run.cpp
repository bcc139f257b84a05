#include "shell_run.h"

#include "scratch_dir.h"

#include <sys/wait.h>

#include <cstdlib>

namespace varnel::test {

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ShellRun RunShell(const std::string& command) {
    const ScratchDir captures;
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

std::pair<int, int> PngSize(const std::string& bytes) {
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
