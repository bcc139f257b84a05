// The amp settings dialog as a real window: its notebooks, where it comes up,
// the reset and close questions, and saving and loading the definition file
// from a scratch working directory.
#include "amp_setting_test_support.h"
#include "ampconf/definition_file.h"
#include "ampconf/picture_convert.h"
#include "ampedit/amp_setting_logic.h"
#include "ampedit/ui/amp_setting.h"
#include "ampedit/ui/amp_setting_page.h"
#include "record_fixtures.h"
#include "scratch_dir.h"
#include "shell_run.h"
#include "working_directory.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

// One control of a page and what it shows, in text: "ticked"/"clear" for
// boxes, "on"/"off" for radio buttons, the value of a spin, the chosen entry
// of a choice, a field's text, "shown"/"hidden" for a row panel, the colour
// of a swatch.
struct Shown {
    AmpPage page;
    // Names repeat between pages: ID_SOLIDCOLOUR is a colour swatch on the startup page and a tick
    // box on the operation page. A name therefore identifies a control only together with its
    // page.
    const char* name;
    std::string value;
    // Has to be set by hand for a swatch, because nothing in the window's class tells that its
    // background colour is the value. The default lets the other rows leave it out.
    bool colour = false;
};

// Turns any control into text so that one table can cover them all. The colour flag is tested
// first, since it overrides the class; then the casts try one control class after another, and a
// window that matches none is treated as a row panel. The window must not be null, which Snapshot
// makes sure of.
std::string ValueOf(wxWindow* w, bool colour) {
    if (colour)
        return w->GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        return c->GetValue() ? "ticked" : "clear";
    if (auto* r = dynamic_cast<wxRadioButton*>(w))
        return r->GetValue() ? "on" : "off";
    if (auto* s = dynamic_cast<wxSpinCtrl*>(w))
        return std::to_string(s->GetValue());
    if (auto* c = dynamic_cast<wxChoice*>(w))
        return c->GetStringSelection().utf8_string();
    if (auto* t = dynamic_cast<wxTextCtrl*>(w))
        return t->GetValue().utf8_string();
    if (auto* t = dynamic_cast<wxStaticText*>(w))
        return t->GetLabel().utf8_string();
    // IsShown reports the window's own flag and ignores its parents, so a row on a page behind
    // another tab still counts as shown.
    return w->IsShown() ? "shown" : "hidden";
}

