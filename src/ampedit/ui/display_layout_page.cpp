/*
 * Builds one tab's controls from a table of rows and the traits its subclass passes in, and ties
 * most of them to record fields through the page base. Traits::fields picks the part of the record
 * this tab edits, so the same code serves both screens. The background boxes, the colour and the
 * picture need more than a plain field, so they have handlers here that store through Edit.
 * LoadFromRecord goes the other way, from record to controls, and finishes by handing the record
 * to the checker.
 */
#include "ampedit/ui/display_layout_page.h"
#include "ampconf/ui/picture_path_field.h"

#include "ampconf/picture_convert.h"
#include "ampedit/ui/display_checker.h"
#include "ampedit/ui/page_layout.h"
#include "common/utf8_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {

constexpr int kGap = 4;
const wxSize kPositionSpin(64, 22);
const wxSize kWidthSpin(40, 22);

// One row of the items grid: its shown boxes (or a label) in the first
// column and the centre spins behind.
struct BoxLayout {
    const char* label;
    const char* name;
    // Also the index into itemBoxes_, so it must be below kDisplayItemCount and appear in one row
    // only.
    int item;
};
// A row takes one of three shapes: a lone box that carries its own label (Jacket), a label with
// two boxes (Volume), or a label with no box (the left and right meter positions).
struct RowLayout {
    const char* label; // in front of the boxes, or nullptr when a box carries it
    BoxLayout boxes[2];
    int boxCount;
    // When false, the row holds the bar width instead of centre spins; its `row` is then not read
    // and its spin names may be null.
    bool hasPosition;
    PositionRow row;
    const char* xName;
    const char* yName;
};

} // namespace

