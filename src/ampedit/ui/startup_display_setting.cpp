/*
 * Edits the background, duration and accent picture of the startup screen and plays an animated
 * preview of them. The controls write to the record, and the two display views draw from it
 * through composer callbacks set in the constructor. RecordChanged redraws the views that a
 * changed part affects, while a timer calls PreviewTick to draw the current step and move on to
 * the next. LoadFromRecord runs the other way: it fills the controls from the record, converts
 * both pictures again and redraws.
 */
#include "ampedit/ui/startup_display_setting.h"

#include "ampconf/display_renderer.h"
#include "ampconf/picture_convert.h"
#include "ampconf/ui/display_view.h"
#include "ampconf/ui/picture_path_field.h"
#include "ampedit/display_page_logic.h"
#include "ampedit/ui/page_layout.h"
#include "common/utf8_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

#include "common/ui/translation.h"

namespace varnel {

namespace {

constexpr int kGap = 4;
constexpr int kPreviewTickMs = 100;

// Finds a row of StartupFields by its control name, so the names passed in this page have to match
// that table.
const RecordField& Row(const char* name) {
    return FieldNamed(StartupFields(), name);
}

} // namespace

int StartupDisplaySetting::previewStep_ = 0;

// The background group is created in the initialiser list, so its panel and controls already exist
// when the body places and binds them.
StartupDisplaySetting::StartupDisplaySetting(wxWindow* parent)
    : AmpSettingPage(parent, "StartupDisplaySetting"),
      background_(this, {"ID_TYPECOLOUR", "ID_SOLIDCOLOUR", "ID_SOLIDSELECT", "ID_TypeImage",
                         "ID_STARTUPFILENAME", "ID_BUTTON2"}) {
    auto* page = new wxBoxSizer(wxVERTICAL);
    AddTitle(this, page, _("STARTUP DISPLAY"));
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    // Left: background, startup time, preview.
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(background_.panel, 0, wxEXPAND | wxALL, kGap);
    {
        Group g = MakeGroup(this, "");
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        wxSpinCtrl* startupTime = FieldSpin(g.panel, Row("ID_STARTUPTIME"), 5);
        row->Add(MakeLabel(g.panel, _("Startup time")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        row->Add(startupTime, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
        row->Add(MakeLabel(g.panel, _("sec")), 0, wxALIGN_CENTER_VERTICAL);
        g.body->Add(row, 0, wxALL, kGap);
        left->Add(g.panel, 0, wxEXPAND | wxALL, kGap);
    }
    preview_ =
        new DisplayView(this, kDisplayWidth, kDisplayHeight, wxBORDER_SUNKEN, "ID_STARTUPCANVAS");
    left->Add(preview_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2 * kGap);
    columns->Add(left, 0, wxEXPAND);

    // Right: the accent.
    {
        Group g = MakeGroup(this, "");
        auto* accentRow = new wxBoxSizer(wxHORIZONTAL);
        wxCheckBox* accentEnable = FieldBox(g.panel, _("One Point Accent"), Row("ID_USEONEPOINT"));
        accentView_ = new DisplayView(g.panel, kAccentMaxSide, kAccentMaxSide, wxBORDER_SUNKEN,
                                      "ID_CIRCLEFILEVIEW");
        // The label starts with the text for 24 by 24 and gets the real size once a record is
        // loaded or an accent picture is converted.
        accentSize_ = new wxStaticText(g.panel, wxID_ANY, FromUtf8(AccentSizeText(24, 24)),
                                       wxDefaultPosition, wxDefaultSize, 0, "ID_CIrcleSize");
        accentRow->Add(accentEnable, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        accentRow->Add(accentView_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        accentRow->Add(accentSize_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
        accentRow->Add(MakeLabel(g.panel, _("(max. 24 x 24 dots)")), 0, wxALIGN_CENTER_VERTICAL);
        g.body->Add(accentRow, 0, wxALL, kGap);

        auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
        accentFile_ = MakeText(g.panel, "ID_CIRCLEFILENAME", kFileFieldSize);
        // ChangeValue sends no text event, and LoadFromRecord replaces this starting text with the
        // record's file name.
        accentFile_->ChangeValue("Text");
        accentSelect_ = MakeButton(g.panel, _("SELECT"), "ID_CIRCLESELECT", kSelectButtonSize);
        fileRow->Add(accentFile_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
        fileRow->Add(accentSelect_, 0, wxALIGN_CENTER_VERTICAL);
        g.body->Add(fileRow, 0, wxEXPAND | wxALL, kGap);

        auto* pointsRow = new wxBoxSizer(wxHORIZONTAL);
        auto* grid = new wxFlexGridSizer(3, kGap, 10);
        // The empty label takes the cell above the point numbers; without it both headings would
        // move one column to the left.
        grid->Add(MakeLabel(g.panel, ""));
        grid->Add(MakeLabel(g.panel, _("Horiz. Center")), 0, wxALIGN_CENTER_HORIZONTAL);
        grid->Add(MakeLabel(g.panel, _("Vert. Center")), 0, wxALIGN_CENTER_HORIZONTAL);
        const char* const enableNames[] = {"ID_CIRCLE1ENABLE", "ID_CIRCLE2ENABLE",
                                           "ID_CIRCLE3ENABLE"};
        const char* const leftNames[] = {"ID_CIRCLE1LEFT", "ID_CIRCLE2LEFT", "ID_CIRCLE3LEFT"};
        const char* const topNames[] = {"ID_CIRCLE1TOP", "ID_CIRCLE2TOP", "ID_CIRCLE3TOP"};
        // The same index picks the switch, left and top names of a point, so the three arrays must
        // stay in the same order. The check boxes are kept in pointEnabled_ because the preview
        // reads them.
        for (std::size_t k = 0; k < 3; ++k) {
            pointEnabled_[k] =
                FieldBox(g.panel, wxString::Format("%d", int(k + 1)), Row(enableNames[k]));
            wxSpinCtrl* pointLeft = FieldSpin(g.panel, Row(leftNames[k]), 0);
            wxSpinCtrl* pointTop = FieldSpin(g.panel, Row(topNames[k]), 0);
            grid->Add(pointEnabled_[k], 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(pointLeft, 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(pointTop, 0, wxALIGN_CENTER_VERTICAL);
        }
        pointsRow->Add(grid, 0, wxALIGN_TOP);
        AddVerticalRule(g.panel, pointsRow);

        auto* blink = new wxFlexGridSizer(2, kGap, 8);
        // N_ only marks these texts for translation and MakeChoice translates them, whereas _() on
        // the labels below translates at once.
        wxChoice* blinkType = BindField(
            MakeChoice(g.panel, "ID_BLINKTYPE", {N_("none"), N_("BLINK"), N_("GRADUALLY")}),
            Row("ID_BLINKTYPE"));
        // Selects "none" until a record is shown.
        blinkType->SetSelection(0);
        wxSpinCtrl* blinkHigh = FieldSpin(g.panel, Row("ID_BLINKCYCLEHIGH"), 0);
        wxSpinCtrl* blinkLow = FieldSpin(g.panel, Row("ID_BLINKCYCLELOW"), 0);
        wxSpinCtrl* blinkOffset = FieldSpin(g.panel, Row("ID_BLINKCYCLEOFFSET"), 0);
        const std::pair<wxString, wxWindow*> blinkRows[] = {
            {_("Blink Type"), blinkType},
            {_("Blink Cycle (HIGH)"), blinkHigh},
            {_("Blink Cycle (LOW)"), blinkLow},
            {_("Blink Cycle Offset"), blinkOffset},
        };
        // The sizer has two columns and fills them row by row, so each label must be added just
        // before its control.
        for (const auto& [label, control] : blinkRows) {
            blink->Add(MakeLabel(g.panel, label), 0, wxALIGN_CENTER_VERTICAL);
            blink->Add(control, 0, wxALIGN_CENTER_VERTICAL);
        }
        pointsRow->Add(blink, 0, wxALIGN_TOP);
        g.body->Add(pointsRow, 0, wxALL, kGap);
        columns->Add(g.panel, 0, wxALL, kGap);
    }
    page->Add(columns, 1, wxEXPAND | wxALL, kGap);
    SetSizer(page);

    // The page owns the three dialogs and reuses them each time. The file dialogs are passed to
    // BindPictureFile below as raw pointers, which stay valid as long as the page exists.
    startupFileDialog_ =
        std::make_unique<wxFileDialog>(this, _("Select startup display file"), "", "",
                                       _(kPictureFileFilter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    accentFileDialog_ = std::make_unique<wxFileDialog>(
        this, _("Select file"), "", "", _(kPictureFileFilter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    colourDialog_ = std::make_unique<wxColourDialog>(this);

    // The composer reads the record and the step when it is called, so a redraw picks up the
    // current values without setting it again.
    preview_->SetComposer([this](DisplayBuffer& frame) {
        if (!record_)
            return;
        // The point switches are taken from the check boxes rather than the record, so the preview
        // follows what the boxes show.
        const std::array<bool, 3> enabled = {pointEnabled_[0]->GetValue(),
                                             pointEnabled_[1]->GetValue(),
                                             pointEnabled_[2]->GetValue()};
        DrawStartupPreview(frame, *record_, previewStep_, enabled);
    });
    accentView_->SetComposer([this](DisplayBuffer& box) {
        // The black fill comes first, so nothing of an earlier picture stays around a smaller
        // accent, or in the box when there is no record.
        box.Fill(Colour::Rgb(0, 0, 0));
        if (record_)
            DrawAccentInBox(box, *record_, box.Width(), box.Height());
    });

    // Both boxes share one handler, and the flag tells it which was clicked: false for the solid
    // colour, true for the image.
    background_.solidBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBackgroundBox(false); });
    background_.imageBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBackgroundBox(true); });
    background_.colourSelect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnColourSelect(); });
    // The first lambda returns the record's string that the field edits, and the second converts
    // the picture. The bool passed to the second is ignored, so the conversion runs for either
    // value.
    BindPictureFile(
        background_.fileField, background_.fileSelect, startupFileDialog_.get(),
        RecordPart::Startup, [](AmpSettingRecord& r) -> std::string& { return r.startupImageFile; },
        [this](bool) { ConvertStartupPicture(); });
    BindPictureFile(
        accentFile_, accentSelect_, accentFileDialog_.get(), RecordPart::Accent,
        [](AmpSettingRecord& r) -> std::string& { return r.accentImageFile; },
        [this](bool) { ConvertAccentPicture(); });

    // The timer sends its events to this page, and binding by its id keeps the handler from
    // answering other timers.
    timer_.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { PreviewTick(); }, timer_.GetId());
    timer_.Start(kPreviewTickMs);
}

StartupDisplaySetting::~StartupDisplaySetting() {
    // The timer is stopped before the members are destroyed, so no tick can reach a page that is
    // partly gone.
    timer_.Stop();
}

void StartupDisplaySetting::DrawPreview() {
    preview_->Redraw();
}

void StartupDisplaySetting::PreviewTick() {
    // Without a record the step is not advanced either, so the animation later continues from
    // where it stood.
    if (!record_)
        return;
    DrawPreview();
    // The next step depends on the record as well as on the current step, so changed settings take
    // effect from the next tick.
    previewStep_ = NextPreviewStep(previewStep_, *record_);
}

// Uses record_ unchecked, so a record must be set before the call; LoadFromRecord tests for one
// first.
void StartupDisplaySetting::ConvertStartupPicture() {
    LoadBackground(*record_, kSourceStartup);
}

// Needs a record as well, and takes the file name from it, not from the text field.
void StartupDisplaySetting::ConvertAccentPicture() {
    // A missing file leaves the size text as it was: only the sizes go to 0.
    if (LoadAccent(*record_, record_->accentImageFile))
        accentSize_->SetLabel(
            FromUtf8(AccentSizeText(record_->accentWidth, record_->accentHeight)));
}

// The two tests are independent: one part may redraw the accent box, the preview, both or neither.
void StartupDisplaySetting::RecordChanged(RecordPart part) {
    if (PicturesOf(RecordPart::Accent, part))
        accentView_->Redraw();
    if (StartupShows(part))
        DrawPreview();
}

void StartupDisplaySetting::OnBackgroundBox(bool image) {
    if (!Editing())
        return;
    // Toggled turns the clicked box into the background kind, which is then stored as a single
    // value.
    const int32_t kind = background_.Toggled(image);
    Edit(RecordPart::Startup, [kind](AmpSettingRecord& r) { r.startupBackground = kind; });
}

void StartupDisplaySetting::OnColourSelect() {
    if (!Editing())
        return;
    // The dialog opens on the record's colour; on cancel the handler returns before the control or
    // the record changes.
    colourDialog_->GetColourData().SetColour(ToWxColour(record_->startupColour));
    if (colourDialog_->ShowModal() != wxID_OK)
        return;
    const Colour chosen = FromWxColour(colourDialog_->GetColourData().GetColour());
    background_.ShowColour(chosen);
    Edit(RecordPart::Startup, [&chosen](AmpSettingRecord& r) { r.startupColour = chosen; });
}

void StartupDisplaySetting::LoadFromRecord() {
    if (!record_)
        return;
    Loading loading(*this);
    AmpSettingRecord& r = *record_;
    // Showing the name converts the picture again, as an edit of it would.
    background_.Show(r.startupBackground, r.startupColour, r.startupImageFile);
    ConvertStartupPicture();
    ShowPicturePath(accentFile_, r.accentImageFile);
    ConvertAccentPicture();
    ShowFields();
    // The label is set again whatever the conversion returned. After a failed load it therefore
    // shows the sizes now in the record, where a failed edit leaves the old text.
    accentSize_->SetLabel(FromUtf8(AccentSizeText(r.accentWidth, r.accentHeight)));
    Layout();
    accentView_->Redraw();
    // The preview is drawn after ShowFields because its composer reads the three point check
    // boxes.
    DrawPreview();
}

} // namespace varnel
