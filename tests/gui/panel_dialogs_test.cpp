// The power and port dialog and the PC settings dialog on their own, with a
// real link session over a pseudo-terminal and a scratch settings file.
#include "gui_test.h"
#include "link/link_session.h"
#include "link/port_manager.h"
#include "link/ui/power_swith.h"
#include "link_recorder.h"
#include "panel/pc_setting_record.h"
#include "panel/ui/pc_com_set.h"
#include "panel/ui/pc_main_set.h"
#include "panel/ui/pc_setting.h"
#include "pty_pair.h"
#include "scratch_dir.h"
#include "synthetic_events.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace varnel;
using varnel::test::SendClick;
using varnel::test::SetCheck;
using varnel::test::SetSpin;
using varnel::test::WaitFor;

namespace {

// Each test gets its own pseudo-terminal, port manager, recorder and link session, so nothing
// opened or switched on in one test reaches the next. The dialog is built on demand by ShowDialog,
// because some tests must first open the link or set the language.
class PowerSwithTest : public ::testing::Test {
protected:
    // Registers the slave end before any dialog is built, so that ChoosePty can find it in the
    // dialog's port list.
    void SetUp() override { ports.AddExtraPortName(pty.SlavePath()); }
    // The dialog was handed the link, so it is told to go before the port is closed. The close
    // also runs in tests that leave no port open, and its result is dropped.
    void TearDown() override {
        if (dialog)
            dialog->Destroy();
        (void)link.ClosePort();
    }
    // Called without an argument, it passes on an empty function, which leaves the write button
    // disabled. An earlier dialog is not destroyed here, so a test that calls this twice must
    // destroy the first itself. A failed ASSERT leaves only this helper, not the calling test.
    void ShowDialog(std::function<void()> firmware = {}) {
        dialog = new PowerSwith(nullptr, link, std::move(firmware));
        dialog->Show();
        ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
    }
    void ChoosePty() {
        const int index = dialog->PortChoice()->FindString(pty.SlavePath());
        ASSERT_NE(index, wxNOT_FOUND);
        // SetSelection raises no choice event in wxWidgets, so the dialog has to read the
        // selection when OPEN is clicked.
        dialog->PortChoice()->SetSelection(index);
    }

    varnel::test::PtyPair pty;
    PortManager ports;
    varnel::test::LinkRecorder recorder;
    // Members are built in the order they are declared, so the port manager and the recorder must
    // stay above the session that is handed them.
    LinkSession link{ports, recorder};
    PowerSwith* dialog = nullptr;
};

} // namespace

TEST_F(PowerSwithTest, OpenSwitchesRecoveryOnAndCloseSwitchesItOff) {
    ShowDialog();
    EXPECT_FALSE(dialog->AmpPanel()->IsEnabled());
    EXPECT_FALSE(dialog->WriteButton()->IsEnabled()) << "no firmware writer given";
    EXPECT_TRUE(dialog->OpenButton()->IsEnabled());
    EXPECT_FALSE(dialog->CloseButton()->IsEnabled());
    ChoosePty();
    SendClick(dialog->OpenButton());
    EXPECT_TRUE(link.IsPortOpen());
    EXPECT_TRUE(link.AutoRecovery());
    EXPECT_EQ(link.CurrentVolume(), -13000);
    EXPECT_FALSE(dialog->OpenButton()->IsEnabled());
    EXPECT_TRUE(dialog->CloseButton()->IsEnabled());
    SendClick(dialog->CloseButton());
    EXPECT_FALSE(link.IsPortOpen());
    EXPECT_FALSE(link.AutoRecovery());
    EXPECT_TRUE(dialog->OpenButton()->IsEnabled());
    SendClick(dialog->OpenButton());
    EXPECT_TRUE(link.AutoRecovery()) << "CLOSE then OPEN: recovery on again";
}

