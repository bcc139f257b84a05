// A window that shows a picture drawn by the core (a DisplayBuffer) at one dot
// per screen pixel: the display checker, the startup preview and the small
// preview boxes of the setting pages.
//
// Its owner gives it a composer that draws a frame into the core's pixel
// buffer; Redraw draws one and copies it into the view's bitmap once, and
// every repaint (an expose, a tab change) paints that bitmap.
#pragma once

#include "ampconf/display_renderer.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

#include <functional>

namespace varnel {

class DisplayView : public wxWindow {
public:
    // Draws one frame into the buffer, which keeps its size between calls.
    using Composer = std::function<void(DisplayBuffer&)>;

    // The client area is exactly width x height; a border comes on top.
    DisplayView(wxWindow* parent, int width, int height, long style = wxBORDER_NONE,
                const wxString& name = wxPanelNameStr);

    // Sets the composer and draws its first frame.
    void SetComposer(Composer composer);
    // A fresh frame from the composer, shown at the next paint.
    void Redraw();

    int DotWidth() const { return width_; }
    int DotHeight() const { return height_; }
    // Frames drawn since the view was made: how a test sees that an edit
    // redrew the view, or did not.
    unsigned long FramesDrawn() const { return framesDrawn_; }
    // The frame as last put on the screen.
    const wxBitmap& Frame() const { return bitmap_; }
    // The frame as the core drew it, for comparisons with the rendering.
    const DisplayBuffer& Buffer() const { return buffer_; }

private:
    void OnPaint(wxPaintEvent& event);
    void CopyToBitmap();

    int width_;
    int height_;
    Composer composer_;
    unsigned long framesDrawn_ = 0;
    DisplayBuffer buffer_;
    wxImage image_;
    wxBitmap bitmap_;
};

} // namespace varnel
