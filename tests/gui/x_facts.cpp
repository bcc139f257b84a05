/*
 * Lets GUI tests check window state as the X server holds it rather than as wxWidgets reports it.
 * A wxWindow is first turned into its X id, and geometry, stacking, focus and title are then read
 * over one shared connection, separate from the toolkit's. Where a window manager runs, stacking
 * and activity come from the properties it keeps on the root window; otherwise they come from the
 * window tree and the input focus. The rest acts on the server: a synthetic Alt-drag, and a plain
 * Xlib window on a connection of its own that competes for focus and counts keys.
 */
#include "x_facts.h"

#include "gui_test.h"

#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace varnel::test {

namespace {

// Reads at most 1024 four-byte units (4096 bytes) of an 8-bit property. A missing property,
// another type or another format all give an empty string.
std::string TextOf(Display* d, XId window, const char* name, Atom kind) {
    // With True the atom is looked up, not created: a name nobody has interned cannot be a
    // property on any window.
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None)
        return {};
    Atom type;
    int format;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(d, window, atom, 0, 1024, False, kind, &type, &format, &items, &left,
                           &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), items);
    if (data)
        XFree(data);
    return text;
}

} // namespace

// Opened on first use and kept for the whole process. Requests made here are not ordered with
// those on GTK's connection, so a change made through wx may show only after some polling.
Display* XServer() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

std::vector<unsigned long> XLongs(XId window, const char* name, unsigned long kind, long most) {
    Display* d = XServer();
    std::vector<unsigned long> values;
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None)
        return values;
    Atom type;
    int format;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, atom, 0, most, False, kind, &type, &format, &items, &left,
                           &data) == Success &&
        data && format == 32) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits; reading them as
        // 32-bit integers would split the values.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + items);
    }
    if (data)
        XFree(data);
    return values;
}

// Gives 0 for a null window and for a widget that has no GdkWindow yet, that is, one not realized.
XId XWindowOf(const wxWindow* window) {
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    return gdk ? gdk_x11_window_get_xid(gdk) : 0;
}