TEST_F(PowerSwithTest, AnOpenLinkIsListedSelected) {
    // Opened before the dialog exists, so the selected port and the button states must come from
    // the link itself and not from a click.
    ASSERT_TRUE(link.OpenPort(pty.SlavePath(), 115200).Ok());
    ShowDialog();
    EXPECT_EQ(dialog->PortChoice()->GetStringSelection(), pty.SlavePath());
    EXPECT_FALSE(dialog->OpenButton()->IsEnabled());
    EXPECT_TRUE(dialog->CloseButton()->IsEnabled());
}

// Why, in the window's language, with the port's name in it.
TEST_F(PowerSwithTest, AFailedOpenSaysWhyAndKeepsRecoveryOn) {
    struct Language {
        UiLanguage language;
        const char* why;
    };
    const Language languages[] = {
        {UiLanguage::English, "No such device: /dev/varnel-no-such-port. Is the amplifier "
                              "plugged in and switched on?"},
        {UiLanguage::Japanese, "デバイス /dev/varnel-no-such-port がありません。アンプが接続"
                               "され、電源が入っているか確認してください。"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(UiLanguageKey(l.language));
        // Set before ShowDialog, since the texts are chosen as the window is built. It lasts to
        // the end of this pass of the loop.
        varnel::test::ScopedLanguage speaking(l.language);
        ShowDialog();
        // The name is added to the list by hand, so that it can be selected although no such
        // device exists.
        dialog->PortChoice()->Append("/dev/varnel-no-such-port");
        dialog->PortChoice()->SetStringSelection("/dev/varnel-no-such-port");
        SendClick(dialog->OpenButton());
        EXPECT_FALSE(link.IsPortOpen());
        EXPECT_TRUE(link.AutoRecovery());
        // Wrapped to the dialog's width: a break stands for a blank, or in
        // Japanese for nothing.
        wxString shown = dialog->StatusText()->GetLabel();
        wxString why = wxString::FromUTF8(l.why);
        // Both texts lose their breaks and blanks, so the wrap position does not matter: "No
        // such\ndevice" and "No such device" both become "Nosuchdevice".
        for (wxString* text : {&shown, &why}) {
            text->Replace("\n", "");
            text->Replace(" ", "");
        }
        EXPECT_EQ(shown, why);
        dialog->Destroy();
        // Cleared so that TearDown does not destroy the same dialog again after the last pass.
        dialog = nullptr;
    }
}

TEST_F(PowerSwithTest, ExitEndsWithCloseAndTheOthersWithCancel) {
    int writes = 0;
    ShowDialog([&] { ++writes; });
    EXPECT_TRUE(dialog->WriteButton()->IsEnabled());
    SendClick(dialog->WriteButton());
    EXPECT_EQ(writes, 1);
    SendClick(dialog->ExitButton());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CLOSE);
    // Each ending only hides the dialog, so the same object is shown again for the next one.
    dialog->Show();
    SendClick(dialog->CancelButton());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    dialog->Show();
    dialog->Close();
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
}

