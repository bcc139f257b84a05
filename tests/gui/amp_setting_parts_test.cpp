// The volume font, level meter, indicators, jackets and remote control pages
// as real windows inside the amp settings dialog, driven as a user drives
// them, in a scratch working directory.
#include "amp_setting_test_support.h"
#include "ampconf/definition_file.h"
#include "ampconf/display_renderer.h"
#include "ampconf/picture_convert.h"
#include "ampconf/picture_path.h"
#include "ampedit/ui/display_checker.h"
#include "ampconf/ui/display_view.h"
#include "ampedit/ui/amp_indicators.h"
#include "ampedit/ui/amp_setting.h"
#include "ampedit/ui/jacket_list.h"
#include "ampedit/ui/level_meter_setting.h"
#include "ampedit/ui/remocon_regist.h"
#include "ampedit/ui/volume_setting.h"
#include "record_fixtures.h"
#include "shell_run.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace varnel;
using namespace varnel::test;

namespace {

// Checks that an edit on one of the parts pages reaches the settings record, the converted picture
// dots and the previews together. Each test first writes picture files and sets record fields,
// then calls Open, because the pages convert what the record names while they come up. It then
// works a control and reads the record and the preview buffers, with no separate step to apply the
// edit. A picture that is missing or unreadable must leave a size of 0 and cleared dots, which
// AllBlack checks for one run inside a larger store.
bool AllBlack(const PictureSlot& slot, std::size_t from, std::size_t count) {
    return std::all_of(
        slot.begin() + static_cast<std::ptrdiff_t>(from),
        slot.begin() + static_cast<std::ptrdiff_t>(from + count),
        [](const Colour& c) { return c.Red() == 0 && c.Green() == 0 && c.Blue() == 0; });
}

// The page accessors downcast without a check, so the page and the class named in each must stay a
// matching pair. A wrong pair would compile and then be undefined behaviour when used.
class AmpSettingParts : public AmpSettingWindowTest {
protected:
    VolumeSetting* Font() const {
        return static_cast<VolumeSetting*>(Showing(AmpPage::VolumeFont));
    }
    LevelMeterSetting* Meter() const {
        return static_cast<LevelMeterSetting*>(Showing(AmpPage::LevelMeter));
    }
    AmpIndicators* Indicators() const {
        return static_cast<AmpIndicators*>(Showing(AmpPage::Indicators));
    }
    JacketList* Jackets() const { return static_cast<JacketList*>(Showing(AmpPage::Jackets)); }
    RemoConRegist* Remote() const {
        return static_cast<RemoConRegist*>(Showing(AmpPage::RemoteControl));
    }
    // A picture of one colour, at a stored (backslash) path under the
    // working directory.
    void WritePicture(const std::string& stored, int width, int height,
                      wxColour colour = wxColour(200, 100, 50)) {
        const std::filesystem::path path = dir.File(NativeSeparators(stored));
        std::filesystem::create_directories(path.parent_path());
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        // Writes PNG data whatever the extension says: ab\S5.jpg further down holds PNG too and
        // still has to load as 11 x 17. The assertion returns from this helper alone, so after a
        // failure the test body runs on without its picture.
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG));
    }
};

TEST_F(AmpSettingParts, FontExtensionChangeReloadsEveryGlyph) {
    // Only ".png" glyphs are there; the record asks for ".jpg".
    for (int g = 0; g < kGlyphCount; ++g) {
        // Widths grow with the glyph number, so glyph 4 is 14 dots wide when small and 34 when
        // large, and a glyph loaded into a neighbour's place shows up. The small widths must stay
        // within 36, where the page starts to limit them.
        WritePicture(GlyphFileName("font", g, false, 3), 10 + g, 20);
        WritePicture(GlyphFileName("font", g, true, 3), 30 + g, 40);
    }
    record.fontDirectory = "font";
    record.fontSuffix = 2;
    Open();
    for (int g = 0; g < kGlyphCount; ++g) {
        EXPECT_EQ(record.glyphSizes[g].smallWidth, 0) << g;
        EXPECT_EQ(record.glyphSizes[g].largeWidth, 0) << g;
    }
    EXPECT_TRUE(AllBlack(record.smallGlyphPixels, 0, record.smallGlyphPixels.size()));

    Choose(Font()->SuffixChoice(), 3);
    EXPECT_EQ(record.fontSuffix, 3);
    EXPECT_EQ(record.modified, 1);
    for (int g = 0; g < kGlyphCount; ++g) {
        EXPECT_EQ(record.glyphSizes[g].smallWidth, 10 + g) << g;
        EXPECT_EQ(record.glyphSizes[g].smallHeight, 20) << g;
        EXPECT_EQ(record.glyphSizes[g].largeWidth, 30 + g) << g;
        EXPECT_EQ(record.glyphSizes[g].largeHeight, 40) << g;
    }
}

