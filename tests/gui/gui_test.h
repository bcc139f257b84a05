// Shared helpers for window tests: they run real windows under Xvfb.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <string>

class wxButton;
class wxChoice;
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
    std::string message; // for message boxes
};
ModalSeen& LastModal();

// How many critical messages the toolkit has logged since the tests began
// (GTK's failed assertions: a control laid out smaller than it can be, say).
int ToolkitCriticalCount();

// Runs the event loop for about `ms` milliseconds.
void PumpEvents(int ms = 50);

// A user's actions, delivered as the toolkit delivers them: the control's
// state changes first, then its event goes to its handlers.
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

} // namespace varnel::test
