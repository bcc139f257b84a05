/*
 * Builds the page that turns a directory and an extension into icons in the record and previews
 * them group by group. An edit of either runs ReloadIcons, which converts the icons into the
 * record; the change is then told as RecordPart::Icons and RecordChanged redraws the previews. The
 * previews hold no picture of their own: each draws from the record whenever it is composed. The
 * page and its groups share one record pointer, so SetModel must hand it on before anything but
 * black can appear.
 */
#include "ampedit/ui/amp_indicators.h"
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
constexpr int kFreqSpaceMax = 10;

} // namespace

IndicatorPage::IndicatorPage(wxWindow* parent, const IndicatorGroup& group)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, group.pageName) {
    auto* page = new wxBoxSizer(wxVERTICAL);
    page->Add(MakeHeading(this, group.title), 0, wxALL, 6);
    auto* grid = new wxFlexGridSizer(3, kGap, 10);
    for (int i = 0; i < group.count; ++i) {
        const IndicatorIcon& icon = group.icons[i];
        auto* view =
            new DisplayView(this, kIconMaxWidth, kIconMaxHeight, wxBORDER_SUNKEN, icon.name);
        const int slot = icon.slot;
        // The slot is captured by value, as the loop's variables are gone when the view draws. The
        // record is looked up through `this` at each drawing, so a later SetRecord takes effect
        // without setting the composer again.
        view->SetComposer([this, slot](DisplayBuffer& box) {
            box.Fill(Colour::Rgb(0, 0, 0));
            if (record_)
                DrawIconInBox(box, *record_, slot, box.Width(), box.Height());
        });
        views_.emplace_back(slot, view);
        grid->Add(MakeLabel(this, wxString::FromUTF8(icon.label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(view, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(MakeLabel(this, _("( max 64x24 )")), 0, wxALIGN_CENTER_VERTICAL);
    }
    page->Add(grid, 0, wxALL, 8);
    // Kept so that a derived page can add rows below the icons, as FreqIndicator does with its
    // spin.
    body_ = page;
    SetSizer(page);
}

void IndicatorPage::Redraw() {
    for (auto& [slot, view] : views_)
        view->Redraw();
}

DisplayView* IndicatorPage::IconView(int slot) const {
    for (const auto& [s, view] : views_)
        if (s == slot)
            return view;
    return nullptr;
}

// Only builds the spin, with a placeholder 0: AmpIndicators binds it to the record, since
// BindField belongs to the setting page and not to a group's page.
FreqIndicator::FreqIndicator(wxWindow* parent) : IndicatorPage(parent, kIndicatorGroups[0]) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    space_ = MakeSpin(this, "ID_FREQSPACE", 0, kFreqSpaceMax, 0);
    row->Add(MakeLabel(this, _("Space")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    row->Add(space_, 0, wxALIGN_CENTER_VERTICAL);
    Body()->Add(row, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
}

AmpIndicators::AmpIndicators(wxWindow* parent) : AmpSettingPage(parent, "AmpIndicators") {
    CheckerLayout layout = BeginCheckerLayout(this, _("INDICATORS"));
    wxBoxSizer* left = layout.left;

    const PictureFolderRows folder =
        AddPictureFolderRows(this, left, _("Indicators Directory"),
                             {"ID_SELECTINDDIR", "ID_INDICATORDIR", "ID_INDSUFFIX", "ID_INDNOTE"});
    select_ = folder.select;
    directory_ = folder.field;
    suffix_ = folder.suffix;
    note_ = folder.note;

    book_ = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "ID_NOTEBOOK1");
    frequency_ = new FreqIndicator(book_);
    // The order must follow kIndicatorGroups: the loop below takes each tab's title by the same
    // index, and the group classes were built from entries 0 to 3.
    groups_ = {frequency_, new InputIndicator(book_), new OverCurrentIndicator(book_),
               new CommunicationIndicator(book_)};
    for (std::size_t g = 0; g < groups_.size(); ++g)
        book_->AddPage(groups_[g], kIndicatorGroups[g].tab);
    left->Add(book_, 0, wxEXPAND | wxALL, kGap);
    checker_ = FinishCheckerLayout(this, layout);

    BindPictureFolder(directory_, select_, suffix_, _("Select directory"),
                      &AmpSettings::indicatorDirectory, &AmpSettings::indicatorSuffix,
                      RecordPart::Icons, [this] { ReloadIcons(); });
    // The space moves things on the screens but alters no icon, hence Screens: PicturesOf(Icons,
    // Screens) is false, so a change of it leaves the icon previews as they are.
    BindField(frequency_->SpaceSpin(), NumberField("ID_FREQSPACE", &AmpSettings::freqSpace,
                                                   {0, kFreqSpaceMax}, RecordPart::Screens));
}

void AmpIndicators::SetModel(RecordModel* model) {
    // The base class sets record_, which the lines below pass on, so it must run first. With a
    // null model the groups get a null record and draw plain black.
    AmpSettingPage::SetModel(model);
    for (IndicatorPage* group : groups_)
        group->SetRecord(record_);
    checker_->SetModeAndRecord(CheckerMode::UserChoice, record_);
}

DisplayView* AmpIndicators::IconView(int slot) const {
    for (IndicatorPage* group : groups_)
        if (DisplayView* view = group->IconView(slot))
            return view;
    return nullptr;
}

// Needs a record; LoadFromRecord checks for one before calling. It reads the directory and
// extension from the record, not from the controls, so an edit must store them first. One report
// goes through all the slots, so the note speaks for the whole set. It redraws nothing itself:
// that is left to the caller.
void AmpIndicators::ReloadIcons() {
    PictureReport report;
    for (int slot = 0; slot < kIconsInUse; ++slot)
        LoadIcon(*record_, slot,
                 IconFileName(record_->indicatorDirectory, slot, record_->indicatorSuffix),
                 &report);
    ShowPictureNote(note_, report);
}

void AmpIndicators::RecordChanged(RecordPart part) {
    if (PicturesOf(RecordPart::Icons, part))
        for (IndicatorPage* group : groups_)
            group->Redraw();
}

void AmpIndicators::LoadFromRecord() {
    if (!record_)
        return;
    Loading loading(*this);
    const AmpSettingRecord& r = *record_;
    // Showing the directory reloads the icons, as an edit of it would.
    ShowPicturePath(directory_, r.indicatorDirectory);
    ReloadIcons();
    suffix_->SetSelection(SuffixSelection(r.indicatorSuffix));
    ShowFields();
    checker_->SetModeAndRecord(CheckerMode::UserChoice, record_);
    // Called directly, not told through the model, so only this page's icons are redrawn here;
    // AmpSetting::RefreshPages tells every view once all the pages are loaded.
    RecordChanged(RecordPart::Icons);
}

} // namespace varnel