TEST_F(PowerSwithTest, EveryControlIsWholeInEitherLanguage) {
    struct Language {
        UiLanguage language;
        const char* open;
        const char* exit;
    };
    const Language languages[] = {
        {UiLanguage::English, "OPEN", "EXIT Appl."},
        {UiLanguage::Japanese, "オープン", "アプリ終了"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(UiLanguageKey(l.language));
        varnel::test::ScopedLanguage speaking(l.language);
        ShowDialog();
        // Lets pending layout events run before the controls are measured.
        varnel::test::PumpEvents(100);
        EXPECT_EQ(dialog->OpenButton()->GetLabel().utf8_string(), l.open);
        EXPECT_EQ(dialog->ExitButton()->GetLabel().utf8_string(), l.exit);
        EXPECT_EQ(varnel::test::ClippedControls(dialog), "");
        dialog->Destroy();
        dialog = nullptr;
    }
}

namespace {

// The dialog works on the fixture's record and saves to a file in a scratch folder, so tests can
// compare the controls, the record and the saved file.
class PcSettingTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (dialog)
            dialog->Destroy();
    }
    void ShowDialog() {
        // Replaces the dialog of an earlier call, which lets one test close the window and open it
        // again as a new run would.
        if (dialog)
            dialog->Destroy();
        dialog = new PcSetting(nullptr, record, link, file);
        dialog->Show();
        ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
    }
    // Sent as a char hook event, which wxWidgets offers to the window ahead of ordinary key
    // handling.
    void Escape() { varnel::test::SendKey(dialog, WXK_ESCAPE, 0, wxEVT_CHAR_HOOK); }

    varnel::test::ScratchDir dir;
    // Built from dir, which must therefore be declared first. The two folder levels let a test
    // block the save by putting a plain file at "config".
    std::string file = dir.File("config/varnel/pc-settings.conf");
    PortManager ports;
    varnel::test::LinkRecorder recorder;
    LinkSession link{ports, recorder};
    PcSettingRecord record;
    PcSetting* dialog = nullptr;
};

} // namespace

TEST_F(PcSettingTest, ChangesAreKeptAcrossCloseAndARestart) {
    ShowDialog();
    PcComSet* com = dialog->ComPage();
    PcMainSet* main = dialog->MainPage();
    SetCheck(com->DefaultPortBox(), true);
    com->PortCombo()->SetValue("/dev/serial/by-id/usb-Varnel-if00");
    SetCheck(com->AutoRecoveryBox(), true);
    SetCheck(com->AutoCloseBox(), true);
    SetCheck(main->PowerSwitchBox(), true);
    SetSpin(main->PowerSwitchX(), 102);
    SetSpin(main->VolumeLowLevel(), -100);
    ASSERT_EQ(dialog->LanguageChoice()->GetSelection(), 0) << "System, as a fresh record has it";
    varnel::test::Choose(dialog->LanguageChoice(), 2);
    // Checked while the dialog is still open: the edits reach the record before closing, and
    // closing then writes them to the file.
    EXPECT_EQ(record.language, UiLanguage::Japanese);
    EXPECT_EQ(record.communication.defaultPort, "/dev/serial/by-id/usb-Varnel-if00");
    EXPECT_EQ(record.powerSwitchX, 102);
    EXPECT_EQ(record.volumeLowLevel, -100);

    Escape(); // keeps every change, like the close box
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(dialog->SaveError().empty()) << dialog->SaveError();

    // The next run starts from the file.
    PcSettingRecord next;
    // Loaded into a fresh record, so a match with the edited one has to come from the file.
    ASSERT_TRUE(LoadPcSettings(file, next).Ok());
    EXPECT_TRUE(next == record);
    // The new dialog is built from the loaded values, as after a restart.
    record = next;
    ShowDialog();
    EXPECT_TRUE(dialog->ComPage()->DefaultPortBox()->GetValue());
    EXPECT_EQ(dialog->ComPage()->PortCombo()->GetValue(), "/dev/serial/by-id/usb-Varnel-if00");
    EXPECT_TRUE(dialog->ComPage()->AutoCloseBox()->GetValue());
    // This box was never ticked, so it shows that an untouched setting stays off through the save
    // and load.
    EXPECT_FALSE(dialog->ComPage()->AutoDetectBox()->GetValue());
    EXPECT_EQ(dialog->MainPage()->PowerSwitchX()->GetValue(), 102);
    EXPECT_EQ(dialog->LanguageChoice()->GetStringSelection().utf8_string(), "日本語");
    dialog->Close(); // the close box
    EXPECT_FALSE(dialog->IsShown());
}

