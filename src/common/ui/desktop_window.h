// The desktop's facts about a top-level window, asked of the X server: the
// toolkit's own idea of a window's place is the place last asked for until
// the window manager's answer arrives.
#pragma once

#include "common/geometry.h"

class wxTopLevelWindow;
class wxWindow;

namespace varnel {

// The window's top-left corner on the screen as the X server has it now
// (its frame's, where the window manager draws one).
Point RealPosition(const wxTopLevelWindow& window);

// The size of the window's own area as the X server last told it (not the
// size last asked for).
Size RealClientSize(const wxTopLevelWindow& window);

// The work area (the screen less panels and docks) of the monitor the
// window stands on, or of the first monitor when it stands on none.
struct ScreenArea {
    Point origin;
    Size size;
};
ScreenArea WorkAreaOf(const wxWindow& window);
ScreenArea MonitorOf(const wxWindow& window);
// The same for the monitor under a point of the screen (a window's place
// the program has just asked for, before the X server has it there).
ScreenArea WorkAreaAt(Point screen);
ScreenArea MonitorAt(Point screen);

// Names the program's windows for the desktop: the window class its desktop
// entry's StartupWMClass gives. Called before the toolkit opens the display.
void NameProgramForDesktop();

} // namespace varnel
