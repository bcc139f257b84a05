/*
 * Lets the user choose the folder and extension of the volume glyph pictures, and shows the glyphs
 * on a small and a large tab, each with its digit space. A change of folder or extension leads to
 * ReloadGlyphs, which reads the pictures into the record and puts any warnings in the note. The
 * glyph views draw from the record through their composers, and RecordChanged redraws them when
 * the glyphs have changed. LoadFromRecord sets the controls first and then goes through the same
 * reload.
 */
#include "ampedit/ui/volume_setting.h"
#include "ampconf/ui/picture_path_field.h"

#include "ampconf/display_renderer.h"
#include "ampconf/picture_convert.h"
#include "ampconf/ui/display_view.h"
#include "ampedit/ui/display_checker.h"
#include "ampedit/ui/page_layout.h"
#include "ampedit/ui/picture_note.h"
#include "common/utf8_text.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {

constexpr int kGap = 4;
constexpr int kGridGap = 5;
const wxSize kDirectoryLabelSize(147, 14);
const wxSize kSpaceSpinSize(48, 22);

// Indexed by glyph number: the digits 0 to 9, then minus, dB and infinity. MakeGlyphTab places the
// views in this order, and the large names below follow it too.
const char* const kSmallNames[kGlyphCount] = {
    "ID_SMALLFONT0", "ID_SMALLFONT1",  "ID_SMALLFONT2",     "ID_SMALLFONT3", "ID_SMALLFONT4",
    "ID_SMALLFONT5", "ID_SMALLFONT6",  "ID_SMALLFONT7",     "ID_SMALLFONT8", "ID_SMALLFONT9",
    "ID_SMALLFONTM", "ID_SMALLFONTDB", "ID_SMALLFONTINFINI"};
const char* const kLargeNames[kGlyphCount] = {
    "ID_LARGEFONT0", "ID_LARGEFONT1",  "ID_LARGEFONT2",      "ID_LARGEFONT3", "ID_LARGEFONT4",
    "ID_LARGEFONT5", "ID_LARGEFONT6",  "ID_LARGEFONT7",      "ID_LARGEFONT8", "ID_LARGEFONT9",
    "ID_LARGEFONTM", "ID_LARGEFONTDB", "ID_LARGETFONTINFINI"};

// Large glyphs all get the same square box. Small ones up to kGlyphMinus get the digit width, and
// those after it, dB and infinity, get the wider box.
wxSize GlyphPanelSize(int glyph, bool large) {
    if (large)
        return wxSize(kLargeGlyphMaxSide, kLargeGlyphMaxSide);
    return glyph <= kGlyphMinus ? wxSize(kSmallDigitMaxSide, kSmallGlyphMaxHeight)
                                : wxSize(kSmallGlyphMaxWidth, kSmallGlyphMaxHeight);
}

} // namespace

VolumeSetting::VolumeSetting(wxWindow* parent) : AmpSettingPage(parent, "VolumeSetting") {
    CheckerLayout layout = BeginCheckerLayout(this, _("VOLUME FONT"));
    wxBoxSizer* left = layout.left;

    const PictureFolderRows folder = AddPictureFolderRows(
        this, left, _("Volume Font Directory"),
        {"ID_DIRSELECT", "ID_VOLFONTDIR", "ID_FONTSUFFIX", "ID_FONTNOTE"}, kDirectoryLabelSize);
    select_ = folder.select;
    directory_ = folder.field;
    suffix_ = folder.suffix;
    note_ = folder.note;

    auto* book =
        new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "ID_NOTEBOOK1");
    book->AddPage(MakeGlyphTab(book, false), _("Small Font ( max 36x24 )"));
    book->AddPage(MakeGlyphTab(book, true), _("Large Font ( max 64x64 )"));
    left->Add(book, 0, wxALL, kGap);
    checker_ = FinishCheckerLayout(this, layout);

    // The member pointers name the settings that hold the folder and the extension, and the last
    // argument reads the glyphs again.
    BindPictureFolder(directory_, select_, suffix_, _("Select FONT directory"),
                      &AmpSettings::fontDirectory, &AmpSettings::fontSuffix, RecordPart::Glyphs,
                      [this] { ReloadGlyphs(); });
}