// What every page shows for the factory settings.
std::vector<Shown> DefaultsShown() {
    using P = AmpPage;
    // The texts are compared character by character, so the leading spaces in entries such as "
    // 0.5 dB" belong to the expected value. Both a reset and a load of the default file are
    // checked against this table, so a changed default has to be changed here as well.
    std::vector<Shown> rows = {
        {P::Hardware, "ID_VOLCTRLTYPE", "SMOOTH"},
        {P::Hardware, "ID_SMOOTHCONTROL", "shown"},
        {P::Hardware, "ID_VOLUMEROCUP", "  0.5 dB"},
        {P::Hardware, "ID_VOLUMEROCDOWN", "  1.0 dB"},
        {P::Hardware, "ID_CONTROLINTERVAL", "  10ms"},
        {P::Hardware, "ID_VOLUMETYPE", "CS3310 (Cirrus Logic)"},
        {P::Hardware, "ID_CHIPADDRESSPANEL", "hidden"},
        {P::Hardware, "ID_DEVICEVOLMAX", "MAX = 32.5 dB"},
        {P::Hardware, "ID_DEVICEVOLMIN", "MIN = -95.5 dB"},
        {P::Hardware, "ID_VOLAMXLEVEL", "10"},
        {P::Hardware, "ID_VOLMINLEVEL", "-95"},
        {P::Hardware, "ID_CHIPADDRESS", "0"},
        {P::Hardware, "ID_HEADPHONEADJUST", "-10"},
        {P::Hardware, "ID_ANALOGADJUST", "20"},
        {P::Hardware, "ID_EEPROM1SEL", "AT24C1024 (Atmel)"},
        {P::Hardware, "ID_EEPROM2SEL", "NONE"},
        {P::Hardware, "ID_POWERENABLE", "ticked"},
        {P::Hardware, "ID_POWERPOLEHIGH", "off"},
        {P::Hardware, "ID_POWERPOLELOW", "on"},
        {P::Hardware, "ID_CSDPOLHIGH", "on"},
        {P::Hardware, "ID_CSDPOLLOW", "off"},
        {P::Hardware, "ID_SHUTDOWNPOLHIGH", "off"},
        {P::Hardware, "ID_SHUTDOWNPOLLOW", "on"},
        {P::Hardware, "ID_SHOWSTARTUPDISPLAY", "ticked"},
        {P::Hardware, "ID_SHOWUNTILEXPIRED", "clear"},
        {P::Hardware, "ID_SHOWSTATUSFLAG", "clear"},

        {P::StartupDisplay, "ID_TYPECOLOUR", "clear"},
        {P::StartupDisplay, "ID_TypeImage", "ticked"},
        {P::StartupDisplay, "ID_SOLIDCOLOUR", "#000000", true},
        {P::StartupDisplay, "ID_STARTUPFILENAME", "image/amp/startup.jpg"},
        {P::StartupDisplay, "ID_STARTUPTIME", "10"},
        {P::StartupDisplay, "ID_USEONEPOINT", "ticked"},
        {P::StartupDisplay, "ID_CIRCLEFILENAME", "image/amp/icons/WHITE DOT.jpg"},
        {P::StartupDisplay, "ID_CIrcleSize", " (8 x 8 dots) "},
        {P::StartupDisplay, "ID_BLINKTYPE", "GRADUALLY"},
        {P::StartupDisplay, "ID_BLINKCYCLEHIGH", "10"},
        {P::StartupDisplay, "ID_BLINKCYCLELOW", "10"},
        {P::StartupDisplay, "ID_BLINKCYCLEOFFSET", "5"},
        {P::StartupDisplay, "ID_CIRCLE1ENABLE", "ticked"},
        {P::StartupDisplay, "ID_CIRCLE1LEFT", "46"},
        {P::StartupDisplay, "ID_CIRCLE1TOP", "32"},
        {P::StartupDisplay, "ID_CIRCLE2ENABLE", "ticked"},
        {P::StartupDisplay, "ID_CIRCLE2LEFT", "76"},
        {P::StartupDisplay, "ID_CIRCLE2TOP", "32"},
        {P::StartupDisplay, "ID_CIRCLE3ENABLE", "ticked"},
        {P::StartupDisplay, "ID_CIRCLE3LEFT", "106"},
        {P::StartupDisplay, "ID_CIRCLE3TOP", "32"},

        {P::OperationDisplay, "ID_SOLIDCOLOUR", "clear"},
        {P::OperationDisplay, "ID_IMAGE", "ticked"},
        {P::OperationDisplay, "ID_SOLIDCOLOURCHECKER", "#00FF00", true},
        {P::OperationDisplay, "ID_IMAGEFILENAME", "image/amp/operate.gif"},
        {P::OperationDisplay, "ID_LARGEVOLUME", "clear"},
        {P::OperationDisplay, "ID_SMALLVOLUME", "ticked"},
        {P::OperationDisplay, "ID_LARGEVOLWPOSH", "80"},
        {P::OperationDisplay, "ID_LARGEVOLPOSV", "12"},
        {P::OperationDisplay, "ID_METERVERTICAL", "ticked"},
        {P::OperationDisplay, "ID_METERHORIZONT", "ticked"},
        {P::OperationDisplay, "ID_BARWIDTH", "12"},
        {P::OperationDisplay, "ID_METERPOSH", "12"},
        {P::OperationDisplay, "ID_METERPOSV", "54"},
        {P::OperationDisplay, "ID_METERRPOSH", "149"},
        {P::OperationDisplay, "ID_METERRPOSV", "54"},
        {P::OperationDisplay, "ID_OVERCURRENT", "ticked"},
        {P::OperationDisplay, "ID_OVERCURRPOSH", "64"},
        {P::OperationDisplay, "ID_OVERCURRPOSV", "28"},
        {P::OperationDisplay, "ID_OVERCURRENTR", "ticked"},
        {P::OperationDisplay, "ID_OVERCURRPOSH_R", "96"},
        {P::OperationDisplay, "ID_OVERCURRPOSV_R", "28"},

        {P::VolumeChangeDisplay, "ID_EXPRESSENABLE", "ticked"},
        {P::VolumeChangeDisplay, "ID_EXPRESSTIME", "5"},
        {P::VolumeChangeDisplay, "ID_SOLIDCOLOURCHECKER", "#FF0000", true},
        {P::VolumeChangeDisplay, "ID_IMAGEFILENAME", "image/amp/change.jpg"},
        {P::VolumeChangeDisplay, "ID_LARGEVOLUME", "ticked"},
        {P::VolumeChangeDisplay, "ID_SMALLVOLUME", "clear"},
        {P::VolumeChangeDisplay, "ID_LARGEVOLWPOSH", "80"},
        {P::VolumeChangeDisplay, "ID_LARGEVOLPOSV", "64"},
        {P::VolumeChangeDisplay, "IDMETERVERTICAL", "clear"},
        {P::VolumeChangeDisplay, "ID_METERHORIZONTAL", "clear"},
        {P::VolumeChangeDisplay, "ID_BARWIDTH", "12"},
        {P::VolumeChangeDisplay, "ID_OVERCURRPOSH", "32"},
        {P::VolumeChangeDisplay, "ID_OVERCURRPOSV", "12"},
        {P::VolumeChangeDisplay, "ID_OVERCURRPOSH_R", "128"},
        {P::VolumeChangeDisplay, "ID_OVERCURRPOSV_R", "12"},
    };
    // The rows the two layout pages share.
    const std::pair<const char*, const char*> common[] = {
        {"ID_JACKET", "clear"},      {"ID_JACKETPOSH", "80"},   {"ID_JACKETPOSV", "64"},
        {"ID_FREQ", "ticked"},       {"ID_FREQPOSH", "32"},     {"ID_FREQPOSV", "118"},
        {"ID_INPUT", "ticked"},      {"ID_INPUTPOSH", "134"},   {"ID_INPUTPOSV", "118"},
        {"ID_COMMSTATUS", "ticked"}, {"ID_COMMSTATPOSH", "80"}, {"ID_COMMSTATPOSV", "118"},
    };
    // Adds the nine shared rows once for each layout page, 18 in all, so a difference between the
    // two pages in one of these defaults would need rows of its own above.
    for (AmpPage page : {P::OperationDisplay, P::VolumeChangeDisplay})
        for (const auto& [name, value] : common)
            rows.push_back({page, name, value});
    return rows;
}

