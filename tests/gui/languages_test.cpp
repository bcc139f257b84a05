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
#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <map>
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

// What the walk below saw of one control with a text (a label, a button, a
// check box, a radio button, a group's frame, a notebook's tab), keyed by its
// place in the window tree: the windows are built in the same order in
// every language, so a place names the same control in each.
struct Shown {
    std::string where; // the tabs chosen to show it, and its name
    std::string text;
};
using ShownTexts = std::map<std::string, Shown>;

std::string PlaceOf(wxWindow* w) {
    std::string place;
    for (; w && !w->IsTopLevel(); w = w->GetParent()) {
        const wxWindowList& siblings = w->GetParent()->GetChildren();
        place = std::to_string(siblings.IndexOf(w)) + "/" + place;
    }
    return (w ? w->GetName().utf8_string() : std::string("?")) + "/" + place;
}

bool CarriesText(wxWindow* w) {
    return dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxAnyButton*>(w) ||
           dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w) ||
           dynamic_cast<wxStaticBox*>(w);
}

bool HasShownControl(wxWindow* w) {
    for (wxWindow* child : w->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShownOnScreen())
            continue;
        if (dynamic_cast<wxControl*>(child) || HasShownControl(child))
            return true;
    }
    return false;
}

// Walks one window: every page of every notebook in it chosen in turn (a
// notebook on a page is walked for each of that page's choices), and at
// each the texts shown are noted, and what is clipped, overlaps or leaves a
// page empty is a fault.
class PageWalk {
public:
    PageWalk(ShownTexts& texts, std::vector<std::string>& faults)
        : texts_(texts), faults_(faults) {}

    void Walk(wxWindow* top) {
        top_ = top;
        varnel::test::WaitFor([top] { return top->IsShownOnScreen(); });
        varnel::test::WaitLaidOut(top);
        WalkWithin(top, top->GetName().utf8_string());
    }

private:
    static wxNotebook* FirstShownNotebook(wxWindow* w) {
        for (wxWindow* child : w->GetChildren()) {
            if (child->IsTopLevel() || !child->IsShownOnScreen())
                continue;
            if (auto* book = dynamic_cast<wxNotebook*>(child))
                return book;
            if (wxNotebook* inner = FirstShownNotebook(child))
                return inner;
        }
        return nullptr;
    }

    void WalkWithin(wxWindow* within, const std::string& where) {
        wxNotebook* book = FirstShownNotebook(within);
        if (!book) {
            Look(where);
            return;
        }
        for (size_t i = 0; i < book->GetPageCount(); ++i) {
            const std::string tab = book->GetPageText(i).utf8_string();
            texts_[PlaceOf(book) + "tab" + std::to_string(i)] = {where + " > tab " + tab, tab};
            book->SetSelection(i);
            wxWindow* page = book->GetPage(i);
            varnel::test::WaitFor([page] { return page->IsShownOnScreen(); });
            // The theme styles a page's controls as it shows.
            varnel::test::WaitLaidOut(top_);
            if (!HasShownControl(page))
                faults_.push_back(where + " > " + tab + ": a page without a shown control");
            WalkWithin(page, where + " > " + tab);
        }
    }

    void Look(const std::string& where) {
        const std::string clipped = varnel::test::ClippedControls(top_);
        if (!clipped.empty())
            faults_.push_back(where + ": clipped: " + clipped);
        const std::string over = varnel::test::OverlappingControls(top_);
        if (!over.empty())
            faults_.push_back(where + ": overlapping: " + over);
        Note(top_, where);
    }

    void Note(wxWindow* w, const std::string& where) {
        for (wxWindow* child : w->GetChildren()) {
            if (child->IsTopLevel() || !child->IsShownOnScreen())
                continue;
            if (CarriesText(child))
                texts_[PlaceOf(child)] = {where + " > " + child->GetName().utf8_string(),
                                          child->GetLabel().utf8_string()};
            Note(child, where);
        }
    }

    wxWindow* top_ = nullptr;
    ShownTexts& texts_;
    std::vector<std::string>& faults_;
};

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
        EXPECT_TRUE(varnel::test::WaitNoWindowShown());
    }

    // The dialog the next step opens, looked at from inside its own loop,
    // then closed.
    void LookAtNextDialog(std::vector<std::string>& texts) {
        varnel::test::DriveNextModal([&texts](wxDialog* dialog) {
            varnel::test::WaitFor([&] { return dialog->IsShownOnScreen(); });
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
          "HARDWARE CONFIGURATION", "Language", "Takes effect at the next start.", "OPEN",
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
        ASSERT_TRUE(varnel::test::WaitNoWindowShown());
    }
}

// Every dialog the menu opens and every page in them, in English and in
// Japanese, as the toolkit's window tree has them: nothing clipped, no two
// shown controls over each other, no page without a shown control, and every
// text shown in English shown, not empty and not clipped, in Japanese too.
TEST_F(Languages, EveryPageIsWholeInBothLanguages) {
    struct Case {
        const char* lang;
        ShownTexts texts;
    };
    Case cases[] = {{"C", {}}, {"ja_JP.UTF-8", {}}};
    std::vector<std::string> faults;
    for (Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ScopedEnv lang("LANG", c.lang);
        VarnelApp::ChooseLanguage();
        window = VarnelApp::OpenMainWindow(*wxTheApp, {});
        ASSERT_TRUE(varnel::test::WaitFor([&] { return window->StartupDone(); }));
        PageWalk walk(c.texts, faults);
        for (wxWindow* top : wxTopLevelWindows)
            if (top->IsShown())
                walk.Walk(top);
        for (const char* entry : {"PortSetting", "Amp Setting", "PC Setting", "Jacket Download"}) {
            SCOPED_TRACE(entry);
            varnel::test::DriveNextModal([&walk](wxDialog* dialog) {
                walk.Walk(dialog);
                dialog->EndModal(wxID_CANCEL);
            });
            ASSERT_TRUE(
                varnel::test::ChooseMenuEntry(window, window->GetPopupMenu(), Translate(entry)));
        }
        varnel::test::DriveNextModal([&walk](wxDialog* dialog) {
            walk.Walk(dialog);
            dialog->EndModal(wxID_CANCEL);
        });
        window->OpenPowerDialog();
        window->Destroy();
        ASSERT_TRUE(varnel::test::WaitFor([&] { return !window; }));
        ASSERT_TRUE(varnel::test::WaitNoWindowShown());
    }
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;

    const ShownTexts& english = cases[0].texts;
    const ShownTexts& japanese = cases[1].texts;
    EXPECT_GT(english.size(), 300u) << "the walk reached the pages";
    for (const auto& [place, shown] : english) {
        if (shown.text.empty())
            continue;
        const auto counterpart = japanese.find(place);
        if (counterpart == japanese.end())
            ADD_FAILURE() << shown.where << " \"" << shown.text << "\" is not shown in Japanese";
        else if (counterpart->second.text.empty())
            ADD_FAILURE() << shown.where << " \"" << shown.text << "\" is empty in Japanese";
    }
}
