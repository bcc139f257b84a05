// A soak run: the real program beside a simulated amplifier that keeps
// misbehaving, for as long as it is given, while the program is used with
// real keys and the wheel and downloads the configuration now and then. It
// prints, every minute and at the end, what the program holds (memory,
// descriptors, threads), what it costs (CPU), the faults injected and those
// the program reported, how fast each return was relinked and how every
// download ended.
//
// Run it under an X server with a window manager:
//   xvfb-run -a -s "-screen 0 1920x1080x24" scripts/with-wm.sh
//       build/tests/varnel_soak --minutes 60
// With --check it ends with status 1 when a check fails (soak_checks.h):
// every fault the schedule put in was injected and seen, every download
// ended as its phase allows, the keys reached the amplifier, no unexpected
// box, the monitor saved, hid and the program closed from the menu, and
// memory, descriptors and threads stayed flat.
// The program's own headers first: Xlib's macros (Success, Status) would
// break them.
#include "ampconf/amp_setting_record.h"
#include "ampconf/definition_file.h"
#include "ampconf/picture_convert.h"
#include "app/main_menu.h"

#include "soak_checks.h"
#include "soak_process.h"
#include "soak_schedule.h"
#include "soak_x11.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace varnel::soak;

namespace {

struct Options {
    double runSeconds = 3600;
    bool shortCycle = false;
    bool check = false;
    std::string out;
    std::string seed = "1";
    double measureSeconds = 60; // each of the two quiet CPU windows
    double reportEvery = 60;
    double stepEvery = 3; // a volume step, by key or wheel
    // The simulator's line rate: the real port's, so a download takes the
    // time it takes; the short cycle doubles it so a download and its verify
    // end before the faults begin.
    int baud = 115200;
    // Faults put into the run itself, to show that the checks catch them:
    // "script-without-hangup" hands the simulator the script without its
    // hang-ups and returns; "download-not-started" starts no download.
    std::vector<std::string> sabotage;
};

const char* const kUsage =
    "usage: varnel_soak [--minutes N | --seconds N] [--short] [--check] [--out DIR]\n"
    "                   [--seed N] [--measure-seconds N] [--report-every N]\n"
    "Runs varnel against varnel-sim's fault schedule for that long (default 60\n"
    "minutes), then measures a quiet link with the monitor shown and hidden.\n"
    "--short: the one-minute cycle of the same faults, for short runs.\n"
    "--check: exit 1 when a check fails: a fault missing or unseen, a download\n"
    "that did not end as it should, keys that did not reach the amplifier, a\n"
    "box, the monitor or the close from the menu not working, or memory,\n"
    "descriptors or threads growing.\n"
    "Needs an X server with a window manager (xvfb-run, scripts/with-wm.sh).\n";

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    bool measureGiven = false, reportGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::optional<double> {
            if (i + 1 >= argc)
                return std::nullopt;
            char* end = nullptr;
            const double v = std::strtod(argv[++i], &end);
            if (!end || *end || v <= 0)
                return std::nullopt;
            return v;
        };
        std::optional<double> v;
        if (a == "--minutes" && (v = value()))
            o.runSeconds = *v * 60;
        else if (a == "--seconds" && (v = value()))
            o.runSeconds = *v;
        else if (a == "--measure-seconds" && (v = value())) {
            o.measureSeconds = *v;
            measureGiven = true;
        } else if (a == "--report-every" && (v = value())) {
            o.reportEvery = *v;
            reportGiven = true;
        } else if (a == "--short")
            o.shortCycle = true;
        else if (a == "--check")
            o.check = true;
        else if (a == "--out" && i + 1 < argc)
            o.out = argv[++i];
        else if (a == "--seed" && i + 1 < argc)
            o.seed = argv[++i];
        else if (a == "--sabotage" && i + 1 < argc)
            o.sabotage.push_back(argv[++i]);
        else {
            std::fprintf(stderr, "varnel_soak: cannot use \"%s\" here\n%s", a.c_str(), kUsage);
            return std::nullopt;
        }
    }
    if (o.shortCycle) {
        o.stepEvery = 2;
        o.baud = 230400;
        if (!measureGiven)
            o.measureSeconds = 5;
        if (!reportGiven)
            o.reportEvery = 20;
    }
    return o;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Looks every 20 ms until `done` holds or `timeoutMs` passes; whether it held.
