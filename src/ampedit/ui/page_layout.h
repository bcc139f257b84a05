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

#include "ampconf/colour.h"

#include <wx/colour.h>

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

// Sizes the pages' layout gives for their "SELECT" buttons and file fields.
const wxSize kSelectButtonSize(48, 24);
const wxSize kFileFieldSize(320, 22);

// The given size, or the best size where that is larger.
void GrowToBest(wxWindow* control, wxSize given);

wxStaticText* MakeLabel(wxWindow* parent, const wxString& text);
wxCheckBox* MakeCheck(wxWindow* parent, const wxString& label, const char* name);
wxButton* MakeButton(wxWindow* parent, const wxString& label, const char* name,
                     wxSize given = wxDefaultSize);
wxTextCtrl* MakeText(wxWindow* parent, const char* name, wxSize given = wxDefaultSize,
                     long style = 0);
wxSpinCtrl* MakeSpin(wxWindow* parent, const char* name, int min, int max, int initial,
                     wxSize given = wxDefaultSize);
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
wxColour ToWxColour(const Colour& c);
Colour FromWxColour(const wxColour& c);

// Points a file dialog at the picture the record names (resolved as when it
// is opened), or at its folder when the file is not there.
void PointAtFile(wxFileDialog& dialog, const std::string& storedPath);

// Filters of the picture file dialogs.
extern const char* const kPictureFileFilter;

} // namespace varnel

#include <wx/choice.h>

namespace varnel {

template <typename Labels>
wxChoice* MakeChoiceOf(wxWindow* parent, const char* name, const Labels& labels) {
    auto* choice = MakeChoice(parent, name, {});
    for (const auto& label : labels)
        choice->Append(wxString::FromUTF8(label));
    GrowToBest(choice, wxDefaultSize);
    return choice;
}

} // namespace varnel
