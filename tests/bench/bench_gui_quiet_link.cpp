// What the real program costs while it sits on a quiet link all day: the
// real `varnel` against `varnel-sim` (20 meter frames a second, the line
// rate of 115200 baud, the knob still), under an X server with a window
// manager, in each of the configurations a user leaves it in. For each, after
// a warm-up, it prints over the measured window: the CPU share of a core
// (user + system, every thread), the main thread's wake-ups a second (its
// voluntary and involuntary context switches, from /proc), and the paints a
// second of each panel (the program counts them and says so on stderr with
// VARNEL_PAINT_COUNT set), with the load average of the machine beside it.
// Prints figures; judges nothing.
//
//   VARNEL_PICTURE_DIR=$PWD xvfb-run -a -s "-screen 0 1280x1024x24"
//       scripts/with-wm.sh build/tests/bench_gui_quiet_link [--seconds 60]
// The program's own headers first: Xlib's macros would break them.
#include "../soak/soak_process.h"
#include "../soak/soak_x11.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace varnel::soak;

namespace {

struct Configuration {
    const char* name;
    std::vector<std::string> options;
    bool minimise;
    const char* goal;
};

const Configuration kConfigurations[] = {
    {"every panel and the monitor", {"--panels", "all"}, false, "<= 3%"},
    {"every panel, monitor hidden", {"--panels", "selector,meters,round,slide"}, false, "<= 1.5%"},
    {"the front panel alone", {}, false, "<= 0.5%, <= 45 wake-ups/s"},
    {"every panel, minimised (Auto Close off)", {"--panels", "all"}, true, "<= 0.3%"},
};

// The menu's "Minimize", counted as the keyboard stops on it (separators
// are no stops).
constexpr int kMinimizeEntry = 17;

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The main thread's context switches: each time it slept and was woken, or
// was put aside.
struct Switches {
    long long voluntary = 0, involuntary = 0;
};

Switches MainThreadSwitches(pid_t pid) {
    Switches s;
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            s.voluntary = std::atoll(line.c_str() + 24);
        else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            s.involuntary = std::atoll(line.c_str() + 27);
    }
    return s;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

// "varnel: paints at <ms> ms: front <n> selector <n> ...": the time and the
// counts by window.
struct PaintLine {
    long long atMs = -1;
    std::map<std::string, long> counts;
};

std::optional<PaintLine> ParsePaintLine(const std::string& text) {
    const std::string mark = "varnel: paints at ";
    if (text.rfind(mark, 0) != 0)
        return std::nullopt;
    std::istringstream in(text.substr(mark.size()));
    PaintLine p;
    std::string unit;
    in >> p.atMs >> unit;
    std::string name;
    long count;
    while (in >> name >> count)
        p.counts[name] = count;
    return p;
}

class Bench {
public:
    Bench(double warmUp, double seconds, std::string programs)
        : warmUpSeconds(warmUp), measureSeconds(seconds), bin(std::move(programs)) {}
    bool Ok() const { return hands.Ok(); }
    bool Run(const Configuration& c);

private:
    bool Start(const Configuration& c, const std::string& folder);
    bool AwaitLink(double seconds);
    bool Minimise();
    void FollowPaints();

