// Shared helpers for window tests: they run real windows under Xvfb.
#pragma once

#include "common/ui_language.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class wxButton;
class wxChoice;
class wxDialog;
class wxMenu;
class wxToggleButton;
class wxWindow;

namespace varnel::test {

// Runs the event loop (timers, paints, posted calls) until `done` holds or
// `timeoutMs` passes; returns whether it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
// Modal dialogs opened by code under test are answered at once with
// wxID_OK (a message box's default); this records the last one seen.
struct ModalSeen {
    int count = 0;
    std::string title;
    std::string message;      // for message boxes
    bool fileChooser = false; // the toolkit's file chooser
};
ModalSeen& LastModal();
// The next modal dialog (a message box too) is shown for real instead of
// being answered; `driver` runs inside its loop once it is up, and acts on it
// as a user would (the functions below). Later ones are answered again.
void DriveNextModal(std::function<void(wxDialog*)> driver);
// Runs `action`, which opens a modal dialog, and has `steps` drive that
// dialog inside its own loop once it is up and stands still; a dialog still
// open when they are done fails the test and is closed, and so does an
// action that opens none, so a step that does nothing cannot hang the suite.
void WithDialog(const std::function<void()>& action, const std::function<void(wxDialog*)>& steps);

// How many critical messages the toolkit has logged since the tests began
// (GTK's failed assertions: a control laid out smaller than it can be, say).
int ToolkitCriticalCount();

// Runs the event loop for about `ms` milliseconds.
void PumpEvents(int ms = 50);

// A user's actions, delivered as the toolkit delivers them: the control's
// state changes first, then its event goes to its handlers. A control that
// is missing, not shown on the screen or disabled fails the test instead.
void Press(wxButton* button);
// Flips the toggle, then reports it.
void Press(wxToggleButton* toggle);
void Choose(wxChoice* choice, int index);
// Picks the entry labelled `label` from `menu` shown by `owner`: a check
// entry flips, then the command goes to `owner`. False (and nothing sent)
// when there is no such entry or it is disabled.
bool ChooseMenuEntry(wxWindow* owner, wxMenu* menu, const wxString& label);
bool IsMenuEntryChecked(wxMenu* menu, const wxString& label);
bool IsMenuEntryEnabled(wxMenu* menu, const wxString& label);

// The same through the X server's pointer (wxUIActionSimulator), for what
// only a real click shows, such as another window holding all input. Both
// wait until the X server has taken each step; the caller waits for the effect.
void ClickWithPointer(wxWindow* control);
// Presses the left button at `start` (screen), moves by `distance` in steps,
// and releases it there.
void DragWithPointer(wxPoint start, wxPoint distance);
// A left or right click at a point of the screen.
void ClickAt(wxPoint screen);
void RightClickAt(wxPoint screen);
// Turns the wheel by `notches` (positive: away from the user) with the
// pointer at `screen`: the X server's buttons 4 and 5, as a mouse sends them.
void WheelAt(wxPoint screen, int notches);
// Keys typed through the X server to whatever window has the focus now.
// `modifiers` are wxMOD_SHIFT, wxMOD_CONTROL...
void TypeKey(int keyCode, int modifiers = 0);
void TypeText(const char* text);
// A window manager runs on the display.
bool UnderWindowManager();
// A top-level window as the X server has it: its id, its client area on the
// screen, and whether it is shown.
struct ProcessWindow {
    unsigned long id = 0;
    wxRect area;
    bool viewable = false;
};
// The top-level windows of process `pid` (as their _NET_WM_PID says),
// bottom to top: without a window manager the root's children, under one
// the clients it lists (it puts each in a frame of its own).
std::vector<ProcessWindow> WindowsOfProcess(pid_t pid);
// Waits until the X server shows no window of this process any more (a
// window manager lets a destroyed window go a moment later).
bool WaitNoWindowShown();
// Asks the window manager to make `topLevel` the active window, as a task
// bar or Alt+Tab does; false when no window manager runs (or it does not
// list the window).
bool ActivateThroughWindowManager(wxWindow* topLevel);
// The window the window manager holds active, as the X server has it with
// the manager's frame round it (title bar included); empty when no window
// manager says which is active. For windows the toolkit sizes without telling
// wxWidgets, such as GTK's file chooser.
wxRect ActiveFrameOnScreen();
// The window that has the keyboard in this program, or null.
wxWindow* FocusedWindow();
// Under a window manager a window moves a moment after it is told to: waits
// until `topLevel` is at `screen` as the program knows it and stands still
// there as the X server has it.
bool WaitPlaced(wxWindow* topLevel, wxPoint screen);
// Waits until the X server has mapped `topLevel` and the toolkit has heard
// so: a window shown and hidden again before then is shown once more when
// the news arrives, which no user is quick enough to see.
bool WaitMapped(wxWindow* topLevel);
// Waits until `topLevel` stands still, wherever that is (a window manager
// may place a window it shows for the first time where it likes).
bool WaitStill(wxWindow* topLevel);
// Runs `step` once, `ms` from now, from whatever loop is running then (a
// pop-up menu's, a modal dialog's).
void RunLater(int ms, std::function<void()> step);

// Waits until every shown control under `window` has kept its place, its size
// and the size it asks for over several looks: the theme styles a control a
// moment after it shows, which may change what it needs. (Its pixels may
// keep moving: a preview animates.)
bool WaitLaidOut(wxWindow* window);

// Controls under `window` that show text or take input, shown on screen, and
// got less than their best size or reach outside their parent, one
// "name "label" in parent is WxH, needs WxH; " each; empty when none.
std::string ClippedControls(wxWindow* window);

// Windows under `window` shown on screen that cover part of a shown sibling,
// one "name "label" over name "label" in parent; " each; empty when none. A
// window wholly inside a sibling static box is in its frame, not over it.
std::string OverlappingControls(wxWindow* window);

// The windows built while this lives speak `language` (the program's own
// catalogue, from the build folder); English again after.
class ScopedLanguage {
public:
    explicit ScopedLanguage(UiLanguage language);
    ~ScopedLanguage();
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

} // namespace varnel::test
