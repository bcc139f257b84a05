/*
 * Reads a window's client area back from the X root window over its own display connection, so
 * whatever covers the window is captured too.
 */
#include "amp_setting_test_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace varnel::test {

wxImage ScreenPixels(wxWindow* window, int width, int height) {
    // Pending repaints must run first, or the grab could show stale pixels.
    window->Update();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    wxImage image(width, height);
    Display* display = XOpenDisplay(nullptr);
    // Without a display, or if the grab fails, the caller gets an all-black image.
    if (!display)
        return image;
    XSync(display, False);
    XImage* shot =
        XGetImage(display, DefaultRootWindow(display), origin.x, origin.y,
                  static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (shot) {
        auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            // The test for zero ends the loop for an empty mask.
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            // Scales to 0..255: mask 0xF800 gives shift 11 and mask 31, so a field of 16 becomes
            // 16 * 255 / 31 = 131.
            return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                image.SetRGB(x, y, channel(p, shot->red_mask), channel(p, shot->green_mask),
                             channel(p, shot->blue_mask));
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

} // namespace varnel::test
