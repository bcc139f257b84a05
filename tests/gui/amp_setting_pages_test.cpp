// The hardware, startup display, operation and volume-change pages and the
// display checker as real windows inside the amp settings dialog, driven as a
// user drives them, in a scratch working directory.
#include "amp_setting_test_support.h"
#include "ampconf/display_renderer.h"
#include "ampconf/picture_convert.h"
#include "ampconf/ui/display_view.h"
#include "ampedit/ui/amp_setting.h"
#include "ampedit/ui/display_checker.h"
#include "ampedit/ui/display_layout_page.h"
#include "ampedit/ui/hardware_setting.h"
#include "ampedit/ui/startup_display_setting.h"
#include "ampedit/ui/volume_setting.h"
#include "scratch_dir.h"
#include "working_directory.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>

using namespace varnel;
using namespace varnel::test;

namespace {

// The dots of a checker's screen, as the X server shows them, that differ
// from `expected`.
int DotsDiffering(DisplayChecker* checker, const DisplayBuffer& expected) {
    // Reads the pixels back from the window rather than from the view's Buffer(), so a painting
    // fault between the buffer and the screen is counted too.
    const wxImage shown = ScreenPixels(checker->View(), kDisplayWidth, kDisplayHeight);
    int count = 0;
    for (int y = 0; y < kDisplayHeight; ++y)
        for (int x = 0; x < kDisplayWidth; ++x) {
            const Colour c = expected.At(x, y);
            // The comparison is a bool added to an int, so a dot counts once even if two or three
            // of its channels differ.
            count += shown.GetRed(x, y) != c.Red() || shown.GetGreen(x, y) != c.Green() ||
                     shown.GetBlue(x, y) != c.Blue();
        }
    return count;
}

// The getters downcast the result of dialog->Page() without a check, so each AmpPage value must
// stay paired with the class named beside it. Tests set the record fields a page has to load
// before Open(), and use the getters only after it.
class AmpSettingPages : public AmpSettingWindowTest {
protected:
    HardwareSetting* Hardware() const {
        return static_cast<HardwareSetting*>(dialog->Page(AmpPage::Hardware));
    }
    StartupDisplaySetting* Startup() const {
        return static_cast<StartupDisplaySetting*>(dialog->Page(AmpPage::StartupDisplay));
    }
    DisplayLayoutPage* Operation() const {
        return static_cast<DisplayLayoutPage*>(dialog->Page(AmpPage::OperationDisplay));
    }
    DisplayLayoutPage* VolumeChange() const {
        return static_cast<DisplayLayoutPage*>(dialog->Page(AmpPage::VolumeChangeDisplay));
    }
    // A picture file of one colour in the working directory.
    void WritePicture(const std::string& name, int width, int height, wxColour colour) {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        // ASSERT_TRUE in a helper returns from the helper only. If the file can't be saved the
        // failure is recorded, but the calling test carries on without its picture.
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(dir.File(name)), wxBITMAP_TYPE_PNG));
    }
};

// Looks at the whole slot, not just a sample dot, so remains of an earlier picture anywhere in it
// are found. An empty slot would also count as black.
bool AllBlack(const PictureSlot& slot) {
    return std::all_of(slot.begin(), slot.end(), [](const Colour& c) {
        return c.Red() == 0 && c.Green() == 0 && c.Blue() == 0;
    });
}

} // namespace

