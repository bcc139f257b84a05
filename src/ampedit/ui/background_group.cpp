/*
 * Builds the background controls and keeps its two check boxes in step with the single kind value
 * a record holds. Show goes from kind to boxes, and Toggled goes from boxes back to a kind. The
 * group binds no events and stores nothing: its owner listens to the public controls, calls
 * Toggled and writes the returned kind itself.
 */
#include "ampedit/ui/background_group.h"
#include "ampconf/ui/picture_path_field.h"

#include "ampedit/display_page_logic.h"
#include "ampedit/ui/page_layout.h"
#include "common/utf8_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {
constexpr int kGap = 4;
const wxSize kSwatch(48, 22);
} // namespace

BackgroundGroup::BackgroundGroup(wxWindow* parent, const Names& names) {
    Group g = MakeGroup(parent, _("Background"));
    panel = g.panel;
    auto* solidRow = new wxBoxSizer(wxHORIZONTAL);
    solidBox = MakeCheck(panel, _("Solid Color"), names.solidBox);
    swatch = MakeSwatch(panel, names.swatch, kSwatch);
    colourSelect = MakeButton(panel, _("SELECT"), names.colourSelect, kSelectButtonSize);
    solidRow->Add(solidBox, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    solidRow->Add(swatch, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    solidRow->Add(colourSelect, 0, wxALIGN_CENTER_VERTICAL);
    g.body->Add(solidRow, 0, wxALL, kGap);
    auto* imageRow = new wxBoxSizer(wxHORIZONTAL);
    imageBox = MakeCheck(panel, _("Image"), names.imageBox);
    fileField = MakeText(panel, names.fileField, kFileFieldSize);
    // ChangeValue sends no text event, which SetValue would; the word stays only until Show puts a
    // file name in the field.
    fileField->ChangeValue("Text");
    fileSelect = MakeButton(panel, _("SELECT"), names.fileSelect, kSelectButtonSize);
    imageRow->Add(imageBox, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    imageRow->Add(fileField, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    imageRow->Add(fileSelect, 0, wxALIGN_CENTER_VERTICAL);
    g.body->Add(imageRow, 0, wxEXPAND | wxALL, kGap);
}

// The clicked box has already flipped, so both can be ticked on entry: with solid ticked, a click
// on image gives {true, true}, which ToggleImage settles. SetValue sends no check box event, so
// writing both boxes back does not call the owner's handler again.
int32_t BackgroundGroup::Toggled(bool image) {
    const BackgroundBoxes now{solidBox->GetValue(), imageBox->GetValue()};
    const BackgroundChange change =
        image ? ToggleImage(now, now.image) : ToggleSolidColour(now, now.solid);
    solidBox->SetValue(change.boxes.solid);
    imageBox->SetValue(change.boxes.image);
    return change.kind;
}

void BackgroundGroup::Show(int32_t kind, const Colour& colour, const std::string& file) {
    const BackgroundBoxes boxes = BoxesForKind(kind);
    solidBox->SetValue(boxes.solid);
    imageBox->SetValue(boxes.image);
    ShowColour(colour);
    ShowPicturePath(fileField, file);
}

void BackgroundGroup::ShowColour(const Colour& colour) {
    swatch->SetBackgroundColour(ToWxColour(colour));
    // Setting the background colour alone need not repaint a visible window, so a repaint is asked
    // for.
    swatch->Refresh();
}

} // namespace varnel
