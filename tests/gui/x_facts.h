// What the X server itself says about the program's windows: real geometry,
// the stacking order and the active window the window manager keeps, and the
// names the desktop shows. Window tests judge placement, stacking and focus
// by these, never by the toolkit's cached positions, which lag behind a
// window manager.
#pragma once

#include <wx/gdicmn.h>

#include <functional>
#include <string>
#include <vector>

class wxTopLevelWindow;
class wxWindow;
struct _XDisplay;

namespace varnel::test {

using XId = unsigned long;

// The tests' own connection to the X server: what it asks is answered by
// the server, not by the toolkit.
::_XDisplay* XServer();
// One property of `window` as 32-bit items (`kind` an X atom such as
// XA_WINDOW or XA_CARDINAL); empty when the window does not have it.
std::vector<unsigned long> XLongs(XId window, const char* name, unsigned long kind,
                                  long most = 1024);
// The X window of a top-level window (the client window the window manager
// manages), or 0 before it is realised.
XId XWindowOf(const wxWindow* window);
// Its place and size on the screen as the X server has them now, with the
// frame the window manager draws round it (as a user sees the window).
wxRect XGeometry(XId window);
wxRect XGeometryOf(const wxTopLevelWindow* window);
// Waits until the X server has the window's top-left corner at `at`.
bool WaitXPosition(const wxTopLevelWindow* window, wxPoint at, int timeoutMs = 5000);
// Waits until the X server has the window still (the same place for a
// quarter of a second) and returns where.
wxPoint WaitXStill(const wxTopLevelWindow* window, int timeoutMs = 5000);

// The root window's children, bottom to top (a window manager's frames, and
// the windows it leaves alone: pop-up menus, tooltips).
std::vector<XId> XRootChildren();
// The windows bottom to top: the window manager's stacking of its clients
// (_NET_CLIENT_LIST_STACKING), or without one the root's children.
std::vector<XId> XStacking();
// True when `upper` is stacked above `lower`.
bool XAbove(XId upper, XId lower);
// The window that has the keyboard: the window manager's active window
// (_NET_ACTIVE_WINDOW), or without one the top-level holding the focus.
XId XActiveWindow();
// Asks the window manager, as a task bar does, to make `window` active.
void XRequestActive(XId window);
// The title the desktop shows (_NET_WM_NAME, else WM_NAME).
std::string XWindowTitle(XId window);

// Alt held while the left button drags from `start` by `distance`: the window
// manager's move, as a user makes it. `midway` runs halfway, the button
// still held.
void AltDragWithPointer(wxPoint start, wxPoint distance,
                        const std::function<void()>& midway = nullptr);

// A small window of another program (a second X client, its own process),
// shown and given the keyboard by the window manager. It closes when this
// ends.
class OtherProgramWindow {
public:
    explicit OtherProgramWindow(wxRect where);
    ~OtherProgramWindow();
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;
    XId Window() const { return window; }
    bool Ok() const { return window != 0; }
    // Asks the window manager to make it active, as a click on it would.
    bool Activate();
    // Keys the X server delivered to it so far.
    int KeysReceived();

private:
    ::_XDisplay* display = nullptr;
    XId window = 0;
    int keys = 0;
};

} // namespace varnel::test
