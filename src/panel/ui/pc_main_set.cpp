/*
 * Builds the page that edits how the PC's amplifier panel looks, with a scaled preview above the
 * tabs. The Build methods create the controls and bind handlers that write into the settings
 * record; LoadFromRecord goes the other way and also loads the pictures. Loading a picture asks
 * for a repaint, and RenderPreview then works out the zoom and offset from the current size and
 * draws the picture, the switch marker, the knob and the mute button in that order. The page keeps
 * a reference to the record, which must outlive it.
 */
#include "panel/ui/pc_main_set.h"

#include "ampconf/ui/picture_path_field.h"
#include "common/ui/control_size.h"

#include "panel/face_logic.h"
#include "panel/pc_main_preview.h"
#include "panel/pc_setting_record.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/filedlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// Turns the record's UTF-8 path into the toolkit's string; ChooseFile stores its result with
// utf8_string, the reverse.
wxString Wide(const std::string& s) {
    return wxString::FromUTF8(s.data(), s.size());
}

wxStaticText* Label(wxWindow* parent, const wxString& text) {
    return new wxStaticText(parent, wxID_ANY, text);
}

wxButton* SelectButton(wxWindow* parent, const char* name) {
    auto* b = new wxButton(parent, wxWindow::NewControlId(), _("SELECT"), wxDefaultPosition,
                           wxDefaultSize, 0, wxDefaultValidator, name);
    // The width is at least 48 pixels and grows with a longer translation; -1 leaves the height to
    // the toolkit.
    b->SetMinSize(wxSize(std::max(48, b->GetBestSize().x), -1));
    return b;
}

// Pixels that are white in `mask` become transparent. Both images must have the same size for
// SetMaskFromImage to work, and the deep copy keeps the mask off the caller's picture.
wxBitmap Masked(const wxImage& picture, const wxImage& mask) {
    wxImage image = picture.Copy();
    image.SetMaskFromImage(mask, 255, 255, 255);
    return wxBitmap(image);
}

wxBitmap Masked(const KeyedPicture& k, double zoom) {
    const Size s = ZoomedSize(zoom, k.GetSize());
    // A small picture at a low zoom can shrink to nothing, and wxImage::Scale needs sizes above
    // zero. Callers test IsOk on the result before drawing or measuring it.
    if (s.width <= 0 || s.height <= 0)
        return wxBitmap();
    // Nearest neighbour keeps the mask exact.
    return Masked(k.picture.Scale(s.width, s.height, wxIMAGE_QUALITY_NORMAL),
                  k.mask.Scale(s.width, s.height, wxIMAGE_QUALITY_NORMAL));
}

// The sizer flags of a cell: a border on all sides, centred vertically in its row.
const int kRow = wxALL | wxALIGN_CENTER_VERTICAL;

// The _("Position") row every picture on the panel has: its centre's two spins.
void AddPositionRow(wxSizer* grid, wxWindow* tab, wxWindow* horizontal, wxWindow* vertical) {
    // Adds exactly five cells, so the caller must have filled its last row first, or these labels
    // start in the middle of it. In a five-column grid they make one full row.
    grid->Add(Label(tab, _("Position")), 0, kRow, 4);
    grid->Add(Label(tab, _("Horiz. Center")), 0, kRow, 4);
    grid->Add(horizontal, 0, kRow, 4);
    grid->Add(Label(tab, _("Vert. Center")), 0, kRow, 4);
    grid->Add(vertical, 0, kRow, 4);
}

} // namespace

