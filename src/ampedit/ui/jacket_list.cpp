/*
 * Builds a page with two size spins, a grid of numbered places and the shared display checker, and
 * shows how many pictures of the chosen size can be stored. RecordChanged and LoadFromRecord both
 * lead to UpdatePlaces, which gets the count from JacketCount and enables that many places from
 * the first on.
 */
#include "ampedit/ui/jacket_list.h"

#include "ampedit/ui/display_checker.h"
#include "ampedit/ui/page_layout.h"

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {

constexpr int kGap = 4;
constexpr int kPlaceSide = 72;
constexpr int kPlaceColumns = 6;

} // namespace

JacketList::JacketList(wxWindow* parent) : AmpSettingPage(parent, "JacketList") {
    CheckerLayout layout = BeginCheckerLayout(this, _("JACKET REGISTRATION"));
    wxBoxSizer* left = layout.left;

    Group g = MakeGroup(this, _("Display Size"));
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    // The range starts at 1 and ends at the display's width, so a width of 0 cannot be entered
    // here; the height is held in the same way.
    width_ = FieldSpin(g.panel,
                       NumberField("ID_JACKETWIDTH", &AmpSettings::jacketWidth, {1, kDisplayWidth},
                                   RecordPart::Screens),
                       64);
    height_ = FieldSpin(g.panel,
                        NumberField("ID_JACKETHEIGHT", &AmpSettings::jacketHeight,
                                    {1, kDisplayHeight}, RecordPart::Screens),
                        64);
    sizeRow->Add(MakeLabel(g.panel, _("Width")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    sizeRow->Add(width_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    sizeRow->Add(MakeLabel(g.panel, _("Height")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    sizeRow->Add(height_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    count_ = new wxStaticText(g.panel, wxID_ANY, wxString::Format(_("Jackets: %d"), 0),
                              wxDefaultPosition, wxDefaultSize, 0, "ID_JACKETCOUNT");
    sizeRow->Add(count_, 0, wxALIGN_CENTER_VERTICAL);
    g.body->Add(sizeRow, 0, wxALL, kGap);
    left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);

    auto* grid = new wxGridSizer(kPlaceColumns, kGap, kGap);
    for (int n = 1; n <= kJacketPlaces; ++n) {
        const wxString name = wxString::Format("ID_JACKET%d", n);
        auto* place = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(kPlaceSide, kPlaceSide),
                                  wxBORDER_SUNKEN, name);
        // The panels are empty and have no content to give them a size, so the minimum keeps the
        // sizer from shrinking them.
        place->SetMinSize(wxSize(kPlaceSide, kPlaceSide));
        places_[static_cast<std::size_t>(n - 1)] = place;
        grid->Add(place);
    }
    left->Add(grid, 0, wxALL, kGap);
    checker_ = FinishCheckerLayout(this, layout);
}

void JacketList::UpdatePlaces() {
    // Without a record the count is 0 and all places are disabled. A count of 12 enables places 1
    // to 12 and disables the rest; a count above kJacketPlaces enables all of them, while the
    // label still shows the full figure.
    const int count = record_ ? JacketCount(record_->jacketWidth, record_->jacketHeight) : 0;
    for (int n = 1; n <= kJacketPlaces; ++n) {
        wxPanel* place = Place(n);
        place->Enable(n <= count);
        // A disabled panel looks like an enabled one on this theme.
        place->SetBackgroundColour(n <= count ? wxColour(205, 225, 250) : wxNullColour);
        place->Refresh();
    }
    count_->SetLabel(wxString::Format(_("Jackets: %d"), count));
}

void JacketList::RecordChanged(RecordPart part) {
    // Changes to parts that do not show on the screens leave the count alone.
    if (ScreensShow(part))
        UpdatePlaces();
}

void JacketList::LoadFromRecord() {
    if (!record_)
        return;
    Loading loading(*this);
    ShowFields();
    UpdatePlaces();
    // The checker receives the record pointer itself, so it must be handed over anew whenever the
    // page gets another record.
    checker_->SetModeAndRecord(CheckerMode::UserChoice, record_);
}

} // namespace varnel