class AmpSettingTest : public AmpSettingWindowTest {
protected:
    // Searches below the given page only, since a search from the dialog could return the control
    // of the same name on another page. A missing control fails the test but does not end it, so
    // callers have to cope with a null result.
    wxWindow* Control(AmpPage page, const char* name) const {
        wxWindow* w = wxWindow::FindWindowByName(name, dialog->Page(page));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Keeps one value for each row, in the order of the rows, so that results can be compared by
    // index or as whole vectors. A control that is not found gets the text "missing" instead of
    // being skipped, which would shift everything after it.
    std::vector<std::string> Snapshot(const std::vector<Shown>& rows) const {
        std::vector<std::string> values;
        for (const Shown& row : rows) {
            wxWindow* w = Control(row.page, row.name);
            values.push_back(w ? ValueOf(w, row.colour) : "missing");
        }
        return values;
    }
    // Uses EXPECT and not ASSERT, so one run reports all rows that differ. The page number and
    // control name go into the message because many values, such as "ticked", say nothing by
    // themselves.
    void ExpectShown(const std::vector<Shown>& rows) const {
        const std::vector<std::string> values = Snapshot(rows);
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(values[i], rows[i].value)
                << "page " << static_cast<int>(rows[i].page) << " " << rows[i].name;
    }
    std::string Status() const { return dialog->StatusLine()->GetLabel().utf8_string(); }
    // The user's edit of a hardware choice: it marks the record modified.
    void EditSomething() {
        // The entry's index is what the record stores, so entry 2 gives eeprom2Type 2. The
        // assertions confirm that the edit arrived, but they only return from this helper; the
        // calling test goes on even if they fail.
        Choose(Named<wxChoice>(dialog->Page(AmpPage::Hardware), "ID_EEPROM2SEL"), 2);
        ASSERT_EQ(record.eeprom2Type, 2);
        ASSERT_EQ(record.modified, 1);
    }
};

// Escape pressed while a control of a page has the focus.
void PressEscape(AmpSetting* dialog) {
    wxWindow* focus = wxWindow::FindWindowByName("ID_VOLAMXLEVEL", dialog);
    ASSERT_NE(focus, nullptr);
    // The key goes to a control inside a page and not to the dialog. A char hook event travels up
    // through the parents, so this also checks that no page swallows Escape on the way.
    SendKey(focus, WXK_ESCAPE, 0, wxEVT_CHAR_HOOK);
}

// Gives the expected side in the same order as Snapshot, which lets a test ask whether the two
// differ at all without a failure for each row.
std::vector<std::string> Values(const std::vector<Shown>& rows) {
    std::vector<std::string> values;
    for (const Shown& row : rows)
        values.push_back(row.value);
    return values;
}

std::vector<std::string> TabLabels(wxNotebook* book) {
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < book->GetPageCount(); ++i)
        labels.push_back(book->GetPageText(i).utf8_string());
    return labels;
}

} // namespace

