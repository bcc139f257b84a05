/*
 * Reads two configurations, compares them and prints the differences to stdout, while read errors
 * go to stderr. The exit status has its own three values here, so the one Failure returns is
 * dropped.
 */
#include "diff_command.h"

#include "ampconf/image_diff.h"

#include <cstdio>
#include <memory>
#include <string>

namespace varnel::ctl {

namespace {

// The exit statuses of diff, as cmp and diff have them.
constexpr int kSame = 0;
constexpr int kDifferent = 1;
// Equal to kUsage, so an unreadable file and a wrong command line give the same status.
constexpr int kTrouble = 2;

struct DiffOptions {
    std::string first;
    std::string second;
};

int RunDiff(const DiffOptions& o) {
    const ResultOf<ComparableImage> a = ReadComparableImage(o.first);
    if (!a) {
        // Failure would return 1, which here means that the configurations differ, so the status
        // is given separately.
        Failure(a.Message());
        return kTrouble;
    }
    const ResultOf<ComparableImage> b = ReadComparableImage(o.second);
    if (!b) {
        Failure(b.Message());
        return kTrouble;
    }
    const std::vector<std::string> lines = CompareImages(a->bytes, b->bytes);
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    // The status rests on the number of lines alone: a difference that CompareImages does not
    // report as a line would count as alike.
    return lines.empty() ? kSame : kDifferent;
}

} // namespace

void AddDiffCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "diff", "Compare two configurations, each a definition file or an EEPROM image (a "
                "backup or a read-back), told apart by content: one line per setting that "
                "differs with both values, one per picture with the number of dots that differ. "
                "Exit status 0 alike, 1 different, 2 a file could not be read or the command "
                "line is wrong.");
    auto o = std::make_shared<DiffOptions>();
    command->add_option("A", o->first, "The first definition file or image")
        ->required()
        ->type_name("A");
    command->add_option("B", o->second, "The second definition file or image")
        ->required()
        ->type_name("B");
    command->callback([&action, o] { action = [o] { return RunDiff(*o); }; });
}

} // namespace varnel::ctl