template <typename F> bool WaitUntil(F done, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() >= until)
            return false;
        Sleep(20);
    }
    return true;
}

// The exit status of a run that could not be made here (the test runner
// counts it as skipped).
constexpr int kSkipped = 77;

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// What follows the time stamp of a monitor line: "S:0A/56, ...", "M:text".
std::string Body(const std::string& line) {
    for (const char* mark : {" S:", " R:", " M:"}) {
        const std::size_t at = line.find(mark);
        if (at != std::string::npos)
            return line.substr(at + 1);
    }
    return {};
}

// A message's kind: the port's name and numbers taken out, so the same
// message about different blocks counts as one.
std::string MessageKind(const std::string& message, const std::string& port) {
    std::string text = message;
    for (std::size_t at; !port.empty() && (at = text.find(port)) != std::string::npos;)
        text.replace(at, port.size(), "PORT");
    std::string kind;
    for (std::size_t i = 0; i < text.size() && kind.size() < 70; ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == 'x' && i > 0 && text[i - 1] == '0')) {
            if (kind.empty() || kind.back() != '#')
                kind += '#';
            while (i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])))
                ++i;
        } else {
            kind += c;
        }
    }
    return kind;
}

class Soak {
public:
    explicit Soak(Options o)
        : o(std::move(o)), schedule(MakeSchedule(this->o.runSeconds, this->o.shortCycle)) {}
    int Run();

private:
    bool Prepare();
    bool StartPrograms();
    bool FindWindows();
    void Follow();
    void OnLogLine(const SeenLine& line);
    void OnSimLine(const SeenLine& line);
    double Now() const { return Seconds(Clock::now() - start); }
    void StepVolume();
    bool ChooseMenuEntry(int index);
    void StartDownload(DownloadRecord& d);
    void AwaitDownload(DownloadRecord& d, double timeoutSeconds);
    void DismissBoxes();
    void AfterDownload(DownloadRecord& d);
    void CheckEeprom(DownloadRecord& d);
    bool Sabotaged(const char* what) const {
        return std::find(o.sabotage.begin(), o.sabotage.end(), what) != o.sabotage.end();
    }
    void Report(const char* heading);
    void Measure(const char* what, double seconds, double* share);
    std::string SaveMonitorText();
    bool HideMonitor();
    void Close();
    int Summary();

    Options o;
    Schedule schedule;
    Hands hands;
    Child sim, program;
    std::string simPath, programPath, ctlPath, linkPath, logPath, simOutPath, eepromPath;
    std::string definitionPath;
    std::unique_ptr<LineFollower> log, simOut;
    Clock::time_point start;

    ClientWindow mainWindow, front, monitor;
    std::vector<Window> known; // windows that are not message boxes

    RunRecord run;
    Resources largest;
    double warmAt = -1;
    Resources lastSample; // the newest of Report's
    double lastSampleAt = 0;
    std::vector<std::pair<double, double>> cpuByMinute; // (end time, share of a core)
    double cpuShown = -1, cpuHidden = -1;

    std::map<std::string, int> reported;
    uint64_t skippedBytes = 0;
    uint64_t skipBursts = 0;
    double lastStatusAnswer = -1;
    bool linkUp = false;    // the log's last word on the link: a status answer
    bool unplugged = false; // between a hang-up and the return
    DownloadRecord* running = nullptr;
    std::vector<std::string> notes;
    std::string simStatus;
    bool collectingStatus = false;
    std::string monitorText;
    std::string portName;
    bool removeOutWhenClean = false;
    bool silenced = false;
    bool skipped = false;
};