// A page laid out in less room than it needs makes GTK print "assertion
// failed" lines on the terminal of a user who opens the editor.
TEST_F(AmpSettingTest, OpensWithoutAToolkitCriticalOnTheTerminal) {
    // The count is compared with its value at the start and not with zero, so messages from
    // earlier tests in the same process do no harm.
    const int before = ToolkitCriticalCount();
    Open();
    for (wxNotebook* book :
         {dialog->OuterNotebook(), dialog->DisplaysNotebook(), dialog->PartsNotebook()})
        for (std::size_t i = 0; i < book->GetPageCount(); ++i) {
            // A page gets its real size only when it is laid out, so each tab is brought up in
            // turn and events are pumped to let that happen before the count is read again.
            book->SetSelection(i);
            PumpEvents(20);
        }
    EXPECT_EQ(ToolkitCriticalCount(), before);
}

TEST_F(AmpSettingTest, ComesUpCentredAndListsItsTabs) {
    Open();
    EXPECT_EQ(dialog->GetTitle(), "Varnel Amp Settings");
    EXPECT_EQ(
        TabLabels(dialog->OuterNotebook()),
        std::vector<std::string>({"Hardware", "Displays", "Parts", "Jackets", "Remote Control"}));
    EXPECT_EQ(TabLabels(dialog->DisplaysNotebook()),
              std::vector<std::string>(
                  {"Startup Display", "Operation Display", "Volume Change Display"}));
    EXPECT_EQ(TabLabels(dialog->PartsNotebook()),
              std::vector<std::string>({"Volume", "Level Meter", "Indicators"}));
    EXPECT_TRUE(dialog->OuterNotebook()->HasFlag(wxNB_RIGHT));
    for (const char* name :
         {"ID_NOTEBOOK1", "ID_MUTTING", "ID_NOTEBOOK2", "ID_PANEL7", "ID_PANEL8",
          "ID_STARTUPDISPPANEL", "ID_OPERATIONDISPPANEL", "ID_VOLUMECHANGEPANEL", "ID_PANEL4",
          "ID_PANEL9", "ID_PANEL11", "ID_PANEL3", "ID_PANEL2", "ID_PANEL1", "ID_LOAD", "ID_SAVE",
          "ID_DOWNLOAD", "ID_DEFAULT", "ID_CLOSE"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(wxWindow::FindWindowByName(name, dialog), nullptr);
    }
    // Every tab holds its page.
    for (const TabEntry& tab : kAmpSettingTabs) {
        // Tabs that hold an inner notebook, such as Displays and Parts, have no page of their own
        // to look for, and the flag leaves them out.
        if (tab.holdsPage) {
            EXPECT_NE(dialog->Page(tab.page), nullptr) << tab.label;
        }
    }

    const wxRect area = wxDisplay().GetGeometry();
    const wxSize size = dialog->GetSize();
    // The expected corner is worked out from the size the dialog really got, because fonts and
    // theme change that size from one desktop to another. The area is the whole primary display,
    // including any space that panels take.
    const Point centre = CentredOn(area.x, area.y, area.width, area.height, size.x, size.y);
    EXPECT_EQ(dialog->GetPosition(), wxPoint(centre.x, centre.y));
    EXPECT_GE(dialog->OuterNotebook()->GetSize().x, 800);
    EXPECT_GE(dialog->OuterNotebook()->GetSize().y, 600);

    // No transfer behind it yet: the button says so instead of doing nothing.
    EXPECT_FALSE(dialog->DownloadButton()->IsEnabled());
    ASSERT_NE(dialog->DownloadButton()->GetToolTip(), nullptr);
    EXPECT_NE(dialog->DownloadButton()->GetToolTipText().Find("Not available"), wxNOT_FOUND);
}

TEST_F(AmpSettingTest, DownloadHandsTheRecordToItsHook) {
    AmpSettingRecord* handed = nullptr;
    // Built directly and not through Open, since the hook is the constructor's third argument. It
    // is stored in the fixture's own pointer, where the other helpers look for the dialog.
    dialog = new AmpSetting(nullptr, record, [&](AmpSettingRecord& r) { handed = &r; });
    dialog->Show();
    ASSERT_TRUE(dialog->DownloadButton()->IsEnabled());
    Press(dialog->DownloadButton());
    // Compares addresses, not contents: the hook has to receive the very record the dialog edits.
    // A copy would miss whatever the user changes afterwards.
    EXPECT_EQ(handed, &record);
}

TEST_F(AmpSettingTest, ResetAnsweredYesShowsTheDefaultsOnEveryPage) {
    ChangeEveryField(record);
    record.meterBarWidth = 20;
    Open();
    // Guards the test against passing for nothing. If the changed record happened to show the
    // default values already, the check after the reset would prove little.
    EXPECT_NE(Snapshot(DefaultsShown()), Values(DefaultsShown())) << "the changes show first";
    // Has to be in place before the button is pressed. The question is modal, and with nobody to
    // answer it the press would not return.
    AnswerQuestions answer(wxID_YES);
    Press(dialog->DefaultButton());
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.title, "Confirm reset");
    EXPECT_EQ(answer.message, "All settings will be reset. Are you sure?");

    // The hardware tab is in front: the other pages were refreshed unseen.
    EXPECT_EQ(dialog->OuterNotebook()->GetSelection(), 0);
    ExpectShown(DefaultsShown());
    // The parts pages converted their pictures again, as on a fresh install.
    AmpSettingRecord defaults;
    ConvertAllPictures(defaults);
    EXPECT_EQ(Join(DifferingSavedFields(defaults, record)), "");
    // A reset leaves nothing marked as unsaved, even though the record has just changed as a
    // whole.
    EXPECT_EQ(record.modified, 0);
    // The defaults come with their pictures, the volume-change background
    // included, though its page converts only a picture chosen there.
    PictureSlot operation(kBackgroundDots);
    ASSERT_TRUE(LoadBackground("image\\amp\\operate.gif", operation));
    // This form of std::equal takes its length from the first range alone, so it reads
    // kBackgroundDots dots from the record's slot, which must hold at least that many.
    EXPECT_TRUE(std::equal(operation.begin(), operation.end(), record.operationPixels.begin()));
    PictureSlot change(kBackgroundDots);
    ASSERT_TRUE(LoadBackground("image\\amp\\change.jpg", change));
    EXPECT_TRUE(std::equal(change.begin(), change.end(), record.changePixels.begin()));
}