PcMainSet::PcMainSet(wxWindow* parent, PcSettingRecord& pcRecord)
    : wxPanel(parent, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              "ID_PANEL2"),
      record(pcRecord) {
    auto* page = new wxBoxSizer(wxVERTICAL);
    BuildTop(page);

    // The preview has proportion 1 and the notebook 0, so extra height goes to the preview.
    preview = new wxPanel(this, wxWindow::NewControlId(), wxDefaultPosition, wxSize(800, 120),
                          wxBORDER_SUNKEN, "ID_MAINVIEWPANEL");
    preview->SetMinSize(wxSize(800, 120));
    preview->SetBackgroundStyle(wxBG_STYLE_PAINT);
    preview->Bind(wxEVT_PAINT, &PcMainSet::OnPreviewPaint, this);
    preview->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        // The zoom and the centring depend on the whole client area, so a new size needs a full
        // repaint and not just the strip that was uncovered.
        preview->Refresh();
    });
    page->Add(preview, 1, wxEXPAND | wxALL, 4);

    auto* tabs = new wxNotebook(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize, 0,
                                "ID_NOTEBOOK1");
    tabs->AddPage(BuildPowerTab(tabs), _("Power Switch"));
    tabs->AddPage(BuildVolumeTab(tabs), _("Volume"));
    tabs->AddPage(BuildMuteTab(tabs), _("Mute"));
    tabs->AddPage(BuildMeterTab(tabs), _("Level Meter"));
    tabs->AddPage(BuildSelectorTab(tabs), _("Input Selector"));
    page->Add(tabs, 0, wxEXPAND | wxALL, 4);
    SetSizer(page);

    // Comes last: it fills controls made by BuildTop and the tabs, and asks the preview to
    // repaint, so these must all exist by now.
    LoadFromRecord();
}

// Makes a spin limited to low..high, at least 52 by 22 pixels and larger where the theme needs it.
// It binds nothing: the caller connects the value to the record, or disables the control.
wxSpinCtrl* PcMainSet::Spin(wxWindow* parent, const char* name, int low, int high, int value) {
    auto* s = new wxSpinCtrl(parent, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition,
                             wxDefaultSize, wxSP_ARROW_KEYS, low, high, value, name);
    s->SetMinSize(wxSize(std::max(52, s->GetBestSize().x), std::max(22, s->GetBestSize().y)));
    return s;
}

// The fixed 240 pixel minimum keeps the picture boxes alike whatever path they hold; a sizer
// proportion can still widen them.
wxTextCtrl* PcMainSet::ImageBox(wxWindow* parent, const char* name) {
    auto* box = new wxTextCtrl(parent, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, name);
    box->SetMinSize(wxSize(240, -1));
    return box;
}

void PcMainSet::BuildTop(wxSizer* page) {
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, _("PC AMP FACE"));
    // The controls of a static box sizer are made children of its box, not of the page, as
    // wxWidgets advises.
    wxWindow* owner = box->GetStaticBox();
    mainImageBox =
        new wxTextCtrl(owner, wxWindow::NewControlId(), "image/pc/main.bmp", wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_MAINPANELNAME");
    mainImageBox->SetMinSize(wxSize(320, -1));
    wxButton* select = SelectButton(owner, "ID_PANELSEL");
    actualSizeBox =
        new wxTextCtrl(owner, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition,
                       wxDefaultSize, wxTE_CENTRE, wxDefaultValidator, "ID_ACTUALSIZE");
    // Room for at least 80 pixels of text, or for "0000 x 0000" if the font makes that wider, plus
    // the box's own borders.
    GrowToBest(actualSizeBox, wxSize(actualSizeBox
                                         ->GetSizeFromTextSize(std::max(
                                             80, actualSizeBox->GetTextExtent("0000 x 0000").x))
                                         .x,
                                     -1));
    // For display only: LoadMainPicture writes the size here, and RenderPreview writes the zoom
    // into the box below.
    actualSizeBox->Enable(false);
    zoomBox = new wxTextCtrl(owner, wxWindow::NewControlId(), "100%", wxDefaultPosition,
                             wxDefaultSize, wxTE_CENTRE, wxDefaultValidator, "ID_VIEWRATIO");
    GrowToBest(
        zoomBox,
        wxSize(zoomBox->GetSizeFromTextSize(std::max(48, zoomBox->GetTextExtent("200%").x)).x, -1));
    zoomBox->Enable(false);
    box->Add(Label(owner, _("Image")), 0, kRow, 4);
    box->Add(mainImageBox, 1, kRow, 4);
    box->Add(select, 0, kRow, 4);
    box->Add(Label(owner, _("  Actual Size")), 0, kRow, 4);
    box->Add(actualSizeBox, 0, kRow, 4);
    box->Add(Label(owner, _("ZOOM")), 0, kRow, 4);
    box->Add(zoomBox, 0, kRow, 4);
    page->Add(box, 0, wxEXPAND | wxALL, 4);

    // Runs at each edit, so a half-typed path is tried as well; until a path loads, the preview
    // shows no main picture.
    mainImageBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        TakePicturePath(mainImageBox, record.mainImagePath);
        LoadMainPicture();
    });
    select->Bind(wxEVT_BUTTON,
                 [this](wxCommandEvent&) { ChooseFile(record.mainImagePath, mainImageBox); });
}

