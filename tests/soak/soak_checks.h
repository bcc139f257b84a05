// What a soak run is judged on: the facts it recorded (what the simulator
// injected, what the program's log and windows showed, what /proc said of
// the program), checked against what the schedule put in. Each check has its
// own bound; a run that did nothing fails every check it skipped. Kept apart
// from the run itself so each check can be shown to fail on a small recorded
// run, without a display.
#pragma once

#include "soak_process.h"
#include "soak_schedule.h"

#include <map>
#include <string>
#include <vector>

namespace varnel::soak {

// The kind of fault a simulator command puts in ("hang-up", "silence",
// "dropped answers", "damaged frames", "meter burst"), or "" for a command
// that ends one or injects none.
std::string FaultKind(const std::string& command);
// How many of each kind `commands` put in.
std::map<std::string, int> CountFaults(const std::vector<std::string>& commands);
std::map<std::string, int> CountFaults(const std::vector<ScheduleStep>& steps);

struct DownloadRecord {
    PlannedDownload plan;
    double startedAt = -1;
    double endedAt = -1;
    std::string outcome = "not started"; // VERIFIED, FAILED, ... from its end line
    std::string line;                    // the end line
    std::string eepromCheck = "-";       // after a VERIFIED one: what `varnelctl diff` said
};
constexpr const char* kEepromSame = "same as the configuration";

struct RelinkRecord {
    std::string after; // "return" or "silent off"
    double at = 0;
    double took = -1; // seconds to the first status answer; -1: none yet
};

// A window the run did not open, closed as a user would.
struct BoxRecord {
    double at = 0;
    std::string title;
};

struct RunRecord {
    // From the simulator's script lines, as it ran them.
    std::vector<std::string> injectedCommands;
    std::vector<double> hangups; // when each hang-up was injected
    std::vector<RelinkRecord> relinks;
    // From the program's log.
    std::vector<double> closedLines; // "ERROR:COMMUNICATION PORT ... CLOSED."
    int volumeFramesSent = 0;
    // What the run did.
    std::vector<DownloadRecord> downloads;
    int keySteps = 0, wheelSteps = 0;
    int quietSteps = 0; // those taken while linked, with no fault and no download running
    std::vector<BoxRecord> boxes;
    bool reachedEnd = false;    // the program still ran when the schedule ended
    bool endedByItself = false; // the program ended without being asked
    bool monitorHidden = false; // "CommHistory" hid the monitor
    std::string savedLog;       // what "Save Log" wrote
    int closeStatus = -1;       // exit status after "Close" from the menu; -1: it did not end
    Resources warm, atEnd;      // after the warm-up and at the end of the schedule
    double rssGrowthLimitPercent = 5;
};

// Whether a download may show its outcome in a box under this title: its
// own, its verify's or its backup's.
bool IsDownloadBoxTitle(const std::string& title);

// Whether no fault of the schedule is on at any moment from `from` to `to`.
bool QuietThroughout(const Schedule& schedule, double from, double to);

// Hang-ups the program's log shows a closed port for, before the amplifier
// came back (a second after it, for a close that was already on its way).
int HangupsSeen(const RunRecord& run);

// Every failed check, each a sentence; empty when the run passes. Memory
// may grow by less than its limit after the warm-up, descriptors must stay
// as they were, threads must not grow (a worker the toolkit had running at
// the warm-up may have ended).
std::vector<std::string> Judge(const Schedule& schedule, const RunRecord& run);

} // namespace varnel::soak
