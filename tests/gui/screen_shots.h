// What the X server shows, read from the screen itself (the toolkit's own
// screen copy may lag behind what GTK has drawn), and the screenshots the
// window tests write when VARNEL_SCREENSHOT_DIR names a folder.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>

class wxWindow;

namespace varnel::test {

// The dots of `area` (screen coordinates), as the X server has them; dots
// off the screen are black.
wxImage ScreenArea(const wxRect& area);
// The whole screen.
wxImage WholeScreen();
// A window's client area, width x height from its top left, once the window
// has painted what it had pending.
wxImage ScreenPixels(wxWindow* window, int width, int height);
// Waits until what `area` shows stands still: a theme animates a control for
// a moment after it shows, and a control paints after its window.
bool WaitScreenStill(const wxRect& area);

// The folder named by VARNEL_SCREENSHOT_DIR; empty when there is none.
std::string ScreenshotDir();
// With a folder named, saves `area` of the screen there as the PNG `name`
// once it stands still (or after a few seconds, for a preview that moves);
// without one, does nothing.
void SaveScreenArea(const wxRect& area, const std::string& name);
// The same for a window's client area.
void SaveShot(wxWindow* window, const std::string& name);

} // namespace varnel::test