wxWindow* PcMainSet::BuildPowerTab(wxNotebook* tabs) {
    auto* tab = new wxPanel(tabs, wxWindow::NewControlId());
    // Six columns: the first row has four controls and two spacers, and the position row, being
    // last, may leave its sixth cell empty.
    auto* grid = new wxFlexGridSizer(0, 6, 2, 4);
    powerSwitchBox =
        new wxCheckBox(tab, wxWindow::NewControlId(), _("POWER SWITCH"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_PWSENABLE");
    powerImageBox = ImageBox(tab, "ID_POWERSWITCHIMAGENAME");
    wxButton* select = SelectButton(tab, "ID_PWSIMAGESELECT");
    select->Enable(false); // the panel draws no switch picture of its own
    powerX = Spin(tab, "ID_PWSHORIZONTAL", 0, 2000, 0);
    powerY = Spin(tab, "ID_PWSVERTICAL", 0, 1600, 0);
    grid->Add(powerSwitchBox, 0, kRow, 4);
    grid->Add(Label(tab, _("Image")), 0, kRow, 4);
    grid->Add(powerImageBox, 0, kRow, 4);
    grid->Add(select, 0, kRow, 4);
    // These two fill the row up to six cells; without them the position row would begin beside the
    // SELECT button.
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    AddPositionRow(grid, tab, powerX, powerY);
    tab->SetSizer(grid);

    // The switch and its two coordinates repaint at once, since RenderPreview draws the marker
    // circle from them.
    powerSwitchBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        record.powerSwitchEnabled = e.IsChecked();
        preview->Refresh();
    });
    // Needs no repaint: the preview marks the switch with a circle and does not draw this picture.
    powerImageBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        TakePicturePath(powerImageBox, record.powerSwitchImagePath);
    });
    powerX->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        record.powerSwitchX = powerX->GetValue();
        preview->Refresh();
    });
    powerY->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        record.powerSwitchY = powerY->GetValue();
        preview->Refresh();
    });
    return tab;
}