bool Soak::Prepare() {
    if (!hands.Ok()) {
        std::fprintf(stderr, "varnel_soak: no X display; run it under xvfb-run and "
                             "scripts/with-wm.sh\n");
        return false;
    }
    if (!hands.UnderWindowManager()) {
        // The test runner lists the line after "Skipped" as the reason.
        std::printf("varnel_soak: Skipped\n"
                    "no window manager on this display: the run finds the program's windows "
                    "through one (run it under scripts/with-wm.sh)\n");
        skipped = true;
        return false;
    }
    // A folder of the run's own: the program's settings, the log and the
    // files start empty. Without --out it goes once the run passes.
    if (o.out.empty()) {
        char pattern[] = "/tmp/varnel-soak-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("varnel_soak: mkdtemp");
            return false;
        }
        o.out = pattern;
        removeOutWhenClean = true;
    } else if (mkdir(o.out.c_str(), 0755) != 0) {
        std::fprintf(stderr,
                     "varnel_soak: cannot make %s: %s (give a folder that does not "
                     "exist yet)\n",
                     o.out.c_str(), std::strerror(errno));
        return false;
    }
    mkdir((o.out + "/home").c_str(), 0755);
    const std::string bin = VARNEL_BINARY_DIR;
    simPath = bin + "/varnel-sim";
    programPath = bin + "/varnel";
    ctlPath = bin + "/varnelctl";
    linkPath = o.out + "/amp";
    portName = linkPath;
    logPath = o.out + "/varnel.log";
    simOutPath = o.out + "/sim.out";
    eepromPath = o.out + "/eeprom.bin";
    Schedule script = schedule;
    if (Sabotaged("script-without-hangup"))
        script.steps.erase(std::remove_if(script.steps.begin(), script.steps.end(),
                                          [](const ScheduleStep& s) {
                                              return s.command == "hangup" || s.command == "return";
                                          }),
                           script.steps.end());
    std::ofstream(o.out + "/script.txt") << script.ScriptText();
    for (const PlannedDownload& p : schedule.downloads) {
        DownloadRecord d;
        d.plan = p;
        run.downloads.push_back(d);
    }
    // The configuration the program downloads: the defaults with their
    // pictures, which need the second EEPROM.
    auto record = std::make_unique<varnel::AmpSettingRecord>();
    varnel::ConvertAllPictures(*record);
    record->eeprom2Type = record->eeprom1Type;
    definitionPath = o.out + "/soak.cnf";
    if (const varnel::Result saved = varnel::SaveDefinition(*record, definitionPath); !saved) {
        std::fprintf(stderr, "varnel_soak: %s\n", saved.Message().c_str());
        return false;
    }
    std::printf("soak: %.0f s (%s cycle of %.0f s), files in %s\n", o.runSeconds,
                o.shortCycle ? "short" : "long", schedule.cycleSeconds, o.out.c_str());
    std::fflush(stdout);
    return true;
}

bool Soak::StartPrograms() {
    std::string error;
    if (!sim.Start({simPath, "--link", linkPath, "--script", o.out + "/script.txt", "--seed",
                    o.seed, "--baud", std::to_string(o.baud), "--eeprom-out", eepromPath},
                   {}, simOutPath, true, &error, o.out)) {
        std::fprintf(stderr, "varnel_soak: %s\n", error.c_str());
        return false;
    }
    start = Clock::now();
    for (int i = 0; i < 250 && !Exists(linkPath); ++i)
        Sleep(20);
    if (!Exists(linkPath)) {
        std::fprintf(stderr, "varnel_soak: the simulator made no %s (see %s)\n", linkPath.c_str(),
                     simOutPath.c_str());
        return false;
    }
    const std::string home = o.out + "/home";
    if (!program.Start({programPath, "--port", linkPath, "--panels", "all", "--log", logPath,
                        "--definition", definitionPath},
                       {"HOME=" + home, "LC_ALL=C.UTF-8", "LANG=C.UTF-8",
                        "XDG_CONFIG_HOME=" + home + "/.config",
                        "XDG_DATA_HOME=" + home + "/.local/share"},
                       o.out + "/varnel.out", false, &error, o.out)) {
        std::fprintf(stderr, "varnel_soak: %s\n", error.c_str());
        return false;
    }
    log = std::make_unique<LineFollower>(logPath);
    simOut = std::make_unique<LineFollower>(simOutPath);
    return true;
}