TEST_F(AmpSettingParts, FontOpensWithTheRecordsOwnExtension) {
    // Loading must not read ".bmp" (the empty choice) before the record's
    // extension is shown: here only ".png" files exist.
    for (int g = 0; g < kGlyphCount; ++g)
        WritePicture(GlyphFileName("font", g, false, 3), 12, 20);
    record.fontDirectory = "font";
    record.fontSuffix = 3;
    Open();
    EXPECT_EQ(Font()->SuffixChoice()->GetSelection(), 3);
    for (int g = 0; g < kGlyphCount; ++g)
        EXPECT_EQ(record.glyphSizes[g].smallWidth, 12) << g;
    // Filling the controls from the record is not an edit. If it counted as one, closing an
    // untouched dialog would ask about unsaved changes.
    EXPECT_EQ(record.modified, 0);
}

TEST_F(AmpSettingParts, FontKeepsTheTopLeftAndCentresThePreview) {
    WritePicture("mine\\S0.png", 40, 30);
    WritePicture("mine\\L0.png", 20, 20, wxColour(10, 220, 30));
    Open();
    // The extension is chosen before the directory, so the directory change already looks for .png
    // files and finds both pictures.
    Choose(Font()->SuffixChoice(), 3);
    SetText(Font()->DirectoryText(), "mine");
    EXPECT_EQ(record.fontDirectory, "mine");
    // A small glyph is held to 36 x 24, so the 40 x 30 picture loses 4 columns and 6 rows. The
    // large one of 20 x 20 fits and keeps its size.
    EXPECT_EQ(record.glyphSizes[0].smallWidth, 36);
    EXPECT_EQ(record.glyphSizes[0].smallHeight, 24);
    EXPECT_EQ(record.glyphSizes[0].largeWidth, 20);
    EXPECT_EQ(record.glyphSizes[0].largeHeight, 20);
    // Other glyphs are missing in this directory: empty, and the small ones black.
    EXPECT_EQ(record.glyphSizes[1].smallWidth, 0);
    EXPECT_TRUE(AllBlack(record.smallGlyphPixels, kSmallGlyphSlotDots, kSmallGlyphSlotDots));

    const DisplayBuffer& large = Font()->GlyphView(0, true)->Buffer();
    ASSERT_EQ(large.Width(), 64);
    // Centred in 64 dots, a picture 20 wide begins at (64 - 20) / 2 = 22 and ends at 41, and the
    // rows work out the same. Columns 21 and 42 lie just outside and must not carry its colour.
    EXPECT_EQ(large.At(22, 22), Colour::Rgb(10, 220, 30));
    EXPECT_EQ(large.At(41, 41), Colour::Rgb(10, 220, 30));
    EXPECT_NE(large.At(21, 22), Colour::Rgb(10, 220, 30));
    EXPECT_NE(large.At(42, 41), Colour::Rgb(10, 220, 30));
    // The digit's preview is 24 wide whatever the stored size.
    EXPECT_EQ(Font()->GlyphView(0, false)->DotWidth(), 24);
    EXPECT_EQ(Font()->GlyphView(kGlyphDb, false)->DotWidth(), 36);
}

TEST_F(AmpSettingParts, DigitSpaceRepaintsOnlyTheChecker) {
    Open();
    const unsigned long glyphFrames = Font()->GlyphView(3, true)->FramesDrawn();
    SetSpin(Font()->DigitSpaceSpin(true), 9);
    EXPECT_EQ(record.largeDigitSpace, 9);
    EXPECT_EQ(Font()->GlyphView(3, true)->FramesDrawn(), glyphFrames);
}