// Builds the track's controls on the left and a trial slider on the right. The left side writes to
// the record, while the slider just moves the preview's knob.
wxWindow* PcMainSet::BuildVolumeTab(wxNotebook* tabs) {
    auto* tab = new wxPanel(tabs, wxWindow::NewControlId());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The switch, the style and the picture on one line over the grid of the
    // track's ends, so the picture's box does not widen a column of spins.
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(0, 7, 2, 4);
    volumeBox =
        new wxCheckBox(tab, wxWindow::NewControlId(), _("VOLUME CONTROL"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_VOLCONTENABLE");
    // The order matters: the record stores the index, 0 for ROUND and 1 for SLIDER, so a new style
    // belongs at the end.
    const wxString styles[] = {_("ROUND"), _("SLIDER")};
    volumeStyle = new wxChoice(tab, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize, 2,
                               styles, 0, wxDefaultValidator, "ID_VOLCONTTYPE");
    volumeImageBox = ImageBox(tab, "ID_VOLCONTIMAGENAME");
    wxButton* select = SelectButton(tab, "ID_VOLIMAGESELECT");
    // The high level runs from 0 to 32 and the low level from -120 to 0, so the low end can never
    // be set above the high end.
    highLevel = Spin(tab, "ID_VOLLEVELHIGH", 0, 32, 0);
    highX = Spin(tab, "ID_VOLHIGHHORIZONT", 0, 2000, 0);
    highY = Spin(tab, "ID_VOLHIGHVERTICAL", 0, 1600, 0);
    lowLevel = Spin(tab, "ID_VOLELVELLOW", -120, 0, -120);
    lowX = Spin(tab, "ID_VOLLOWHORIZONT", 0, 2000, 0);
    lowY = Spin(tab, "ID_VOLLOWVWERICAL", 0, 1600, 0);

    line->Add(volumeBox, 0, kRow, 4);
    line->Add(Label(tab, _("Volume Type")), 0, kRow, 4);
    line->Add(volumeStyle, 0, kRow, 4);
    line->Add(Label(tab, _("Image")), 0, kRow, 4);
    line->Add(volumeImageBox, 1, kRow, 4);
    line->Add(select, 0, kRow, 4);
    // N_ just marks the texts for translation; the _() in the loop looks them up when the labels
    // are made.
    const struct {
        const char* level;
        wxSpinCtrl *spin, *x, *y;
    } ends[] = {{N_("High Level "), highLevel, highX, highY},
                {N_("Low Level "), lowLevel, lowX, lowY}};
    bool first = true;
    for (const auto& end : ends) {
        // The word stands on the first row alone. The second row still gets an empty label, as
        // each row must fill seven cells to keep the columns aligned.
        grid->Add(Label(tab, first ? _("Position") : wxString()), 0, kRow, 4);
        grid->Add(Label(tab, _(end.level)), 0, kRow, 4);
        grid->Add(end.spin, 0, kRow, 4);
        grid->Add(Label(tab, _("Horiz. Center")), 0, kRow, 4);
        grid->Add(end.x, 0, kRow, 4);
        grid->Add(Label(tab, _("Vert. Center")), 0, kRow, 4);
        grid->Add(end.y, 0, kRow, 4);
        first = false;
    }
    left->Add(line, 0, wxEXPAND);
    left->Add(grid, 0);
    row->Add(left, 1, wxEXPAND);

    auto* check = new wxStaticBoxSizer(wxHORIZONTAL, tab, _("CHECK INDICATORS"));
    wxWindow* owner = check->GetStaticBox();
    auto* texts = new wxBoxSizer(wxVERTICAL);
    // Read-only: the slider's handler writes the trial volume here, and it is not stored.
    checkValue =
        new wxTextCtrl(owner, wxWindow::NewControlId(), "0", wxDefaultPosition, wxDefaultSize,
                       wxTE_READONLY | wxTE_RIGHT, wxDefaultValidator, "ID_VOLUMEVALUE");
    GrowToBest(
        checkValue,
        wxSize(checkValue->GetSizeFromTextSize(std::max(62, checkValue->GetTextExtent("-120").x)).x,
               -1));
    // The starting text stays until RenderPreview has a knob picture and replaces it with the
    // track's figures. The width is measured from a sample of that text, plus 20 pixels.
    messageBox = new wxTextCtrl(owner, wxWindow::NewControlId(), "msg", wxDefaultPosition,
                                wxDefaultSize, wxTE_READONLY, wxDefaultValidator, "ID_TEXTCTRL1");
    messageBox->SetMinSize(
        wxSize(messageBox->GetTextExtent("TOP:0000,0000 BTM:0000,0000 DST:000,000").x + 20, -1));
    texts->Add(Label(owner, _("    VOLUME")), 0, wxALL, 2);
    texts->Add(checkValue, 0, wxALL, 2);
    texts->Add(messageBox, 0, wxALL | wxEXPAND, 2);
    // wxSL_INVERSE puts the highest value at the top; a vertical slider otherwise has its minimum
    // there.
    checkSlider = new wxSlider(owner, wxWindow::NewControlId(), 0, -120, 10, wxDefaultPosition,
                               wxSize(-1, 100), wxSL_VERTICAL | wxSL_INVERSE, wxDefaultValidator,
                               "ID_VOLUMECHECK");
    check->Add(texts, 0, wxALL, 2);
    check->Add(checkSlider, 0, wxALL | wxEXPAND, 2);
    row->Add(check, 0, wxALL, 4);
    tab->SetSizer(row);

    volumeBox->Bind(wxEVT_CHECKBOX,
                    [this](wxCommandEvent& e) { record.volumeControlEnabled = e.IsChecked(); });
    volumeStyle->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        record.volumeStyle = volumeStyle->GetSelection();
    });
    // Typing changes the path in the record but loads nothing; the knob's picture is read when a
    // file is chosen or the page is filled again.
    volumeImageBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        TakePicturePath(volumeImageBox, record.volumeImagePath);
    });
    select->Bind(wxEVT_BUTTON,
                 [this](wxCommandEvent&) { ChooseFile(record.volumeImagePath, volumeImageBox); });
    // The track ends are written at once; the preview follows at its next paint.
    const struct {
        wxSpinCtrl* spin;
        int PcSettingRecord::*member;
    } fields[] = {{highLevel, &PcSettingRecord::volumeHighLevel},
                  {highX, &PcSettingRecord::volumeHighX},
                  {highY, &PcSettingRecord::volumeHighY},
                  {lowLevel, &PcSettingRecord::volumeLowLevel},
                  {lowX, &PcSettingRecord::volumeLowX},
                  {lowY, &PcSettingRecord::volumeLowY}};
    for (const auto& f : fields) {
        // Copied into locals so that the handler can capture them by value: `fields` is gone when
        // this method returns, long before a spin is used.
        wxSpinCtrl* spin = f.spin;
        int PcSettingRecord::*member = f.member;
        spin->Bind(wxEVT_SPINCTRL,
                   [this, spin, member](wxSpinEvent&) { record.*member = spin->GetValue(); });
    }
    checkSlider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) {
        checkValue->ChangeValue(wxString::Format("%d", checkSlider->GetValue()));
        // The slider counts whole units and checkVolume hundredths: at -35 the box shows "-35" and
        // PreviewKnobCentre is given -3500.
        checkVolume = checkSlider->GetValue() * 100;
        preview->Refresh();
    });
    return tab;
}

