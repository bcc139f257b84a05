// varnel-sim: a simulated Varnel amplifier on a pseudo-terminal.
#include "sim_command_line.h"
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

void Say(const std::string& text) {
    std::lock_guard<std::mutex> lk(outputLock);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    SimulatorOptions options;
    std::string error;
    const std::vector<std::string> args(argv + 1, argv + argc);
    switch (SimCommandLine::Parse(args, &options, &error)) {
    case SimCommandLine::Outcome::ShowHelp:
        std::fputs(SimCommandLine::Help().c_str(), stdout);
        return 0;
    case SimCommandLine::Outcome::Error:
        std::fprintf(stderr, "varnel-sim: %s (try --help)\n", error.c_str());
        return 2;
    case SimCommandLine::Outcome::Run:
        break;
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
    sim.SetNoticeSink([](const std::string& text) { Say("varnel-sim: " + text + "\n"); });
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "varnel-sim: %s\n", error.c_str());
        return 1;
    }
    std::string where = "varnel-sim: device at " + sim.SlavePath();
    if (!options.linkPath.empty())
        where += " (link " + options.linkPath + ")";
    Say(where + "\n");

    std::atomic<bool> quit{false};
    // Left running at exit: it may be blocked reading a terminal.
    std::thread([&sim, &quit] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const VarnelSimulator::CommandResult r = sim.Execute(line);
            if (!r.text.empty())
                Say(r.text);
            if (r.quit) {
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
            if (!sim.SaveMemories(&error))
                Say("varnel-sim: " + error + "\n");
        } else if (s > 0) {
            break;
        }
    }
    if (!sim.Stop())
        exitCode = 1;
    std::fflush(stdout);
    // Skip static destructors: the input thread may still be inside std::cin.
    std::_Exit(exitCode);
}
