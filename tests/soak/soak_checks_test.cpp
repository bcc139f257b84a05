// The soak run's checks on small recorded runs: a good one-minute run passes,
// and each fault a run can hide (a fault never injected, a download that
// never started, keys that reached nothing, a box, a leak, ...) fails the
// check meant for it. No display: the checks read only what a run recorded.
#include "link/monitor_log_file.h"
#include "soak_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include "soak_x11.h"

namespace varnel::soak {
namespace {

// Without ok set, JudgeEnd would report the run as not measured and compare nothing.
Resources Measured(long rssKb, int descriptors, int threads) {
    Resources r;
    r.ok = true;
    r.rssKb = rssKb;
    r.descriptors = descriptors;
    r.threads = threads;
    return r;
}

// A run of the suite's one-minute schedule that did everything it should.
RunRecord GoodRun(const Schedule& schedule) {
    // The record is derived from the schedule, so the planned and injected counts agree whatever
    // steps the schedule holds.
    RunRecord run;
    for (const ScheduleStep& s : schedule.steps) {
        run.injectedCommands.push_back(s.command);
        if (s.command == "hangup") {
            run.hangups.push_back(s.at);
            // Just after the hang-up, so it falls inside the window HangupsSeen searches.
            run.closedLines.push_back(s.at + 0.02);
        }
        // Added in schedule order, which HangupsSeen needs to find the next return. The 0.2
        // matters only in not being negative, which would mean the link stayed down.
        if (s.command == "return" || s.command == "silent off")
            run.relinks.push_back({s.command == "return" ? "return" : "silent off", s.at, 0.2});
    }
    for (const PlannedDownload& p : schedule.downloads) {
        DownloadRecord d;
        d.plan = p;
        // A download without an unplug must verify to pass, so the short span does not have to
        // avoid the faults. The span does matter to the rows that later turn this one into a
        // failure.
        d.startedAt = p.at + 0.5;
        d.endedAt = p.at + 4;
        d.outcome = p.hangupExpected ? "FAILED" : "VERIFIED";
        d.eepromCheck = p.hangupExpected ? "-" : kEepromSame;
        run.downloads.push_back(d);
        // One box for each cut download brings the boxes level with the failed downloads, so a
        // single extra one is already a surplus.
        if (p.hangupExpected)
            run.boxes.push_back({d.endedAt + 1, "Amp Configuration"});
    }
    run.keySteps = run.wheelSteps = 14;
    // 15 frames doubled are 30, well above 16 steps. One frame fewer than steps also shows that a
    // step may go unsent.
    run.quietSteps = 16;
    run.volumeFramesSent = 15;
    run.reachedEnd = true;
    run.monitorHidden = true;
    // Made with SavedLogText so that it carries the separator JudgeEnd looks for, along with " S:"
    // and " R:" in the frame lines.
    run.savedLog = SavedLogText("2026/12/15 10:00:00 S:0A/56 00 07 A1 20\n"
                                "2026/12/15 10:00:00 R:0C/B2 01 02\n",
                                "0B/4D 10 20 30 40\n");
    run.closeStatus = 0;
    // Memory grows by 1500 of 116000 KiB, about 1.3%, so the good run shows that some growth
    // passes. Descriptors and threads stay equal.
    run.warm = Measured(116000, 12, 4);
    run.atEnd = Measured(117500, 12, 4);
    return run;
}

// Erases every command equal to the whole text, so removing "hangup" would leave a "hangup 5" in
// place.
void Remove(std::vector<std::string>& commands, const std::string& command) {
    commands.erase(std::remove(commands.begin(), commands.end(), command), commands.end());
}

// The other fields keep their defaults: the outcome "not started" and -1 for both times.
DownloadRecord Planned(const PlannedDownload& plan) {
    DownloadRecord d;
    d.plan = plan;
    return d;
}

// Looks for part of a sentence, so a test can name a check without spelling out the numbers around
// it.
bool Mentions(const std::vector<std::string>& failures, const std::string& words) {
    for (const std::string& f : failures)
        if (f.find(words) != std::string::npos)
            return true;
    return false;
}

std::string Listed(const std::vector<std::string>& failures) {
    std::string text;
    for (const std::string& f : failures)
        text += "  " + f + "\n";
    return text;
}

TEST(SoakChecks, AGoodOneMinuteRunPasses) {
    // The baseline for the tests that alter GoodRun: if this fails, an extra sentence in those may
    // come from the good record and not from their change.
    const Schedule schedule = MakeSchedule(60, true);
    const std::vector<std::string> failures = Judge(schedule, GoodRun(schedule));
    EXPECT_TRUE(failures.empty()) << Listed(failures);
}

TEST(SoakChecks, ARunThatDidNothingFailsEveryCheck) {
    const Schedule schedule = MakeSchedule(60, true);
    RunRecord nothing;
    // The planned downloads are listed so that each is judged as not started. An empty list would
    // give the single sentence that none was planned.
    for (const PlannedDownload& p : schedule.downloads)
        nothing.downloads.push_back(Planned(p));
    // Otherwise JudgeEnd would stop at its first check, and the sentences on "Save Log", the menu
    // and the measurements would be missing.
    nothing.reachedEnd = true;
    const std::vector<std::string> failures = Judge(schedule, nothing);
    for (const char* words :
         {"hang-up: the schedule put in 1, the simulator injected 0", "silence:",
          "dropped answers:", "damaged frames:", "meter burst:", "(normal): not started",
          "(hangup): not started", "no volume step", "\"Save Log\" wrote nothing",
          "could not be hidden", "did not close from its menu", "were not measured"}) {
        SCOPED_TRACE(words);
        // EXPECT and not ASSERT, so one run names all the missing sentences.
        EXPECT_TRUE(Mentions(failures, words)) << Listed(failures);
    }
}

// Each row breaks one thing in a good run; the check named must catch it,
// and nothing else may be said.
TEST(SoakChecks, EachFaultFailsItsOwnCheck) {
    struct Case {
        const char* what;
        // A std::function and not a plain function pointer, because some rows capture the
        // `download` helper.
        std::function<void(RunRecord&)> breakIt;
        const char* failure;
    };
    // Finds a download by whether the unplug was to cut it, not by its place in the list. The
    // return type must be spelled out as a reference: a deduced one would be a copy, and the
    // changes the rows make would be lost.
    const auto download = [](RunRecord& run, bool cut) -> DownloadRecord& {
        for (DownloadRecord& d : run.downloads)
            if (d.plan.hangupExpected == cut)
                return d;
        // Reached only when no download of that sort exists; it still needs a list that is not
        // empty.
        return run.downloads.front();
    };
    // Some rows rest on arithmetic in the checks. 3 frames doubled are 6, below 16 steps; 122000
    // KiB is 6000 above 116000, which is 5.17% and printed as 5.2%. A row that upsets a second
    // check must also put that one right, since exactly one sentence is allowed.
    const Case cases[] = {
        {"the script ran without its hang-up",
         [](RunRecord& r) {
             // The times and closed lines go too, so HangupsSeen compares 0 with 0 and only the
             // count of injected commands differs.
             Remove(r.injectedCommands, "hangup");
             r.hangups.clear();
             r.closedLines.clear();
         },
         "hang-up: the schedule put in 1, the simulator injected 0"},
        {"the silence never came", [](RunRecord& r) { Remove(r.injectedCommands, "silent on"); },
         "silence: the schedule put in 1, the simulator injected 0"},
        {"the burst came twice",
         [](RunRecord& r) { r.injectedCommands.push_back("meter-rate 200"); },
         "meter burst: the schedule put in 1, the simulator injected 2"},
        {"a hang-up the log never shows", [](RunRecord& r) { r.closedLines.clear(); },
         "hang-ups: 1 of 1 do not appear in the log"},
        {"the link stayed down after the return", [](RunRecord& r) { r.relinks.front().took = -1; },
         "the link stayed down after the"},
        {"a download that could not start",
         [&](RunRecord& r) { download(r, false) = Planned(download(r, false).plan); },
         "(normal): not started"},
        {"a download without an end line",
         [&](RunRecord& r) { download(r, false).outcome = "no end line"; },
         "(normal): no end line"},
        {"a download skipped",
         [&](RunRecord& r) {
             // This text is none of the known ends, so JudgeDownloads quotes it and goes on to the
             // next download without asking about the unplug.
             download(r, true).outcome = "skipped: the one before still ran";
             r.boxes.clear();
         },
         "(hangup): skipped"},
        {"the unplug's download verified",
         [&](RunRecord& r) {
             // The EEPROM result must be good and the box gone. Otherwise the EEPROM check would
             // speak as well, and so would the box check, with one box for no failed download.
             DownloadRecord& d = download(r, true);
             d.outcome = "VERIFIED";
             d.eepromCheck = kEepromSame;
             r.boxes.clear();
         },
         "was to be cut by the unplug but ended VERIFIED"},
        {"a download failed in normal traffic",
         [&](RunRecord& r) {
             // With this one failed too there are more failed downloads than boxes, which the box
             // check allows, so only the failure in normal traffic is reported.
             download(r, false).outcome = "FAILED";
             download(r, false).eepromCheck = "-";
         },
         "ended FAILED in normal traffic"},
        {"the diff did not run",
         [&](RunRecord& r) { download(r, false).eepromCheck = "not run: no such file"; },
         "the EEPROM check: not run"},
        {"the diff failed",
         [&](RunRecord& r) { download(r, false).eepromCheck = "diff failed (2)"; },
         "the EEPROM check: diff failed"},
        {"the EEPROM differs",
         [&](RunRecord& r) { download(r, false).eepromCheck = "DIFFERS (see diff.out)"; },
         "the EEPROM check: DIFFERS"},
        {"keys that reached nothing", [](RunRecord& r) { r.volumeFramesSent = 3; },
         "3 frames sent for 16 steps"},
        {"no step on a quiet link", [](RunRecord& r) { r.quietSteps = 0; },
         "no volume step was taken on a quiet link"},
        {"an unexpected box",
         [](RunRecord& r) {
             // Not a title of a transfer, so it is reported by itself and does not enter the count
             // of download boxes.
             r.boxes.push_back({30, "Port in use"});
         },
         "an unexpected box \"Port in use\" at 30 s"},
        {"a download box without a failed download",
         [](RunRecord& r) {
             // An accepted title this time, so only the count gives it away: two boxes, one failed
             // download.
             r.boxes.push_back({20, "Amp Configuration"});
         },
         "2 download boxes for 1 downloads"},
        {"Save Log wrote nothing", [](RunRecord& r) { r.savedLog.clear(); },
         "\"Save Log\" wrote nothing"},
        {"Save Log without the meter log",
         [](RunRecord& r) { r.savedLog = "10:00:00 S:0A/56\n10:00:00 R:0C/B2\n"; },
         "lacks sent or received frames or the meter log"},
        {"the monitor stayed shown", [](RunRecord& r) { r.monitorHidden = false; },
         "the monitor could not be hidden"},
        {"Close did nothing", [](RunRecord& r) { r.closeStatus = -1; },
         "did not close from its menu"},
        {"Close crashed", [](RunRecord& r) { r.closeStatus = 139; },
         "closed from its menu with status 139"},
        {"memory grew", [](RunRecord& r) { r.atEnd.rssKb = 122000; }, "resident memory grew 5.2%"},
        {"a descriptor leaked", [](RunRecord& r) { r.atEnd.descriptors = 13; },
         "descriptors went from 12 to 13"},
        {"a thread was left behind", [](RunRecord& r) { r.atEnd.threads = 5; },
         "threads went from 4 to 5"},
        {"the program died", [](RunRecord& r) { r.endedByItself = true; }, "did not keep running"},
    };
    const Schedule schedule = MakeSchedule(60, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each row, so that no change carries over into the next.
        RunRecord run = GoodRun(schedule);
        c.breakIt(run);
        const std::vector<std::string> failures = Judge(schedule, run);
        // ASSERT, because the next line reads failures[0], which does not exist in an empty list.
        // It also ends the test at the first row that gives a different number of sentences.
        ASSERT_EQ(failures.size(), 1u) << Listed(failures);
        EXPECT_NE(failures[0].find(c.failure), std::string::npos) << Listed(failures);
    }
}

// What a fault may excuse, and what falls without a fault.
TEST(SoakChecks, AllowsWhatAFaultExcuses) {
    const Schedule schedule = MakeSchedule(60, true);
    struct Case {
        const char* what;
        std::function<void(RunRecord&)> change;
    };
    // The cancelled download still counts as one that did not verify, so its box stays accounted
    // for. In the last row the threads go from 5 to 4, and JudgeEnd objects only to a rise.
    const Case cases[] = {
        {"the first download ran into the lost answers and its verify failed",
         [](RunRecord& r) {
             // Ending at 37 s takes the download past the start of the drops at 36 s, so
             // QuietThroughout is false and the failure is excused. The extra box makes two for
             // two failed downloads, and its title is the verify's.
             DownloadRecord& d = r.downloads.front();
             d.endedAt = 37;
             d.outcome = "FAILED";
             d.eepromCheck = "-";
             r.boxes.push_back({36, "Verify Amp Configuration"});
         }},
        {"the cut download was cancelled",
         [](RunRecord& r) { r.downloads.back().outcome = "CANCELLED"; }},
        {"a worker of the toolkit ran at the warm-up", [](RunRecord& r) { r.warm.threads = 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunRecord run = GoodRun(schedule);
        c.change(run);
        const std::vector<std::string> failures = Judge(schedule, run);
        EXPECT_TRUE(failures.empty()) << Listed(failures);
    }
}

TEST(SoakChecks, FaultsOnWhileADownloadRuns) {
    const Schedule schedule = MakeSchedule(60, true); // drops from 36 s, silence 42-45 s
    // The span ends before the first drop, so a fault that starts later must not count against it.
    EXPECT_TRUE(QuietThroughout(schedule, 1, 35));
    EXPECT_FALSE(QuietThroughout(schedule, 1, 37)) << "the drops start";
    // The silence began before this span and ends after it, so no step of it lies inside; it has
    // to be remembered from the earlier steps.
    EXPECT_FALSE(QuietThroughout(schedule, 43, 44)) << "in the silence";
    // Holds only if the steps that end the drops and the silence clear their flags again.
    EXPECT_TRUE(QuietThroughout(schedule, 46, 49)) << "between the silence and the unplug";
    // A span of half a second, to show that a fault already on counts however short the download
    // is.
    EXPECT_FALSE(QuietThroughout(schedule, 51, 51.5)) << "unplugged";
}

TEST(SoakChecks, AScheduleTooShortForAFaultFails) {
    const Schedule tooShort = MakeSchedule(30, true);
    // GoodRun copies the short schedule, so planned and injected agree at 0 for the kinds left
    // out. Only the separate test for a kind that was never planned can report them.
    const std::vector<std::string> failures = Judge(tooShort, GoodRun(tooShort));
    // Mentions and not an exact count, as a short schedule may lack other kinds too.
    EXPECT_TRUE(Mentions(failures, "the schedule puts in no hang-up")) << Listed(failures);
    EXPECT_TRUE(Mentions(failures, "the schedule puts in no meter burst")) << Listed(failures);
}

TEST(SoakChecks, FaultKindsOfTheSimulatorsCommands) {
    // Ending commands are listed beside the ones that start a fault, since the two can differ in
    // the argument alone: "drop-every 9" against "drop-every 0", or "meter-rate 200" against
    // "meter-rate 20".
    const struct {
        const char* command;
        const char* kind;
    } cases[] = {
        {"hangup", "hang-up"},   {"hangup 5", "hang-up"},
        {"return", ""},          {"silent on", "silence"},
        {"silent off", ""},      {"drop-every 9", "dropped answers"},
        {"drop-every 0", ""},    {"corrupt-every 25", "damaged frames"},
        {"corrupt-every 0", ""}, {"meter-rate 200", "meter burst"},
        {"meter-rate 20", ""},   {"knob on", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(FaultKind(c.command), c.kind);
    }
}

// Recorded from the program under openbox, with the main window's title
// changed: the panels and the monitor belong to it, message boxes to a panel.
TEST(SoakChecks, TheMainWindowIsFoundByItsRoleNotItsTitle) {
    // The main window is neither first in the list nor the only one with 0 as its last value. The
    // last row has that 0 too but is marked false, so both values are needed to tell them apart.
    // The box "Port in use" points to a panel, 0x1200003, and not to the main window.
    const std::vector<ClientWindow> windows = {
        {0x1200010, "Amp Configuration", {700, 500, 300, 120}, true, 0x1200001},
        {0x1200003, "", {600, 850, 193, 58}, true, 0x1200001},
        {0x1200001, "Varnel Control", {600, 850, 1130, 300}, true, 0},
        {0x1200005, "", {803, 850, 320, 240}, true, 0x1200001},
        {0x1200007, "", {400, 400, 1160, 360}, true, 0x1200001},
        {0x1200020, "Port in use", {800, 500, 300, 100}, true, 0x1200003},
        {0x1200030, "hidden owner", {0, 0, 10, 10}, false, 0},
    };
    EXPECT_EQ(MainWindowOf(windows), 0x1200001u);
    // An empty list gives 0, the same value that stands for no owner in the rows above.
    EXPECT_EQ(MainWindowOf({}), 0u);
}

} // namespace
} // namespace varnel::soak