// The windows speak the language they were built in; the note beside the
// choice says when a new one applies. Nothing is cut in either language.
TEST_F(PcSettingTest, SpeaksEitherLanguageOnTheScreen) {
    struct Language {
        UiLanguage language;
        const char* note;
        const char* system;
    };
    const Language languages[] = {
        {UiLanguage::English, "Takes effect at the next start.", "System"},
        {UiLanguage::Japanese, "次回の起動から有効になります。", "システム"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(UiLanguageKey(l.language));
        varnel::test::ScopedLanguage speaking(l.language);
        ShowDialog();
        // The note is looked up by its window name below the dialog. The ASSERT is needed because
        // the pointer is used next.
        auto* note = wxWindow::FindWindowByName("ID_LANGUAGENOTE", dialog);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetLabel().utf8_string(), l.note);
        EXPECT_EQ(dialog->LanguageChoice()->GetString(0).utf8_string(), l.system);
        EXPECT_EQ(dialog->LanguageChoice()->GetString(2).utf8_string(), "日本語")
            << "a language's own name, whatever the window speaks";
        // Only pages with something on them; each is walked for clipped and
        // overlapping controls by Languages.EveryPageIsWholeInBothLanguages.
        EXPECT_EQ(dialog->Pages()->GetPageCount(), 2u);
        // Wider than its 800 pixels where a page needs it, and still on the
        // screen the program is tried on.
        EXPECT_LE(dialog->GetSize().x, 1280);
        EXPECT_LE(dialog->GetSize().y, 1024);
        dialog->Destroy();
        dialog = nullptr;
    }
}

TEST_F(PcSettingTest, OpensWithoutAToolkitCriticalOnTheTerminal) {
    // The count may already hold messages from earlier tests, so only a rise counts: 3 before and
    // 3 after passes.
    const int before = varnel::test::ToolkitCriticalCount();
    ShowDialog();
    // Layout and painting run here, so criticals they raise are counted too.
    varnel::test::PumpEvents(100);
    EXPECT_EQ(varnel::test::ToolkitCriticalCount(), before);
}

TEST_F(PcSettingTest, PreviewZoomsTheDefaultPictureAndTheCheckSliderMovesTheKnobVolume) {
    ShowDialog();
    PcMainSet* main = dialog->MainPage();
    EXPECT_EQ(main->ActualSizeBox()->GetValue(), "1000 x 200");
    // The sizes read below mean something only once the layout has settled.
    ASSERT_TRUE(varnel::test::WaitLaidOut(dialog));
    main->Preview()->Update(); // the zoom is worked out as the preview paints
    // The page lays the preview out larger than the 1000 x 200 picture: the
    // picture is shown at its own size, not enlarged.
    const wxSize area = main->Preview()->GetClientSize();
    // These bounds make the zoom check meaningful. An area of 1500 x 300 could hold the picture at
    // 1.5 times its size, yet the zoom must stay 1.0.
    ASSERT_GE(area.x, 1000);
    ASSERT_GE(area.y, 200);
    ASSERT_LT(area.x, 2000) << "twice the picture's size would enlarge it";
    EXPECT_DOUBLE_EQ(main->Zoom(), 1.0);
    EXPECT_EQ(main->ZoomBox()->GetValue(), "100%");
    varnel::test::SetSlider(main->CheckSlider(), -20);
    // The volume is a hundred times the slider's figure, so -20 gives -2000, while the box shows
    // the slider's own -20.
    EXPECT_EQ(main->CheckVolume(), -2000);
    EXPECT_EQ(main->CheckValueBox()->GetValue(), "-20");
}

TEST_F(PcSettingTest, AnUnwritableFileIsReported) {
    // With a plain file at this path the folder for the settings cannot be made, so the save fails
    // whatever rights the user has.
    dir.Write("config", "a file where the folder should be");
    // This record is shared between tests, so it is reset for the count below to cover this test
    // alone.
    varnel::test::LastModal() = {};
    ShowDialog();
    dialog->CloseKeeping();
    EXPECT_FALSE(dialog->SaveError().empty());
    EXPECT_EQ(varnel::test::LastModal().count, 1) << "the user is told";
}
