// The icon the desktop shows for the program's windows (title bar, task bar,
// window switcher), in the sizes the menu entry's icon comes in.
#pragma once

#include <wx/iconbndl.h>

namespace varnel {

// Needs the PNG image handler.
wxIconBundle AppIcons();

} // namespace varnel
