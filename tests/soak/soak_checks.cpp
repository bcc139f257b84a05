/*
 * Turns the record of one soak run into a list of failure sentences by holding it against the
 * schedule that drove it. Judge passes one vector through four groups of checks, on faults,
 * downloads, use and the end of the run, so a failure in one group does not hide those of another.
 * FaultKind maps simulator commands to kinds, and both the fault counts and QuietThroughout rest
 * on it, so a change there also changes which failed downloads are excused. Nothing is kept
 * between calls, and schedule and record are read without being changed.
 */
#include "soak_checks.h"

#include "link/monitor_log_file.h"
#include "transfer/transfer_runner.h"

#include <algorithm>
#include <cstdio>

namespace varnel::soak {

namespace {

// Searching backwards from position 0 can match only at the start, so a long text is not scanned.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// snprintf stops at 31 characters and the terminator, so a huge value is cut short rather than
// written past the buffer.
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Every kind a run must have put in: a run without one tested nothing of it.
const char* const kFaultKinds[] = {"hang-up", "silence", "dropped answers", "damaged frames",
                                   "meter burst"};

// The names in kFaultKinds are the map keys here, so they must match what FaultKind returns letter
// for letter. A kind that never occurred has no entry and counts as 0.
void JudgeFaults(const Schedule& schedule, const RunRecord& run, std::vector<std::string>& out) {
    const std::map<std::string, int> planned = CountFaults(schedule.steps);
    const std::map<std::string, int> injected = CountFaults(run.injectedCommands);
    for (const char* kind : kFaultKinds) {
        const auto p = planned.find(kind);
        const auto i = injected.find(kind);
        const int want = p == planned.end() ? 0 : p->second;
        const int got = i == injected.end() ? 0 : i->second;
        // Tested before the comparison, because 0 planned and 0 injected would otherwise agree and
        // pass.
        if (want == 0)
            out.push_back(std::string("the schedule puts in no ") + kind +
                          " (a run this short tests nothing of it)");
        else if (got != want)
            out.push_back(std::string(kind) + ": the schedule put in " + std::to_string(want) +
                          ", the simulator injected " + std::to_string(got));
    }
    const int seen = HangupsSeen(run);
    // HangupsSeen adds at most one per hang-up, so the unsigned subtraction below cannot wrap.
    if (seen < static_cast<int>(run.hangups.size()))
        out.push_back("hang-ups: " + std::to_string(run.hangups.size() - seen) + " of " +
                      std::to_string(run.hangups.size()) + " do not appear in the log");
    for (const RelinkRecord& r : run.relinks)
        if (r.took < 0)
            out.push_back("the link stayed down after the " + r.after + " at " + Fixed(r.at, 0) +
                          " s");
}

// A download that met no fault from start to end must verify; one that met
// lost answers, damaged frames or silence may fail, but it must end; one the
// unplug cuts must end failed or cancelled. A verified one must have left
// the configuration in the EEPROM.
void JudgeDownloads(const Schedule& schedule, const RunRecord& run, std::vector<std::string>& out) {
    if (run.downloads.empty())
        out.push_back("the run planned no download");
    for (const DownloadRecord& d : run.downloads) {
        const std::string which =
            "the download planned at " + Fixed(d.plan.at, 0) + " s (" + d.plan.during + ")";
        const std::string& o = d.outcome;
        // These are the outcomes that count as an end. Other text, such as "not started", goes
        // into the failure as it stands.
        const bool ended =
            o == "VERIFIED" || o == "DONE" || o == "FAILED" || o == "CANCELLED" || o == "REFUSED";
        if (!ended) {
            out.push_back(which + ": " + o);
            // A download that never started still has -1 for its times, so there is no span for
            // the quiet test below.
            continue;
        }
        // The planned unplug is tested first: such a download may end only FAILED or CANCELLED,
        // and even REFUSED is a failure. Without an unplug, an end other than VERIFIED is excused
        // when a fault touched its span.
        if (d.plan.hangupExpected && o != "FAILED" && o != "CANCELLED")
            out.push_back(which + " was to be cut by the unplug but ended " + o);
        else if (!d.plan.hangupExpected && o != "VERIFIED" &&
                 QuietThroughout(schedule, d.startedAt, d.endedAt))
            out.push_back(which + " ended " + o + " in normal traffic");
        // Not an else: a download that verified in spite of the unplug can be reported above and
        // here as well.
        if (o == "VERIFIED" && d.eepromCheck != kEepromSame)
            out.push_back(which + " was reported verified; the EEPROM check: " + d.eepromCheck);
    }
}

// Doubling the frames avoids the rounding of a halved step count: 3 frames for 7 steps fail, as 6
// < 7, while 7 / 2 would give 3 and let them pass.
void JudgeUse(const RunRecord& run, std::vector<std::string>& out) {
    // A step can be overtaken by the amplifier's own knob before the next
    // tick sends it; half of the steps on a quiet link is far above that.
    if (run.quietSteps == 0)
        out.push_back("no volume step was taken on a quiet link");
    else if (run.volumeFramesSent * 2 < run.quietSteps)
        out.push_back("volume: " + std::to_string(run.volumeFramesSent) + " frames sent for " +
                      std::to_string(run.quietSteps) + " steps on a quiet link (at least half)");
    // A failed or cut download says why in a box; nothing else may.
    const long failedDownloads =
        std::count_if(run.downloads.begin(), run.downloads.end(), [](const DownloadRecord& d) {
            // An endedAt below 0 means the download never ran to an end, so it accounts for no
            // box.
            return d.endedAt >= 0 && d.outcome != "VERIFIED" && d.outcome != "DONE";
        });
    long downloadBoxes = 0;
    for (const BoxRecord& b : run.boxes) {
        if (IsDownloadBoxTitle(b.title))
            ++downloadBoxes;
        else
            out.push_back("an unexpected box \"" + b.title + "\" at " + Fixed(b.at, 0) + " s");
    }
    // Boxes are matched by number, not by time, and only a surplus fails. A failed download that
    // showed no box passes here.
    if (downloadBoxes > failedDownloads)
        out.push_back(std::to_string(downloadBoxes) + " download boxes for " +
                      std::to_string(failedDownloads) + " downloads that did not verify");
}

void JudgeEnd(const RunRecord& run, std::vector<std::string>& out) {
    // The later checks need a program that lived to the end, so a run that died gets this one
    // sentence instead of a string of consequences.
    if (run.endedByItself || !run.reachedEnd) {
        out.push_back("the program did not keep running to the end of the schedule");
        return;
    }
    // The window's text, saved through its own button: frames both ways, then
    // the meter lines.
    if (run.savedLog.empty())
        out.push_back("\"Save Log\" wrote nothing");
    else if (run.savedLog.find(" S:") == std::string::npos ||
             run.savedLog.find(" R:") == std::string::npos ||
             run.savedLog.find(kSavedLogMeterSeparator) == std::string::npos)
        out.push_back("the \"Save Log\" text lacks sent or received frames or the meter log");
    if (!run.monitorHidden)
        out.push_back("the monitor could not be hidden from the menu");
    // A negative status means the program did not end, so it gets words of its own instead of a
    // number.
    if (run.closeStatus != 0)
        out.push_back(run.closeStatus < 0 ? std::string("the program did not close from its menu")
                                          : "the program closed from its menu with status " +
                                                std::to_string(run.closeStatus));
    // Both readings are needed, as the checks below compare one with the other.
    if (!run.warm.ok || !run.atEnd.ok) {
        out.push_back("memory, descriptors and threads were not measured");
        return;
    }
    // From 116000 to 117500 KiB is 1.3%, under the default limit of 5; 122000 KiB is 5.2% and
    // fails. Growth equal to the limit fails too.
    const double growth =
        100.0 * (double(run.atEnd.rssKb) - double(run.warm.rssKb)) / double(run.warm.rssKb);
    if (growth >= run.rssGrowthLimitPercent)
        out.push_back("resident memory grew " + Fixed(growth, 1) + "% after the warm-up (" +
                      std::to_string(run.warm.rssKb) + " to " + std::to_string(run.atEnd.rssKb) +
                      " KiB; under " + Fixed(run.rssGrowthLimitPercent, 0) + "%)");
    // A lower count fails as well as a higher one, unlike the threads below.
    if (run.atEnd.descriptors != run.warm.descriptors)
        out.push_back("descriptors went from " + std::to_string(run.warm.descriptors) + " to " +
                      std::to_string(run.atEnd.descriptors));
    if (run.atEnd.threads > run.warm.threads)
        out.push_back("threads went from " + std::to_string(run.warm.threads) + " to " +
                      std::to_string(run.atEnd.threads));
}

} // namespace

std::string FaultKind(const std::string& command) {
    // The space in the prefix lets "hangup 5" through but no longer word that merely begins with
    // "hangup".
    if (command == "hangup" || StartsWith(command, "hangup "))
        return "hang-up";
    if (command == "silent on")
        return "silence";
    // The argument 0 switches the fault off, so it must not count as an injection. The same holds
    // for "corrupt-every 0".
    if (StartsWith(command, "drop-every ") && command != "drop-every 0")
        return "dropped answers";
    if (StartsWith(command, "corrupt-every ") && command != "corrupt-every 0")
        return "damaged frames";
    // Matched whole: "meter-rate 20" is no burst, and QuietThroughout takes such other rates as
    // the end of one.
    if (command == "meter-rate 200")
        return "meter burst";
    return {};
}

// Repeated commands each count. A kind that did not occur is absent from the map, so callers look
// it up with find.
std::map<std::string, int> CountFaults(const std::vector<std::string>& commands) {
    std::map<std::string, int> counts;
    for (const std::string& c : commands)
        if (const std::string kind = FaultKind(c); !kind.empty())
            ++counts[kind];
    return counts;
}

// Drops the times and uses the overload above, so planned and injected commands are counted by the
// same rule.
std::map<std::string, int> CountFaults(const std::vector<ScheduleStep>& steps) {
    std::vector<std::string> commands;
    for (const ScheduleStep& s : steps)
        commands.push_back(s.command);
    return CountFaults(commands);
}

// The whole title must match, so a title that merely contains one of these is still an unexpected
// box.
bool IsDownloadBoxTitle(const std::string& title) {
    for (TransferKind kind : {TransferKind::Download, TransferKind::Verify, TransferKind::Backup})
        if (title == TransferTitle(kind))
            return true;
    return false;
}

// Replays the steps to learn which kinds were on when the span began, and fails on the first one
// that starts inside it. With a silence from 42 to 45 s, the span 43 to 44 is not quiet because
// the step at 42 left it on.
bool QuietThroughout(const Schedule& schedule, double from, double to) {
    std::map<std::string, bool> on; // by kind
    for (const ScheduleStep& s : schedule.steps) {
        // Stopping here relies on the steps being in time order.
        if (s.at > to)
            break;
        std::string kind = FaultKind(s.command);
        const bool starts = !kind.empty();
        if (!starts) {
            // The commands that end each kind.
            if (s.command == "return")
                kind = "hang-up";
            else if (s.command == "silent off")
                kind = "silence";
            else if (s.command == "drop-every 0")
                kind = "dropped answers";
            else if (s.command == "corrupt-every 0")
                kind = "damaged frames";
            else if (StartsWith(s.command, "meter-rate "))
                kind = "meter burst";
            else
                continue;
        }
        // An end inside the span does not clear the flag, because the fault was still on when the
        // span began. A start exactly at `from` counts as inside.
        if (s.at < from)
            on[kind] = starts;
        else if (starts)
            return false; // it starts while the download runs
    }
    // Kinds are tracked apart, so the end of a silence does not hide answers still being dropped.
    for (const auto& [kind, isOn] : on)
        if (isOn)
            return false; // on when the download started
    return true;
}

// Looks for a closed line between each hang-up and one second after the next return. For a hang-up
// at 50 s and a return at 55 s, a line at 50.02 counts and one at 57 does not.
int HangupsSeen(const RunRecord& run) {
    int seen = 0;
    for (double h : run.hangups) {
        // Stands for "never came back": without a later return, a closed line at any time after
        // the hang-up counts.
        double back = 1e9;
        // The first match is taken as the next return, so the relinks must be in time order.
        for (const RelinkRecord& r : run.relinks)
            if (r.after == "return" && r.at > h) {
                back = r.at;
                break;
            }
        // Adds 0 or 1, so several closed lines for one hang-up count once.
        seen += std::any_of(run.closedLines.begin(), run.closedLines.end(),
                            [&](double c) { return c >= h && c <= back + 1; });
    }
    return seen;
}

// The order of the calls sets only the order of the sentences; no check reads what an earlier one
// added.
std::vector<std::string> Judge(const Schedule& schedule, const RunRecord& run) {
    std::vector<std::string> failures;
    JudgeFaults(schedule, run, failures);
    JudgeDownloads(schedule, run, failures);
    JudgeUse(run, failures);
    JudgeEnd(run, failures);
    return failures;
}

} // namespace varnel::soak