// Limits and levels are kept in thousandths of a decibel: 31500 is shown as 31.5 dB. Choosing a
// chip sets the limits and the levels separately, so here the maximum level is 10 dB although the
// chip's upper limit is 31.5 dB. Three chips are chosen in turn on one page, so each choice must
// also replace what the previous one left.
TEST_F(AmpSettingPages, ChoosingAChipSetsItsLevelsAndItsRows) {
    Open();
    HardwareSetting* page = Hardware();
    Choose(page->ChipChoice(), 1); // "MUSES72320 (JRC)"
    EXPECT_EQ(record.volumeChip, 1);
    EXPECT_EQ(record.volumeUpperLimit, 31500);
    EXPECT_EQ(record.volumeLowerLimit, -111500);
    EXPECT_EQ(record.volumeMaxLevel, 10000);
    EXPECT_EQ(record.volumeMinLevel, -111500);
    EXPECT_EQ(page->UpperLimitText()->GetValue(), "MAX = 31.5 dB");
    EXPECT_EQ(page->LowerLimitText()->GetValue(), "MIN = -111.5 dB");
    // The spin holds whole decibels and drops the fraction towards zero: -111500 becomes -111, not
    // -112. The record itself keeps -111500, as checked above.
    EXPECT_EQ(page->MinLevelSpin()->GetMin(), -111);
    EXPECT_EQ(page->MinLevelSpin()->GetValue(), -111);
    EXPECT_EQ(page->MaxLevelSpin()->GetValue(), 10);
    EXPECT_TRUE(page->ChipAddressRow()->IsShown());
    EXPECT_EQ(record.modified, 1);

    Choose(page->ChipChoice(), 3); // "LM1972M (National Semiconductor)"
    EXPECT_EQ(page->ChipChoice()->GetStringSelection(), "LM1972M (National Semiconductor)");
    EXPECT_FALSE(page->ChipAddressRow()->IsShown());
    EXPECT_EQ(page->MaxLevelSpin()->GetMax(), 0);
    // The previous chip left this spin at 10. With the new upper limit of 0 both the range and the
    // value must come down, or the page would show a level above the limit.
    EXPECT_EQ(page->MaxLevelSpin()->GetValue(), 0);
    EXPECT_EQ(page->UpperLimitText()->GetValue(), "MAX = 0.0 dB");
    EXPECT_EQ(record.volumeMinLevel, -78000);

    Choose(page->ChipChoice(), 4); // "PGA2311 (Texas Inst.)": its data-sheet range
    EXPECT_EQ(page->UpperLimitText()->GetValue(), "MAX = 31.5 dB");
    EXPECT_EQ(page->LowerLimitText()->GetValue(), "MIN = -95.5 dB");
    EXPECT_FALSE(page->ChipAddressRow()->IsShown());
}

TEST_F(AmpSettingPages, LevelSpinsStoreWholeDecibels) {
    Open();
    HardwareSetting* page = Hardware();
    ASSERT_EQ(page->MinLevelSpin()->GetValue(), -95); // -95500 truncated
    // -94 is stored as -94 * 1000 = -94000. Once edited, the level is a whole number of decibels,
    // and the half decibel of the loaded -95500 is gone.
    SetSpin(page->MinLevelSpin(), -94);
    EXPECT_EQ(record.volumeMinLevel, -94000);
    SetSpin(page->MaxLevelSpin(), 7);
    EXPECT_EQ(record.volumeMaxLevel, 7000);
    // The two polarity pairs store the level itself: the "low" button gives 0 and the "high"
    // button gives 1.
    PickRadio(Named<wxRadioButton>(page, "ID_CSDPOLLOW"));
    EXPECT_EQ(record.csdPolarity, 0);
    PickRadio(Named<wxRadioButton>(page, "ID_POWERPOLEHIGH"));
    EXPECT_EQ(record.powerSavePolarity, 1);
}

TEST_F(AmpSettingPages, DirectControlHidesTheSmoothGroupAndKeepsItsSettings) {
    Open();
    HardwareSetting* page = Hardware();
    ASSERT_TRUE(page->SmoothGroup()->IsShown());
    Choose(Named<wxChoice>(page, "ID_VOLUMEROCUP"), 8);
    // The rate is stored in tenths of a decibel, so 100 here is the "10.0 dB" that the choice
    // shows at the end of the test.
    EXPECT_EQ(record.rateUp, 100);
    Choose(page->ControlTypeChoice(), 0);
    EXPECT_EQ(record.volumeControlType, 0);
    EXPECT_FALSE(page->SmoothGroup()->IsShown());
    // Going back to type 1 shows the same controls again. The rate chosen before hiding must still
    // be selected, which proves that switching to type 0 only hides the group and doesn't reset
    // it.
    Choose(page->ControlTypeChoice(), 1);
    EXPECT_TRUE(page->SmoothGroup()->IsShown());
    EXPECT_EQ(Named<wxChoice>(page, "ID_VOLUMEROCUP")->GetStringSelection(), "10.0 dB");
}

