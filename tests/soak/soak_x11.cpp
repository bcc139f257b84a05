/*
 * Finds a program's windows through properties on the X server and works them with synthetic keys
 * and pointer events. Window lookups start from the root window, and each window's state is asked
 * for afresh, so a result is a snapshot that may be stale by the time it is used. Input goes
 * wherever the server's focus and pointer are, so a caller sets the focus before keys and moves
 * the pointer before a click. Each input call flushes Xlib's buffer and pauses briefly, giving the
 * program time to react. The one display connection is shared by all of this and must have opened
 * first.
 */
#include "soak_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace varnel::soak {

namespace {

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A property of 32-bit items (windows, cardinals), as Xlib hands them out.
std::vector<unsigned long> LongsOf(Display* d, Window w, const char* name, Atom type) {
    // Xlib stores 32-bit items as unsigned long, eight bytes each on 64-bit Linux, so they are
    // read as that type. A missing property or one of another type gives an empty list.
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 65536, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* items = reinterpret_cast<unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return out;
}

// Ignores errors about windows that went away between listing and asking.
int IgnoreErrors(Display*, XErrorEvent*) {
    // Xlib's default handler would end the whole run on such an error; the failed call's own
    // result tells the caller instead.
    return 0;
}

} // namespace

Hands::Hands() {
    // nullptr takes the display from DISPLAY. Apart from Ok and the destructor, the methods use
    // `display` untested, so Ok must hold before they are called.
    display = XOpenDisplay(nullptr);
    if (display)
        XSetErrorHandler(IgnoreErrors);
}

Hands::~Hands() {
    if (display)
        XCloseDisplay(display);
}

ClientWindow Hands::Refreshed(Window id) {
    ClientWindow c;
    c.id = id;
    XWindowAttributes a;
    // A window that is gone comes back with its id and `mapped` false, so waiting for a window to
    // hide also ends when it is destroyed.
    if (!XGetWindowAttributes(display, id, &a))
        return c;
    // IsViewable needs the window's ancestors mapped too, so one inside a hidden frame does not
    // count as shown.
    c.mapped = a.map_state == IsViewable;
    Window child;
    // The attributes give a position relative to the parent, which may be the window manager's
    // frame; translating the window's 0,0 gives its place on the root, as MoveTo needs.
    XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &c.rect.x, &c.rect.y,
                          &child);
    c.rect.width = a.width;
    c.rect.height = a.height;
    Window owner = 0;
    if (XGetTransientForHint(display, id, &owner))
        c.transientFor = owner;
    // The title as the desktop shows it: UTF-8 where the window gives one.
    Atom type;
    int format;
    unsigned long items = 0, left = 0;
    unsigned char* utf8 = nullptr;
    // The length is in units of four bytes, so up to 4096 bytes of title are read; at format 8
    // `items` counts bytes.
    if (XGetWindowProperty(display, id, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                           False, XInternAtom(display, "UTF8_STRING", False), &type, &format,
                           &items, &left, &utf8) == Success &&
        utf8 && format == 8)
        c.title.assign(reinterpret_cast<const char*>(utf8), items);
    if (utf8)
        XFree(utf8);
    char* name = nullptr;
    // WM_NAME serves when the UTF-8 title is missing or empty.
    if (c.title.empty() && XFetchName(display, id, &name) && name)
        c.title = name;
    if (name)
        XFree(name);
    return c;
}

std::vector<ClientWindow> Hands::WindowsOf(pid_t pid) {
    std::vector<ClientWindow> out;
    const Window root = DefaultRootWindow(display);
    for (unsigned long w : LongsOf(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto owner = LongsOf(display, w, "_NET_WM_PID", XA_CARDINAL);
        // A window that does not state its process is left out.
        if (owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid)
            out.push_back(Refreshed(w));
    }
    return out;
}

bool Hands::UnderWindowManager() {
    return !LongsOf(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                .empty();
}

std::vector<Window> Hands::PopupsShown() {
    std::vector<Window> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        // Menus and tooltips set override_redirect to bypass the window manager, so its client
        // list does not show them.
        if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect &&
            a.map_state == IsViewable)
            shown.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return shown;
}

Window MainWindowOf(const std::vector<ClientWindow>& windows) {
    Window best = 0;
    long bestFollowers = 0;
    for (const ClientWindow& w : windows) {
        if (!w.mapped || w.transientFor != 0)
            continue;
        const long followers =
            std::count_if(windows.begin(), windows.end(),
                          [&](const ClientWindow& o) { return o.transientFor == w.id; });
        // Starting from 0 with a strict comparison, a window nobody stands for is never chosen,
        // and the first wins a tie. With three panels for A and one dialog for B, A is returned.
        // Hidden followers count as well.
        if (followers > bestFollowers) {
            best = w.id;
            bestFollowers = followers;
        }
    }
    return best;
}

void Hands::Focus(Window window) {
    // The server refuses focus to a window that is not viewable; that error goes to IgnoreErrors,
    // and the focus stays as it was.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    Pause(50);
}

bool Hands::Key(const std::string& keysymName) {
    const KeySym sym = XStringToKeysym(keysymName.c_str());
    // An unknown name, or a symbol the layout has no key for, sends nothing.
    if (sym == NoSymbol)
        return false;
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0)
        return false;
    // Shift where the layout puts the symbol on the key's second level.
    const bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != sym &&
                       XkbKeycodeToKeysym(display, code, 0, 1) == sym;
    // On a US layout "underscore" is the second level of the minus key and needs Shift, while
    // "minus" and "Up" are first-level and do not.
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    // Shift is let go after the key, or it would stay held for whatever is sent next.
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
    XFlush(display);
    Pause(30);
    return true;
}

bool Hands::Type(const std::string& text) {
    for (const char c : text) {
        // A letter or digit is its own keysym name, and Key adds Shift for capitals. Punctuation
        // has a spelled-out name and needs a branch here.
        std::string name(1, c);
        if (c == '/')
            name = "slash";
        else if (c == '.')
            name = "period";
        else if (c == '-')
            name = "minus";
        else if (c == '_')
            name = "underscore";
        // Stops at the first character that cannot be sent; those before it have already been
        // typed.
        if (!Key(name))
            return false;
    }
    return true;
}

void Hands::MoveTo(int x, int y) {
    // Screen -1 means the one the pointer is on; x and y are root coordinates, as in
    // ClientWindow's `rect`.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
    Pause(30);
}

void Hands::Click(int button) {
    // The button acts where the pointer already is. For 4 and 5, one press and release is one
    // notch of the wheel.
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
    XFlush(display);
    Pause(30);
}

} // namespace varnel::soak