// The main window is the one the panels and the monitor belong to (whatever
// its title); the front panel is docked at its top-left corner; the monitor
// is the window of that name.
bool Soak::FindWindows() {
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until) {
        Follow();
        const std::vector<ClientWindow> all = hands.WindowsOf(program.Pid());
        mainWindow = {};
        front = {};
        monitor = {};
        const Window main = MainWindowOf(all);
        for (const ClientWindow& w : all)
            if (w.id == main)
                mainWindow = w;
        for (const ClientWindow& w : all) {
            if (!w.mapped || w.id == mainWindow.id)
                continue;
            if (w.rect.x == mainWindow.rect.x && w.rect.y == mainWindow.rect.y)
                front = w;
            else if (w.title == "Communication Monitor")
                monitor = w;
        }
        const int panels = static_cast<int>(std::count_if(
            all.begin(), all.end(), [&](auto& w) { return w.mapped && w.id != main; }));
        // The front panel, the selector, two meters, two volume windows and the monitor.
        if (mainWindow.id && front.id && monitor.id && panels >= 7 && lastStatusAnswer >= 0) {
            for (const ClientWindow& w : all)
                known.push_back(w.id);
            std::printf("soak: %d windows up and the link answering after %.1f s\n", panels + 1,
                        Now());
            return true;
        }
        Sleep(100);
    }
    std::fprintf(stderr,
                 "varnel_soak: the program's windows or link did not come up in 30 s "
                 "(main %s, front panel %s, monitor %s, status answer %s); see %s\n",
                 mainWindow.id ? "found" : "missing", front.id ? "found" : "missing",
                 monitor.id ? "found" : "missing", lastStatusAnswer >= 0 ? "seen" : "none",
                 (o.out + "/varnel.out").c_str());
    return false;
}

void Soak::Follow() {
    for (const SeenLine& l : simOut->Poll())
        OnSimLine(l);
    for (const SeenLine& l : log->Poll())
        OnLogLine(l);
}

void Soak::OnSimLine(const SeenLine& line) {
    const double at = Seconds(line.at - start);
    const std::string& t = line.text;
    if (collectingStatus) {
        simStatus += t + "\n";
        if (t.rfind("memory:", 0) == 0)
            collectingStatus = false;
        return;
    }
    if (t.rfind("volume ", 0) == 0 && t.find(", nflag") != std::string::npos) {
        simStatus = t + "\n";
        collectingStatus = true;
        return;
    }
    const std::string mark = "varnel-sim: script line ";
    if (t.rfind(mark, 0) == 0) {
        const std::string command = t.substr(t.find(": ", mark.size()) + 2);
        run.injectedCommands.push_back(command);
        if (FaultKind(command) == "hang-up") {
            run.hangups.push_back(at);
            unplugged = true;
        }
        if (command == "silent on")
            silenced = true;
        if (command == "silent off" && silenced) {
            silenced = false;
            run.relinks.push_back({"silent off", at});
        }
        return;
    }
    if (t.rfind("varnel-sim: back on", 0) == 0) {
        unplugged = false;
        run.relinks.push_back({"return", at});
    }
}

void Soak::OnLogLine(const SeenLine& line) {
    const double at = Seconds(line.at - start);
    const std::string body = Body(line.text);
    if (body.rfind("R:", 0) == 0 && body.find("/B2") != std::string::npos) {
        lastStatusAnswer = at;
        linkUp = true;
        for (RelinkRecord& r : run.relinks)
            if (r.took < 0 && at >= r.at)
                r.took = at - r.at;
        return;
    }
    if (body.rfind("S:", 0) == 0 && body.find("/56") == 4) {
        ++run.volumeFramesSent;
        return;
    }
    if (body.rfind("M:", 0) != 0)
        return;
    const std::string message = body.substr(2);
    ++reported[MessageKind(message, portName)];
    // "SKIPPED n bytes: ...": damaged or stray bytes the link stepped over.
    if (message.rfind("SKIPPED ", 0) == 0) {
        ++skipBursts;
        skippedBytes += std::strtoull(message.c_str() + 8, nullptr, 10);
    }
    if (message.find("COMMUNICATION PORT") != std::string::npos &&
        message.find("CLOSED") != std::string::npos) {
        run.closedLines.push_back(at);
        linkUp = false;
    }
    if (message.rfind("AMP CONFIGURATION:", 0) == 0 && running) {
        running->endedAt = at;
        running->line = message;
        const std::size_t colon = message.find(':');
        running->outcome = message.substr(colon + 1, message.find(' ', colon) - colon - 1);
    }
}