// An interval of 3 has no entry, so loading selects "10ms" and writes its value, 1, back to the
// record. Rates are treated differently: 0 and 25 are shown as 0.5 dB and 3.0 dB, but the stored 0
// stays as it was. Neither case may set the modified flag.
TEST_F(AmpSettingPages, LoadingRewritesAnIntervalOffTheTableButNotARate) {
    record.controlInterval = 3;
    record.rateUp = 0;
    record.rateDown = 25;
    Open();
    EXPECT_EQ(record.controlInterval, 1);
    EXPECT_EQ(Named<wxChoice>(Hardware(), "ID_CONTROLINTERVAL")->GetStringSelection(), "  10ms");
    EXPECT_EQ(Named<wxChoice>(Hardware(), "ID_VOLUMEROCUP")->GetStringSelection(), "  0.5 dB");
    EXPECT_EQ(Named<wxChoice>(Hardware(), "ID_VOLUMEROCDOWN")->GetStringSelection(), "  3.0 dB");
    EXPECT_EQ(record.rateUp, 0);
    EXPECT_EQ(record.modified, 0) << "showing the record is no edit";
}

TEST_F(AmpSettingPages, TickingVerticalWhileHorizontalIsTickedUnticksIt) {
    record.operationItems[kItemMeterLeft].shown = 0;
    record.operationItems[kItemMeterRight].shown = 1;
    Open();
    DisplayLayoutPage* page = Operation();
    // On this page the kItemMeterLeft entry is the vertical bar and kItemMeterRight the horizontal
    // one.
    wxCheckBox* vertical = page->ItemBox(kItemMeterLeft);
    wxCheckBox* horizontal = page->ItemBox(kItemMeterRight);
    ASSERT_TRUE(horizontal->GetValue());
    // Opening the dialog may already have drawn frames, so the count is taken here and later
    // compared with "greater than". The test needs at least one redraw and doesn't depend on how
    // many there are.
    const unsigned long frames = page->Checker()->View()->FramesDrawn();
    SetCheck(vertical, true);
    EXPECT_TRUE(vertical->GetValue());
    EXPECT_FALSE(horizontal->GetValue());
    EXPECT_EQ(record.operationItems[kItemMeterLeft].shown, 1);
    EXPECT_EQ(record.operationItems[kItemMeterRight].shown, 0);
    EXPECT_GT(page->Checker()->View()->FramesDrawn(), frames);
    EXPECT_EQ(record.modified, 1);
}

TEST_F(AmpSettingPages, VolumeFiguresExcludeEachOtherAndShareOnePosition) {
    Open();
    DisplayLayoutPage* page = Operation();
    SetCheck(page->ItemBox(kItemLargeVolume), true); // "L" while "S" is ticked
    EXPECT_FALSE(page->ItemBox(kItemSmallVolume)->GetValue());
    // Unticking one size doesn't bring the other back, so having no volume figure at all is a
    // valid state.
    SetCheck(page->ItemBox(kItemLargeVolume), false);
    EXPECT_EQ(record.operationItems[kItemLargeVolume].shown, 0);
    EXPECT_EQ(record.operationItems[kItemSmallVolume].shown, 0);
    // The flag picks the axis: true is x, false is y. One spin writes the position of both sizes,
    // even now that neither is shown, so changing size later doesn't move the figure.
    SetSpin(page->PositionSpin(PositionRow::Volume, true), 100);
    EXPECT_EQ(record.operationItems[kItemLargeVolume].x, 100);
    EXPECT_EQ(record.operationItems[kItemSmallVolume].x, 100);
}

