// The windows' language: the desktop's locale read as the C library reads
// it, the PC settings' choice over it, and where the catalogues are found.
#include "common/result.h"
#include "common/translatable.h"
#include "common/ui_language.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace varnel;
namespace fs = std::filesystem;

TEST(UiLanguage, TheDesktopLocaleTakesTheFirstVariableSet) {
    struct Case {
        const char* what;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"LANG alone", nullptr, nullptr, "ja_JP.UTF-8", "ja_JP.UTF-8"},
        {"LC_MESSAGES over LANG", nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", "en_GB.UTF-8"},
        {"LC_ALL over both", "ja_JP.UTF-8", "C", "en_US.UTF-8", "ja_JP.UTF-8"},
        {"empty counts as unset", "", "", "ja_JP.UTF-8", "ja_JP.UTF-8"},
        {"none set", nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DesktopLocale(c.lcAll, c.lcMessages, c.lang), c.expected);
    }
}

TEST(UiLanguage, TheCatalogueLanguageFollowsTheChoiceThenTheDesktop) {
    struct Case {
        UiLanguage choice;
        const char* desktop;
        const char* expected;
    };
    const Case cases[] = {
        {UiLanguage::System, "ja_JP.UTF-8", "ja_JP"},
        {UiLanguage::System, "ja_JP.eucJP", "ja_JP"},
        {UiLanguage::System, "ja", "ja"},
        {UiLanguage::System, "de_DE@euro", "de_DE"},
        {UiLanguage::System, "en_US.UTF-8", "en_US"},
        {UiLanguage::System, "C", "en"},
        {UiLanguage::System, "C.UTF-8", "en"},
        {UiLanguage::System, "POSIX", "en"},
        {UiLanguage::System, "", "en"},
        {UiLanguage::English, "ja_JP.UTF-8", "en"},
        {UiLanguage::Japanese, "C", "ja"},
        {UiLanguage::Japanese, "en_US.UTF-8", "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(UiLanguageKey(c.choice)) + " on " + c.desktop);
        EXPECT_EQ(CatalogueLanguage(c.choice, c.desktop), c.expected);
    }
}

TEST(UiLanguage, TheSettingsWordReadsBackAndAnUnknownOneIsSystem) {
    for (UiLanguage l : {UiLanguage::System, UiLanguage::English, UiLanguage::Japanese})
        EXPECT_EQ(UiLanguageFromKey(UiLanguageKey(l)), l) << UiLanguageKey(l);
    for (const char* unknown : {"", "JA", "ja_JP", "fr"})
        EXPECT_EQ(UiLanguageFromKey(unknown), UiLanguage::System) << unknown;
}

// The build folder's catalogues are searched only from inside it: an
// installed program never looks in bin/locale or bin/../locale.
TEST(UiLanguage, CataloguesAreLookedForInstalledThenInTheBuildFolderOnlyFromIt) {
    const varnel::test::ScratchDir dir;
    const std::string root = dir.Path();
    fs::create_directories(root + "/usr/bin");
    fs::create_directories(root + "/usr/locale");
    fs::create_directories(root + "/usr/bin/locale");
    fs::create_directories(root + "/build/tests");
    dir.Write("build/CMakeCache.txt", "# the build folder's cache\n");
    struct Case {
        const char* what;
        std::string bin;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"installed, even beside folders named locale",
         root + "/usr/bin",
         {root + "/usr/" VARNEL_LOCALE_SUBDIR}},
        {"the program in its build folder",
         root + "/build",
         {root + "/" VARNEL_LOCALE_SUBDIR, root + "/build/locale"}},
        {"a test program one folder down",
         root + "/build/tests",
         {root + "/build/" VARNEL_LOCALE_SUBDIR, root + "/build/locale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CatalogueSearchPrefixes(c.bin), c.expected);
    }
    EXPECT_TRUE(CatalogueSearchPrefixes("").empty());
}

// Core's window texts without a catalogue (varnelctl, these tests) are the
// English source; with one, the lookup's answer, and the values still fill
// a translated format.
TEST(UiLanguage, CoreTextsGoThroughTheInstalledLookup) {
    EXPECT_EQ(Tr("Done"), "Done");
    SetTextLookup([](const char* english) {
        return std::string(english) == "%s of %d" ? std::string("%2$d の %1$s") : english;
    });
    EXPECT_EQ(FormatText(Tr("%s of %d"), "bytes", 12), "12 の bytes");
    EXPECT_EQ(Tr("Done"), "Done") << "a text the catalogue lacks stays English";
    SetTextLookup(nullptr);
    EXPECT_EQ(FormatText(Tr("%s of %d"), "bytes", 12), "bytes of 12");
}

// A failure with values keeps English for the monitor and the terminal and
// carries the window's language beside it; one made of a plain text shows
// as it is.
TEST(UiLanguage, AFailureWithValuesIsSaidInBothLanguages) {
    SetTextLookup([](const char* english) {
        return std::string(english) == "Port %s is busy: %d." ? std::string("%2$d: %1$s 使用中")
                                                              : english;
    });
    const Result busy = Result::Failure(Say("Port %s is busy: %d.", "/dev/ttyUSB0", 3));
    const Result plain = Result::Failure("No transfer is running.");
    SetTextLookup(nullptr);
    EXPECT_EQ(busy.Message(), "Port /dev/ttyUSB0 is busy: 3.");
    EXPECT_EQ(busy.Shown(), "3: /dev/ttyUSB0 使用中");
    EXPECT_EQ(plain.Shown(), "No transfer is running.");
    const Said english = Say("Port %s is busy: %d.", "/dev/ttyACM0", 1);
    EXPECT_EQ(english.shown, english.english) << "without a catalogue, English twice";
}
