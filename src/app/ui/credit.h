// The credit roll drawn in the main window's credit panel: a fixed header
// above a separator and a roll of role headings and names that the main
// window's timer scrolls upwards one pixel per step.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

class wxDC;
class wxWindow;

namespace varnel {

class Credit {
public:
    Credit();
    ~Credit();
    Credit(const Credit&) = delete;
    Credit& operator=(const Credit&) = delete;

    // Scroll position in pixels, set by the main window's timer.
    int position = 0;
    // Position after which the main window restarts the roll; known once drawn.
    int wrapLimit = 999;
    const int lineCount;
    bool prepared = false;
    bool IsPrepared() const { return prepared; }

    // Draws the roll once, centred for `window` (the credit panel) in its font.
    void Prepare(wxWindow* window);
    // One frame of the roll at `position`, W x H being the main window's client size.
    void Draw(wxDC& target, int width, int height);

    static const wxColour& Background();

private:
    wxBitmap rollBitmap;
    wxMemoryDC rollDC;
};

} // namespace varnel