TEST_F(AmpSettingPages, MovingAnItemThatIsNotShownStoresWithoutRedrawing) {
    Open();
    DisplayLayoutPage* page = Operation();
    // The test depends on the default record leaving this item unticked. If the default changes,
    // the unchanged frame count below no longer applies.
    ASSERT_FALSE(page->ItemBox(kItemJacket)->GetValue());
    const unsigned long frames = page->Checker()->View()->FramesDrawn();
    SetSpin(page->PositionSpin(PositionRow::Jacket, true), 40);
    EXPECT_EQ(record.operationItems[kItemJacket].x, 40);
    EXPECT_EQ(page->Checker()->View()->FramesDrawn(), frames);
    // The counterpart to the step above: the same kind of edit on a visible item must raise the
    // frame count, which shows that the counter does react to moves.
    SetSpin(page->PositionSpin(PositionRow::Input, false), 100); // shown: redrawn
    EXPECT_EQ(record.operationItems[kItemInput].y, 100);
    EXPECT_GT(page->Checker()->View()->FramesDrawn(), frames);
}

TEST_F(AmpSettingPages, ATypedFileNameIsStoredOnBothPagesButConvertedOnlyOnTheOperationPage) {
    WritePicture("red.png", 160, 128, *wxRED);
    Open();
    SetText(Operation()->ImageFileText(), "red.png");
    EXPECT_EQ(record.operationImageFile, "red.png");
    EXPECT_EQ(record.operationPixels[0], Colour::Rgb(255, 0, 0));
    SetText(Operation()->ImageFileText(), "missing.png");
    EXPECT_EQ(record.operationImageFile, "missing.png");
    // A name that can't be loaded clears the slot to black, so the red picture from the previous
    // name doesn't stay behind under the new one.
    EXPECT_TRUE(AllBlack(record.operationPixels));

    // Kept from before the edit, because on this page typing a name changes only the stored text
    // and the dots must stay exactly as they were.
    const PictureSlot before = record.changePixels;
    SetText(VolumeChange()->ImageFileText(), "red.png");
    EXPECT_EQ(record.changeImageFile, "red.png");
    EXPECT_TRUE(std::equal(before.begin(), before.end(), record.changePixels.begin()));
}

TEST_F(AmpSettingPages, ExpressionTimeStopsAtWhatTheAmplifierKeeps) {
    Open();
    wxSpinCtrl* time = VolumeChange()->ExpressionTimeSpin();
    EXPECT_EQ(time->GetMin(), 0);
    EXPECT_EQ(time->GetMax(), 31);
    const unsigned long frames = VolumeChange()->Checker()->View()->FramesDrawn();
    // 40 is beyond the spin's maximum, so the record must receive 31 and not the number that was
    // asked for.
    SetSpin(time, 40);
    EXPECT_EQ(record.changeDisplayTime, 31);
    SetCheck(VolumeChange()->ExpressionBox(), false);
    EXPECT_EQ(record.changeDisplayEnable, 0);
    // The count was taken before both edits, so neither the time nor the enable box may redraw the
    // checker.
    EXPECT_EQ(VolumeChange()->Checker()->View()->FramesDrawn(), frames);
}

// There is a single meterBarWidth in the record, while each page has its own spin. An edit reaches
// the record at once, but the other page's spin keeps its old 12 until RefreshPages() loads it
// again.
TEST_F(AmpSettingPages, BothLayoutPagesEditTheOneBarWidth) {
    Open();
    SetSpin(Operation()->BarWidthSpin(), 20);
    EXPECT_EQ(record.meterBarWidth, 20);
    EXPECT_EQ(VolumeChange()->BarWidthSpin()->GetValue(), 12) << "shown again at the next load";
    dialog->RefreshPages();
    EXPECT_EQ(VolumeChange()->BarWidthSpin()->GetValue(), 20);
}

