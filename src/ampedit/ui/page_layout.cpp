/*
 * Creates the named controls, headings, framed groups and column layouts that the setting pages
 * share, and helps them ask for picture files and folders. Windows belong to the parent they are
 * given, and sizers to the window or sizer that takes them. A page with a checker calls
 * BeginCheckerLayout, fills the left column and ends with FinishCheckerLayout, which joins the
 * pieces and installs them.
 */
#include "ampedit/ui/page_layout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ampconf/picture_path.h"
#include "ampedit/ui/display_checker.h"
#include "ampedit/ui/picture_note.h"
#include "common/utf8_text.h"

#include <algorithm>
#include <filesystem>

namespace varnel {

wxStaticText* MakeLabel(wxWindow* parent, const wxString& text) {
    return new wxStaticText(parent, wxID_ANY, text);
}

wxCheckBox* MakeCheck(wxWindow* parent, const wxString& label, const char* name) {
    return new wxCheckBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, name);
}

wxButton* MakeButton(wxWindow* parent, const wxString& label, const char* name, wxSize given) {
    auto* button = new wxButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, name);
    // The size goes through this call and not to the constructor, because a translated label may
    // need more room than the given size.
    GrowToBest(button, given);
    return button;
}

wxTextCtrl* MakeText(wxWindow* parent, const char* name, wxSize given, long style) {
    auto* text = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                style, wxDefaultValidator, name);
    GrowToBest(text, given);
    return text;
}

wxSpinCtrl* MakeSpin(wxWindow* parent, const char* name, int min, int max, int initial,
                     wxSize given) {
    auto* spin = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, min, max, initial, name);
    GrowToBest(spin, given);
    return spin;
}

wxChoice* MakeChoice(wxWindow* parent, const char* name, std::initializer_list<const char*> items) {
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxDefaultValidator, name);
    for (const char* item : items)
        choice->Append(_(item));
    GrowToBest(choice, wxDefaultSize);
    return choice;
}

wxStaticText* MakeHeading(wxWindow* parent, const wxString& text, bool larger) {
    // Bold through the label's markup rather than its font: the toolkit
    // measures markup at once, while a font set on a page not yet shown is
    // only measured when the page first appears, after it was laid out.
    auto* heading = new wxStaticText(parent, wxID_ANY, wxEmptyString);
    // Mnemonic marks go first, because the escapes below bring in ampersands of their own. The
    // ampersand must likewise be escaped before the angle brackets, or the escapes of the brackets
    // would be escaped again and show as text.
    wxString escaped = wxControl::RemoveMnemonics(text);
    escaped.Replace("&", "&amp;");
    escaped.Replace("<", "&lt;");
    escaped.Replace(">", "&gt;");
    heading->SetLabelMarkup(larger ? "<big><b>" + escaped + "</b></big>"
                                   : "<b>" + escaped + "</b>");
    // The label was empty when created, so its size is worked out again from the text it has now.
    heading->SetInitialSize(wxDefaultSize);
    return heading;
}

void AddTitle(wxWindow* parent, wxSizer* sizer, const wxString& text) {
    wxStaticText* title = MakeHeading(parent, text, true);
    sizer->Add(title, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    sizer->Add(new wxStaticLine(parent, wxID_ANY), 0, wxEXPAND | wxALL, 4);
}

Group MakeGroup(wxWindow* parent, const wxString& heading, const char* name) {
    Group g;
    // An empty name gives the panel the usual wxWidgets name. The first character is read without
    // a check, so name must not be null.
    g.panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxBORDER_SUNKEN | wxTAB_TRAVERSAL, *name ? name : wxPanelNameStr);
    g.body = new wxBoxSizer(wxVERTICAL);
    if (!heading.empty()) {
        g.body->Add(MakeHeading(g.panel, heading), 0, wxLEFT | wxRIGHT | wxTOP, 4);
    }
    // The outer sizer only adds a margin of 4 pixels; callers add their rows to g.body. The panel
    // owns the outer sizer and through it the body.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(g.body, 1, wxEXPAND | wxALL, 4);
    g.panel->SetSizer(outer);
    return g;
}

void AddVerticalRule(wxWindow* parent, wxSizer* sizer) {
    sizer->Add(new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
               0, wxEXPAND | wxLEFT | wxRIGHT, 6);
}

wxPanel* MakeSwatch(wxWindow* parent, const char* name, wxSize given) {
    auto* swatch = new wxPanel(parent, wxID_ANY, wxDefaultPosition, given,
                               wxBORDER_SIMPLE | wxTAB_TRAVERSAL, name);
    // An empty panel has no content to size it, so the minimum keeps the colour field from
    // collapsing in a sizer.
    swatch->SetMinSize(given);
    return swatch;
}