void Soak::StepVolume() {
    // Up and down in turn, so the volume stays where a listener keeps it.
    const int n = run.keySteps + run.wheelSteps;
    const bool up = n % 4 < 2;
    if (linkUp && !unplugged && !silenced && !running)
        ++run.quietSteps;
    if (n % 2 == 0) {
        hands.Focus(front.id);
        hands.Key(up ? "Up" : "Down");
        ++run.keySteps;
    } else {
        // Over the middle of the front panel's display, away from its buttons.
        hands.MoveTo(front.rect.x + front.rect.width / 2, front.rect.y + front.rect.height / 2);
        hands.Click(up ? 4 : 5);
        ++run.wheelSteps;
    }
}

// The pop-up menu from the keyboard, as a user without a right button opens
// it: the Menu key on the front panel, Home for its first entry, then down
// (End for the last).
bool Soak::ChooseMenuEntry(int index) {
    hands.Focus(front.id);
    const std::vector<Window> before = hands.PopupsShown();
    hands.Key("Menu");
    const bool up = WaitUntil(
        [&] {
            for (Window w : hands.PopupsShown())
                if (std::find(before.begin(), before.end(), w) == before.end())
                    return true;
            return false;
        },
        5000);
    if (!up) {
        notes.push_back("the Menu key showed no menu in 5 s");
        return false;
    }
    if (index < 0) {
        hands.Key("End");
    } else {
        hands.Key("Home");
        for (int i = 0; i < index; ++i)
            hands.Key("Down");
    }
    return hands.Key("Return");
}

// The menu's entries, where the keyboard finds them.
constexpr int kAmpConfigurationEntry =
    varnel::main_menu::KeyStopOf(varnel::main_menu::kAmpConfiguration);
constexpr int kCommHistoryEntry = varnel::main_menu::KeyStopOf(varnel::main_menu::kCommHistory);
static_assert(kAmpConfigurationEntry >= 0 && kCommHistoryEntry >= 0);
constexpr int kCloseEntry = -1; // the last

void Soak::StartDownload(DownloadRecord& d) {
    d.startedAt = Now();
    d.outcome = "no end line";
    running = &d;
    if (!ChooseMenuEntry(kAmpConfigurationEntry))
        return;
    // The progress window it opens is not a box: known once it is there,
    // however long it takes to come (or the download ends without one).
    WaitUntil(
        [&] {
            Follow();
            for (const ClientWindow& w : hands.WindowsOf(program.Pid()))
                if (std::find(known.begin(), known.end(), w.id) == known.end() &&
                    w.title == "Amp Configuration") {
                    known.push_back(w.id);
                    return true;
                }
            return d.endedAt >= 0 || !program.Running();
        },
        30000);
}

void Soak::AwaitDownload(DownloadRecord& d, double timeoutSeconds) {
    while (d.endedAt < 0 && Now() - d.startedAt < timeoutSeconds && program.Running()) {
        Follow();
        Sleep(20);
    }
}

// A message box the run did not ask for, or one a failed download shows, is
// read (its title) and closed with Escape, as a user would.
void Soak::DismissBoxes() {
    for (const ClientWindow& w : hands.WindowsOf(program.Pid())) {
        if (!w.mapped || std::find(known.begin(), known.end(), w.id) != known.end())
            continue;
        run.boxes.push_back({Now(), w.title.empty() ? "(untitled)" : w.title});
        const auto gone = [&] { return !hands.Refreshed(w.id).mapped; };
        hands.Focus(w.id);
        hands.Key("Escape");
        if (!WaitUntil(gone, 1000)) {
            hands.Key("Return");
            WaitUntil(gone, 1000);
        }
        if (hands.Refreshed(w.id).mapped)
            known.push_back(w.id); // a window of the program's own; stop asking
    }
}

// The end line is written before the end is shown: a download that failed
// is told in a box as well, which comes once the progress window shows the
// end. (Any other end has no box.)
void Soak::AfterDownload(DownloadRecord& d) {
    if (d.outcome == "FAILED")
        WaitUntil(
            [&] {
                Follow();
                for (const ClientWindow& w : hands.WindowsOf(program.Pid()))
                    if (w.mapped && std::find(known.begin(), known.end(), w.id) == known.end())
                        return true;
                return !program.Running();
            },
            10000);
    DismissBoxes();
    CheckEeprom(d);
}