// The question keeps the words it was first written with, for a Japanese
// reader; answered No, nothing changes.
TEST_F(AmpSettingTest, TheResetQuestionInJapanese) {
    // Set before the dialog is opened, so that its pages are built in Japanese too. The object
    // restores the earlier language when the test ends, and later tests see English again.
    varnel::test::ScopedLanguage japanese(UiLanguage::Japanese);
    ChangeEveryField(record);
    Open();
    const int32_t maxLevelBefore = record.volumeMaxLevel;
    AnswerQuestions answer(wxID_NO);
    Press(dialog->DefaultButton());
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.title, "初期化の確認");
    EXPECT_EQ(answer.message, "設定をすべて初期化します。よろしいですか？");
    EXPECT_EQ(record.volumeMaxLevel, maxLevelBefore);
}

TEST_F(AmpSettingTest, ResetAnsweredNoChangesNothing) {
    ChangeEveryField(record);
    Open();
    EditSomething();
    // Copies the whole record with its pictures, after the edit. The comparison therefore covers
    // both the fields and the dots, and the modified mark of 1 has to survive the refused reset.
    const AmpSettingRecord before = record;
    const std::vector<std::string> shownBefore = Snapshot(DefaultsShown());
    AnswerQuestions answer(wxID_NO);
    Press(dialog->DefaultButton());
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(Join(DifferingSavedFields(before, record)), "");
    EXPECT_EQ(Join(DifferingPictures(before, record)), "");
    EXPECT_EQ(record.modified, 1);
    EXPECT_EQ(Snapshot(DefaultsShown()), shownBefore);
}