CheckerLayout BeginCheckerLayout(wxWindow* parent, const wxString& title) {
    // Nothing owns the three sizers yet. They are joined and given to the window only in
    // FinishCheckerLayout, so each begin needs its finish.
    CheckerLayout layout{new wxBoxSizer(wxVERTICAL), nullptr, nullptr};
    AddTitle(parent, layout.page, title);
    layout.columns = new wxBoxSizer(wxHORIZONTAL);
    layout.left = new wxBoxSizer(wxVERTICAL);
    return layout;
}

DisplayChecker* FinishCheckerLayout(wxWindow* parent, const CheckerLayout& layout) {
    constexpr int kGap = 4;
    layout.columns->Add(layout.left, 0, wxEXPAND);
    AddVerticalRule(parent, layout.columns);
    // Created after the controls of the left column, so the Tab key reaches it last.
    auto* checker = new DisplayChecker(parent);
    layout.columns->Add(checker, 0, wxALL, kGap);
    layout.page->Add(layout.columns, 1, wxEXPAND | wxALL, kGap);
    parent->SetSizer(layout.page);
    return checker;
}

bool AskPictureDirectory(wxWindow* parent, const wxString& title, std::string& directory,
                         wxTextCtrl* field) {
    const std::string found = ResolvePicturePath(directory);
    // A folder that cannot be resolved still opens the dialog with the stored text, written with
    // native separators. Cancelling leaves both directory and field as they were.
    wxDirDialog dialog(parent, title,
                       FromUtf8(found.empty() ? NativeSeparators(directory) : found));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    directory = ToUtf8(dialog.GetPath());
    // This sends no text event, so handlers of the field do not run; the caller has to act on the
    // true result itself.
    field->ChangeValue(dialog.GetPath());
    return true;
}

PictureFolderRows AddPictureFolderRows(wxWindow* parent, wxSizer* column, const wxString& label,
                                       const PictureFolderNames& names, wxSize labelSize) {
    constexpr int kGap = 4;
    PictureFolderRows rows;
    auto* labelRow = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* text = MakeLabel(parent, label);
    // Without a given size the label keeps its natural one.
    if (labelSize != wxDefaultSize)
        GrowToBest(text, labelSize);
    rows.select = MakeButton(parent, _("SELECT"), names.select, kSelectButtonSize);
    labelRow->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    labelRow->Add(rows.select, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(labelRow, 0, wxALL, kGap);

    auto* fieldRow = new wxBoxSizer(wxHORIZONTAL);
    rows.field = MakeText(parent, names.field, kFileFieldSize);
    rows.suffix = MakeSuffixChoice(parent, names.suffix);
    fieldRow->Add(rows.field, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    fieldRow->Add(rows.suffix, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(fieldRow, 0, wxEXPAND | wxALL, kGap);
    rows.note = MakePictureNote(parent, names.note);
    column->Add(rows.note, 0, wxEXPAND | wxLEFT | wxRIGHT, kGap);
    return rows;
}

wxChoice* MakeSuffixChoice(wxWindow* parent, const char* name) {
    return MakeChoice(parent, name, {"*.bmp", "*.gif", "*.jpg", "*.png"});
}

int SuffixSelection(int storedSuffix) {
    // The stored number is an index into the list of MakeSuffixChoice: 2 selects "*.jpg", while -1
    // or 4 gives wxNOT_FOUND and so no selection.
    return storedSuffix >= 0 && storedSuffix < 4 ? storedSuffix : wxNOT_FOUND;
}

void PointAtFile(wxFileDialog& dialog, const std::string& storedPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string found = ResolvePicturePath(storedPath);
    fs::path path = found.empty() ? fs::path(NativeSeparators(storedPath)) : fs::path(found);
    // A relative path is completed from the current directory. If that fails, the dialog keeps its
    // former place.
    path = fs::absolute(path, ec);
    if (ec)
        return;
    // For an existing file, SetPath sets folder and name together.
    if (fs::is_regular_file(path, ec)) {
        dialog.SetPath(wxString::FromUTF8(path.string()));
        return;
    }
    // A missing file still helps: for "pics/a.bmp" with only the folder present, the dialog opens
    // in pics and proposes a.bmp. If the folder is missing too, only the name is set.
    if (fs::is_directory(path.parent_path(), ec))
        dialog.SetDirectory(wxString::FromUTF8(path.parent_path().string()));
    dialog.SetFilename(wxString::FromUTF8(path.filename().string()));
}

// Descriptions and patterns alternate between the bars, and a translation must keep that order and
// the patterns. N_ only marks the text, so it has to be translated where it is used.
const char* const kPictureFileFilter =
    N_("Image files (*.bmp,*.gif,*.jpg,*.png)|*.bmp;*.gif;*.jpg;*.png|BMP files (*.bmp)|*.bmp|"
       "GIF files (*.gif)|*.gif|JPEG files (*.jpg)|*.jpg|PNG files (*.png)|*.png|"
       "All files (*.*)|*.*");

} // namespace varnel