TEST_F(AmpSettingParts, MeterBarsKeepTheirOrientationsLimits) {
    WritePicture("wide.png", 200, 10);
    WritePicture("tall.png", 10, 200);
    WritePicture("square.png", 40, 40);
    Open();
    struct Case {
        int bar;
        const char* file;
        int width, height;
    };
    // Lengths over 160 come down to 160 while the other side stays as it is. The square on bar 1
    // ends at 40 x 32, although the tall picture on the same bar keeps 160 rows, so the limits
    // depend on the picture's own shape and not only on the bar.
    const Case cases[] = {
        {0, "wide.png", 160, 10},
        {1, "tall.png", 10, 160},
        {1, "square.png", 40, 32},
    };
    for (const Case& c : cases) {
        // SetValue sends a text event by itself, so the page loads the picture during this call
        // and the sizes can be read right after it.
        Meter()->FileText(c.bar)->SetValue(c.file);
        const int w = c.bar == 0 ? record.meterBarHWidth : record.meterBarVWidth;
        const int h = c.bar == 0 ? record.meterBarHHeight : record.meterBarVHeight;
        EXPECT_EQ(w, c.width) << c.file;
        EXPECT_EQ(h, c.height) << c.file;
    }
    EXPECT_EQ(record.meterBarHFile, "wide.png");
    // Two cases use bar 1 and the later one stays, so the order of the table decides which name is
    // expected here.
    EXPECT_EQ(record.meterBarVFile, "square.png");
}

TEST_F(AmpSettingParts, ClearingTheHorizontalFileEmptiesItsBar) {
    Open();
    ASSERT_GT(record.meterBarHWidth, 0); // the default bar is there
    Meter()->FileText(0)->SetValue(wxEmptyString);
    EXPECT_EQ(record.meterBarHWidth, 0);
    EXPECT_EQ(record.meterBarHHeight, 0);
    EXPECT_TRUE(AllBlack(record.meterPixels, 0, kMeterBarSlotDots));
    EXPECT_GT(record.meterBarVWidth, 0);
}

TEST_F(AmpSettingParts, MeterPreviewFallsBackToTheOtherPicture) {
    WritePicture("red.png", 100, 8, wxColour(255, 0, 0));
    WritePicture("blue.png", 8, 100, wxColour(0, 0, 255));
    Open();
    Meter()->FileText(0)->SetValue("red.png");
    Meter()->FileText(1)->SetValue("blue.png");
    // What each preview shows, by the colours of the two pictures.
    struct Shown {
        bool red = false;
        bool blue = false;
    };
    auto shown = [&](int bar) {
        Shown out;
        for (const Colour& c : Meter()->Preview(bar)->Buffer().Dots()) {
            out.red = out.red || c == Colour::Rgb(255, 0, 0);
            out.blue = out.blue || c == Colour::Rgb(0, 0, 255);
        }
        return out;
    };
    EXPECT_TRUE(shown(0).red && !shown(0).blue) << "the horizontal bar is its own picture";
    EXPECT_TRUE(shown(1).blue && !shown(1).red) << "the vertical bar is its own picture";
    // The file name in the horizontal field is not touched, so the enable flag alone makes the
    // preview change over to the vertical bar's picture.
    SetCheck(Meter()->EnableBox(0), false);
    EXPECT_EQ(record.meterBarHEnable, 0);
    EXPECT_TRUE(shown(0).blue && !shown(0).red) << "without its own, the other picture";
}

TEST_F(AmpSettingParts, IconExtensionChangeReloadsEveryIcon) {
    for (int slot = 0; slot < kIconsInUse; ++slot)
        WritePicture(IconFileName("icons", slot, 3), 20 + slot, 12);
    record.indicatorDirectory = "icons";
    record.indicatorSuffix = 2;
    Open();
    for (int slot = 0; slot < kIconsInUse; ++slot)
        EXPECT_EQ(record.iconSizes[slot].width, 0) << slot;

    Choose(Indicators()->SuffixChoice(), 3);
    EXPECT_EQ(record.indicatorSuffix, 3);
    for (int slot = 0; slot < kIconsInUse; ++slot) {
        EXPECT_EQ(record.iconSizes[slot].width, 20 + slot) << slot;
        EXPECT_EQ(record.iconSizes[slot].height, 12) << slot;
        ASSERT_NE(Indicators()->IconView(slot), nullptr) << slot;
        const DisplayBuffer& view = Indicators()->IconView(slot)->Buffer();
        // An unscaled icon 12 rows high drawn from the top edge would end at row 11. Finding its
        // colour in row 12 shows that the view does not simply start it at the top left.
        EXPECT_EQ(view.At(32, 12), Colour::Rgb(200, 100, 50)) << slot;
    }
    SetSpin(Indicators()->Frequency()->SpaceSpin(), 11);
    EXPECT_EQ(record.freqSpace, 10);
}

