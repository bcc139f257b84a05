#include "ampconf/definition_file.h"
#include "ampedit/amp_setting_logic.h"
#include "record_fixtures.h"
#include "scratch_dir.h"
#include "working_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace varnel;
using varnel::test::ScratchDir;
using varnel::test::WorkingDirectory;

TEST(AmpSettingCentre, HalvesTheSpareRoomByIntegerDivision) {
    struct Case {
        const char* what;
        int dx, dy, dw, dh, ww, wh;
        int x, y;
    };
    const Case cases[] = {
        {"even", 0, 0, 1280, 1024, 900, 700, 190, 162},
        {"odd spare room", 0, 0, 1280, 1024, 901, 703, 189, 160},
        {"display not at the origin", 1920, 0, 1280, 1024, 900, 700, 2110, 162},
        {"larger than the display", 0, 0, 800, 600, 900, 700, -50, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenPoint p = CentredOn(c.dx, c.dy, c.dw, c.dh, c.ww, c.wh);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST(AmpSettingTabs, EveryPageHasOneTabPanelInRefreshOrder) {
    std::set<std::string> panels;
    int next = 0;
    for (const TabEntry& tab : kAmpSettingTabs) {
        EXPECT_TRUE(panels.insert(tab.panelName).second) << tab.panelName;
        if (!tab.holdsPage)
            continue;
        EXPECT_EQ(static_cast<int>(tab.page), next) << tab.label;
        ++next;
    }
    EXPECT_EQ(next, kAmpPageCount);
}

class DefinitionStatus : public ::testing::Test {
protected:
    ScratchDir dir;
    WorkingDirectory cwd{dir.Path()};
    AmpSettingRecord record;
};

TEST_F(DefinitionStatus, SaveNamesTheFullPathAndClearsModified) {
    const std::string path = DefinitionFilePath();
    EXPECT_EQ(path, (std::filesystem::current_path() / "varnelamp.cnf").string());
    EXPECT_TRUE(std::filesystem::path(path).is_absolute());
    record.modified = 1;
    const DefinitionOutcome saved = SaveDefinitionFile(record, path);
    ASSERT_TRUE(saved.ok) << saved.status;
    EXPECT_NE(saved.status.find(path), std::string::npos) << saved.status;
    EXPECT_EQ(record.modified, 0);
    EXPECT_TRUE(dir.Exists("varnelamp.cnf"));
}

TEST_F(DefinitionStatus, FailedSaveSaysWhyAndKeepsModified) {
    const std::string path = dir.File("no-such-folder/varnelamp.cnf");
    record.modified = 1;
    const DefinitionOutcome saved = SaveDefinitionFile(record, path);
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.status.find(path), std::string::npos) << saved.status;
    EXPECT_EQ(record.modified, 1);
}

TEST_F(DefinitionStatus, LoadOfAMissingFileSaysSoAndChangesNothing) {
    test::ChangeEveryField(record);
    record.modified = 1;
    const AmpSettingRecord before = record;
    const DefinitionOutcome loaded = LoadDefinitionFile(record, DefinitionFilePath());
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.status.find(DefinitionFilePath()), std::string::npos) << loaded.status;
    EXPECT_NE(loaded.status.find("No such file"), std::string::npos) << loaded.status;
    EXPECT_EQ(test::Join(test::DifferingSavedFields(before, record)), "");
    EXPECT_EQ(record.modified, 1);
}

TEST_F(DefinitionStatus, LoadTakesTheFileAndLeavesNothingUnsaved) {
    AmpSettingRecord defaults;
    ASSERT_TRUE(SaveDefinitionFile(defaults, DefinitionFilePath()).ok);
    test::ChangeEveryField(record);
    record.modified = 1;
    const DefinitionOutcome loaded = LoadDefinitionFile(record, DefinitionFilePath());
    ASSERT_TRUE(loaded.ok) << loaded.status;
    EXPECT_NE(loaded.status.find(DefinitionFilePath()), std::string::npos) << loaded.status;
    EXPECT_EQ(test::Join(test::DifferingSavedFields(defaults, record)), "");
    EXPECT_EQ(record.modified, 0);
}