TEST_F(AmpSettingPages, BackgroundBoxesExcludeEachOther) {
    Open();
    StartupDisplaySetting* page = Startup();
    // The two boxes share one stored value: 0 for neither, 1 for solid colour, 2 for image.
    // Ticking one unticks the other, and unticking the active one gives 0 instead of falling back
    // to the other.
    SetCheck(page->SolidColourBox(), true);
    EXPECT_FALSE(page->ImageBox()->GetValue());
    EXPECT_EQ(record.startupBackground, 1);
    SetCheck(page->ImageBox(), true); // "Image" while "Solid Color" is ticked
    EXPECT_FALSE(page->SolidColourBox()->GetValue());
    EXPECT_EQ(record.startupBackground, 2);
    SetCheck(page->ImageBox(), false);
    EXPECT_EQ(record.startupBackground, 0);

    DisplayLayoutPage* operation = Operation();
    SetCheck(operation->SolidColourBox(), true);
    EXPECT_FALSE(operation->ImageBox()->GetValue());
    EXPECT_EQ(record.operationBackground, 1);
}

TEST_F(AmpSettingPages, TypingTheStartupFileConvertsEveryNameOnTheWay) {
    WritePicture("blue.png", 100, 50, *wxBLUE);
    Open();
    StartupDisplaySetting* page = Startup();
    SetText(page->StartupFileText(), "blue.png");
    EXPECT_EQ(record.startupImageFile, "blue.png");
    EXPECT_EQ(record.startupPixels[0], Colour::Rgb(0, 0, 255));
    // The picture is 100 dots wide, so index 100 is the first dot to its right in the top row. The
    // uncovered part is white, unlike the black that a missing file gives.
    EXPECT_EQ(record.startupPixels[100], Colour::Rgb(255, 255, 255)) << "beyond the picture";
    // One more key: a name that does not exist blackens the background.
    page->StartupFileText()->AppendText("x");
    EXPECT_EQ(record.startupImageFile, "blue.pngx");
    EXPECT_TRUE(AllBlack(record.startupPixels));
    // Draws the preview directly, so the buffer can be checked without waiting for the timer.
    page->PreviewTick();
    const DisplayBuffer& frame = page->Preview()->Buffer();
    EXPECT_EQ(frame.At(0, 0), Colour::Rgb(0, 0, 0));

    // A file that is there but is no picture counts as missing.
    dir.Write("junk.png", "not a picture at all");
    SetText(page->StartupFileText(), "blue.png");
    // The slot was black from the missing name. It has to hold a picture again first, or the check
    // after "junk.png" would pass on leftover black dots.
    ASSERT_EQ(record.startupPixels[0], Colour::Rgb(0, 0, 255));
    SetText(page->StartupFileText(), "junk.png");
    EXPECT_TRUE(AllBlack(record.startupPixels));
}

// The longer side is brought down to 24: 100 x 50 becomes 24 x 12. For 100 x 1 the height would be
// 0.24 of a dot, which leaves nothing to draw, so both sizes are stored as 0, just as for a
// missing file.
TEST_F(AmpSettingPages, AnAccentPictureIsScaledToFit) {
    WritePicture("wide.png", 100, 50, *wxGREEN);
    WritePicture("line.png", 100, 1, *wxGREEN);
    Open();
    StartupDisplaySetting* page = Startup();
    SetText(page->AccentFileText(), "wide.png");
    EXPECT_EQ(record.accentWidth, 24);
    EXPECT_EQ(record.accentHeight, 12);
    EXPECT_EQ(page->AccentSizeLabel()->GetLabel(), " (24 x 12 dots) ");
    const DisplayBuffer& view = page->AccentView()->Buffer();
    // A height of 12 centred in 24 leaves (24 - 12) / 2 = 6 black rows above. Row 6 is therefore
    // the first green one and row 5 the last black one.
    EXPECT_EQ(view.At(0, 6), Colour::Rgb(0, 255, 0)) << "centred in the 24 x 24 view";
    EXPECT_EQ(view.At(0, 5), Colour::Rgb(0, 0, 0));

    SetText(page->AccentFileText(), "line.png");
    EXPECT_EQ(record.accentWidth, 0);
    EXPECT_EQ(record.accentHeight, 0);
    SetText(page->AccentFileText(), "nothing.png");
    EXPECT_EQ(record.accentWidth, 0);
    EXPECT_EQ(record.accentHeight, 0);

    // Brings the size back to 24 x 12, so that the zeros expected after "junk.png" must come from
    // that file and not from the names tried before it.
    SetText(page->AccentFileText(), "wide.png");
    ASSERT_EQ(record.accentWidth, 24);
    dir.Write("junk.png", "not a picture at all");
    SetText(page->AccentFileText(), "junk.png");
    EXPECT_EQ(record.accentWidth, 0);
    EXPECT_EQ(record.accentHeight, 0);
    EXPECT_EQ(page->AccentSizeLabel()->GetLabel(), " (24 x 12 dots) ")
        << "a missing picture leaves the size text";
}