// A download said to be verified must have left the image in the EEPROM.
void Soak::CheckEeprom(DownloadRecord& d) {
    if (d.outcome != "VERIFIED")
        return;
    std::remove(eepromPath.c_str());
    sim.Send("save");
    for (int i = 0; i < 100 && !Exists(eepromPath); ++i)
        Sleep(50);
    Child diff;
    std::string error;
    if (!diff.Start({ctlPath, "diff", definitionPath, eepromPath}, {}, o.out + "/diff.out", false,
                    &error, o.out)) {
        d.eepromCheck = "not run: " + error;
        return;
    }
    const int status = diff.WaitExit(60000);
    d.eepromCheck = status == 0   ? kEepromSame
                    : status == 1 ? "DIFFERS (see diff.out)"
                                  : "diff failed (" + std::to_string(status) + ")";
}

void Soak::Report(const char* heading) {
    const Resources now = Sample(program.Pid());
    const double at = Now();
    if (now.ok && lastSample.ok && at > lastSampleAt) {
        cpuByMinute.push_back(
            {at, 100.0 * (now.cpuSeconds - lastSample.cpuSeconds) / (at - lastSampleAt)});
    }
    if (now.ok) {
        lastSample = now;
        lastSampleAt = at;
        largest.rssKb = std::max(largest.rssKb, now.rssKb);
        largest.descriptors = std::max(largest.descriptors, now.descriptors);
        largest.threads = std::max(largest.threads, now.threads);
    }
    std::printf("soak %s %6.0f s: rss %ld KiB, fds %d, threads %d, cpu %.1f%% | log %lld lines "
                "%lld bytes | volume frames %d | hang-ups %zu, closed lines %zu | downloads "
                "%zu started\n",
                heading, at, now.rssKb, now.descriptors, now.threads,
                cpuByMinute.empty() ? 0.0 : cpuByMinute.back().second, log->Lines(), log->Bytes(),
                run.volumeFramesSent, run.hangups.size(), run.closedLines.size(),
                static_cast<std::size_t>(std::count_if(run.downloads.begin(), run.downloads.end(),
                                                       [](auto& d) { return d.startedAt >= 0; })));
    std::fflush(stdout);
}

void Soak::Measure(const char* what, double seconds, double* share) {
    const Resources before = Sample(program.Pid());
    const double from = Now();
    while (Now() - from < seconds && program.Running()) {
        Follow();
        Sleep(50);
    }
    const Resources after = Sample(program.Pid());
    if (before.ok && after.ok)
        *share = 100.0 * (after.cpuSeconds - before.cpuSeconds) / (Now() - from);
    std::printf("soak: cpu with the monitor %s, quiet link at 20 meter frames a second: %.2f%% "
                "of a core over %.0f s\n",
                what, *share, seconds);
    std::fflush(stdout);
}

