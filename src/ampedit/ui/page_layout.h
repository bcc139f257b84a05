// Building blocks the amp settings pages share: controls named as the pages
// know them, groups with a heading, titles with a rule under them.
//
// A size given for a control comes from another platform's theme: it is the
// least the control gets, and it grows to its best size where this theme
// needs more, so no text is clipped.
#pragma once

#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/string.h>

#include "common/ui/wx_colour.h"

#include <wx/colour.h>

#include "common/ui/control_size.h"
#include "common/ui/translation.h"

#include <initializer_list>
#include <string>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxFileDialog;
class wxSizer;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxWindow;
class wxBoxSizer;

namespace varnel {

class DisplayChecker;

// Sizes the pages' layout gives for their "SELECT" buttons and file fields.
const wxSize kSelectButtonSize(48, 24);
const wxSize kFileFieldSize(320, 22);

wxStaticText* MakeLabel(wxWindow* parent, const wxString& text);
wxCheckBox* MakeCheck(wxWindow* parent, const wxString& label, const char* name);
wxButton* MakeButton(wxWindow* parent, const wxString& label, const char* name,
                     wxSize given = wxDefaultSize);
wxTextCtrl* MakeText(wxWindow* parent, const char* name, wxSize given = wxDefaultSize,
                     long style = 0);
wxSpinCtrl* MakeSpin(wxWindow* parent, const char* name, int min, int max, int initial,
                     wxSize given = wxDefaultSize);
// Items (and labels) are English source texts, shown in the windows' language.
wxChoice* MakeChoice(wxWindow* parent, const char* name, std::initializer_list<const char*> items);
template <typename Labels>
wxChoice* MakeChoiceOf(wxWindow* parent, const char* name, const Labels& labels);

// A bold label (a larger one for a page title), sized for its font.
wxStaticText* MakeHeading(wxWindow* parent, const wxString& text, bool larger = false);
// A page title in bold with a horizontal rule under it, added to `sizer`.
void AddTitle(wxWindow* parent, wxSizer* sizer, const wxString& text);
// A panel with a sunken border and a bold heading; controls go on `panel`
// and into `body`.
struct Group {
    wxPanel* panel;
    wxBoxSizer* body;
};
Group MakeGroup(wxWindow* parent, const wxString& heading, const char* name = "");
// A vertical rule, added to a horizontal sizer.
void AddVerticalRule(wxWindow* parent, wxSizer* sizer);

// A plain panel that shows a colour as its background.
wxPanel* MakeSwatch(wxWindow* parent, const char* name, wxSize given);

// Points a file dialog at the picture the record names (resolved as when it
// is opened), or at its folder when the file is not there.
void PointAtFile(wxFileDialog& dialog, const std::string& storedPath);

// The frame of the pages that edit what the screen shows: a title over a
// column of controls, and the display checker beside the column behind a
// rule. Begin adds the title; the page fills `left`; Finish adds the rule and
// the checker and hands the sizer to `parent`.
struct CheckerLayout {
    wxBoxSizer* page;
    wxBoxSizer* columns;
    wxBoxSizer* left;
};
CheckerLayout BeginCheckerLayout(wxWindow* parent, const wxString& title);
DisplayChecker* FinishCheckerLayout(wxWindow* parent, const CheckerLayout& layout);

// Asks for a picture folder, starting at the one `directory` names (resolved
// as when its pictures are read). On OK the choice goes into `directory` and
// into `field` without a text event; false when the user cancels.
bool AskPictureDirectory(wxWindow* parent, const wxString& title, std::string& directory,
                         wxTextCtrl* field);

// The rows of a picture folder in a page's column: its label with "SELECT"
// beside it, the folder's field with its extension choice, and the note on
// the pictures read from it. A label size given is the least it gets.
struct PictureFolderNames {
    const char* select;
    const char* field;
    const char* suffix;
    const char* note;
};
struct PictureFolderRows {
    wxButton* select;
    wxTextCtrl* field;
    wxChoice* suffix;
    wxStaticText* note;
};
PictureFolderRows AddPictureFolderRows(wxWindow* parent, wxSizer* column, const wxString& label,
                                       const PictureFolderNames& names,
                                       wxSize labelSize = wxDefaultSize);

// The extension choice of a picture folder, and its selection for a stored
// extension index (none for an index out of range).
wxChoice* MakeSuffixChoice(wxWindow* parent, const char* name);
int SuffixSelection(int storedSuffix);

// Filters of the picture file dialogs.
extern const char* const kPictureFileFilter;

} // namespace varnel

#include <wx/choice.h>

namespace varnel {

template <typename Labels>
wxChoice* MakeChoiceOf(wxWindow* parent, const char* name, const Labels& labels) {
    auto* choice = MakeChoice(parent, name, {});
    for (const auto& label : labels)
        choice->Append(Translate(label));
    GrowToBest(choice, wxDefaultSize);
    return choice;
}

} // namespace varnel