// background_ is built in the initialiser list with this page as parent, which works because the
// wxPanel base is complete by then. Its panel is only placed in a sizer further down.
DisplayLayoutPage::DisplayLayoutPage(wxWindow* parent, const Traits& traits)
    : AmpSettingPage(parent, traits.pageName), traits_(traits),
      background_(this, {"ID_SOLIDCOLOUR", "ID_SOLIDCOLOURCHECKER", traits.colourButtonName,
                         "ID_IMAGE", "ID_IMAGEFILENAME", "ID_IMAGESELECT"}) {
    // The order here is the order on screen. N_ only marks a label for translation; the lookup
    // happens when the control is made.
    const RowLayout rows[] = {
        {nullptr,
         {{N_("Jacket"), "ID_JACKET", kItemJacket}},
         1,
         true,
         PositionRow::Jacket,
         "ID_JACKETPOSH",
         "ID_JACKETPOSV"},
        {N_("Volume"),
         {{"L", "ID_LARGEVOLUME", kItemLargeVolume}, {"S", "ID_SMALLVOLUME", kItemSmallVolume}},
         2,
         true,
         PositionRow::Volume,
         "ID_LARGEVOLWPOSH",
         "ID_LARGEVOLPOSV"},
        {N_("Level Meter Type"),
         {{N_("Vertical"), traits.verticalName, kItemMeterLeft},
          {N_("Horizontal"), traits.horizontalName, kItemMeterRight}},
         2,
         false,
         PositionRow::MeterLeft,
         nullptr,
         nullptr},
        {N_("(  Left  )"), {}, 0, true, PositionRow::MeterLeft, "ID_METERPOSH", "ID_METERPOSV"},
        {N_("( Right )"), {}, 0, true, PositionRow::MeterRight, "ID_METERRPOSH", "ID_METERRPOSV"},
        {nullptr,
         {{N_("Freq. Indicator"), "ID_FREQ", kItemFrequency}},
         1,
         true,
         PositionRow::Frequency,
         "ID_FREQPOSH",
         "ID_FREQPOSV"},
        {nullptr,
         {{N_("Input Selector"), "ID_INPUT", kItemInput}},
         1,
         true,
         PositionRow::Input,
         "ID_INPUTPOSH",
         "ID_INPUTPOSV"},
        {nullptr,
         {{N_("Over Current (Left)"), "ID_OVERCURRENT", kItemOverCurrentLeft}},
         1,
         true,
         PositionRow::OverCurrentLeft,
         "ID_OVERCURRPOSH",
         "ID_OVERCURRPOSV"},
        {nullptr,
         {{N_("Over Current (Right)"), "ID_OVERCURRENTR", kItemOverCurrentRight}},
         1,
         true,
         PositionRow::OverCurrentRight,
         "ID_OVERCURRPOSH_R",
         "ID_OVERCURRPOSV_R"},
        {nullptr,
         {{N_("Communication"), "ID_COMMSTATUS", kItemCommunication}},
         1,
         true,
         PositionRow::Communication,
         "ID_COMMSTATPOSH",
         "ID_COMMSTATPOSV"},
    };

    auto* page = new wxBoxSizer(wxVERTICAL);
    AddTitle(this, page, _(traits.title));
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* settings = new wxBoxSizer(wxVERTICAL);

    // On a page without this group both pointers stay null, and so do the results of ExpressionBox
    // and ExpressionTimeSpin.
    if (traits.volumeChange) {
        Group g = MakeGroup(this, "");
        expressionEnable_ =
            FieldBox(g.panel, _("Expression Enable"),
                     FlagField("ID_EXPRESSENABLE", &AmpSettings::changeDisplayEnable));
        g.body->Add(expressionEnable_, 0, wxALL, kGap);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        expressionTime_ = FieldSpin(g.panel,
                                    NumberField("ID_EXPRESSTIME", &AmpSettings::changeDisplayTime,
                                                {kExpressionTimeMin, kExpressionTimeMax}),
                                    0);
        row->Add(MakeLabel(g.panel, _("Exp. Time")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        row->Add(expressionTime_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
        row->Add(MakeLabel(g.panel, _("sec.")), 0, wxALIGN_CENTER_VERTICAL);
        g.body->Add(row, 0, wxALL, kGap);
        settings->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    settings->Add(background_.panel, 0, wxEXPAND | wxALL, kGap);
    {
        Group g = MakeGroup(this, "");
        auto* grid = new wxFlexGridSizer(3, kGap, 8);
        grid->Add(MakeLabel(g.panel, ""));
        grid->Add(MakeLabel(g.panel, _("Horiz. Center")), 0, wxALIGN_CENTER_HORIZONTAL);
        grid->Add(MakeLabel(g.panel, _("Vert. Center")), 0, wxALIGN_CENTER_HORIZONTAL);
        // Counts only the rows with a position: Jacket takes slot 0, Volume 1, the meter type row
        // none, the left meter 2. Nine rows have one, exactly the size of positions_, so a further
        // positioned row needs a larger array.
        std::size_t next = 0;
        for (const RowLayout& row : rows) {
            auto* first = new wxBoxSizer(wxHORIZONTAL);
            if (row.label)
                first->Add(MakeLabel(g.panel, _(row.label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                           8);
            for (int b = 0; b < row.boxCount; ++b) {
                const BoxLayout& box = row.boxes[b];
                // FieldBox also binds the box, so its clicks are stored and ShowFields fills it
                // without any handler here.
                wxCheckBox* check = FieldBox(g.panel, _(box.label),
                                             ItemShownField(box.name, traits.fields, box.item));
                itemBoxes_[static_cast<std::size_t>(box.item)] = check;
                first->Add(check, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
            }
            grid->Add(first, 0, wxALIGN_CENTER_VERTICAL);
            if (!row.hasPosition) {
                auto* width = new wxBoxSizer(wxHORIZONTAL);
                barWidth_ = FieldSpin(g.panel,
                                      NumberField("ID_BARWIDTH", &AmpSettings::meterBarWidth,
                                                  {1, 32}, RecordPart::Screens),
                                      8, kWidthSpin);
                width->Add(MakeLabel(g.panel, _("Width")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
                width->Add(barWidth_, 0, wxALIGN_CENTER_VERTICAL);
                grid->Add(width, 0, wxALIGN_CENTER_VERTICAL);
                // The grid fills cell by cell, three to a row. This empty third cell keeps every
                // later row from sliding one column to the left.
                grid->AddSpacer(0);
                continue;
            }
            PositionSpins& spins = positions_[next++];
            spins.row = row.row;
            spins.x = FieldSpin(g.panel, RowPositionField(row.xName, traits.fields, row.row, true),
                                0, kPositionSpin);
            spins.y = FieldSpin(g.panel, RowPositionField(row.yName, traits.fields, row.row, false),
                                0, kPositionSpin);
            grid->Add(spins.x, 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(spins.y, 0, wxALIGN_CENTER_VERTICAL);
        }
        g.body->Add(grid, 0, wxALL, kGap);
        settings->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    columns->Add(settings, 0, wxEXPAND);
    AddVerticalRule(this, columns);
    checker_ = new DisplayChecker(this);
    columns->Add(checker_, 0, wxALL, kGap);
    page->Add(columns, 1, wxEXPAND | wxALL, kGap);
    SetSizer(page);

    // One dialog serves the page for its whole life. BindPictureFile below gets only a plain
    // pointer to it, so it must not be replaced afterwards.
    fileDialog_ = std::make_unique<wxFileDialog>(this, _("Select file"), "", "", "*.*",
                                                 wxFD_OPEN | wxFD_FILE_MUST_EXIST);

    // The two boxes together make one kind value, so neither can be bound to a field of its own as
    // the item boxes are.
    background_.solidBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBackgroundBox(false); });
    background_.imageBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBackgroundBox(true); });
    background_.colourSelect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnColourSelect(); });
    // A typed name converts the operation screen's picture only; a chosen
    // file converts either.
    BindPictureFile(
        background_.fileField, background_.fileSelect, fileDialog_.get(), RecordPart::Screens,
        [fields = traits.fields](AmpSettingRecord& r) -> std::string& {
            // `fields` returns its struct by value, so imageFile has to refer into the record
            // itself; a member held by value would leave this reference dangling. The same holds
            // for the assignments to background and colour below.
            return fields(r).imageFile;
        },
        [this](bool chosen) {
            // A name typed on the volume-change page gives false || false: the name is stored but
            // the picture stays. The other three cases convert.
            if (chosen || !traits_.volumeChange)
                ConvertPicture();
        });
}

// Defined here, where wxFileDialog is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
DisplayLayoutPage::~DisplayLayoutPage() = default;

// Searches by row, since a slot in positions_ is not the row's own number. Returns null for a row
// that has no spins.
wxSpinCtrl* DisplayLayoutPage::PositionSpin(PositionRow row, bool horizontal) const {
    for (const PositionSpins& spins : positions_)
        if (spins.row == row)
            return horizontal ? spins.x : spins.y;
    return nullptr;
}

// Uses record_ unchecked, so it may run only within an edit or after LoadFromRecord has tested the
// pointer. The source constant tells LoadBackground which of the two screens the picture is for.
void DisplayLayoutPage::ConvertPicture() {
    LoadBackground(*record_, traits_.volumeChange ? kSourceChange : kSourceOperation);
}

void DisplayLayoutPage::OnBackgroundBox(bool image) {
    // Edit makes this test too, but by then Toggled would already have changed the other box with
    // nothing stored.
    if (!Editing())
        return;
    const int32_t kind = background_.Toggled(image);
    Edit(RecordPart::Screens, [&](AmpSettingRecord& r) { traits_.fields(r).background = kind; });
}

// Stores only the colour; the background kind stays, so a colour can be picked while the solid box
// is off. Cancelling the dialog leaves both swatch and record as they were.
void DisplayLayoutPage::OnColourSelect() {
    // Needed before Fields, which follows record_ without a test.
    if (!Editing())
        return;
    wxColourData data;
    data.SetColour(ToWxColour(Fields().colour));
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const Colour chosen = FromWxColour(dialog.GetColourData().GetColour());
    background_.ShowColour(chosen);
    Edit(RecordPart::Screens, [&](AmpSettingRecord& r) { traits_.fields(r).colour = chosen; });
}

void DisplayLayoutPage::LoadFromRecord() {
    if (!record_)
        return;
    // Blocks Edit until the function returns, so a control that reports a change while being set
    // cannot write back or mark the record modified.
    Loading loading(*this);
    DisplayFields f = Fields();
    background_.Show(f.background, f.colour, f.imageFile);
    // The operation screen's picture follows its file name; the volume-change
    // screen keeps what its slot holds until a file is chosen.
    if (!traits_.volumeChange)
        ConvertPicture();
    ShowFields();
    // Comes last because the checker draws at once from the record, whose picture may just have
    // been converted above.
    checker_->SetModeAndRecord(traits_.checkerMode, record_);
}

} // namespace varnel
