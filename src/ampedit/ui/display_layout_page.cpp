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
    int item;
};
struct RowLayout {
    const char* label; // in front of the boxes, or nullptr when a box carries it
    BoxLayout boxes[2];
    int boxCount;
    bool hasPosition;
    PositionRow row;
    const char* xName;
    const char* yName;
};

} // namespace

template <typename Store> void DisplayLayoutPage::Edit(Store store, bool repaint) {
    if (!Editing())
        return;
    store(*record_);
    Edited(repaint);
}

void DisplayLayoutPage::Edited(bool repaint) {
    MarkModified();
    if (repaint)
        Repaint();
}

DisplayLayoutPage::DisplayLayoutPage(wxWindow* parent, const Traits& traits)
    : AmpSettingPage(parent, traits.pageName), traits_(traits),
      background_(this, {"ID_SOLIDCOLOUR", "ID_SOLIDCOLOURCHECKER", traits.colourButtonName,
                         "ID_IMAGE", "ID_IMAGEFILENAME", "ID_IMAGESELECT"}) {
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

    if (traits.volumeChange) {
        Group g = MakeGroup(this, "");
        expressionEnable_ = MakeCheck(g.panel, _("Expression Enable"), "ID_EXPRESSENABLE");
        g.body->Add(expressionEnable_, 0, wxALL, kGap);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        expressionTime_ =
            MakeSpin(g.panel, "ID_EXPRESSTIME", kExpressionTimeMin, kExpressionTimeMax, 0);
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
        std::size_t next = 0;
        for (const RowLayout& row : rows) {
            auto* first = new wxBoxSizer(wxHORIZONTAL);
            if (row.label)
                first->Add(MakeLabel(g.panel, _(row.label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                           8);
            for (int b = 0; b < row.boxCount; ++b) {
                const BoxLayout& box = row.boxes[b];
                wxCheckBox* check = MakeCheck(g.panel, _(box.label), box.name);
                itemBoxes_[static_cast<std::size_t>(box.item)] = check;
                const int item = box.item;
                check->Bind(wxEVT_CHECKBOX, [this, item](wxCommandEvent&) { OnItemBox(item); });
                first->Add(check, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
            }
            grid->Add(first, 0, wxALIGN_CENTER_VERTICAL);
            if (!row.hasPosition) {
                auto* width = new wxBoxSizer(wxHORIZONTAL);
                barWidth_ = MakeSpin(g.panel, "ID_BARWIDTH", 1, 32, 8, kWidthSpin);
                width->Add(MakeLabel(g.panel, _("Width")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
                width->Add(barWidth_, 0, wxALIGN_CENTER_VERTICAL);
                grid->Add(width, 0, wxALIGN_CENTER_VERTICAL);
                grid->AddSpacer(0);
                continue;
            }
            PositionSpins& spins = positions_[next++];
            spins.row = row.row;
            spins.x = MakeSpin(g.panel, row.xName, 0, kDisplayWidth - 1, 0, kPositionSpin);
            spins.y = MakeSpin(g.panel, row.yName, 0, kDisplayHeight - 1, 0, kPositionSpin);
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

    fileDialog_ = std::make_unique<wxFileDialog>(this, _("Select file"), "", "", "*.*",
                                                 wxFD_OPEN | wxFD_FILE_MUST_EXIST);

    if (expressionEnable_) {
        expressionEnable_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            Edit(
                [this](AmpSettingRecord& r) {
                    r.changeDisplayEnable = expressionEnable_->GetValue() ? 1 : 0;
                },
                false);
        });
        expressionTime_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
            Edit([this](AmpSettingRecord& r) { r.changeDisplayTime = expressionTime_->GetValue(); },
                 false);
        });
    }
    background_.solidBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBackgroundBox(false); });
    background_.imageBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBackgroundBox(true); });
    background_.colourSelect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnColourSelect(); });
    background_.fileField->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnFileText(); });
    background_.fileSelect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFileSelect(); });
    barWidth_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        Edit([this](AmpSettingRecord& r) { r.meterBarWidth = barWidth_->GetValue(); }, true);
    });
    for (const PositionSpins& spins : positions_) {
        const PositionSpins* p = &spins;
        spins.x->Bind(wxEVT_SPINCTRL, [this, p](wxSpinEvent&) { OnPosition(*p, true); });
        spins.y->Bind(wxEVT_SPINCTRL, [this, p](wxSpinEvent&) { OnPosition(*p, false); });
    }
}

DisplayLayoutPage::~DisplayLayoutPage() = default;

