/*
 * Checks how the panel's PC settings travel between a PcSettingRecord and a text file, and how the
 * preview and its pictures are worked out. The store tests save or hand-write a file in a scratch
 * directory, load it into a record that starts with the defaults, and compare. The preview tests
 * feed sizes, offsets and record values into plain functions and compare pixel positions worked
 * out by hand. The picture tests key, draw, scale and look up wxImage pictures. Tests share no
 * objects; the one thing they could leak is the process environment, which ConfigHome puts back.
 */
#include "ampconf/picture_convert.h"
#include "panel/keyed_picture.h"
#include "panel/pc_main_preview.h"
#include "panel/pc_setting_record.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace varnel;
using varnel::test::ScratchDir;

namespace {

// Holds values unlike the defaults pinned in the Defaults test, so that a field lost on the way to
// the file and back comes out as its default and breaks the comparison. A new record field needs a
// value here too, one that differs from its default, or the round trip cannot notice its loss.
PcSettingRecord ChangedRecord() {
    PcSettingRecord r;
    // The backslashes and the blank are deliberate: a file format that treats them as escapes or
    // separators would alter this path.
    r.mainImagePath = "C:\\panels\\My Panel.png";
    r.powerSwitchEnabled = true;
    r.powerSwitchImagePath = "image\\pc\\switch.bmp";
    r.powerSwitchX = 102;
    r.powerSwitchY = 141;
    r.volumeControlEnabled = false;
    r.volumeStyle = 0;
    r.volumeImagePath = "knob.bmp";
    r.volumeHighLevel = 31;
    r.volumeHighX = 1999;
    r.volumeHighY = 1599;
    r.volumeLowLevel = -120;
    r.volumeLowX = 1;
    r.volumeLowY = 2;
    r.muteOnImagePath = "on.bmp";
    r.muteOffImagePath = "off.bmp";
    r.communication = {true, "/dev/serial/by-id/usb-Varnel_DAC-if00", true, true, true};
    r.backupBeforeDownload = true;
    r.language = UiLanguage::Japanese;
    return r;
}

// Points XDG_CONFIG_HOME somewhere else for one test.
class ConfigHome {
public:
    // A null value removes the variable, while an empty string sets it to empty; these are
    // different states of the environment. The old value is copied into a string before setenv or
    // unsetenv runs, since the pointer from getenv may not stay valid after the environment
    // changes.
    explicit ConfigHome(const char* value) {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            saved = old, had = true;
        if (value)
            setenv("XDG_CONFIG_HOME", value, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // Runs at the end of the enclosing block, even when an ASSERT leaves the test early, so later
    // tests see the environment they would have had.
    ~ConfigHome() {
        if (had)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::string saved;
    // Tells a variable that was unset from one that was set but empty; the saved string is empty
    // in both cases.
    bool had = false;
};

} // namespace

TEST(PcSettingRecord, Defaults) {
    const PcSettingRecord r;
    EXPECT_EQ(r.mainImagePath, "image\\pc\\Main.bmp");
    EXPECT_TRUE(r.volumeControlEnabled);
    EXPECT_EQ(r.volumeStyle, 1);
    EXPECT_EQ(r.volumeHighLevel, 10);
    EXPECT_EQ(r.volumeLowLevel, -95);
    EXPECT_EQ(r.volumeHighY, 128);
    EXPECT_EQ(r.volumeLowY, 12);
    EXPECT_EQ(r.communication, PcComSettings());
    EXPECT_FALSE(r.communication.autoRecovery);
}

TEST(PcSettingStore, EveryFieldSurvivesASaveAndALoad) {
    ScratchDir dir;
    const std::string file = dir.File("sub/folder/pc.conf");
    const PcSettingRecord saved = ChangedRecord();
    ASSERT_TRUE(SavePcSettings(file, saved).Ok());
    PcSettingRecord loaded;
    // The load fills a fresh record, so a field missing from the file would show its default here,
    // not the saved value.
    const Result r = LoadPcSettings(file, loaded);
    ASSERT_TRUE(r.Ok()) << r.Message();
    EXPECT_TRUE(loaded == saved);
    // The two paths are compared again on their own because a failing comparison of whole records
    // does not say which field differs.
    EXPECT_EQ(loaded.mainImagePath, saved.mainImagePath) << "backslashes and blanks kept";
    EXPECT_EQ(loaded.communication.defaultPort, saved.communication.defaultPort);
}

// A first start has no file yet, so a missing one counts as success and leaves the caller's record
// alone.
TEST(PcSettingStore, AMissingFileKeepsTheDefaults) {
    ScratchDir dir;
    PcSettingRecord r;
    EXPECT_TRUE(LoadPcSettings(dir.File("none.conf"), r).Ok());
    EXPECT_TRUE(r == PcSettingRecord());
}

// A file from before the download could back up first, or the windows'
// language could be chosen: everything it holds is read, the backup stays
// off until the user turns it on, and the language follows the desktop.
TEST(PcSettingStore, AnOlderFileWithoutTheNewerChoicesLoadsWithTheirDefaults) {
    ScratchDir dir;
    dir.Write("pc.conf", "[MainPanel]\nImage=image\\pc\\Other.bmp\n"
                         "[Volume]\nHighLevel=12\n"
                         "[Communication]\nAutoDetect=1\n");
    // The record carries the defaults into the load, and keys absent from the file leave them
    // standing. That is how the two newer fields get their values below.
    PcSettingRecord r;
    ASSERT_TRUE(LoadPcSettings(dir.File("pc.conf"), r).Ok());
    EXPECT_FALSE(r.backupBeforeDownload);
    EXPECT_EQ(r.language, UiLanguage::System) << "the windows follow the desktop as before";
    EXPECT_EQ(r.mainImagePath, "image\\pc\\Other.bmp");
    EXPECT_EQ(r.volumeHighLevel, 12);
    EXPECT_TRUE(r.communication.autoDetect);
}

// One bad entry must not fail the load or stop the reading: AutoClose stands after three bad
// Volume entries and still has to arrive.
TEST(PcSettingStore, BadOrOutOfRangeEntriesAreHeldOrIgnored) {
    ScratchDir dir;
    dir.Write("pc.conf", "[Volume]\nStyle=7\nHighX=-5\nLowLevel=abc\n"
                         "[Communication]\nAutoClose=1\n"
                         "[General]\nLanguage=tlh\n");
    PcSettingRecord r;
    ASSERT_TRUE(LoadPcSettings(dir.File("pc.conf"), r).Ok());
    // 1 is also the default style, so this holds whether the 7 was limited or ignored.
    EXPECT_EQ(r.volumeStyle, 1);
    // A readable number below the range is moved to its lower limit, -5 to 0, unlike the
    // unreadable one in the next check, which changes nothing.
    EXPECT_EQ(r.volumeHighX, 0);
    EXPECT_EQ(r.volumeLowLevel, -95) << "unreadable: left as it was";
    EXPECT_TRUE(r.communication.autoClose);
    EXPECT_EQ(r.language, UiLanguage::System) << "a language without a catalogue";
}

TEST(PcSettingStore, FailuresSayWhat) {
    ScratchDir dir;
    // A regular file used as a folder makes the save fail for any user, root included, which a
    // folder without write permission would not.
    dir.Write("blocker", "a file where a folder should be");
    const Result blocked = SavePcSettings(dir.File("blocker/pc.conf"), PcSettingRecord());
    EXPECT_FALSE(blocked.Ok());
    EXPECT_NE(blocked.Message().find("blocker"), std::string::npos) << blocked.Message();
    PcSettingRecord r;
    // A folder does exist, so it must not be taken for the missing file that quietly yields
    // defaults.
    const Result folder = LoadPcSettings(dir.Path(), r);
    EXPECT_FALSE(folder.Ok());
    EXPECT_NE(folder.Message().find("not a regular file"), std::string::npos);
}

TEST(PcSettingStore, DefaultFileFollowsXdgConfigHome) {
    {
        // The inner block ends this override before the next one begins, so the second ConfigHome
        // saves the real value and not this one.
        ConfigHome home("/tmp/elsewhere");
        EXPECT_EQ(DefaultPcSettingFile(), "/tmp/elsewhere/varnel/pc-settings.conf");
    }
    {
        // Set but empty has to count as unset; otherwise the path would start at "/varnel" instead
        // of under the home folder.
        ConfigHome home("");
        const char* userHome = std::getenv("HOME");
        // Building a std::string from a null pointer is undefined, so the test stops here when
        // HOME is unset.
        ASSERT_NE(userHome, nullptr);
        EXPECT_EQ(DefaultPcSettingFile(),
                  std::string(userHome) + "/.config/varnel/pc-settings.conf");
    }
}

// The ratio r is the smaller of width and height ratio, and the zoom is a step below it. For 1920
// x 1080 in 800 x 300, r is the smaller of 0.42 and 0.28, which gives 0.2. A ratio that equals a
// step falls to the one beneath, and an empty picture gives 1.0 without a division by zero.
TEST(PreviewZoom, OnlyTheFixedSteps) {
    struct Case {
        const char* what;
        Size preview, picture;
        double zoom;
        const char* text;
    };
    const Case cases[] = {
        {"1920 x 1080 in 800 x 300: r = 0.28", {800, 300}, {1920, 1080}, 0.2, "20%"},
        {"100 x 40 in 800 x 120: r = 3", {800, 120}, {100, 40}, 2.0, "200%"},
        {"exactly 2 is not above 2", {200, 80}, {100, 40}, 1.0, "100%"},
        {"r = 0.8", {800, 160}, {1000, 200}, 0.5, "50%"},
        {"r = 0.19", {190, 1000}, {1000, 200}, 0.1, "10%"},
        {"no picture", {800, 120}, {0, 0}, 1.0, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double z = PreviewZoom(c.preview, c.picture);
        EXPECT_DOUBLE_EQ(z, c.zoom);
        EXPECT_EQ(ZoomText(z), c.text);
    }
    const Size zoomed = ZoomedSize(0.2, {1920, 1080});
    EXPECT_EQ(zoomed, (Size{384, 216}));
    // The spare room is split evenly: (800 - 384) / 2 = 208 and (300 - 216) / 2 = 42.
    EXPECT_EQ(PreviewOffset({800, 300}, zoomed), (Point{208, 42}));
    EXPECT_EQ(PreviewOffset({300, 100}, zoomed), (Point{0, 0})) << "no room: no offset";
}

TEST(PreviewMarkers, PowerCircleAndTrack) {
    const MarkerCircle m = PowerSwitchMarker(0.5, {7, 9}, 102, 141);
    EXPECT_EQ(m.radius, 10);
    // Half of 141 is 70.5 and is cut to 70 before the offset 9 is added.
    EXPECT_EQ(m.centre, (Point{7 + 51, 9 + 70}));

    PcSettingRecord r; // track x 800, heights 128 and 12 from the bottom
    const PreviewTrack t = PreviewTrackEnds(0.5, 200, r);
    // Heights count from the bottom of a picture 200 high, so they are turned round before
    // zooming: (200 - 128) * 0.5 = 36 here and (200 - 12) * 0.5 = 94 for the lower end.
    EXPECT_EQ(t.top, (Point{400, 36}));
    EXPECT_EQ(t.bottom, (Point{400, 94}));
    // The track ends are printed without the preview offset, which follows separately as DST.
    EXPECT_EQ(PreviewTrackText(t, {3, 4}), "TOP:400,36 BTM:400,94 DST:3,4 ");
    // +10 dB at the top, -96 dB at the bottom, clamped beyond.
    EXPECT_EQ(PreviewKnobCentre(t, {3, 4}, 1000, r), (Point{403, 40}));
    // Levels come in hundredths of a dB, while the record holds whole dB. The offset {3, 4} is
    // added to the track end: 400 + 3 = 403 and 94 + 4 = 98.
    EXPECT_EQ(PreviewKnobCentre(t, {3, 4}, -9600, r), (Point{403, 98}));
    EXPECT_EQ(PreviewKnobCentre(t, {3, 4}, -12000, r), (Point{403, 98}));
}

TEST(KeyedPicture, BlueIsTransparentUnderAndThenOr) {
    wxImage source(3, 1);
    source.SetRGB(0, 0, 0, 0, 255); // keyed
    source.SetRGB(1, 0, 0, 0, 254); // nearly blue: opaque
    source.SetRGB(2, 0, 10, 20, 30);
    // A keyed dot gets a white mask and a black picture dot. Drawing ands the mask into the
    // destination and then ors the picture in, so 200 & 255 | 0 stays 200. Without the blackening,
    // the key's blue would be ored into what should show through.
    const KeyedPicture k = MakeKeyed(source);
    EXPECT_EQ(k.TransparentDots(), 1);
    EXPECT_EQ(k.picture.GetBlue(0, 0), 0) << "blackened";
    EXPECT_EQ(k.mask.GetRed(0, 0), 255);
    EXPECT_EQ(k.mask.GetRed(1, 0), 0);

    wxImage dst(4, 1);
    for (int x = 0; x < 4; ++x)
        dst.SetRGB(x, 0, 200, 100, 50);
    // At x = 1 the source dots 0, 1 and 2 land on destination dots 1, 2 and 3, so the red 10 read
    // at dot 3 is that of source dot 2.
    DrawKeyed(dst, k, 1, 0); // the last dot falls outside and is skipped
    EXPECT_EQ(dst.GetRed(0, 0), 200) << "untouched";
    EXPECT_EQ(dst.GetRed(1, 0), 200) << "seen through the blue dot";
    EXPECT_EQ(dst.GetGreen(1, 0), 100);
    EXPECT_EQ(dst.GetBlue(2, 0), 254);
    EXPECT_EQ(dst.GetRed(2, 0), 0);
    EXPECT_EQ(dst.GetRed(3, 0), 10);
}

TEST(KeyedPicture, WideMainPicturesAreScaledTo1920) {
    ScratchDir dir;
    // wxImage needs a registered PNG handler to write or read the format, so this has to come
    // before SaveFile.
    InitPictureDecoders();
    wxImage wide(2560, 800);
    ASSERT_TRUE(wide.SaveFile(dir.File("wide.png"), wxBITMAP_TYPE_PNG));
    const wxImage shown = LoadFaceMainPicture(dir.File("wide.png"));
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(shown.GetWidth(), 1920);
    // The height shrinks by the same factor as the width: 1920 / 2560 = 0.75, and 800 * 0.75 =
    // 600.
    EXPECT_EQ(shown.GetHeight(), 600);
    EXPECT_FALSE(LoadFaceMainPicture(dir.File("missing.png")).IsOk());
}

// Stored paths use backslashes and mixed case, neither of which a Linux file system forgives, so
// the lookup has to bridge both. Main.bmp and main.bmp must both load. The pictures are not made
// by the test, so they must be reachable from where it runs.
TEST(KeyedPicture, TheDefaultPicturesAreFoundWhateverTheCase) {
    for (const char* stored :
         {"image\\pc\\main.png", "image\\pc\\VOLUME_BUTTON.bmp", "image\\pc\\MUTE_ON.bmp",
          "image\\pc\\MUTE_OFF.bmp", "image\\pc\\Main.bmp", "image\\pc\\main.bmp"}) {
        SCOPED_TRACE(stored);
        EXPECT_TRUE(LoadPanelPicture(stored).IsOk());
    }
}
