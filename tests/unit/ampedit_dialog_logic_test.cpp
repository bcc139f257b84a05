/*
 * Covers the logic behind the amp setting dialog: centring its window, the tab table, and saving
 * and loading the definition file with the status text shown afterwards. The file tests share a
 * fixture that works in a scratch folder, so the relative picture names and the definition file
 * resolve there. Saving and loading return an outcome with an ok flag and a status line, and they
 * clear the record's modified flag on success but leave it alone on failure. The longest test
 * follows pictures through save, load and repeated conversion.
 */
#include "ampconf/definition_file.h"
#include "ampconf/picture_convert.h"
#include "ampedit/amp_setting_logic.h"
#include "picture_bytes.h"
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
    // Position is the display origin plus half the spare room, with the fraction dropped: (1280 -
    // 901) / 2 = 189 and (1024 - 703) / 2 = 160. A second display at 1920 gives 1920 + 190 = 2110.
    // A window larger than the display gets a negative offset, (800 - 900) / 2 = -50, so it
    // overhangs equally on both sides.
    const Case cases[] = {
        {"even", 0, 0, 1280, 1024, 900, 700, 190, 162},
        {"odd spare room", 0, 0, 1280, 1024, 901, 703, 189, 160},
        {"display not at the origin", 1920, 0, 1280, 1024, 900, 700, 2110, 162},
        {"larger than the display", 0, 0, 800, 600, 900, 700, -50, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Point p = CentredOn(c.dx, c.dy, c.dw, c.dh, c.ww, c.wh);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST(AmpSettingTabs, EveryPageHasOneTabPanelInRefreshOrder) {
    std::set<std::string> panels;
    int next = 0;
    for (const TabEntry& tab : kAmpSettingTabs) {
        // insert().second is false for a name already in the set, so two tabs sharing a panel fail
        // here.
        EXPECT_TRUE(panels.insert(tab.panelName).second) << tab.panelName;
        if (!tab.holdsPage)
            continue;
        // Tabs without a page are skipped and do not use up a number. The page values must run 0,
        // 1, 2 and so on in table order, and the final count catches a page that has no tab.
        EXPECT_EQ(static_cast<int>(tab.page), next) << tab.label;
        ++next;
    }
    EXPECT_EQ(next, kAmpPageCount);
}

class DefinitionStatus : public ::testing::Test {
protected:
    // The order of these members matters: cwd is built from dir.Path(), so dir must come first.
    // Destruction runs in reverse, so cwd is gone before dir is.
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
    // The parent folder does not exist, so the file cannot be created. The modified flag has to
    // stay 1 because the edits are still not on disk.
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
    // A copy taken before the load is the reference: a failed load must leave the scrambled
    // fields, not defaults or a half-read mix.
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
    // The record is scrambled after the defaults are saved, so a load that reported success
    // without reading the values would leave differences.
    test::ChangeEveryField(record);
    record.modified = 1;
    const DefinitionOutcome loaded = LoadDefinitionFile(record, DefinitionFilePath());
    ASSERT_TRUE(loaded.ok) << loaded.status;
    EXPECT_NE(loaded.status.find(DefinitionFilePath()), std::string::npos) << loaded.status;
    EXPECT_EQ(test::Join(test::DifferingSavedFields(defaults, record)), "");
    EXPECT_EQ(record.modified, 0);
}

// The definition file carries every picture's dots. Copied to a folder without
// the picture files, it must load with every picture as it was saved, also
// after the pages convert the pictures again when they show the record, and
// the status line names what was kept. A picture whose file is there is
// converted from it as before.
TEST_F(DefinitionStatus, PicturesWhoseFilesStayedBehindKeepTheFilesDots) {
    AmpSettingRecord saved;
    test::ChangeEveryField(saved);
    test::FillEveryPicture(saved, 3);
    // This name gets a real file, written only after the save. The definition file therefore holds
    // the filler dots for this picture, and red dots after loading can come only from converting
    // here.png.
    saved.operationImageFile = "here.png";
    ASSERT_TRUE(SaveDefinitionFile(saved, DefinitionFilePath()).ok);
    test::PngShape red;
    red.width = red.height = 2;
    red.sample = [](int, int, int channel) { return channel == 0 ? 255 : 0; };
    dir.Write("here.png", test::PngBytes(red));

    const DefinitionOutcome loaded = LoadDefinitionFile(record, DefinitionFilePath());
    ASSERT_TRUE(loaded.ok) << loaded.status;
    ConvertAllPictures(record); // as the pages do when the dialog shows the record
    ConvertAllPictures(record); // and at its next opening

    AmpSettingRecord expected = saved;
    LoadBackground("here.png", expected.operationPixels);
    // Guards the reference itself: if the PNG failed to convert, both sides could hold the same
    // wrong picture and the comparison would still pass.
    ASSERT_EQ(expected.operationPixels[0], Colour::Rgb(255, 0, 0));
    for (std::size_t i = kIconSlotDots * kIconsInUse; i < expected.iconPixels.size(); ++i)
        expected.iconPixels[i] = record.iconPixels[i]; // reserved, never read back
    EXPECT_EQ(test::Join(test::DifferingPictures(record, expected)), "");
    // The sizes stay those of the kept pictures.
    EXPECT_EQ(test::Join(test::DifferingSavedFields(record, expected)), "");
    EXPECT_NE(loaded.status.find(
                  "Kept from the definition file: 46 pictures whose source files are missing: "
                  "pictures/other start.png, image/amp/change2.bmp, C:\\pics\\dot.bmp and 43 "
                  "more."),
              std::string::npos)
        << loaded.status;

    // A name the user types is converted as it always was: a missing file
    // gives black, and the file's dots are gone also when the name comes back.
    const std::string original = record.startupImageFile;
    // The first pass types a new missing name, the second restores the old one. Black in the
    // second pass shows that the kept dots were dropped, not just hidden while the name differed.
    for (const std::string& name : {std::string("typed.png"), original}) {
        SCOPED_TRACE(name);
        record.startupImageFile = name;
        LoadBackground(record, kSourceStartup);
        EXPECT_EQ(record.startupPixels[1], Colour::Rgb(0, 0, 0));
    }
    // One fewer than the 46 reported by the load, since the startup picture is no longer kept.
    EXPECT_EQ(KeptWithoutSource(record).size(), 45u);
}

TEST(KeptPicturesNote, NamesAFewPicturesAndCountsTheRest) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        const char* expected;
    };
    // Up to three names are listed in full. Beyond that the first three stand and the rest are
    // counted, so five names end in "and 2 more". A single picture takes the singular wording, and
    // an empty list gives no note at all.
    const Case cases[] = {
        {"none", {}, ""},
        {"one",
         {"a.jpg"},
         "Kept from the definition file: 1 picture whose source file is "
         "missing: a.jpg."},
        {"three",
         {"a.jpg", "b.gif", "c.bmp"},
         "Kept from the definition file: 3 pictures whose source files are missing: a.jpg, "
         "b.gif, c.bmp."},
        {"five",
         {"a.jpg", "b.gif", "c.bmp", "d.png", "e.png"},
         "Kept from the definition file: 5 pictures whose source files are missing: a.jpg, "
         "b.gif, c.bmp and 2 more."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeptPicturesNote(c.names), c.expected);
    }
}