TEST_F(AmpSettingTest, OperationPageAfterAResetShowsTheSmallFigureAndBothMeterBoxes) {
    Open();
    AnswerQuestions answer(wxID_YES);
    // Nothing was edited before this reset, so the test is about how the page shows the defaults
    // and not about what changed in the record.
    Press(dialog->DefaultButton());
    AmpSettingPage* page = dialog->Page(AmpPage::OperationDisplay);
    EXPECT_FALSE(Named<wxCheckBox>(page, "ID_LARGEVOLUME")->GetValue());
    EXPECT_TRUE(Named<wxCheckBox>(page, "ID_SMALLVOLUME")->GetValue());
    EXPECT_EQ(Named<wxSpinCtrl>(page, "ID_LARGEVOLWPOSH")->GetValue(), 80);
    EXPECT_EQ(Named<wxSpinCtrl>(page, "ID_LARGEVOLPOSV")->GetValue(), 12);
    // Both meter flags default to 1: both boxes show it until one is used.
    EXPECT_TRUE(Named<wxCheckBox>(page, "ID_METERVERTICAL")->GetValue());
    EXPECT_TRUE(Named<wxCheckBox>(page, "ID_METERHORIZONT")->GetValue());
}

TEST_F(AmpSettingTest, WithoutEditsEveryWayOfClosingClosesAtOnce) {
    // No means keep editing, so a question that came up by mistake would leave the dialog open as
    // well as raise the count. Either check below would then fail.
    AnswerQuestions answer(wxID_NO);
    struct Way {
        const char* what;
        std::function<void(AmpSetting*)> close;
    };
    const Way ways[] = {
        {"Close button", [](AmpSetting* d) { Press(d->CloseButton()); }},
        {"close box", [](AmpSetting* d) { d->Close(); }},
        {"Escape", [](AmpSetting* d) { PressEscape(d); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Open();
        ASSERT_TRUE(dialog->IsShown());
        way.close(dialog);
        // Closing only hides the dialog. The pointer is still valid here, and the test has to
        // destroy the window itself before the next round opens another.
        EXPECT_FALSE(dialog->IsShown());
        dialog->Destroy();
        dialog = nullptr;
    }
    EXPECT_EQ(answer.count, 0);
}

TEST_F(AmpSettingTest, UnsavedEditsAreKeptUntilTheUserLetsThemGo) {
    Open();
    EditSomething();
    AnswerQuestions answer(wxID_NO);
    Press(dialog->CloseButton());
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.title, "Unsaved Changes");
    EXPECT_EQ(answer.message, "Save changes to the amp settings before closing?\n\"Save "
                              "Definition\" writes them to the definition file.");
    // The buttons say what they do (GTK marks their mnemonics its own way).
    EXPECT_NE(answer.yesLabel.find("Without Saving"), std::string::npos) << answer.yesLabel;
    EXPECT_NE(answer.noLabel.find("Keep Editing"), std::string::npos) << answer.noLabel;
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(record.modified, 1);

    dialog->Close(); // the close box asks the same
    EXPECT_EQ(answer.count, 2);
    EXPECT_TRUE(dialog->IsShown());
    PressEscape(dialog); // and so does Escape
    EXPECT_EQ(answer.count, 3);
    EXPECT_TRUE(dialog->IsShown());

    // The same object has answered all along, so its count runs on over the four attempts: button,
    // close box, Escape and the button again. Only the answer changes here.
    answer.SetAnswer(wxID_YES);
    Press(dialog->CloseButton());
    EXPECT_EQ(answer.count, 4);
    EXPECT_FALSE(dialog->IsShown());
    // Closing without saving clears the modified mark but does not roll the values back. The edit
    // stays in the record for the rest of the session, while the definition file is not written.
    EXPECT_EQ(record.modified, 0);
    EXPECT_EQ(record.eeprom2Type, 2) << "the edit stays in the record";
}

TEST_F(AmpSettingTest, SaveWritesTheWorkingDirectorysFileAndSaysWhere) {
    Open();
    EditSomething();
    // Should the save leave the record marked as modified, this answer would keep the dialog open
    // and the count at the end would be 1.
    AnswerQuestions answer(wxID_NO);
    Press(dialog->SaveButton());
    const std::string path = dir.Path() + "/varnelamp.cnf";
    ASSERT_TRUE(dir.Exists("varnelamp.cnf"));
    EXPECT_NE(Status().find(path), std::string::npos) << Status();
    EXPECT_EQ(record.modified, 0);
    Press(dialog->CloseButton());
    EXPECT_EQ(answer.count, 0) << "nothing unsaved, nothing asked";

    AmpSettingRecord saved;
    // Reads the file back into a fresh record, so the value must have come from the disk and not
    // from the record the dialog works on.
    ASSERT_TRUE(LoadDefinition(saved, path).Ok());
    EXPECT_EQ(saved.eeprom2Type, 2);
}

TEST_F(AmpSettingTest, FailedSaveSaysWhatWentWrong) {
    Open();
    EditSomething();
    // A folder where the file should be: the file cannot be replaced.
    std::filesystem::create_directory(dir.File("varnelamp.cnf"));
    Press(dialog->SaveButton());
    EXPECT_NE(Status().find(dir.Path() + "/varnelamp.cnf"), std::string::npos) << Status();
    EXPECT_NE(Status().find("not saved"), std::string::npos) << Status();
    // The edits are still unsaved, so the mark must stay and closing would ask about them.
    EXPECT_EQ(record.modified, 1);
}

TEST_F(AmpSettingTest, LoadShowsTheFileOfVarnelctlDefaultsOnEveryPage) {
    const std::string tool = std::string(VARNEL_BINARY_DIR) + "/varnelctl";
    ASSERT_TRUE(std::filesystem::exists(tool)) << "build varnelctl first: " << tool;
    // The tool writes straight to the name that the Load button reads in the working directory, so
    // no copying is needed.
    const ShellRun made =
        RunShell(ShellQuote(tool) + " defaults -o " + ShellQuote(dir.File("varnelamp.cnf")));
    ASSERT_EQ(made.status, 0) << made.err;
    // Moves the record away from the defaults and marks it as modified. Otherwise the checks after
    // the load would hold even if the button did nothing.
    ChangeEveryField(record);
    record.modified = 1;
    Open();

    Press(dialog->LoadButton());
    EXPECT_NE(Status().find(dir.Path() + "/varnelamp.cnf"), std::string::npos) << Status();
    ExpectShown(DefaultsShown());
    EXPECT_EQ(record.modified, 0);
    // What the pages converted again from the default files while loading
    // equals what the file carried.
    AmpSettingRecord fromFile;
    ASSERT_TRUE(LoadDefinition(fromFile, dir.File("varnelamp.cnf")).Ok());
    EXPECT_EQ(Join(DifferingSavedFields(fromFile, record)), "");
    EXPECT_EQ(Join(DifferingPictures(fromFile, record)), "");
}

// A definition file copied from another machine, without the picture files:
// the pages convert the pictures again as they show the record, and must
// leave the file's dots alone, also at the next opening of the dialog.
TEST_F(AmpSettingTest, LoadKeepsThePicturesWhosePictureFilesAreNotHere) {
    AmpSettingRecord saved;
    // The changed record names picture files that do not exist in the scratch directory. The dots
    // filled in on the next line therefore have no source but the definition file.
    ChangeEveryField(saved);
    FillEveryPicture(saved, 4);
    ASSERT_TRUE(SaveDefinition(saved, dir.File("varnelamp.cnf")).Ok());
    // The file is loaded once without the dialog, and this record is the yardstick. What the
    // dialog shows is then compared with what the file holds, not with what was in memory before
    // saving.
    AmpSettingRecord fromFile;
    ASSERT_TRUE(LoadDefinition(fromFile, dir.File("varnelamp.cnf")).Ok());
    Open();

    Press(dialog->LoadButton());
    // The status names the first three pictures and counts the rest: 3 + 44 = 47.
    EXPECT_NE(Status().find("Kept from the definition file: 47 pictures whose source files are "
                            "missing: pictures/other start.png, op.png, image/amp/change2.bmp and "
                            "44 more."),
              std::string::npos)
        << Status();
    EXPECT_EQ(Join(DifferingPictures(fromFile, record)), "");
    EXPECT_EQ(Join(DifferingSavedFields(fromFile, record)), "");

    // The load has left nothing unsaved, so the dialog closes without a question and no answer is
    // prepared. Destroy only schedules the deletion; pumping events lets it happen before the next
    // dialog is opened.
    Press(dialog->CloseButton());
    dialog->Destroy();
    PumpEvents(20);
    Open();
    EXPECT_EQ(Join(DifferingPictures(fromFile, record)), "");
    EXPECT_EQ(Join(DifferingSavedFields(fromFile, record)), "");
}

TEST_F(AmpSettingTest, LoadOfAMissingFileSaysSoAndStillRefreshesThePages) {
    // The pages open showing changed values, and the record is then reset without telling them.
    // They can show the defaults afterwards only if the failed load refreshed them.
    ChangeEveryField(record);
    Open();
    // The record changes behind the pages' back; the failed load still
    // shows what the record holds.
    record.ApplyDefaults();
    record.modified = 1;
    Press(dialog->LoadButton());
    EXPECT_NE(Status().find(dir.Path() + "/varnelamp.cnf"), std::string::npos) << Status();
    EXPECT_NE(Status().find("No such file"), std::string::npos) << Status();
    ExpectShown(DefaultsShown());
    // A failed load has saved nothing and replaced nothing, so it must not clear the mark.
    EXPECT_EQ(record.modified, 1);
}

TEST_F(AmpSettingTest, ASecondOpeningBuildsNewPagesThatShowTheFirstOnesEdits) {
    Open();
    EditSomething();
    // Yes closes without saving, so the edit can reach the second dialog only through the shared
    // record.
    AnswerQuestions answer(wxID_YES);
    Press(dialog->CloseButton());
    dialog->Destroy();
    dialog = nullptr;
    PumpEvents(20);
    record.modified = 1;

    Open();
    // Entry 2 comes back under its label, read from the record by a new page, since the first
    // dialog and its controls are gone.
    EXPECT_EQ(
        Named<wxChoice>(dialog->Page(AmpPage::Hardware), "ID_EEPROM2SEL")->GetStringSelection(),
        "24FC1025 (Microchip)");
}
