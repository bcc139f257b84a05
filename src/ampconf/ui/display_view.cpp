/*
 * Carries a frame from the composer to the screen: Redraw lets the composer fill buffer_,
 * CopyToBitmap writes its dots through image_ into bitmap_, and OnPaint draws that bitmap without
 * running the composer.
 */
#include "ampconf/ui/display_view.h"

#include <wx/dcclient.h>

#include <utility>

namespace varnel {

DisplayView::DisplayView(wxWindow* parent, int width, int height, long style, const wxString& name)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, name), width_(width),
      height_(height), buffer_(width, height), image_(width, height, false) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxBLACK);
    const wxSize outer = ClientToWindowSize(wxSize(width, height));
    SetInitialSize(outer);
    SetMaxSize(outer);
    // No composer is set yet, so this gives OnPaint a bitmap of the initial buffer to draw.
    CopyToBitmap();
    Bind(wxEVT_PAINT, &DisplayView::OnPaint, this);
}

void DisplayView::CopyToBitmap() {
    unsigned char* rgb = image_.GetData();
    for (const Colour& c : buffer_.Dots()) {
        *rgb++ = c.Red();
        *rgb++ = c.Green();
        *rgb++ = c.Blue();
    }
    bitmap_ = wxBitmap(image_);
}

void DisplayView::SetComposer(Composer composer) {
    composer_ = std::move(composer);
    Redraw();
}

void DisplayView::Redraw() {
    // Without a composer the old bitmap is painted again and framesDrawn_ does not move.
    if (composer_) {
        composer_(buffer_);
        CopyToBitmap();
        ++framesDrawn_;
    }
    Refresh(false);
}

void DisplayView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.DrawBitmap(bitmap_, 0, 0);
}

} // namespace varnel
