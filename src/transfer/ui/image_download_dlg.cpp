/*
 * Builds a modal-style dialog that turns a chosen picture file into a scaled preview. Two images
 * carry the state: `original`, replaced only by a successful load, and `preview`, derived from it.
 * Browsing goes through LoadPicture, and a change of a target side through OnTargetChanged; both
 * end in ScaleAndShow, which remakes `preview` and asks for a repaint. The paint handler only
 * draws what is already there. Until a first picture is loaded, both images are invalid, and the
 * handlers test for that before using them.
 */
#include "transfer/ui/image_download_dlg.h"
#include "common/ui/dialog_focus.h"

#include "ampconf/picture_decoder.h"
#include "common/ui/control_size.h"
#include "common/utf8_text.h"
#include "transfer/jacket_size.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// Marked for the catalogue here and looked up where the file dialog is made. Descriptions and
// patterns alternate between the bars, so a translation must keep every bar and pattern in place.
constexpr const char* kPictureFilter =
    N_("Picture files (*.bmp;*.gif;*.jpg)|*.bmp;*.gif;*.jpg|BIT MAP (*.bmp)|*.bmp|GIF (*.gif)|"
       "*.gif|JPEG (*.jpg)|*.jpg|All files (*.*)|*.*");

constexpr const char* kNoDownloadFrame =
    N_("The amplifier has no frame that carries a jacket picture yet, so the picture cannot be "
       "downloaded.");

// Copies the dots into the image's own buffer, three bytes each, so a 2 x 1 picture fills 6 bytes.
// The loop runs over the dots, not the buffer: `dots` must hold keptWidth * keptHeight entries,
// row by row from the top left, or the writes leave the buffer.
wxImage ToImage(const DecodedPicture& picture) {
    wxImage image(picture.keptWidth, picture.keptHeight);
    unsigned char* rgb = image.GetData();
    for (const Colour& c : picture.dots) {
        *rgb++ = c.Red();
        *rgb++ = c.Green();
        *rgb++ = c.Blue();
    }
    return image;
}

} // namespace

ImageDownloadDlg::ImageDownloadDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Jacket Download"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    SetName("ImageDownloadDlg");
    Build();
}

void ImageDownloadDlg::Build() {
    auto* heading = new wxStaticText(this, wxID_ANY, _("JACKET"), wxDefaultPosition, wxDefaultSize,
                                     0, "ID_STATICTEXT1");
    heading->SetFont(heading->GetFont().Bold());

    // The display's full size, black as its unlit dots.
    pictureArea =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(kJacketMaxWidth, kJacketMaxHeight),
                    wxBORDER_SUNKEN, "ID_ORIGINALIMAGE");
    // wxAutoBufferedPaintDC needs this style: the paint handler then draws the whole background
    // itself, and nothing is erased beforehand.
    pictureArea->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The size given to the constructor includes the sunken border; this one keeps the full dots
    // free inside it, so a picture of the largest size is not clipped.
    pictureArea->SetMinClientSize(wxSize(kJacketMaxWidth, kJacketMaxHeight));
    pictureArea->Bind(wxEVT_PAINT, &ImageDownloadDlg::OnPaintPicture, this);

    auto* browse = new wxButton(this, wxID_ANY, _("Browse"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "ID_BROWSE");
    browse->Bind(wxEVT_BUTTON, &ImageDownloadDlg::OnBrowse, this);
    keepRatio = new wxCheckBox(this, wxID_ANY, _("KEEP RATIO"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "ID_KEEPRATIO");
    auto* label = new wxCheckBox(this, wxID_ANY, _("Label"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "ID_CHECKBOX2");
    label->Disable();
    label->SetToolTip(_("Nothing to put a label on yet: the picture cannot be downloaded."));
    auto* download = new wxButton(this, wxID_ANY, _("DOWNLOAD"), wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "ID_DOWNLOAD");
    download->Disable();
    download->SetToolTip(_(kNoDownloadFrame));
    auto* end = new wxButton(this, wxID_CANCEL, _("END"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "ID_END");
    SetEscapeId(wxID_CANCEL);
    TakeKeyboardWhenShown(this);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(browse, 0, wxEXPAND | wxBOTTOM, 6);
    buttons->Add(keepRatio, 0, wxBOTTOM, 6);
    buttons->Add(label, 0, wxBOTTOM, 6);
    buttons->AddStretchSpacer();
    buttons->Add(download, 0, wxEXPAND | wxBOTTOM, 6);
    buttons->Add(end, 0, wxEXPAND);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(pictureArea, 0, wxRIGHT, 12);
    top->Add(buttons, 1, wxEXPAND);

    // Wide enough for "160" and a little room, whatever the theme's padding.
    const int digits = GetTextExtent("00000").x;
    auto sizeField = [&](const char* name) {
        auto* field = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                     wxTE_READONLY, wxDefaultValidator, name);
        GrowToBest(field, wxSize(digits + 24, -1));
        return field;
    };
    originalWidth = sizeField("ID_ORIGWIDTH");
    originalHeight = sizeField("ID_ORIGHEIGHT");
    // Both sides start at kJacketDefaultSide, so a first picture is scaled to a square until a
    // side is changed. `high` is also the limit that OnTargetChanged reads back through GetMax.
    auto spin = [&](const char* name, int high, bool width) {
        auto* s = new wxSpinCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, kJacketMinSide, high, kJacketDefaultSide, name);
        // `width` is captured by value because the handler outlives this call of the lambda.
        s->Bind(wxEVT_SPINCTRL, [this, width](wxSpinEvent&) { OnTargetChanged(width); });
        return s;
    };
    targetWidth = spin("ID_TARGETWIDTH", kJacketMaxWidth, true);
    targetHeight = spin("ID_TARGETHEIGHT", kJacketMaxHeight, false);

    auto* sizes = new wxFlexGridSizer(4, 6, 6);
    sizes->Add(new wxStaticText(this, wxID_ANY, _("Original Size")), 0, wxALIGN_CENTER_VERTICAL);
    sizes->Add(originalWidth);
    sizes->Add(new wxStaticText(this, wxID_ANY, "x"), 0, wxALIGN_CENTER_VERTICAL);
    sizes->Add(originalHeight);
    sizes->Add(new wxStaticText(this, wxID_ANY, _("Target Size:")), 0, wxALIGN_CENTER_VERTICAL);
    sizes->Add(targetWidth);
    sizes->Add(new wxStaticText(this, wxID_ANY, "x"), 0, wxALIGN_CENTER_VERTICAL);
    sizes->Add(targetHeight);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(heading, 0, wxBOTTOM, 8);
    column->Add(top, 0, wxEXPAND | wxBOTTOM, 12);
    column->Add(sizes);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, 12);
    // Comes last, since the fit measures the controls already in the sizers and makes the result
    // the dialog's minimum size.
    SetSizerAndFit(outer);
}

