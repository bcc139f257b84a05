/*
 * Builds two like sets of controls, one for each bar picture, with a preview of each and the
 * shared display checker. A file name, typed or selected, is stored in the record through
 * BindPictureFile, then LoadBar converts the picture and shows the outcome in the note.
 * RecordChanged redraws the previews, which read the record each time they are composed.
 * LoadFromRecord takes the same path for both bars.
 */
#include "ampedit/ui/level_meter_setting.h"
#include "ampconf/ui/picture_path_field.h"

#include "ampconf/display_renderer.h"
#include "ampconf/picture_convert.h"
#include "ampconf/ui/display_view.h"
#include "ampedit/ui/display_checker.h"
#include "ampedit/ui/page_layout.h"
#include "ampedit/ui/picture_note.h"
#include "common/utf8_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {

constexpr int kGap = 4;
// The preview is 4 dots larger than the longest bars the labels allow: 160 across and 128 down.
constexpr int kPreviewWidth = 164;
constexpr int kPreviewHeight = 132;
const wxSize kPreviewLabelSize(164, 14);
// The previews show each bar full: centred, 12 dots thick, at the top level.
constexpr int kPreviewX = 80;
constexpr int kPreviewY = 64;
constexpr int kPreviewThickness = 12;
constexpr int kFullLevelDb = 99;

// The texts and window names of one bar. The labels are only marked for translation here, since
// the table is constant, and are translated where the controls are made.
struct BarLayout {
    const char* label;
    const char* enableName;
    const char* selectName;
    const char* panelName;
    const char* fileName;
    const char* previewLabel;
    const char* previewLabelName;
    const char* previewName;
};
// The order must agree with Index and FileName: entry 0 is horizontal, entry 1 vertical.
const BarLayout kBars[2] = {
    {N_("Horizontal Bar"), "ID_VARHENABLE", "ID_BARFILEHSELECT", "ID_PANEL3", "ID_BARHFILENAME",
     N_("Horizontal Bar ( max 160x32 )"), "ID_STATICTEXT1", "ID_BARHCHECK"},
    {N_("Vertical Bar"), "ID_BARVENABLE", "ID_BARFILEVSELECT", "ID_PANEL2", "ID_BARVFILENAME",
     N_("Vertical Bar ( max 32x128 )"), "ID_STATICTEXT2", "ID_BARVCHECK"},
};

} // namespace