    double warmUpSeconds, measureSeconds;
    std::string bin; // where varnel and varnel-sim are
    Hands hands;
    Child sim, program;
    std::unique_ptr<LineFollower> log, output;
    PaintLine lastPaints;
};

bool Bench::Start(const Configuration& c, const std::string& folder) {
    const std::string link = folder + "/amp";
    std::string error;
    if (!sim.Start({bin + "/varnel-sim", "--link", link, "--baud", "115200", "--meter-rate", "20"},
                   {}, folder + "/sim.out", true, &error, folder)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return false;
    }
    for (int i = 0; i < 250 && !Exists(link); ++i)
        Sleep(20);
    std::vector<std::string> args = {bin + "/varnel", "--port", link, "--log",
                                     folder + "/varnel.log"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const std::string home = folder + "/home";
    mkdir(home.c_str(), 0755);
    if (!program.Start(args,
                       {"HOME=" + home, "LC_ALL=C.UTF-8", "LANG=C.UTF-8",
                        "XDG_CONFIG_HOME=" + home + "/.config",
                        "XDG_DATA_HOME=" + home + "/.local/share", "VARNEL_PAINT_COUNT=1"},
                       folder + "/varnel.out", false, &error, folder)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return false;
    }
    log = std::make_unique<LineFollower>(folder + "/varnel.log");
    output = std::make_unique<LineFollower>(folder + "/varnel.out");
    lastPaints = {};
    return true;
}

// Linked: the program's log holds the amplifier's status answer.
bool Bench::AwaitLink(double seconds) {
    const auto until = Clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (Clock::now() < until && program.Running()) {
        for (const SeenLine& l : log->Poll())
            if (l.text.find(" R:") != std::string::npos && l.text.find("/B2") != std::string::npos)
                return true;
        Sleep(100);
    }
    return false;
}

// The menu's "Minimize", chosen with the keyboard on the front panel (the
// window at the main window's top-left corner), as the soak chooses entries.
bool Bench::Minimise() {
    const std::vector<ClientWindow> all = hands.WindowsOf(program.Pid());
    const Window main = MainWindowOf(all);
    ClientWindow mainWindow, front;
    for (const ClientWindow& w : all)
        if (w.id == main)
            mainWindow = w;
    for (const ClientWindow& w : all)
        if (w.mapped && w.id != main && w.rect.x == mainWindow.rect.x &&
            w.rect.y == mainWindow.rect.y)
            front = w;
    if (!main || !front.id)
        return false;
    hands.Focus(front.id);
    hands.Key("Menu");
    Sleep(400);
    hands.Key("Home");
    for (int i = 0; i < kMinimizeEntry; ++i)
        hands.Key("Down");
    hands.Key("Return");
    for (int i = 0; i < 50; ++i) {
        if (!hands.Refreshed(main).mapped)
            return true;
        Sleep(100);
    }
    return false;
}

void Bench::FollowPaints() {
    for (const SeenLine& l : output->Poll())
        if (const std::optional<PaintLine> p = ParsePaintLine(l.text))
            lastPaints = *p;
}

bool Bench::Run(const Configuration& c) {
    char pattern[] = "/tmp/varnel-quiet-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("bench: mkdtemp");
        return false;
    }
    const std::string folder = pattern;
    bool ok = Start(c, folder) && AwaitLink(30);
    if (!ok)
        std::printf("%-40s the program did not link in 30 s (see %s)\n", c.name, folder.c_str());
    // Windows placed and drawn before the minimising.
    Sleep(2000);
    if (ok && c.minimise && !Minimise()) {
        std::printf("%-40s could not minimise the program from its menu\n", c.name);
        ok = false;
    }
    if (ok) {
        Sleep(static_cast<int>(warmUpSeconds * 1000));
        FollowPaints();
        const PaintLine paintsBefore = lastPaints;
        const Resources before = Sample(program.Pid());
        const Switches switchesBefore = MainThreadSwitches(program.Pid());
        const auto from = Clock::now();
        Sleep(static_cast<int>(measureSeconds * 1000));
        const Resources after = Sample(program.Pid());
        const Switches switchesAfter = MainThreadSwitches(program.Pid());
        const double elapsed = Seconds(Clock::now() - from);
        Sleep(1100); // the next paint line
        FollowPaints();
        const PaintLine& paintsAfter = lastPaints;
        const std::string load = LoadAverage();
        if (!program.Running() || !before.ok || !after.ok) {
            std::printf("%-40s the program ended during the measurement\n", c.name);
            ok = false;
        } else {
            const double voluntary = (switchesAfter.voluntary - switchesBefore.voluntary) / elapsed;
            const double involuntary =
                (switchesAfter.involuntary - switchesBefore.involuntary) / elapsed;
            std::printf("%-40s cpu %5.2f%% | main thread wake-ups %5.1f/s (%.1f voluntary, %.1f "
                        "involuntary) | load %s | goal %s\n",
                        c.name, 100.0 * (after.cpuSeconds - before.cpuSeconds) / elapsed,
                        voluntary + involuntary, voluntary, involuntary, load.c_str(), c.goal);
            std::printf("%-40s paints/s:", "");
            const double paintSeconds = (paintsAfter.atMs - paintsBefore.atMs) / 1000.0;
            if (paintsBefore.atMs < 0 || paintSeconds <= 0) {
                std::printf(" (no paint count from the program)");
            } else {
                for (const auto& [name, count] : paintsAfter.counts) {
                    const auto was = paintsBefore.counts.find(name);
                    const long from = was == paintsBefore.counts.end() ? 0 : was->second;
                    std::printf(" %s %.1f", name.c_str(), (count - from) / paintSeconds);
                }
            }
            std::printf("\n");
        }
    }
    std::fflush(stdout);
    program.Stop();
    sim.Stop();
    if (ok) {
        const std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "bench: could not remove %s\n", folder.c_str());
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 60, warmUp = 10;
    std::string only;
    std::string programs = VARNEL_BINARY_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (a == "--warm-up" && i + 1 < argc)
            warmUp = std::atof(argv[++i]);
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--programs" && i + 1 < argc)
            programs = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: bench_gui_quiet_link [--seconds N] [--warm-up N] [--only WORD] "
                         "[--programs DIR]\n"
                         "Measures the real program on a quiet link at 20 meter frames a second "
                         "in each configuration\n(--only: those whose name holds WORD; "
                         "--programs: the build folder holding varnel and\nvarnel-sim, another "
                         "build's to compare). Needs an X server with a window manager.\n");
            return 2;
        }
    }
    if (seconds <= 0 || warmUp < 0) {
        std::fprintf(stderr, "bench_gui_quiet_link: --seconds must be above 0\n");
        return 2;
    }
    Bench bench(warmUp, seconds, programs);
    if (!bench.Ok()) {
        std::fprintf(stderr, "bench_gui_quiet_link: no X display; run it under xvfb-run and "
                             "scripts/with-wm.sh\n");
        return 2;
    }
    std::printf("quiet link at 20 meter frames a second, 115200 baud; %.0f s warm-up, %.0f s "
                "measured for each\n",
                warmUp, seconds);
    int failed = 0;
    for (const Configuration& c : kConfigurations)
        if (only.empty() || std::string(c.name).find(only) != std::string::npos)
            failed += !bench.Run(c);
    return failed ? 1 : 0;
}