TEST_F(AmpSettingPages, TickingOnePointShowsItAtOnceAndStoresAllThree) {
    record.startupBackground = 1;
    record.startupColour = Colour::Rgb(0, 0, 80);
    record.blinkType = 0; // steady
    for (AccentPoint& p : record.accentPoints)
        p.enabled = 0;
    WritePicture("dot.png", 4, 4, *wxWHITE);
    record.accentImageFile = "dot.png";
    Open();
    StartupDisplaySetting* page = Startup();
    const unsigned long frames = page->Preview()->FramesDrawn();
    // PointBox() counts from 0, so this is the second point. The three checks on the record make
    // sure the other two are stored as off and not left out or switched on.
    SetCheck(page->PointBox(1), true);
    EXPECT_GT(page->Preview()->FramesDrawn(), frames) << "drawn at once, not at the next tick";
    EXPECT_EQ(record.accentPoints[0].enabled, 0);
    EXPECT_EQ(record.accentPoints[1].enabled, 1);
    EXPECT_EQ(record.accentPoints[2].enabled, 0);
    const DisplayBuffer& frame = page->Preview()->Buffer();
    // Point 2 is centred on (76, 128 - 32).
    EXPECT_EQ(frame.At(76, 96), Colour::Rgb(255, 255, 255));
    // 30 dots to the left of the ticked point the plain startup colour must still show, so nothing
    // else has been drawn there.
    EXPECT_EQ(frame.At(46, 96), Colour::Rgb(0, 0, 80));
}

TEST_F(AmpSettingPages, ThePreviewTickDrawsTheStepAndMovesTheSharedCounterOn) {
    Open();
    StartupDisplaySetting* page = Startup();
    // The step is static and shared by all pages, so it is set explicitly and does not rely on
    // what earlier ticks left. The tick draws the current step first and then advances: the frame
    // must be step 3 while the counter ends at 4.
    StartupDisplaySetting::SetPreviewStep(3);
    page->PreviewTick();
    DisplayBuffer expected;
    DrawStartupPreview(expected, record, 3, {true, true, true});
    EXPECT_TRUE(page->Preview()->Buffer().Dots() == expected.Dots());
    EXPECT_EQ(StartupDisplaySetting::PreviewStep(), 4);
    StartupDisplaySetting::SetPreviewStep(20); // H + L: the last step of the cycle
    page->PreviewTick();
    EXPECT_EQ(StartupDisplaySetting::PreviewStep(), 0);

    // The timer runs on its own, ten times a second.
    const unsigned long frames = page->Preview()->FramesDrawn();
    // Three frames take about 300 ms at ten a second; the 2000 ms limit leaves room for a slow
    // machine.
    EXPECT_TRUE(WaitFor([&] { return page->Preview()->FramesDrawn() >= frames + 3; }, 2000));

    // A second dialog's page carries on from the same counter.
    AmpSettingRecord other;
    AmpSetting second(nullptr, other);
    second.Show();
    auto* secondPage = static_cast<StartupDisplaySetting*>(second.Page(AmpPage::StartupDisplay));
    // From here to the end nothing may wait or run the event loop, since a timer tick from a page
    // would move the shared counter and upset the exact values 8 and 9.
    StartupDisplaySetting::SetPreviewStep(7);
    secondPage->PreviewTick();
    EXPECT_EQ(StartupDisplaySetting::PreviewStep(), 8);
    page->PreviewTick();
    EXPECT_EQ(StartupDisplaySetting::PreviewStep(), 9);
}