LevelMeterSetting::LevelMeterSetting(wxWindow* parent)
    : AmpSettingPage(parent, "LevelMeterSetting") {
    CheckerLayout layout = BeginCheckerLayout(this, _("LEVEL METER"));
    wxBoxSizer* left = layout.left;

    for (int b = 0; b < 2; ++b) {
        const BarLayout& shape = kBars[b];
        Bar& bar = bars_[Index(b)];
        auto* head = new wxBoxSizer(wxHORIZONTAL);
        bar.enable = FieldBox(
            this, _(shape.label),
            FlagField(shape.enableName,
                      b == 0 ? &AmpSettings::meterBarHEnable : &AmpSettings::meterBarVEnable,
                      RecordPart::MeterBars));
        bar.select = MakeButton(this, _("SELECT"), shape.selectName, kSelectButtonSize);
        head->Add(bar.enable, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        head->Add(bar.select, 0, wxALIGN_CENTER_VERTICAL);
        left->Add(head, 0, wxALL, kGap);
        auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                  shape.panelName);
        auto* panelSizer = new wxBoxSizer(wxVERTICAL);
        bar.file = MakeText(panel, shape.fileName, kFileFieldSize);
        panelSizer->Add(bar.file, 0, wxEXPAND);
        bar.note = MakePictureNote(panel, b == 0 ? "ID_BARHNOTE" : "ID_BARVNOTE");
        panelSizer->Add(bar.note, 0, wxEXPAND | wxTOP, 2);
        panel->SetSizer(panelSizer);
        left->Add(panel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    }
    left->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
                               "ID_STATICLINE3"),
              0, wxEXPAND | wxALL, kGap);

    auto* previews = new wxFlexGridSizer(2, kGap, 3 * kGap);
    // The grid fills row by row, so both labels are added before both previews. With a single loop
    // the first label and its preview would share a row.
    for (int b = 0; b < 2; ++b) {
        auto* label =
            new wxStaticText(this, wxID_ANY, _(kBars[b].previewLabel), wxDefaultPosition,
                             wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL, kBars[b].previewLabelName);
        GrowToBest(label, kPreviewLabelSize);
        previews->Add(label, 0, wxALIGN_CENTER_HORIZONTAL);
    }
    for (int b = 0; b < 2; ++b) {
        Bar& bar = bars_[Index(b)];
        const bool vertical = b == 1;
        bar.preview = new DisplayView(this, kPreviewWidth, kPreviewHeight, wxBORDER_SUNKEN,
                                      kBars[b].previewName);
        // The composer looks up record_ at each drawing, so a new record needs a redraw but no new
        // composer. The box is blackened first, which clears the former bar and leaves a black
        // preview while there is no record.
        bar.preview->SetComposer([this, vertical](DisplayBuffer& box) {
            box.Fill(Colour::Rgb(0, 0, 0));
            if (record_)
                DrawMeter(box, *record_, vertical, kPreviewX, kPreviewY, kPreviewThickness,
                          kFullLevelDb);
        });
        previews->Add(bar.preview, 0, wxALIGN_CENTER_HORIZONTAL);
    }
    left->Add(previews, 0, wxALL, kGap);
    checker_ = FinishCheckerLayout(this, layout);

    // Both bars share one dialog. As a member it is destroyed before the base window deletes its
    // children, and it then leaves the parent's list, so it is not deleted twice.
    fileDialog_ = std::make_unique<wxFileDialog>(this, _("Select BAR file"), "", "", "*.*",
                                                 wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    for (int b = 0; b < 2; ++b) {
        Bar& bar = bars_[Index(b)];
        // The first function tells where the name is stored, the second converts the picture after
        // a change. Both capture b by value, because the loop variable is gone by the time they
        // run.
        BindPictureFile(
            bar.file, bar.select, fileDialog_.get(), RecordPart::MeterBars,
            [b](AmpSettingRecord& r) -> std::string& {
                return b == 0 ? r.meterBarHFile : r.meterBarVFile;
            },
            [this, b](bool) { LoadBar(b); });
    }
}

// Defined here because the unique_ptr needs the complete wxFileDialog to delete it, and the header
// only declares that class.
LevelMeterSetting::~LevelMeterSetting() = default;

// Returns a reference into the record, so the caller may change the name through it; record_ must
// not be null.
std::string& LevelMeterSetting::FileName(int bar) const {
    return bar == 0 ? record_->meterBarHFile : record_->meterBarVFile;
}

// Converts the named picture into the record and replaces the note with the new report, so a
// message from an earlier file does not linger. Needs a record.
void LevelMeterSetting::LoadBar(int bar) {
    PictureReport report;
    LoadMeterBar(*record_, bar, FileName(bar), &report);
    ShowPictureNote(bars_[Index(bar)].note, report);
}

void LevelMeterSetting::RecordChanged(RecordPart part) {
    // Either bar's change redraws both previews, since the part does not tell which bar it was.
    if (PicturesOf(RecordPart::MeterBars, part))
        for (Bar& bar : bars_)
            bar.preview->Redraw();
}

void LevelMeterSetting::LoadFromRecord() {
    if (!record_)
        return;
    Loading loading(*this);
    ShowFields();
    // Showing a name converts its bar again, as an edit of it would.
    for (int b = 0; b < 2; ++b) {
        ShowPicturePath(bars_[Index(b)].file, FileName(b));
        LoadBar(b);
    }
    checker_->SetModeAndRecord(CheckerMode::UserChoice, record_);
    // Called directly once both bars are converted, so the previews show the new pictures and not
    // those of the former record.
    RecordChanged(RecordPart::MeterBars);
}

} // namespace varnel
