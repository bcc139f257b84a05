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
struct _XDisplay;

namespace varnel::test {

using XId = unsigned long;

// The X window of a top-level window (the client window the window manager
// manages), or 0 before it is realised.
XId XWindowOf(const wxTopLevelWindow* window);
// Its place and size on the screen as the X server has them now, with the
// frame the window manager draws round it (as a user sees the window).
wxRect XGeometry(XId window);
wxRect XGeometryOf(const wxTopLevelWindow* window);
// Waits until the X server has the window's top-left corner at `at`.
bool WaitXPosition(const wxTopLevelWindow* window, wxPoint at, int timeoutMs = 5000);
// Waits until the X server has the window still (the same place for a
// quarter of a second) and returns where.
wxPoint WaitXStill(const wxTopLevelWindow* window, int timeoutMs = 5000);

// The managed windows, bottom to top (_NET_CLIENT_LIST_STACKING); empty
// without a window manager.
std::vector<XId> XStacking();
// True when `upper` is stacked above `lower`.
bool XAbove(XId upper, XId lower);
// The window the window manager holds active (_NET_ACTIVE_WINDOW), or 0.
XId XActiveWindow();
// The title the desktop shows (_NET_WM_NAME, else WM_NAME).
std::string XWindowTitle(XId window);
// WM_CLASS: instance and class, "instance/Class".
std::string XWindowClass(XId window);
// The managed windows of this process (by _NET_WM_PID) that are mapped.
std::vector<XId> XMappedWindowsOfThisProgram();

// The screen's pixels in `area` as the X server has them (what a user sees,
// every window and the desktop included), saved as PNG `name` in
// $VARNEL_SCREENSHOT_DIR when that asks for pictures.
void SaveScreenArea(wxRect area, const std::string& name);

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

private:
    ::_XDisplay* display = nullptr;
    XId window = 0;
};

} // namespace varnel::test
