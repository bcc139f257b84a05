// The manual pages are written by hand, so nothing but these checks keeps them
// in step with the programs: every option and command a program's --help
// prints must be described in its page, every long option the page describes
// must still exist, and the page must format without a warning.

#include "shell_run.h"
#include "text_helpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace varnel::test;

namespace {

struct Program {
    const char* name;
    // The heading in --help after which each line starts with a command name
    // (the simulator's standard-input commands, varnelctl's subcommands).
    const char* commandsHeading;
    bool commandsIndented; // command lines start with spaces
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

const Program kPrograms[] = {
    {"varnel", nullptr, false},
    {"varnel-sim", "commands:", true},
    {"varnelctl", "Subcommands:", false},
};

// The page as a reader sees its words: roff's escaped hyphens made plain and
// font changes dropped.
std::string PlainPage(const std::string& roff) {
    std::string plain;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] == '\\' && i + 1 < roff.size()) {
            if (roff[i + 1] == '-') {
                plain += '-';
                ++i;
                continue;
            }
            if (roff[i + 1] == 'f' && i + 2 < roff.size()) {
                i += 2;
                continue;
            }
        }
        plain += roff[i];
    }
    return plain;
}

bool OptionChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// "-o" and "--long-name" tokens that start a word.
std::set<std::string> Options(const std::string& text, bool longOnly) {
    std::set<std::string> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const bool wordStart =
            i == 0 || std::string(" \t\n,[(|").find(text[i - 1]) != std::string::npos;
        if (!wordStart || text[i] != '-')
            continue;
        std::size_t end = i + 1;
        while (end < text.size() && OptionChar(text[end]))
            ++end;
        const std::string token = text.substr(i, end - i);
        const bool isLong = token.size() > 3 && token[1] == '-' &&
                            std::isalpha(static_cast<unsigned char>(token[2]));
        const bool isShort =
            token.size() == 2 && std::isalpha(static_cast<unsigned char>(token[1]));
        if (isLong || (isShort && !longOnly))
            found.insert(token);
        i = end;
    }
    return found;
}

// The first word of each line below `heading` that names a command.
std::set<std::string> Commands(const std::string& help, const Program& program) {
    std::set<std::string> found;
    if (!program.commandsHeading)
        return found;
    std::istringstream lines(help.substr(help.find(program.commandsHeading)));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        const bool indented = line[0] == ' ';
        if (indented != program.commandsIndented)
            continue;
        const std::size_t start = line.find_first_not_of(' ');
        const std::string word = line.substr(start, line.find(' ', start) - start);
        if (!word.empty() && std::islower(static_cast<unsigned char>(word[0])) &&
            word.find_first_of(":.,") == std::string::npos)
            found.insert(word);
    }
    return found;
}

bool HasWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startOk = at == 0 || !OptionChar(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool endOk = end >= text.size() || !OptionChar(text[end]);
        if (startOk && endOk)
            return true;
    }
    return false;
}

class ManualPage : public ::testing::TestWithParam<Program> {
protected:
    std::string Help() const {
        const ShellRun run =
            RunShell(std::string(VARNEL_BINARY_DIR "/") + GetParam().name + " --help");
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    std::string PagePath() const {
        return std::string(VARNEL_BINARY_DIR "/man/") + GetParam().name + ".1";
    }
    std::string Page() const { return PlainPage(ReadFile(PagePath())); }
};

TEST_P(ManualPage, DescribesEveryOptionAndCommandOfTheHelp) {
    const std::string help = Help();
    const std::string page = Page();
    ASSERT_FALSE(page.empty()) << PagePath();
    const std::set<std::string> options = Options(help, false);
    EXPECT_TRUE(options.count("--help") && options.count("--version")) << help;
    for (const std::string& option : options)
        EXPECT_TRUE(HasWord(page, option)) << GetParam().name << "(1) does not describe " << option;
    for (const std::string& command : Commands(help, GetParam()))
        EXPECT_TRUE(HasWord(page, command))
            << GetParam().name << "(1) does not describe the command " << command;
}

// The tag lines of the page's lists (the line after each .TP or .TQ): where it
// describes an option, rather than mentions one in passing or in an example.
std::string TagLines(const std::string& roff) {
    std::istringstream lines(roff);
    std::string line, tags;
    bool tagNext = false;
    while (std::getline(lines, line)) {
        if (tagNext)
            tags += line + "\n";
        tagNext = line.rfind(".TP", 0) == 0 || line.rfind(".TQ", 0) == 0;
    }
    return tags;
}

TEST_P(ManualPage, DescribesNoOptionTheProgramLacks) {
    const std::string help = Help();
    const std::set<std::string> described =
        Options(PlainPage(TagLines(ReadFile(PagePath()))), true);
    // Every page describes --help at least: none found means the tags were not read.
    ASSERT_TRUE(described.count("--help")) << PagePath();
    for (const std::string& option : described)
        EXPECT_TRUE(HasWord(help, option))
            << GetParam().name << "(1) describes " << option << ", which --help does not list";
}

TEST_P(ManualPage, FormatsCleanlyWithTheBuildsVersion) {
    EXPECT_NE(ReadFile(PagePath()).find("\"Varnel Control " VARNEL_VERSION "\""), std::string::npos)
        << "the page's header should carry the version";
    const ShellRun run = RunShell("groff -man -Tutf8 -ww -z " + ShellQuote(PagePath()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "") << "groff warns about " << PagePath();
}

INSTANTIATE_TEST_SUITE_P(Programs, ManualPage, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace
