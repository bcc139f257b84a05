/*
 * Tells where a window is, how large it is and what monitor it stands on, and names the program to
 * the desktop. Under GTK, position and size come from the GDK window when there is one, otherwise
 * from wxWidgets' own figures. The monitor queries first pick a display, by window or by point,
 * and then convert its full or work area.
 */
#include "common/ui/desktop_window.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace varnel {

namespace {

ScreenArea AreaOf(const wxRect& r) {
    return {{r.x, r.y}, {r.width, r.height}};
}

wxDisplay DisplayOf(const wxWindow& window) {
    // wxNOT_FOUND is negative and would become a huge index as unsigned, so display 0 stands in
    // for it.
    const int index = wxDisplay::GetFromWindow(&window);
    return wxDisplay(static_cast<unsigned>(index == wxNOT_FOUND ? 0 : index));
}

} // namespace

Point RealPosition(const wxTopLevelWindow& window) {
#ifdef __WXGTK__
    GtkWidget* widget = window.GetHandle();
    // A widget has no GDK window until it is realized, so a window not yet shown can end up at the
    // toolkit's position below.
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (gdk) {
        // The frame's corner, as the toolkit counts a top-level window's
        // position (the window manager may draw a border round it).
        int x = 0, y = 0;
        gdk_window_get_root_origin(gdk, &x, &y);
        return {x, y};
    }
#endif
    const wxPoint p = window.GetScreenPosition();
    return {p.x, p.y};
}

// A point outside every monitor falls back to display 0, as DisplayOf does for a window.
wxDisplay DisplayAt(Point p) {
    const int index = wxDisplay::GetFromPoint(wxPoint(p.x, p.y));
    return wxDisplay(static_cast<unsigned>(index == wxNOT_FOUND ? 0 : index));
}

ScreenArea WorkAreaAt(Point screen) {
    return AreaOf(DisplayAt(screen).GetClientArea());
}

ScreenArea MonitorAt(Point screen) {
    return AreaOf(DisplayAt(screen).GetGeometry());
}

Size RealClientSize(const wxTopLevelWindow& window) {
#ifdef __WXGTK__
    GtkWidget* widget = window.GetHandle();
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (gdk)
        return {gdk_window_get_width(gdk), gdk_window_get_height(gdk)};
#endif
    const wxSize s = window.GetClientSize();
    return {s.x, s.y};
}

ScreenArea WorkAreaOf(const wxWindow& window) {
    return AreaOf(DisplayOf(window).GetClientArea());
}

ScreenArea MonitorOf(const wxWindow& window) {
    return AreaOf(DisplayOf(window).GetGeometry());
}

void NameProgramForDesktop() {
#ifdef __WXGTK__
    // WM_CLASS is "varnel", "Varnel": the desktop entry's StartupWMClass,
    // whatever name the program was started by.
    g_set_prgname("varnel");
    // GDK takes the second part of WM_CLASS from here and the first from the program name.
    gdk_set_program_class("Varnel");
#endif
}

} // namespace varnel
