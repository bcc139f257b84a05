/*
 * Gives the subcommands their common reporting, loading and path checks. Messages go to stderr,
 * which leaves stdout to results, and Failure and Usage return the exit status so that a caller
 * can report and return in one statement.
 */
#include "ctl_command.h"

#include "ampconf/definition_file.h"
#include "ampconf/picture_convert.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace varnel::ctl {

int Failure(const std::string& message) {
    std::fprintf(stderr, "varnelctl: %s\n", message.c_str());
    return kFailed;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "varnelctl: %s\nTry 'varnelctl --help'.\n", message.c_str());
    return kUsage;
}

void Warning(const std::string& message) {
    std::fprintf(stderr, "varnelctl: warning: %s\n", message.c_str());
}

bool LoadInto(AmpSettingRecord& record, const std::string& path) {
    const ResultOf<DefinitionLoad> result = LoadDefinition(record, path);
    if (!result) {
        Failure(result.Message());
        return false;
    }
    // A truncated file still counts as a successful load, so the record may be partly filled by
    // now; a caller must not use it after false.
    if (result->truncated) {
        Failure("\"" + path + "\" ends early; it looks cut short. Nothing was written.");
        return false;
    }
    return true;
}

void ConvertPictures(AmpSettingRecord& record) {
    PictureReport report;
    ConvertAllPictures(record, &report);
    for (const PictureWarning& w : report.Warnings())
        Warning(w.file + ": " + w.reason);
}

bool SameFile(const std::string& input, const std::string& output) {
    namespace fs = std::filesystem;
    std::error_code inError, outError;
    // weakly_canonical accepts a path whose last parts do not exist yet, as with a new output
    // file.
    const fs::path in = fs::weakly_canonical(input, inError);
    const fs::path out = fs::weakly_canonical(output, outError);
    if (!inError && !outError && in == out)
        return true;
    struct stat a {};
    struct stat b {};
    // An inode number is unique only within its device, so both are compared. An output that does
    // not exist fails stat and counts as different.
    return ::stat(input.c_str(), &a) == 0 && ::stat(output.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int CheckOutputIsNotInput(const std::string& input, const std::string& output) {
    if (!SameFile(input, output))
        return kOk;
    return Usage("-o \"" + output + "\" is the definition file given with -d; writing it would " +
                 "destroy it. Choose another output file.");
}

} // namespace varnel::ctl