wxWindow* VolumeSetting::MakeGlyphTab(wxNotebook* book, bool large) {
    auto* tab = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                            large ? "ID_PANEL3" : "ID_PANEL6");
    auto* grid = new wxFlexGridSizer(4, kGridGap, kGridGap);
    // This must be a reference, so that the views stored below land in the member array that
    // RecordChanged walks through.
    auto& views = large ? large_ : small_;
    const char* const* names = large ? kLargeNames : kSmallNames;
    for (int g = 0; g < kGlyphCount; ++g) {
        const wxSize size = GlyphPanelSize(g, large);
        auto* view = new DisplayView(tab, size.x, size.y, wxBORDER_SUNKEN, names[g]);
        // The view and glyph number are captured by value, so each composer keeps drawing its own
        // glyph after the loop ends.
        view->SetComposer([this, view, g, large](DisplayBuffer& box) {
            // The box is filled with the tab's own background colour, which is read at drawing
            // time, so the area around a glyph matches the tab.
            box.Fill(FromWxColour(view->GetParent()->GetBackgroundColour()));
            if (record_)
                DrawGlyphInBox(box, *record_, g, large, box.Width(), box.Height());
        });
        views[static_cast<std::size_t>(g)] = view;
    }
    // 0 1 2 / 3 4 5 / 6 7 8 / 9 - dB infinity, and the digit space
    auto* spaceRow = new wxBoxSizer(wxHORIZONTAL);
    // The same code serves both tabs: the flag picks the control name and the setting, and either
    // digit space ranges from 0 to 20.
    wxSpinCtrl* space =
        FieldSpin(tab,
                  NumberField(large ? "ID_DIGITSPACEL" : "ID_DIGITSPACES",
                              large ? &AmpSettings::largeDigitSpace : &AmpSettings::smallDigitSpace,
                              {0, 20}, RecordPart::Screens),
                  4, kSpaceSpinSize);
    spaceRow->Add(MakeLabel(tab, _("Digit Space")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    spaceRow->Add(space, 0, wxALIGN_CENTER_VERTICAL);
    (large ? largeSpace_ : smallSpace_) = space;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            grid->Add(views[static_cast<std::size_t>(row * 3 + col)], 0, wxALIGN_CENTER);
        // Each of these rows has three glyphs in a grid of four columns, so row 2, column 1 shows
        // glyph 2 * 3 + 1 = 7. The spacer fills the fourth cell; without it the next row's first
        // glyph would move up into it.
        grid->AddSpacer(0);
    }
    // The last four glyphs, 9 to 12, fill the fourth row completely and need no spacer.
    for (int g = 9; g < kGlyphCount; ++g)
        grid->Add(views[static_cast<std::size_t>(g)], 0, wxALIGN_CENTER);
    // The digit space sits beside the first row, outside the grid, so it does
    // not widen the column of the last glyph.
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(grid, 0, wxALL, 8);
    outer->Add(spaceRow, 0, wxTOP | wxRIGHT, 8);
    tab->SetSizer(outer);
    return tab;
}

// Needs a record to be set. The extension is taken from the choice and not from the record, so the
// choice must be right before the call.
void VolumeSetting::ReloadGlyphs() {
    PictureReport report;
    LoadGlyphs(*record_, suffix_->GetSelection(), &report);
    // The report is new on each call, so a reload without warnings clears the note of the one
    // before.
    ShowPictureNote(note_, report);
}

void VolumeSetting::RecordChanged(RecordPart part) {
    // A digit space moves the figures on the screen, not the glyphs.
    if (!PicturesOf(RecordPart::Glyphs, part))
        return;
    // Both sets are redrawn, since a new folder changes the glyphs on the hidden tab too.
    for (DisplayView* view : small_)
        view->Redraw();
    for (DisplayView* view : large_)
        view->Redraw();
}

void VolumeSetting::LoadFromRecord() {
    if (!record_)
        return;
    Loading loading(*this);
    const AmpSettingRecord& r = *record_;
    // The extension is chosen before the directory is shown, so the glyphs
    // are read with the record's own extension rather than whatever the
    // choice showed before.
    suffix_->SetSelection(SuffixSelection(r.fontSuffix));
    ShowPicturePath(directory_, r.fontDirectory);
    ReloadGlyphs();
    ShowFields();
    // The checker is given the same record_ that this page edits.
    checker_->SetModeAndRecord(CheckerMode::UserChoice, record_);
    // Called directly to redraw all the glyph views once the record holds the new glyphs.
    RecordChanged(RecordPart::Glyphs);
}

} // namespace varnel