TEST_F(AmpSettingParts, JacketSizeEnablesThePlacesThatFit) {
    Open();
    struct Case {
        int width, height, enabled;
    };
    // The counts agree with a room of 81920 dots: 64 x 64 x 20 and 160 x 128 x 4 both come to
    // exactly that, and at 96 x 96 a ninth jacket would need 82944. At 32 x 32 the room would do
    // for 80, but the count stops at 30. Ending with the smallest size also checks that disabled
    // places come back.
    for (const Case& c : {Case{64, 64, 20}, Case{96, 96, 8}, Case{160, 128, 4}, Case{32, 32, 30}}) {
        SetSpin(Jackets()->WidthSpin(), c.width);
        SetSpin(Jackets()->HeightSpin(), c.height);
        EXPECT_EQ(record.jacketWidth, c.width);
        EXPECT_EQ(record.jacketHeight, c.height);
        for (int n = 1; n <= kJacketPlaces; ++n)
            EXPECT_EQ(Jackets()->Place(n)->IsEnabled(), n <= c.enabled)
                << c.width << " x " << c.height << " place " << n;
    }
}

TEST_F(AmpSettingParts, RemoteKeysAfterDefaults) {
    Open();
    RemoConRegist* page = Remote();
    for (int n = 1; n <= kRemoteKeyCount; ++n) {
        const bool hidden = n == 5 || n == 6 || n == 11 || n == 12;
        EXPECT_EQ(page->KeyRow(n)->IsShown(), !hidden) << n;
        EXPECT_TRUE(page->CodeText(n)->IsEnabled()) << n;
    }
    EXPECT_EQ(page->CodeText(7)->GetValue(), "1CE3C13E");
    EXPECT_EQ(page->FunctionChoice(7)->GetStringSelection(), "MUTE");
    EXPECT_EQ(page->FunctionChoice(10)->GetStringSelection(), "HEADPHONE");
    EXPECT_EQ(page->FunctionChoice(5)->GetCount(), 0u);
    EXPECT_TRUE(page->KeyIcon(1)->GetBitmap().IsOk());
    EXPECT_TRUE(page->RemotePicture()->GetBitmap().IsOk());

    // Conf: list of coded keys, all keys, list again.
    const bool shownAfter[3] = {false, true, false};
    // On opening, the uncoded rows are hidden but the code fields are enabled. The first press
    // therefore only disables the fields, the second shows and enables everything, and the third
    // returns to the list.
    for (bool allShown : shownAfter) {
        Press(page->ConfButton());
        for (int n = 1; n <= kRemoteKeyCount; ++n) {
            // Keys count from 1 and the record's array from 0, so key 7 has its code at index 6. A
            // code of 0 means that the key has none.
            const bool coded = record.remoteCodes[static_cast<std::size_t>(n - 1)] != 0;
            EXPECT_EQ(page->CodeText(n)->IsEnabled(), allShown) << n;
            EXPECT_EQ(page->KeyRow(n)->IsShown(), allShown || coded) << n;
        }
    }
}

TEST_F(AmpSettingParts, FunctionsStoredOnlyForKeysWithACode) {
    Open();
    RemoConRegist* page = Remote();
    Press(page->ConfButton());
    Press(page->ConfButton()); // every row shown
    const auto before = record.remoteFunctions;
    page->FunctionChoice(5)->Append("MUTE"); // even if it offered one
    Choose(page->FunctionChoice(5), 0);
    EXPECT_EQ(record.remoteFunctions, before);
    EXPECT_EQ(record.modified, 0);

    Choose(page->FunctionChoice(7), 6); // "VOLUME UP"
    // The two sixes are unrelated: index 6 belongs to key 7, and entry 6 is the chosen function.
    // The record stores the function's own number, 33, not its place in the list.
    EXPECT_EQ(record.remoteFunctions[6], 33);
    EXPECT_EQ(record.modified, 1);
}

} // namespace

namespace {

TEST_F(AmpSettingParts, FreshInstallSavesEveryDefaultPicture) {
    // The working directory is empty: every picture comes from the install.
    ASSERT_TRUE(std::filesystem::is_empty(dir.Path()));
    ConvertAllPictures(record); // as the main window starts with it
    Open();
    Press(dialog->SaveButton());
    ASSERT_TRUE(std::filesystem::exists(dir.File("varnelamp.cnf")));

    const std::string tool = std::string(VARNEL_BINARY_DIR) + "/varnelctl";
    ASSERT_TRUE(std::filesystem::exists(tool)) << "build varnelctl first: " << tool;
    // The command line tool produces the defaults without the dialog, which gives the comparison a
    // second source. It writes under another name so that the file saved by the dialog survives.
    const ShellRun made =
        RunShell(ShellQuote(tool) + " defaults -o " + ShellQuote(dir.File("defaults.cnf")));
    ASSERT_EQ(made.status, 0) << made.err;

    AmpSettingRecord saved;
    AmpSettingRecord defaults;
    ASSERT_TRUE(LoadDefinition(saved, dir.File("varnelamp.cnf")).Ok());
    ASSERT_TRUE(LoadDefinition(defaults, dir.File("defaults.cnf")).Ok());
    EXPECT_EQ(Join(DifferingPictures(defaults, saved)), "");
    EXPECT_EQ(Join(DifferingSavedFields(defaults, saved)), "");
}

} // namespace