wxSpinCtrl* DisplayLayoutPage::PositionSpin(PositionRow row, bool horizontal) const {
    for (const PositionSpins& spins : positions_)
        if (spins.row == row)
            return horizontal ? spins.x : spins.y;
    return nullptr;
}

void DisplayLayoutPage::Repaint() {
    checker_->Redraw();
}

void DisplayLayoutPage::ConvertPicture() {
    LoadBackground(*record_, traits_.volumeChange ? kSourceChange : kSourceOperation);
}

void DisplayLayoutPage::ShowItemBoxes() {
    const DisplayItems& items = Fields().items;
    for (std::size_t i = 0; i < itemBoxes_.size(); ++i)
        itemBoxes_[i]->SetValue(items[i].shown != 0);
}

void DisplayLayoutPage::OnItemBox(int item) {
    if (!Editing())
        return;
    const bool ticked = itemBoxes_[static_cast<std::size_t>(item)]->GetValue();
    Edit(
        [&](AmpSettingRecord& r) {
            DisplayItems& items = traits_.fields(r).items;
            switch (item) {
            case kItemLargeVolume:
            case kItemSmallVolume:
                ToggleVolumeFigure(items, item == kItemLargeVolume, ticked);
                break;
            case kItemMeterLeft:
            case kItemMeterRight:
                ToggleMeterType(items, item == kItemMeterLeft, ticked);
                break;
            case kItemOverCurrentLeft:
            case kItemOverCurrentRight:
                items[kItemOverCurrentLeft].shown = itemBoxes_[kItemOverCurrentLeft]->GetValue();
                items[kItemOverCurrentRight].shown = itemBoxes_[kItemOverCurrentRight]->GetValue();
                break;
            default:
                items[static_cast<std::size_t>(item)].shown = ticked ? 1 : 0;
                break;
            }
        },
        false);
    ShowItemBoxes();
    Repaint();
}

void DisplayLayoutPage::OnPosition(const PositionSpins& spins, bool horizontal) {
    if (!Editing())
        return;
    const int value = (horizontal ? spins.x : spins.y)->GetValue();
    Edit(
        [&](AmpSettingRecord& r) {
            SetRowPosition(traits_.fields(r).items, spins.row, horizontal, value);
        },
        false);
    if (PositionChangeRepaints(Fields().items, spins.row))
        Repaint();
}

void DisplayLayoutPage::OnBackgroundBox(bool image) {
    if (!Editing())
        return;
    const int32_t kind = background_.Toggled(image);
    Edit([&](AmpSettingRecord& r) { traits_.fields(r).background = kind; }, true);
}

void DisplayLayoutPage::OnColourSelect() {
    if (!Editing())
        return;
    wxColourData data;
    data.SetColour(ToWxColour(Fields().colour));
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const Colour chosen = FromWxColour(dialog.GetColourData().GetColour());
    background_.ShowColour(chosen);
    Edit([&](AmpSettingRecord& r) { traits_.fields(r).colour = chosen; }, true);
}

void DisplayLayoutPage::OnFileText() {
    if (!Editing())
        return;
    TakePicturePath(background_.fileField, Fields().imageFile);
    if (!traits_.volumeChange)
        ConvertPicture();
    Edited(true);
}

void DisplayLayoutPage::OnFileSelect() {
    if (!Editing())
        return;
    PointAtFile(*fileDialog_, Fields().imageFile);
    if (fileDialog_->ShowModal() != wxID_OK)
        return;
    Fields().imageFile = ToUtf8(fileDialog_->GetPath());
    background_.fileField->ChangeValue(fileDialog_->GetPath());
    ConvertPicture();
    Edited(true);
}

void DisplayLayoutPage::LoadFromRecord() {
    if (!record_)
        return;
    Loading loading(*this);
    DisplayFields f = Fields();
    if (traits_.volumeChange) {
        expressionEnable_->SetValue(record_->changeDisplayEnable != 0);
        expressionTime_->SetValue(record_->changeDisplayTime);
    }
    background_.Show(f.background, f.colour, f.imageFile);
    // The operation screen's picture follows its file name; the volume-change
    // screen keeps what its slot holds until a file is chosen.
    if (!traits_.volumeChange)
        ConvertPicture();
    ShowItemBoxes();
    for (const PositionSpins& spins : positions_) {
        const std::size_t item = static_cast<std::size_t>(PositionItem(spins.row));
        spins.x->SetValue(f.items[item].x);
        spins.y->SetValue(f.items[item].y);
    }
    barWidth_->SetValue(record_->meterBarWidth);
    checker_->SetModeAndRecord(traits_.checkerMode, record_);
    Repaint();
}

} // namespace varnel
