// The program speaks the desktop's language from its start-up on: started
// with LANG=ja_JP.UTF-8 its windows, menu and dialogs show the Japanese
// catalogue's texts (whether or not that locale is generated on the
// machine: the catalogue is found by the language's name), and with LANG=C
// nothing but English. The start-up is the program's own: the language is
// chosen as VarnelApp::OnInit chooses it, then the main window opens.
#include "app/ui/varnel_app.h"
#include "app/ui/varnel_dialog.h"
#include "common/ui/translation.h"
#include "gui_test.h"
#include "scoped_env.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace varnel;
using varnel::test::ScopedEnv;

namespace {

// Every text a window shows, with those of the windows inside it: labels,
// titles, tool tips, tabs and the entries of its lists.
void CollectTexts(wxWindow* w, std::vector<std::string>& texts) {
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(w))
        texts.push_back(top->GetTitle().utf8_string());
    else if (dynamic_cast<wxControl*>(w))
        texts.push_back(w->GetLabel().utf8_string());
    if (w->GetToolTip())
        texts.push_back(w->GetToolTipText().utf8_string());
    if (auto* book = dynamic_cast<wxNotebook*>(w))
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            texts.push_back(book->GetPageText(i).utf8_string());
    if (auto* items = dynamic_cast<wxItemContainerImmutable*>(w))
        for (unsigned i = 0; i < items->GetCount(); ++i)
            texts.push_back(items->GetString(i).utf8_string());
    for (wxWindow* child : w->GetChildren())
        CollectTexts(child, texts);
}

void CollectMenu(wxMenu* menu, std::vector<std::string>& texts) {
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator())
            texts.push_back(item->GetItemLabelText().utf8_string());
}

// Kana, kanji or full-width forms anywhere in the text.
bool HasJapanese(const std::string& utf8) {
    const wxString text = wxString::FromUTF8(utf8);
    return std::any_of(text.begin(), text.end(), [](wxUniChar c) {
        const auto u = c.GetValue();
        return (u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
               (u >= 0xFF00 && u <= 0xFFEF);
    });
}

class Languages : public ::testing::Test {
protected:
    void TearDown() override {
        if (window)
            window->Destroy();
        UseLanguage(UiLanguage::English);
        // Every window gone, and the window manager done with them, before
        // the next test places its own.
        EXPECT_TRUE(varnel::test::WaitFor([] { return wxTopLevelWindows.IsEmpty(); }))
            << wxTopLevelWindows.GetFirst()->GetData()->GetName();
        varnel::test::PumpEvents(500);
    }

    // The dialog the next step opens, looked at from inside its own loop,
    // then closed.
    void LookAtNextDialog(std::vector<std::string>& texts) {
        varnel::test::DriveNextModal([&texts](wxDialog* dialog) {
            varnel::test::PumpEvents(100);
            CollectTexts(dialog, texts);
            dialog->EndModal(wxID_CANCEL);
        });
    }

    varnel::test::ScratchDir config;
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.Path()};
    // LANG decides: the variables that would win over it are empty.
    ScopedEnv all{"LC_ALL", ""};
    ScopedEnv messages{"LC_MESSAGES", ""};
    wxWeakRef<VarnelDialog> window;
};

} // namespace

TEST_F(Languages, TheProgramStartsInTheDesktopsLanguage) {
    struct Case {
        const char* lang;
        bool japanese;
        std::vector<std::string> shown; // among the texts, each
    };
    const Case cases[] = {
        {"ja_JP.UTF-8",
         true,
         {"アンプ設定", "通信ポート設定", "通信ポート", "通信ポートをオープンします。",
          "通信ポートを選んでください。\nすでにオープンしているときは、\n変更できません。",
          "ハードウェア", "ハードウェア構成", "言語", "次回の起動から有効になります。", "オープン",
          "アプリ終了", "通信モニター"}},
        {"C",
         false,
         {"Amp Setting", "PortSetting", "Port", "Opens the port.", "Hardware",
          "HARDWARE CONFIGULATION", "Language", "Takes effect at the next start.", "OPEN",
          "EXIT Appl.", "COMMUNICATION MONITOR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ScopedEnv lang("LANG", c.lang);
        VarnelApp::ChooseLanguage();
        window = VarnelApp::OpenMainWindow(*wxTheApp, {});
        ASSERT_TRUE(varnel::test::WaitFor([&] { return window->StartupDone(); }));

        std::vector<std::string> texts;
        for (wxWindow* top : wxTopLevelWindows)
            CollectTexts(top, texts);
        CollectMenu(window->GetPopupMenu(), texts);
        for (const char* entry : {"PortSetting", "Amp Setting", "PC Setting"}) {
            SCOPED_TRACE(entry);
            LookAtNextDialog(texts);
            ASSERT_TRUE(
                varnel::test::ChooseMenuEntry(window, window->GetPopupMenu(), Translate(entry)));
        }
        LookAtNextDialog(texts);
        window->OpenPowerDialog();

        for (const std::string& text : c.shown)
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end())
                << "\"" << text << "\" is not shown";
        if (!c.japanese) {
            for (const std::string& text : texts) {
                // The language choice names each language in its own.
                if (text != "日本語") {
                    EXPECT_FALSE(HasJapanese(text)) << "\"" << text << "\"";
                }
            }
        }
        window->Destroy();
        ASSERT_TRUE(varnel::test::WaitFor([&] { return !window; }));
        varnel::test::PumpEvents(200); // the window manager lets the windows go
    }
}