namespace {

TEST_F(AmpSettingParts, TypingTheFontDirectoryReloadsAfterEveryCharacter) {
    // No extension is chosen in this test, so the files carry the default one. The name a is the
    // beginning of ab and has a picture of another size, which tells the stages of typing apart.
    WritePicture("ab\\S5.jpg", 11, 17);
    WritePicture("a\\S5.jpg", 7, 9);
    Open();
    Font()->DirectoryText()->SetValue(wxEmptyString);
    EXPECT_EQ(record.glyphSizes[5].smallWidth, 0);
    Font()->DirectoryText()->SetValue("a");
    EXPECT_EQ(record.glyphSizes[5].smallWidth, 7);
    Font()->DirectoryText()->SetValue("ab");
    EXPECT_EQ(record.glyphSizes[5].smallWidth, 11);
    EXPECT_EQ(record.glyphSizes[5].smallHeight, 17);
}

TEST_F(AmpSettingParts, AnUnreadablePictureIsToldBesideItsBox) {
    std::filesystem::create_directories(dir.File("broken"));
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the page reads it.
    std::ofstream(dir.File("broken/S3.jpg")) << "not a picture";
    Open();
    EXPECT_EQ(Font()->PictureNote()->GetLabel(), "");
    SetText(Font()->DirectoryText(), "broken");
    EXPECT_EQ(record.glyphSizes[3].smallWidth, 0);
    EXPECT_NE(Font()->PictureNote()->GetLabel().Find("S3.jpg"), wxNOT_FOUND)
        << Font()->PictureNote()->GetLabel();
    // Back to a good font: the note goes.
    Font()->DirectoryText()->SetValue("image\\amp\\num");
    EXPECT_EQ(Font()->PictureNote()->GetLabel(), "");

    std::ofstream(dir.File("bar.png")) << "not a picture either";
    Meter()->FileText(1)->SetValue("bar.png");
    EXPECT_EQ(record.meterBarVWidth, 0);
    EXPECT_NE(Meter()->PictureNote(1)->GetLabel().Find("bar.png"), wxNOT_FOUND);
    EXPECT_EQ(Meter()->PictureNote(0)->GetLabel(), "");
}

TEST_F(AmpSettingParts, IconsFromADirectoryWithoutThemAreEmptyAndBlack) {
    Open();
    ASSERT_GT(record.iconSizes[0].width, 0);
    SetText(Indicators()->DirectoryText(), "nothing here");
    EXPECT_EQ(record.indicatorDirectory, "nothing here");
    for (int slot = 0; slot < kIconsInUse; ++slot) {
        EXPECT_EQ(record.iconSizes[slot].width, 0) << slot;
        EXPECT_TRUE(AllBlack(record.iconPixels, kIconSlotDots * slot, kIconSlotDots)) << slot;
    }
    // The preview has to follow the record: an icon without dots is drawn black, not left showing
    // the picture from before.
    const auto& dots = Indicators()->IconView(kIconOffline)->Buffer().Dots();
    EXPECT_TRUE(std::all_of(dots.begin(), dots.end(),
                            [](const Colour& c) { return c == Colour::Rgb(0, 0, 0); }));
}

TEST_F(AmpSettingParts, JacketWidthRedrawsTheChecker) {
    record.operationItems[kItemJacket].shown = 1; // off by default
    Open();
    DisplayView* screen = Jackets()->Checker()->View();
    // This has to be a copy. Buffer() gives the view's own dots, and a reference would be compared
    // with itself after the redraw.
    const std::vector<Colour> before = screen->Buffer().Dots();
    const unsigned long frames = screen->FramesDrawn();
    SetSpin(Jackets()->WidthSpin(), 100);
    EXPECT_GT(screen->FramesDrawn(), frames);
    EXPECT_NE(screen->Buffer().Dots(), before) << "the jacket rectangle is wider";
}

} // namespace
