/*
 * Reads pixels from the X server's root window into a wxImage, for tests that compare or save what
 * is really on screen. The whole-screen and window readers each work out a rectangle and pass it
 * to ScreenArea, which does the capture. Waiting compares one capture with the next; saving waits
 * first, then captures again and writes a PNG. Without a display a capture is black or empty, and
 * without a screenshot folder saving returns before it waits.
 */
#include "screen_shots.h"

#include "gui_test.h"
#include "x_facts.h"

#include <gtest/gtest.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace varnel::test {

namespace {

// Shifts the mask down to bit 0, then scales the field to 0..255, so channels need not be 8 bits
// wide. Mask 0xF800 shifts by 11 and leaves 31, so a full field gives 31 * 255 / 31 = 255. A zero
// mask gives 0.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
}

bool SameDots(const wxImage& a, const wxImage& b) {
    // The size test must come first: std::equal reads as many bytes from `b` as `a` holds, three
    // per dot.
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

} // namespace

wxImage ScreenArea(const wxRect& area) {
    wxImage image(area.width, area.height); // black
    Display* display = XServer();
    if (!display)
        return image;
    XSync(display, False);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    XGetWindowAttributes(display, root, &screen);
    // XGetImage fails when the rectangle leaves the root window, so only the part on screen is
    // requested.
    const wxRect on = wxRect(area).Intersect(wxRect(0, 0, screen.width, screen.height));
    XImage* shot = on.IsEmpty()
                       ? nullptr
                       : XGetImage(display, root, on.x, on.y, static_cast<unsigned>(on.width),
                                   static_cast<unsigned>(on.height), AllPlanes, ZPixmap);
    if (shot) {
        for (int y = 0; y < on.height; ++y)
            for (int x = 0; x < on.width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                // An area starting at x = -10 is clipped to on.x = 0, so the first captured column
                // lands in image column 10.
                image.SetRGB(on.x - area.x + x, on.y - area.y + y, Channel(p, shot->red_mask),
                             Channel(p, shot->green_mask), Channel(p, shot->blue_mask));
            }
        XDestroyImage(shot);
    }
    return image;
}

wxImage WholeScreen() {
    Display* display = XServer();
    if (!display)
        return wxImage();
    XWindowAttributes screen;
    XGetWindowAttributes(display, DefaultRootWindow(display), &screen);
    return ScreenArea(wxRect(0, 0, screen.width, screen.height));
}

wxImage ScreenPixels(wxWindow* window, int width, int height) {
    window->Update();
    return ScreenArea(wxRect(window->ClientToScreen(wxPoint(0, 0)), wxSize(width, height)));
}

bool WaitScreenStill(const wxRect& area) {
    wxImage last = ScreenArea(area);
    int still = 0;
    return WaitFor(
        [&] {
            PumpEvents(30);
            const wxImage now = ScreenArea(area);
            // Three equal captures in a row count as still; one that differs starts the count
            // again.
            still = SameDots(now, last) ? still + 1 : 0;
            last = now;
            return still >= 3;
        },
        3000);
}

std::string ScreenshotDir() {
    const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR");
    return dir ? dir : "";
}

void SaveScreenArea(const wxRect& area, const std::string& name) {
    const std::string dir = ScreenshotDir();
    if (dir.empty())
        return;
    WaitScreenStill(area); // a preview that animates never does; saved as it is then
    EXPECT_TRUE(ScreenArea(area).SaveFile(wxString::FromUTF8(dir + "/" + name), wxBITMAP_TYPE_PNG))
        << name;
}

void SaveShot(wxWindow* window, const std::string& name) {
    if (ScreenshotDir().empty())
        return;
    // Where the window manager puts it, before its place is read.
    WaitStill(wxGetTopLevelParent(window));
    window->Update();
    SaveScreenArea(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()), name);
}

} // namespace varnel::test