void ImageDownloadDlg::OnBrowse(wxCommandEvent&) {
    wxFileDialog chooser(this, _("Select file"), "", "", _(kPictureFilter),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const Result loaded = LoadPicture(ToUtf8(chooser.GetPath()));
    if (!loaded)
        wxMessageBox(FromUtf8(loaded.Shown()), _("Jacket Download"), wxOK | wxICON_ERROR, this);
}

// A failed read returns before anything is changed, so the earlier picture, its sizes and its
// preview stay. A successful one leaves the target sides as they are, even with KEEP RATIO ticked:
// the proportions are applied at the next change of a side.
Result ImageDownloadDlg::LoadPicture(const std::string& path) {
    const PictureRead read = ReadPictureFile(path, PictureView::Whole());
    if (!read.Ok())
        return Result::Failure(ToUtf8(wxString::Format(_("Cannot read the picture \"%s\": %s"),
                                                       FromUtf8(path), _(read.problem))));
    original = ToImage(read.picture);
    originalWidth->SetValue(wxString::Format("%d", original.GetWidth()));
    originalHeight->SetValue(wxString::Format("%d", original.GetHeight()));
    ScaleAndShow();
    return Result::Success();
}

// A target side changed: with KEEP RATIO the other side follows the picture's
// proportions. Before a picture is loaded nothing happens.
void ImageDownloadDlg::OnTargetChanged(bool widthChanged) {
    if (!original.IsOk())
        return;
    if (keepRatio->IsChecked()) {
        wxSpinCtrl* changed = widthChanged ? targetWidth : targetHeight;
        wxSpinCtrl* other = widthChanged ? targetHeight : targetWidth;
        const int changedOriginal = widthChanged ? original.GetWidth() : original.GetHeight();
        const int otherOriginal = widthChanged ? original.GetHeight() : original.GetWidth();
        // For a 320 x 240 picture whose target width was set to 160, the call gets 160, 320, 240
        // and the height's maximum. When no side comes back, the other field keeps its value.
        if (const auto side =
                RatioSide(changed->GetValue(), changedOriginal, otherOriginal, other->GetMax()))
            other->SetValue(*side);
    }
    // SetValue on a spin control sends no wxEVT_SPINCTRL, so the other side's change does not come
    // back here, and one scaling covers both.
    ScaleAndShow();
}

// Scales from `original` each time, never from the last preview, so going down to a small size and
// up again loses no detail.
void ImageDownloadDlg::ScaleAndShow() {
    if (!original.IsOk())
        return;
    // Dot for dot, as the display has no smoothing.
    preview =
        original.Scale(targetWidth->GetValue(), targetHeight->GetValue(), wxIMAGE_QUALITY_NEAREST);
    // Only marks the area for repainting; the drawing happens when the paint event arrives.
    pictureArea->Refresh();
}

void ImageDownloadDlg::OnPaintPicture(wxPaintEvent&) {
    // Made before the test for a preview, as a paint event must be answered with a paint DC even
    // when there is no picture to draw.
    wxAutoBufferedPaintDC dc(pictureArea);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (!preview.IsOk())
        return;
    // Centres the preview and leaves the cleared black around it: 100 x 64 in a client area of 160
    // x 128 is drawn at 30, 32.
    const wxSize room = pictureArea->GetClientSize();
    dc.DrawBitmap(wxBitmap(preview), (room.x - preview.GetWidth()) / 2,
                  (room.y - preview.GetHeight()) / 2);
}

} // namespace varnel
