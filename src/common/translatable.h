// Texts a window shows are written in English and marked for the catalogue:
// `N_("...")` marks a text that a table or core keeps and the window looks up
// when it shows it (`_(table[i].label)`); `Tr("...")` marks a text that core
// builds for a window only (a progress window's phase, a question before a
// transfer) and looks it up at once. The lookup is the one the windows
// install (`SetTextLookup`); without it (varnelctl, core's tests) every text
// stays English. Lines for the monitor, the --log file and the command line
// are never looked up. Core keeps no window header: the lookup is a plain
// function.
#pragma once

#include <string>

// wxWidgets' translation header defines the same marker when it comes first.
#ifndef N_
#define N_(text) (text)
#endif

namespace varnel {

using TextLookup = std::string (*)(const char* english);

// Installs `lookup` (nullptr: none, English).
void SetTextLookup(TextLookup lookup);

// `english` through the installed lookup.
std::string Tr(const char* english);

// printf into a std::string; for formats that come from Tr, whose
// translation keeps the English text's conversions (msgfmt checks them).
std::string FormatText(const std::string& format, ...);

// A message with values that a window shows and a log line carries alike:
// `english` for the monitor, the --log file, the terminal and varnelctl;
// `shown` the same in the windows' language, its format looked up as Tr does
// and the values its arguments.
struct Said {
    std::string english;
    std::string shown;
};
// Marks `format` for the catalogue (xgettext's keyword Say).
Said Say(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace varnel
