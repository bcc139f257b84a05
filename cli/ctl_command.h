// What every varnelctl subcommand shares: the exit statuses, the way it
// reports, and how it registers itself.
//
// A subcommand lives in a function `AddXCommand(CLI::App&, CtlAction&)` that
// adds its options to the command line and, when it is the one chosen, sets
// the action main runs once the toolkit is up. A new subcommand is a new
// function (in its own file if it likes) and one line in main.
#pragma once

#include "ampconf/amp_setting_record.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace varnel::ctl {

constexpr int kOk = 0;
constexpr int kFailed = 1; // an input or output failed
constexpr int kUsage = 2;  // the command line is wrong

// Runs the chosen subcommand and returns its exit status.
using CtlAction = std::function<int()>;

// "varnelctl: <message>" on stderr; each returns its status.
int Failure(const std::string& message);
int Usage(const std::string& message);
void Warning(const std::string& message);

// Loads a definition into the record as "Load Definition" does. A file that
// ends early is refused: a partial configuration is not what the user meant
// to build from. False after saying why.
bool LoadInto(AmpSettingRecord& record, const std::string& path);

// Converts every picture the record names into its slots, with a warning
// line for each picture refused, undecodable or damaged. The one place where
// a command turns picture files into pictures.
void ConvertPictures(AmpSettingRecord& record);

// True when `output` names the file `input` names: the same path once
// resolved, or the same file by device and inode (a link to it).
bool SameFile(const std::string& input, const std::string& output);

// Refuses (with a usage message) an output that would overwrite the input.
// Returns kOk when they differ.
int CheckOutputIsNotInput(const std::string& input, const std::string& output);

} // namespace varnel::ctl
