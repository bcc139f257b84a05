// What a user does in a journey through the program's own menu and the
// toolkit's file chooser, each step taken once the window it needs is there
// (the menu mapped, the chooser's location field holding the keyboard),
// never after a guessed pause.
#pragma once

#include "sim_window.h"

#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <string>

namespace varnel::test {

// Runs `step` from whichever event loop turns once `ready` holds (a menu's
// own loop, say), looking every 20 ms; gives up after `looks` looks.
void RunWhen(std::function<bool()> ready, std::function<void()> step, int looks);

// Opens the pop-up menu over the front panel (or over `panel`, at its
// middle) with the right button and picks `label` with the arrow keys once
// the menu is up; `dialogDriver` drives the modal dialog the entry opens, if
// any (nullptr: answered as usual).
void PickFromMenuWithKeys(SimWindow& w, const wxString& label,
                          std::function<void(wxDialog*)> dialogDriver = nullptr,
                          wxWindow* panel = nullptr);

// A dialog the toolkit draws itself (its file chooser, a message box) is
// the active window, the keys going to it.
bool IsActiveDialog(wxDialog* dialog);

// Waits until the window manager's frame round the active window has stood
// still for a while (GTK sizes its chooser from its font after showing it),
// and returns it; empty when no window manager says which window is active.
wxRect SettledActiveFrame();

// A driver for the toolkit's file chooser: Ctrl+L, the path typed into the
// location field, Return; `next` drives the modal dialog the choice opens.
std::function<void(wxDialog*)> TypePathInto(bool* chooserSeen, const std::string& path,
                                            std::function<void(wxDialog*)> next = nullptr);

} // namespace varnel::test
