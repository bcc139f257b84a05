// varnel-sim: a simulated Varnel amplifier on a pseudo-terminal.
#include "sim_command_line.h"
#include "sim_commands.h"
#include "varnel_simulator.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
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
    // Left running at exit: it may be blocked reading a terminal.
    std::thread([&sim, &quit] {
        SimCommands commands(sim);
        std::string line;
        while (std::getline(std::cin, line)) {
            const ResultOf<CommandReply> reply = commands.Execute(line);
            if (!reply) {
                Say(SimNoticeKind::Error, reply.Message() + "\n");
                continue;
            }
            if (!reply->text.empty())
                Say(SimNoticeKind::Info, reply->text);
            if (reply->quit) {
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
    // A memory file that could not be written is told through the notice sink.
    if (!sim.Stop())
        exitCode = 1;
    std::fflush(stdout);
    std::fflush(stderr);
    // Skip static destructors: the input thread may still be inside std::cin.
    std::_Exit(exitCode);
}