TEST_F(AmpSettingPages, CheckerShowsOnScreenWhatTheCoreDraws) {
    // The pictures are converted before the dialog opens, so the checker and the expected frame
    // are drawn from the same slots.
    ConvertAllPictures(record);
    record.operationItems[kItemOverCurrentRight].x = 64; // both over-current icons in one place
    Open();
    dialog->OuterNotebook()->SetSelection(1);
    dialog->DisplaysNotebook()->SetSelection(1);
    DisplayChecker* checker = Operation()->Checker();
    // Window pixels can be read back only once the page is really on the screen, and selecting a
    // tab doesn't guarantee that it is there yet.
    ASSERT_TRUE(WaitFor([&] { return checker->IsShownOnScreen(); }));
    EXPECT_FALSE(checker->SelectionPanel()->IsShown()) << "the operation page fixes the screen";

    SetSpin(checker->VolumeSpin(), -20);
    PickRadio(Named<wxRadioButton>(checker, "ID_CSDOVERRIGHT"));
    PickRadio(Named<wxRadioButton>(checker, "ID_OFFLINE"));
    PickRadio(Named<wxRadioButton>(checker, "ID_SEL96"));
    PickRadio(Named<wxRadioButton>(checker, "ID_SELANALOG"));
    DisplayState state;
    // These fields must mirror the controls set above, for example "ID_OFFLINE" is communication
    // 2, "ID_SEL96" is frequencyIndex 4 and "ID_SELANALOG" is inputIndex 2.
    state.volumeDb = -20;
    state.overCurrentRight = 1;
    state.communication = 2;
    state.frequencyIndex = 4;
    state.inputIndex = 2;
    DisplayBuffer expected;
    DrawScreen(expected, record, false, state);
    // The buffer is compared before the screen, so a failure here points to the drawing or the
    // state, and a failure only below points to the painting.
    EXPECT_TRUE(checker->View()->Buffer().Dots() == expected.Dots());

    // One dot per pixel, as the X server shows it.
    auto differing = [&] { return DotsDiffering(checker, expected); };
    // Painting reaches the screen some time after the buffer is ready, so the comparison is
    // repeated for up to 3 seconds.
    EXPECT_TRUE(WaitFor([&] { return differing() == 0; }, 3000)) << differing() << " pixels differ";
}

// A place typed into the operation page's box redraws the checker beside it
// at once, with no tab change; the checkers of the pages not shown follow the
// same edit, so each is already right when its page comes up.
TEST_F(AmpSettingPages, ATypedPlaceRedrawsEveryCheckerWithoutATabChange) {
    ConvertAllPictures(record);
    Open();
    auto* page = static_cast<DisplayLayoutPage*>(Showing(AmpPage::OperationDisplay));
    DisplayChecker* checker = Operation()->Checker();
    auto* hidden = static_cast<VolumeSetting*>(dialog->Page(AmpPage::VolumeFont))->Checker();
    ASSERT_FALSE(hidden->IsShownOnScreen());
    wxSpinCtrl* place = page->PositionSpin(PositionRow::Input, true);
    ASSERT_EQ(record.operationItems[kItemInput].shown, 1) << "the input indicator is drawn";
    const int before = record.operationItems[kItemInput].x;
    // Always differs from the current place: 40 becomes 60, anything else becomes 40. The edit is
    // therefore a real change whatever the default record holds.
    const int after = before == 40 ? 60 : 40;
    DisplayBuffer stale;
    // The frame as it was before the edit. It is compared with the new one below, because if both
    // were equal a checker that never redrew would pass as well.
    DrawScreen(stale, record, false, checker->State());

    ClickWithPointer(place);
    // Selecting everything makes the typed digits replace the old number instead of being added to
    // it. The Tab that follows leaves the box, as a user finishing the entry would.
    TypeKey('A', wxMOD_CONTROL);
    TypeText(std::to_string(after).c_str());
    TypeKey(WXK_TAB);
    ASSERT_TRUE(WaitFor([&] { return record.operationItems[kItemInput].x == after; }))
        << "the box holds " << place->GetValue();
    EXPECT_EQ(record.modified, 1);

    DisplayBuffer expected;
    DrawScreen(expected, record, false, checker->State());
    ASSERT_FALSE(stale.Dots() == expected.Dots()) << "the place must show on the screen";
    auto differing = [&] { return DotsDiffering(checker, expected); };
    EXPECT_TRUE(WaitFor([&] { return differing() == 0; }, 3000)) << differing() << " pixels differ";

    DisplayBuffer hiddenExpected;
    // This checker isn't on the screen, so there are no pixels to read and only its buffer can be
    // compared. It belongs to another page and runs in user-choice mode, so its frame comes from
    // DrawCheckerFrame() with its own state.
    DrawCheckerFrame(hiddenExpected, record, CheckerMode::UserChoice, true, false, hidden->State());
    EXPECT_TRUE(hidden->View()->Buffer().Dots() == hiddenExpected.Dots());
}

