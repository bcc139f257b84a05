// The credit roll drawn in the main window's credit panel: a fixed header
// above a separator and a roll of headings and names that the main window's
// timer scrolls upwards one pixel per step.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

class wxDC;
class wxFont;
class wxWindow;

namespace varnel {

class Credit {
public:
    Credit();
    ~Credit();
    Credit(const Credit&) = delete;
    Credit& operator=(const Credit&) = delete;

    // Scroll position in pixels, set by the main window's timer.
    void SetPosition(int positionPx) { position = positionPx; }
    int Position() const { return position; }
    // Position after which the main window restarts the roll; known once drawn.
    int WrapLimit() const { return wrapLimit; }
    int LineCount() const { return lineCount; }
    bool IsPrepared() const { return prepared; }

    // Draws the roll once, centred for `window` (the credit panel) in its font.
    void Prepare(wxWindow* window);
    // One frame of the roll at the position, W x H being the main window's
    // client size.
    void Draw(wxDC& target, int width, int height);

    static const wxColour& Background();

private:
    void DrawRollLines(int width, int lineHeight, const wxFont& normal, const wxFont& bold);
    void DrawHeader(wxDC& dc, int width, int lineHeight, const wxFont& base);

    int position = 0;
    int wrapLimit = 999;
    const int lineCount;
    bool prepared = false;
    wxBitmap rollBitmap;
    wxMemoryDC rollDC;
};

} // namespace varnel