wxRect XGeometry(XId window) {
    Display* d = XServer();
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be the window manager's
    // frame, so the origin is translated to root coordinates. A failure gives an empty rectangle.
    if (!window || !XGetWindowAttributes(d, window, &a) ||
        !XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return {};
    // With the frame the window manager draws round it: left, right, top,
    // bottom.
    const std::vector<unsigned long> frame = XLongs(window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (frame.size() == 4) {
        const int left = static_cast<int>(frame[0]), right = static_cast<int>(frame[1]);
        const int top = static_cast<int>(frame[2]), bottom = static_cast<int>(frame[3]);
        // For example, a 300x200 client at (100, 120) with extents 1, 1, 20, 1 gives (99, 100) and
        // 302x221.
        return {x - left, y - top, a.width + left + right, a.height + top + bottom};
    }
    return {x, y, a.width, a.height};
}

wxRect XGeometryOf(const wxTopLevelWindow* window) {
    return XGeometry(XWindowOf(window));
}

bool WaitXPosition(const wxTopLevelWindow* window, wxPoint at, int timeoutMs) {
    return WaitFor([&] { return XGeometryOf(window).GetPosition() == at; }, timeoutMs);
}

wxPoint WaitXStill(const wxTopLevelWindow* window, int timeoutMs) {
    wxPoint last = XGeometryOf(window).GetPosition();
    auto since = std::chrono::steady_clock::now();
    WaitFor(
        [&] {
            const wxPoint now = XGeometryOf(window).GetPosition();
            const auto t = std::chrono::steady_clock::now();
            if (now != last) {
                last = now;
                since = t;
            }
            // Each move restarts the 250 ms of quiet. If the timeout comes first, the last
            // position seen is returned, and the caller cannot tell the two cases apart.
            return t - since >= std::chrono::milliseconds(250);
        },
        timeoutMs);
    return last;
}

namespace {

// The child of the root that holds `window`.
XId TopOf(XId window) {
    Display* d = XServer();
    const Window root = DefaultRootWindow(d);
    // The input focus can be None or PointerRoot, which are not windows and must not be queried.
    while (window != 0 && window != root && window != PointerRoot) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

} // namespace

std::vector<XId> XRootChildren() {
    Display* d = XServer();
    std::vector<XId> order;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parent, &children, &count) && children) {
        order.assign(children, children + count);
        XFree(children);
    }
    return order;
}

// Both sources list bottom to top. A window manager may wrap clients in frames, so the root's
// children would then not be the ids the tests hold.
std::vector<XId> XStacking() {
    if (UnderWindowManager())
        return XLongs(DefaultRootWindow(XServer()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    return XRootChildren();
}

bool XAbove(XId upper, XId lower) {
    const std::vector<XId> order = XStacking();
    int up = -1, low = -1;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        if (order[i] == upper)
            up = i;
        if (order[i] == lower)
            low = i;
    }
    // An id missing from the list stays at -1 and gives false, so false does not prove that
    // `upper` lies below.
    return up >= 0 && low >= 0 && up > low;
}

XId XActiveWindow() {
    Display* d = XServer();
    if (UnderWindowManager()) {
        const std::vector<unsigned long> active =
            XLongs(DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
        return active.empty() ? 0 : active[0];
    }
    // The focus may sit on an inner window, so it is traced up to the root's child to compare with
    // top-level ids.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return TopOf(focus);
}

// Only a request: the window manager decides, so callers must check XActiveWindow afterwards.
void XRequestActive(XId window) {
    Display* d = XServer();
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 2; // the user's own choice (a pager, a click)
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(d);
}

std::string XWindowTitle(XId window) {
    Display* d = XServer();
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    std::string title = TextOf(d, window, "_NET_WM_NAME", utf8);
    return title.empty() ? TextOf(d, window, "WM_NAME", XA_STRING) : title;
}

void AltDragWithPointer(wxPoint start, wxPoint distance, const std::function<void()>& midway) {
    Display* d = XServer();
    const unsigned alt = XKeysymToKeycode(d, XK_Alt_L);
    XTestFakeMotionEvent(d, -1, start.x, start.y, CurrentTime);
    // Alt goes down before the button, so that the press already carries the modifier.
    XTestFakeKeyEvent(d, alt, True, CurrentTime);
    XSync(d, False);
    PumpEvents(50);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    PumpEvents(50);
    const int steps = 10;
    // Multiplying before dividing makes the last step land exactly: a distance of 25 gives 2, 5, 7
    // and so on up to 25. `midway` runs after step 5, with button and Alt still held.
    for (int i = 1; i <= steps; ++i) {
        XTestFakeMotionEvent(d, -1, start.x + distance.x * i / steps,
                             start.y + distance.y * i / steps, CurrentTime);
        XSync(d, False);
        PumpEvents(30);
        if (i == steps / 2 && midway)
            midway();
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XTestFakeKeyEvent(d, alt, False, CurrentTime);
    XSync(d, False);
    PumpEvents(50);
}

OtherProgramWindow::OtherProgramWindow(wxRect where) {
    display = XOpenDisplay(nullptr);
    if (!display)
        return;
    Display* d = display;
    const int screen = DefaultScreen(d);
    window = XCreateSimpleWindow(d, RootWindow(d, screen), where.x, where.y, where.width,
                                 where.height, 0, BlackPixel(d, screen), WhitePixel(d, screen));
    XStoreName(d, window, "Another program");
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(d, window, &hints);
    XSizeHints size{};
    // Marks position and size as the user's choice, which window managers generally honour over
    // their own placement.
    size.flags = USPosition | USSize;
    size.x = where.x;
    size.y = where.y;
    size.width = where.width;
    size.height = where.height;
    XSetWMNormalHints(d, window, &size);
    XSelectInput(d, window, KeyPressMask | ExposureMask);
    XMapRaised(d, window);
    // XGeometry asks over the other connection, so the server must have handled the creation
    // before the first query.
    XSync(d, False);
    // (Without a window manager it is mapped where asked all the same.)
    WaitFor([&] { return XGeometry(window).width > 0; }, 3000);
    Activate();
}

OtherProgramWindow::~OtherProgramWindow() {
    if (!display)
        return;
    if (window)
        XDestroyWindow(display, window);
    XCloseDisplay(display);
}

bool OtherProgramWindow::Activate() {
    if (!display || !window)
        return false;
    return WaitFor([&] {
        // The request is repeated on each poll until the window is active, since a single one may
        // go unheeded.
        if (XActiveWindow() != window)
            XRequestActive(window);
        PumpEvents(50);
        return XActiveWindow() == window;
    });
}

int OtherProgramWindow::KeysReceived() {
    XEvent event;
    // Takes only key presses from the queue and does not block. The result is a running total, not
    // the count since the last call.
    while (display && XCheckWindowEvent(display, window, KeyPressMask, &event))
        ++keys;
    return keys;
}

} // namespace varnel::test