// The bar width lives on the volume-change page and shows on the operation
// screen too: once the user has changed it there and clicked back to the
// operation page, that page's checker shows the record as it is now.
TEST_F(AmpSettingPages, EachCheckerShowsTheRecordAsItIsWhenItsPageIsShown) {
    ConvertAllPictures(record);
    Open();
    dialog->OuterNotebook()->SetSelection(1);
    wxNotebook* displays = dialog->DisplaysNotebook();
    displays->SetSelection(1);
    DisplayChecker* checker = Operation()->Checker();
    ASSERT_TRUE(WaitFor([&] { return checker->IsShownOnScreen(); }));
    displays->SetSelection(2);
    auto* width = Named<wxSpinCtrl>(VolumeChange(), "ID_BARWIDTH");
    // The real pointer is about to click into this box, so it must be visible first.
    ASSERT_TRUE(WaitFor([&] { return width->IsShownOnScreen(); }));
    const int widthBefore = record.meterBarWidth;
    const int widthAfter = widthBefore == 20 ? 12 : 20;

    // Typed into the box, as a user types it.
    ClickWithPointer(width);
    TypeKey('A', wxMOD_CONTROL);
    TypeText(std::to_string(widthAfter).c_str());
    TypeKey(WXK_TAB);
    ASSERT_TRUE(WaitFor([&] { return record.meterBarWidth == widthAfter; }))
        << "the box holds " << width->GetValue();

    // The operation page's tab, found where the notebook draws it.
    wxPoint tab = wxDefaultPosition;
    // The scan walks the top 60 pixels in steps of 3 until HitTest() reports page 1. The click
    // point is moved 6 right and 4 down from that first hit, away from the tab's edge.
    // wxDefaultPosition doubles as "not found yet" and ends both loops once replaced.
    const wxSize area = displays->GetSize();
    for (int y = 2; y < 60 && tab == wxDefaultPosition; y += 3)
        for (int x = 2; x < area.x && tab == wxDefaultPosition; x += 3)
            if (displays->HitTest(wxPoint(x, y)) == 1)
                tab = displays->ClientToScreen(wxPoint(x + 6, y + 4));
    ASSERT_NE(tab, wxDefaultPosition) << "no tab for the operation page";
    // Changing page by a real click, not by SetSelection(), takes the path a user takes, so the
    // redraw under test can't depend on a call made only by the test.
    ClickAt(tab);
    ASSERT_TRUE(WaitFor([&] { return checker->IsShownOnScreen(); }));

    DisplayBuffer expected;
    DrawScreen(expected, record, false, checker->State());
    DisplayBuffer stale;
    // A copy of the current record with just the old width put back, so any difference between the
    // two frames is due to the bar width alone.
    AmpSettingRecord before = record;
    before.meterBarWidth = widthBefore;
    DrawScreen(stale, before, false, checker->State());
    ASSERT_FALSE(stale.Dots() == expected.Dots()) << "the width must show on this screen";
    auto differing = [&] { return DotsDiffering(checker, expected); };
    EXPECT_TRUE(WaitFor([&] { return differing() == 0; }, 3000)) << differing() << " pixels differ";
}