wxWindow* PcMainSet::BuildMuteTab(wxNotebook* tabs) {
    auto* tab = new wxPanel(tabs, wxWindow::NewControlId());
    // Five columns, which is also what AddPositionRow fills.
    auto* grid = new wxFlexGridSizer(0, 5, 2, 4);
    auto* enable =
        new wxCheckBox(tab, wxWindow::NewControlId(), _("MUTE CONTROL"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_MUTECONTENABLE");
    muteOnBox = ImageBox(tab, "ID_MUTEONIMAGENAME");
    muteOffBox = ImageBox(tab, "ID_MUTEOFFIMAGENAME");
    wxButton* onSelect = SelectButton(tab, "ID_MUTEONIMAGESELECT");
    wxButton* offSelect = SelectButton(tab, "ID_MUTEOFFIMAGESELECT");
    // Kept in locals, since these two spins are disabled below and nothing reads them later.
    wxSpinCtrl* x = Spin(tab, "ID_MUTEHORIZONTAL", 0, 2000, 0);
    wxSpinCtrl* y = Spin(tab, "ID_MUTEVERTICAL", 0, 1600, 0);
    // The front panel's mute button sits at a fixed point: nothing to keep.
    for (wxWindow* w :
         {static_cast<wxWindow*>(enable), static_cast<wxWindow*>(x), static_cast<wxWindow*>(y)})
        w->Enable(false);
    grid->Add(enable, 0, kRow, 4);
    grid->Add(Label(tab, _("ON Image")), 0, kRow, 4);
    grid->Add(muteOnBox, 0, kRow, 4);
    grid->Add(onSelect, 0, kRow, 4);
    // The first spacer completes the ON row's five cells; the second stands under the check box,
    // so the OFF row's label, path and button line up with those above.
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(Label(tab, _("OFF Image")), 0, kRow, 4);
    grid->Add(muteOffBox, 0, kRow, 4);
    grid->Add(offSelect, 0, kRow, 4);
    grid->AddSpacer(0);
    AddPositionRow(grid, tab, x, y);
    tab->SetSizer(grid);

    // As with the knob, an edited path goes to the record alone; ChooseFile and LoadFromRecord
    // load the picture.
    muteOnBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        TakePicturePath(muteOnBox, record.muteOnImagePath);
    });
    muteOffBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        TakePicturePath(muteOffBox, record.muteOffImagePath);
    });
    onSelect->Bind(wxEVT_BUTTON,
                   [this](wxCommandEvent&) { ChooseFile(record.muteOnImagePath, muteOnBox); });
    offSelect->Bind(wxEVT_BUTTON,
                    [this](wxCommandEvent&) { ChooseFile(record.muteOffImagePath, muteOffBox); });
    return tab;
}