// The monitor's own "Save Log" button, clicked with the pointer; the file
// dialog takes the path typed. The file holds what the window holds.
std::string Soak::SaveMonitorText() {
    const std::string path = o.out + "/monitor.txt";
    monitor = hands.Refreshed(monitor.id);
    hands.MoveTo(monitor.rect.x + monitor.rect.width - 45, monitor.rect.y + 18);
    hands.Click(1);
    // The file dialog: the program's new window, given the keys once it is up.
    Window chooser = 0;
    WaitUntil(
        [&] {
            for (const ClientWindow& w : hands.WindowsOf(program.Pid()))
                if (w.mapped && std::find(known.begin(), known.end(), w.id) == known.end())
                    chooser = w.id;
            return chooser != 0;
        },
        10000);
    if (chooser == 0)
        return {};
    hands.Focus(chooser);
    hands.Type(path);
    hands.Key("Return");
    // The dialog adds the filter's extension.
    const std::string saved = path + ".log";
    for (int i = 0; i < 100 && !Exists(path) && !Exists(saved); ++i)
        Sleep(50);
    DismissBoxes();
    std::ifstream in(Exists(saved) ? saved : path);
    if (!in)
        return {};
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool Soak::HideMonitor() {
    if (!ChooseMenuEntry(kCommHistoryEntry))
        return false;
    return WaitUntil([&] { return !hands.Refreshed(monitor.id).mapped; }, 5000);
}

void Soak::Close() {
    ChooseMenuEntry(kCloseEntry);
    run.closeStatus = program.WaitExit(10000);
    if (run.closeStatus < 0) {
        notes.push_back("the program did not close from its menu in 10 s; stopped with SIGTERM");
        program.Stop();
    }
}

int Soak::Run() {
    if (!Prepare())
        return skipped ? kSkipped : 2;
    if (!StartPrograms() || !FindWindows())
        return 2;
    const double warmUp = o.shortCycle ? 10 : 60;
    double nextReport = o.reportEvery, nextStep = 2, nextDismiss = 2;
    std::size_t nextDownload = 0;
    lastSample = Sample(program.Pid());
    lastSampleAt = Now();
    while (Now() < o.runSeconds && program.Running()) {
        Follow();
        const double t = Now();
        if (warmAt < 0 && t >= warmUp) {
            run.warm = Sample(program.Pid());
            warmAt = t;
        }
        if (t >= nextStep) {
            StepVolume();
            nextStep += o.stepEvery;
        }
        if (running && running->endedAt >= 0) {
            DownloadRecord& d = *running;
            running = nullptr;
            std::printf("soak: download at %.0f s (%s) ended after %.1f s: %s\n", d.startedAt,
                        d.plan.during.c_str(), d.endedAt - d.startedAt, d.line.c_str());
            AfterDownload(d);
            if (d.eepromCheck != "-")
                std::printf("soak: the EEPROM after it: %s\n", d.eepromCheck.c_str());
        }
        if (nextDownload < run.downloads.size() && t >= run.downloads[nextDownload].plan.at) {
            if (running)
                run.downloads[nextDownload].outcome = "skipped: the one before still ran";
            else if (!Sabotaged("download-not-started"))
                StartDownload(run.downloads[nextDownload]);
            ++nextDownload;
        }
        if (running && t - running->startedAt > 300) {
            notes.push_back("a download gave no end line in 300 s");
            running = nullptr;
        }
        if (t >= nextDismiss) {
            DismissBoxes();
            nextDismiss = t + 2;
        }
        if (t >= nextReport) {
            Report("minute");
            nextReport += o.reportEvery;
        }
        Sleep(20);
    }
    if (running) {
        AwaitDownload(*running, 120);
        if (running->endedAt >= 0)
            AfterDownload(*running);
        running = nullptr;
    }
    run.reachedEnd = program.Running();
    if (program.Running()) {
        // The schedule's last steps leave a quiet link: wait for it to be linked.
        const double quietFrom = Now();
        while (Now() - quietFrom < 10 && program.Running()) {
            Follow();
            Sleep(50);
        }
        DismissBoxes();
        Report("end");
        // Compared before the file dialog below, whose toolkit keeps
        // descriptors of its own.
        run.atEnd = lastSample;
        Measure("shown", o.measureSeconds, &cpuShown);
        monitorText = SaveMonitorText();
        run.savedLog = monitorText;
        run.monitorHidden = HideMonitor();
        if (run.monitorHidden)
            Measure("hidden", o.measureSeconds, &cpuHidden);
        Report("quiet");
    }
    sim.Send("status");
    for (int i = 0; i < 100 && (simStatus.empty() || collectingStatus); ++i) {
        Follow();
        Sleep(50);
    }
    const bool alive = program.Running();
    if (alive)
        Close();
    else {
        run.endedByItself = true;
        notes.push_back("the program ended by itself with status " +
                        std::to_string(program.WaitExit(0)));
    }
    Follow();
    return Summary();
}

int Soak::Summary() {
    std::printf("\n=== soak summary: %.0f s ===\n", o.runSeconds);
    const Resources& warm = run.warm;
    const auto growthOf = [&](const Resources& r) {
        return warm.rssKb > 0 ? 100.0 * (double(r.rssKb) - double(warm.rssKb)) / warm.rssKb : 0;
    };
    std::printf("memory: rss after warm-up %ld KiB, at the end of the schedule %ld KiB (growth "
                "%.1f%%), after the file dialog and the quiet minutes %ld KiB (%.1f%%), largest "
                "%ld KiB\n",
                warm.rssKb, run.atEnd.rssKb, growthOf(run.atEnd), lastSample.rssKb,
                growthOf(lastSample), largest.rssKb);
    std::printf("descriptors: after warm-up %d, at the end of the schedule %d, after the file "
                "dialog %d, largest %d\n",
                warm.descriptors, run.atEnd.descriptors, lastSample.descriptors,
                largest.descriptors);
    std::printf("threads: after warm-up %d, at the end of the schedule %d, after the file dialog "
                "%d, largest %d\n",
                warm.threads, run.atEnd.threads, lastSample.threads, largest.threads);
    double busiest = 0, sum = 0;
    for (const auto& m : cpuByMinute) {
        busiest = std::max(busiest, m.second);
        sum += m.second;
    }
    std::printf("cpu: mean of the periods %.2f%%, busiest period %.2f%% (faults, bursts and "
                "downloads included); quiet with the monitor shown %.2f%%, hidden %.2f%%\n",
                cpuByMinute.empty() ? 0 : sum / cpuByMinute.size(), busiest, cpuShown, cpuHidden);
    const std::map<std::string, int> planned = CountFaults(schedule.steps);
    const std::map<std::string, int> injected = CountFaults(run.injectedCommands);
    std::printf("faults (scheduled / injected):");
    for (const auto& [what, n] : planned)
        std::printf(" %s %d/%d;", what.c_str(), n, injected.count(what) ? injected.at(what) : 0);
    std::printf("\nthe simulator's count:\n%s", simStatus.c_str());
    std::printf("the program reported (monitor messages by kind):\n");
    for (const auto& [kind, n] : reported)
        std::printf("  %6d  %s\n", n, kind.c_str());
    std::printf("bytes the link skipped: %llu in %llu bursts\n",
                static_cast<unsigned long long>(skippedBytes),
                static_cast<unsigned long long>(skipBursts));
    std::printf("hang-ups: %zu injected, %d seen by the program before the return\n",
                run.hangups.size(), HangupsSeen(run));
    double worst = 0;
    int late = 0, never = 0;
    std::printf("relinks (seconds from the simulator being back to the first status answer):");
    for (const RelinkRecord& r : run.relinks) {
        std::printf(" %s@%.0f:%s", r.after.c_str(), r.at,
                    r.took < 0 ? "never" : std::to_string(r.took).substr(0, 4).c_str());
        if (r.took < 0)
            ++never;
        else if (r.took > 2.5)
            ++late;
        worst = std::max(worst, r.took);
    }
    std::printf("\n  worst %.2f s, %d over 2.5 s, %d never\n", worst, late, never);
    std::printf("downloads:\n");
    for (const DownloadRecord& d : run.downloads)
        std::printf("  planned %5.0f s in %-13s started %6.1f s, %s after %.1f s; EEPROM: %s\n",
                    d.plan.at, d.plan.during.c_str(), d.startedAt, d.outcome.c_str(),
                    d.endedAt >= 0 ? d.endedAt - d.startedAt : 0.0, d.eepromCheck.c_str());
    std::printf("volume: %d key steps, %d wheel steps (%d on a quiet link), %d volume frames "
                "sent\n",
                run.keySteps, run.wheelSteps, run.quietSteps, run.volumeFramesSent);
    std::size_t monitorLines = std::count(monitorText.begin(), monitorText.end(), '\n');
    std::printf("monitor window: %zu lines, %zu bytes (saved through its Save Log); log file: "
                "%lld lines, %lld bytes\n",
                monitorLines, monitorText.size(), log->Lines(), log->Bytes());
    for (const BoxRecord& b : run.boxes)
        std::printf("message box closed at %.0f s: %s\n", b.at, b.title.c_str());
    for (const std::string& n : notes)
        std::printf("note: %s\n", n.c_str());

    const std::vector<std::string> failures = Judge(schedule, run);
    for (const std::string& f : failures)
        std::printf("FAILED: %s\n", f.c_str());
    if (failures.empty())
        std::printf("every check passed\n");
    if (failures.empty() && removeOutWhenClean) {
        const std::string command = "rm -rf '" + o.out + "'";
        if (std::system(command.c_str()) != 0)
            std::printf("files: %s (could not remove them)\n", o.out.c_str());
    } else {
        std::printf("files: %s\n", o.out.c_str());
    }
    return o.check && !failures.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options)
        return 2;
    Soak soak(*options);
    return soak.Run();
}
