// varnel-sim: a simulated Varnel amplifier on a pseudo-terminal.
#include "sim_command_line.h"
#include "sim_commands.h"
#include "sim_script.h"
#include "varnel_simulator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <time.h>

using namespace varnel;

namespace {

std::mutex outputLock;

// Errors go to standard error, everything else to standard output.
void Say(SimNoticeKind kind, const std::string& text) {
    std::lock_guard<std::mutex> lk(outputLock);
    std::FILE* to = kind == SimNoticeKind::Error ? stderr : stdout;
    std::fputs(text.c_str(), to);
    std::fflush(to);
}

void SayLine(SimNoticeKind kind, const std::string& text) {
    Say(kind, "varnel-sim: " + text + "\n");
}

// The operator's input and the script share one command interpreter.
std::mutex commandLock;

// Carries out one line; true when it ends the simulator.
bool RunCommand(SimCommands& commands, const std::string& line) {
    std::lock_guard<std::mutex> lk(commandLock);
    const ResultOf<CommandReply> reply = commands.Execute(line);
    if (!reply) {
        Say(SimNoticeKind::Error, reply.Message() + "\n");
        return false;
    }
    if (!reply->text.empty())
        Say(SimNoticeKind::Info, reply->text);
    return reply->quit;
}

// Plays the script against the clock started at `start`, saying each step as
// it runs, until it runs out, a step quits or `stop` is set.
class ScriptThread {
public:
    ScriptThread(SimScript script, SimCommands& commands, std::atomic<bool>& quit)
        : player(std::move(script)), commands(commands), quit(quit) {}

    void Start() {
        thread = std::thread([this] { Run(); });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lk(lock);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

private:
    void Run() {
        const auto start = std::chrono::steady_clock::now();
        while (const std::optional<double> due = player.NextDueAt()) {
            const auto at = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(*due));
            {
                std::unique_lock<std::mutex> lk(lock);
                if (wake.wait_until(lk, at, [this] { return stop; }))
                    return;
            }
            const SimScript::Step& step = player.Take();
            SayLine(SimNoticeKind::Info,
                    "script line " + std::to_string(step.line) + ": " + step.command);
            if (RunCommand(commands, step.command)) {
                quit = true;
                return;
            }
        }
    }

    SimScriptPlayer player;
    SimCommands& commands;
    std::atomic<bool>& quit;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
};

} // namespace

int main(int argc, char** argv) {
    SimulatorOptions options;
    const ResultOf<SimCommandLine::Action> action =
        SimCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), &options);
    if (!action) {
        SayLine(SimNoticeKind::Error, action.Message() + " (try --help)");
        return 2;
    }
    if (*action == SimCommandLine::Action::ShowHelp) {
        Say(SimNoticeKind::Info, SimCommandLine::Help());
        return 0;
    }
    if (*action == SimCommandLine::Action::ShowVersion) {
        Say(SimNoticeKind::Info, SimCommandLine::Version() + "\n");
        return 0;
    }

    std::optional<SimScript> script;
    if (!options.scriptPath.empty()) {
        ResultOf<SimScript> read = ReadSimScript(options.scriptPath);
        if (!read) {
            SayLine(SimNoticeKind::Error, read.Message());
            return 2;
        }
        script = std::move(*read);
    }

    // Signals are taken by sigtimedwait below, never by a handler, so no
    // thread is interrupted half-way through writing a file. Blocked before
    // any thread starts so every thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    VarnelSimulator sim(options);
    sim.SetNoticeSink(SayLine);
    if (const Result started = sim.Start(); !started) {
        SayLine(SimNoticeKind::Error, started.Message());
        return 1;
    }
    std::string where = "device at " + sim.SlavePath();
    if (!options.linkPath.empty())
        where += " (link " + options.linkPath + ")";
    SayLine(SimNoticeKind::Info, where);

    std::atomic<bool> quit{false};
    SimCommands commands(sim);
    std::unique_ptr<ScriptThread> scriptThread;
    if (script) {
        scriptThread = std::make_unique<ScriptThread>(std::move(*script), commands, quit);
        scriptThread->Start();
    }
    // Left running at exit: it may be blocked reading a terminal.
    std::thread([&commands, &quit] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (RunCommand(commands, line)) {
                quit = true;
                return;
            }
        }
        // End of input: keep running until a signal, so a simulator started
        // in the background with nothing on its input stays up.
    }).detach();

    int exitCode = 0;
    while (!quit) {
        timespec wait{0, 100 * 1000 * 1000};
        const int s = sigtimedwait(&signals, nullptr, &wait);
        if (s == SIGUSR1) {
            if (const Result saved = sim.SaveMemories(); !saved)
                SayLine(SimNoticeKind::Error, saved.Message());
        } else if (s > 0) {
            break;
        }
    }
    if (scriptThread)
        scriptThread->Stop();
    // A memory file that could not be written is told through the notice sink.
    if (!sim.Stop())
        exitCode = 1;
    std::fflush(stdout);
    std::fflush(stderr);
    // Skip static destructors: the input thread may still be inside std::cin.
    std::_Exit(exitCode);
}