// Neither handlers nor member pointers are set up here: the tab owns the controls, and they stay
// disabled.
wxWindow* PcMainSet::BuildMeterTab(wxNotebook* tabs) {
    auto* tab = new wxPanel(tabs, wxWindow::NewControlId());
    auto* grid = new wxFlexGridSizer(0, 3, 2, 4);
    const struct {
        const char* label;
        const char* name;
    } meters[] = {{N_("LEFT METER"), "ID_CHECKBOX4"}, {N_("RIGHT METER"), "ID_CHECKBOX5"}};
    for (const auto& m : meters) {
        auto* box = new wxCheckBox(tab, wxWindow::NewControlId(), _(m.label), wxDefaultPosition,
                                   wxDefaultSize, 0, wxDefaultValidator, m.name);
        auto* label = new wxTextCtrl(tab, wxID_ANY);
        // The meter windows are opened from the menu and keep their labels.
        box->Enable(false);
        label->Enable(false);
        grid->Add(box, 0, kRow, 4);
        grid->Add(Label(tab, _("Label")), 0, kRow, 4);
        grid->Add(label, 0, kRow, 4);
    }
    tab->SetSizer(grid);
    return tab;
}

wxWindow* PcMainSet::BuildSelectorTab(wxNotebook* tabs) {
    auto* tab = new wxPanel(tabs, wxWindow::NewControlId());
    auto* grid = new wxFlexGridSizer(0, 5, 2, 4);
    auto* enable =
        new wxCheckBox(tab, wxWindow::NewControlId(), _("INPUT SELECTOR"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_CHECKBOX6");
    // The selector window draws its own knob: these pictures are not used.
    std::vector<wxWindow*> unused{enable};
    grid->Add(enable, 0, kRow, 4);
    const struct {
        const char* input;
        const char* text;
        const char* button;
    } inputs[] = {{"USB", "ID_TEXTCTRL5", "ID_BUTTON5"}, {"S/PDIF", "ID_TEXTCTRL6", "ID_BUTTON6"}};
    bool first = true;
    for (const auto& in : inputs) {
        // The check box takes the first cell of the first row, so a later row needs a spacer
        // there: one cell plus the four below make five.
        if (!first)
            grid->AddSpacer(0);
        wxTextCtrl* box = ImageBox(tab, in.text);
        wxButton* select = SelectButton(tab, in.button);
        grid->Add(Label(tab, in.input), 0, kRow, 4);
        grid->Add(Label(tab, _("Image")), 0, kRow, 4);
        grid->Add(box, 0, kRow, 4);
        grid->Add(select, 0, kRow, 4);
        unused.push_back(box);
        unused.push_back(select);
        first = false;
    }
    wxSpinCtrl* x = Spin(tab, "ID_SPINCTRL11", 0, 2000, 0);
    wxSpinCtrl* y = Spin(tab, "ID_SPINCTRL12", 0, 1500, 0);
    AddPositionRow(grid, tab, x, y);
    unused.push_back(x);
    unused.push_back(y);
    for (wxWindow* w : unused)
        w->Enable(false);
    tab->SetSizer(grid);
    return tab;
}

// Copies the record into the controls. Setting a check box, a spin or a choice from code sends
// none of the events bound above, so the pictures are loaded explicitly at the end. Call it again
// whenever the record was changed from elsewhere, or the page goes on showing the old values.
void PcMainSet::LoadFromRecord() {
    ShowPicturePath(mainImageBox, record.mainImagePath);
    powerSwitchBox->SetValue(record.powerSwitchEnabled);
    ShowPicturePath(powerImageBox, record.powerSwitchImagePath);
    powerX->SetValue(record.powerSwitchX);
    powerY->SetValue(record.powerSwitchY);
    volumeBox->SetValue(record.volumeControlEnabled);
    volumeStyle->SetSelection(record.volumeStyle);
    ShowPicturePath(volumeImageBox, record.volumeImagePath);
    highLevel->SetValue(record.volumeHighLevel);
    highX->SetValue(record.volumeHighX);
    highY->SetValue(record.volumeHighY);
    lowLevel->SetValue(record.volumeLowLevel);
    lowX->SetValue(record.volumeLowX);
    lowY->SetValue(record.volumeLowY);
    ShowPicturePath(muteOnBox, record.muteOnImagePath);
    ShowPicturePath(muteOffBox, record.muteOffImagePath);
    LoadMainPicture();
    LoadSmallPictures();
}

void PcMainSet::LoadMainPicture() {
    KeyedPicture loaded = MakeKeyed(LoadPanelPicture(record.mainImagePath));
    // If loading fails, the size box keeps the last good figures, but the empty result still
    // replaces the picture, so the preview stops drawing the old one.
    if (loaded.IsOk()) {
        const Size s = loaded.GetSize();
        actualSizeBox->ChangeValue(wxString::Format("%d x %d", s.width, s.height));
    }
    mainPicture = std::move(loaded);
    // Marks zoomedMain as stale. A new picture of the same size gives the same zoom, and
    // RenderPreview, which compares just the zoom, would otherwise go on drawing the old bitmap.
    zoomedFor = 0;
    preview->Refresh();
}

// Reads all three again whichever path changed. No scaled copies are kept of these, so there is no
// cache to reset as there is for the main picture.
void PcMainSet::LoadSmallPictures() {
    knobPicture = MakeKeyed(LoadPanelPicture(record.volumeImagePath));
    muteOnPicture = MakeKeyed(LoadPanelPicture(record.muteOnImagePath));
    muteOffPicture = MakeKeyed(LoadPanelPicture(record.muteOffImagePath));
    preview->Refresh();
}

// `path` refers to a field of the record, so the choice is stored by assigning to it. Cancelling
// leaves the record, the box and the pictures as they were.
void PcMainSet::ChooseFile(std::string& path, wxTextCtrl* box) {
    wxFileDialog dialog(this, _("Select file"), wxEmptyString, Wide(NativeSeparators(path)), "*.*",
                        wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty())
        return;
    path = dialog.GetPath().utf8_string();
    // ChangeValue sends no wxEVT_TEXT, so the box's handler does not run and the pictures must be
    // loaded here. For the main picture this also avoids loading it twice.
    box->ChangeValue(dialog.GetPath());
    if (box == mainImageBox)
        LoadMainPicture();
    else
        LoadSmallPictures();
}

// Draws from back to front, so a later item covers an earlier one. It takes any device context,
// but always measures the preview panel and updates the zoom and message boxes as it goes.
void PcMainSet::RenderPreview(wxDC& dc) {
    const wxSize area = preview->GetClientSize();
    dc.SetBackground(wxBrush(preview->GetBackgroundColour()));
    dc.Clear();
    const Size picture = mainPicture.GetSize();
    // Worked out at each paint, so a resize or a new picture needs no more than a Refresh.
    zoom = PreviewZoom({area.x, area.y}, picture);
    zoomBox->ChangeValue(ZoomText(zoom));
    const Size zoomed = ZoomedSize(zoom, picture);
    const Point offset = PreviewOffset({area.x, area.y}, zoomed);
    if (mainPicture.IsOk()) {
        // Scaling the main picture is the costly step, so its bitmap is kept until the zoom
        // changes. Comparing doubles exactly works here: an unchanged zoom comes out of the same
        // calculation with the same value.
        if (zoomedFor != zoom) {
            zoomedMain = Masked(mainPicture, zoom);
            zoomedFor = zoom;
        }
        if (zoomedMain.IsOk())
            dc.DrawBitmap(zoomedMain, offset.x, offset.y, true);
    }
    if (record.powerSwitchEnabled) {
        // The offset is where the centred picture begins in the panel; the marker needs it along
        // with the zoom to land on the right spot of the picture.
        const MarkerCircle m =
            PowerSwitchMarker(zoom, offset, record.powerSwitchX, record.powerSwitchY);
        dc.SetPen(wxPen(*wxWHITE, 2, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawCircle(m.centre.x, m.centre.y, m.radius);
    }
    if (knobPicture.IsOk()) {
        // Drawn even with no main picture loaded, as the knob's own picture is the sole condition.
        // The track ends depend on the main picture's unscaled height.
        const PreviewTrack track = PreviewTrackEnds(zoom, picture.height, record);
        messageBox->ChangeValue(PreviewTrackText(track, offset));
        // This is the knob's centre, so half the scaled bitmap is taken off below to get its
        // corner: a knob 31 pixels wide starts 15 to the left.
        const Point c = PreviewKnobCentre(track, offset, checkVolume, record);
        const wxBitmap knob = Masked(knobPicture, zoom);
        if (knob.IsOk())
            dc.DrawBitmap(knob, c.x - knob.GetWidth() / 2, c.y - knob.GetHeight() / 2, true);
    }
    if (muteOnPicture.IsOk() && muteOffPicture.IsOk()) {
        // Where the front panel puts its mute button, at the preview's zoom.
        const wxBitmap button = Masked(muteOffPicture, zoom);
        // Worked out from the unscaled size, so the point is in the picture's own pixels and is
        // scaled when drawn. At zoom 0.5 with offset 20, an x of 301 gives 150 after truncation
        // and lands at 170.
        const Point at = MuteButtonTopLeft(FaceLayout(), muteOffPicture.GetSize());
        if (button.IsOk())
            dc.DrawBitmap(button, offset.x + static_cast<int>(zoom * at.x),
                          offset.y + static_cast<int>(zoom * at.y), true);
    }
}

void PcMainSet::OnPreviewPaint(wxPaintEvent&) {
    // wxAutoBufferedPaintDC needs the wxBG_STYLE_PAINT set in the constructor. It shows the
    // finished drawing in one go, so the Clear in RenderPreview does not flicker.
    wxAutoBufferedPaintDC dc(preview);
    RenderPreview(dc);
}

} // namespace varnel
