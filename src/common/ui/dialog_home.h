// Where the program's dialogs and message boxes open, and where the keyboard
// goes once they close: back to the window the user was working in. That is
// the floating panel whose menu was used (the main window is never seen), or,
// while one of the program's dialogs runs, that dialog: a box one of its
// buttons brings up opens over it and gives it the keyboard back.
//
// The keyboard is given back here, in one place, for every dialog and box
// (through the toolkit's hook on modal runs): a window manager hands it to
// whatever it finds (the closed window's parent, which for a box over the
// main window is a window nobody sees, or a window shown again meanwhile),
// and without a window manager it goes nowhere. So every dialog and box is
// made with the window it comes from as its parent: DialogHome::Window().
#pragma once

#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <vector>

namespace varnel {

class DialogHome {
public:
    // `base` names the window dialogs open over while none of them runs.
    // While it lives, every modal dialog and box the program runs (its own,
    // the toolkit's file choosers, message boxes) takes the keyboard as it
    // shows and gives it back to its parent as it closes.
    explicit DialogHome(std::function<wxWindow*()> base);
    ~DialogHome();
    DialogHome(const DialogHome&) = delete;
    DialogHome& operator=(const DialogHome&) = delete;

    // The window a dialog or a box opens over now: the innermost dialog
    // running, else the base window.
    wxWindow* Window() const;

    // Brings `home`'s top-level window forward, asks for it to be the active
    // window and gives the keyboard to the control in it that last had it
    // (or its first control): a floating panel's picture, a dialog's button.
    // Nothing happens to a window that is gone or hidden.
    static void GiveKeyboardTo(wxWindow* home);

    // While an Inside lives, `dialog` is the home of what opens (a dialog
    // the program runs modally).
    class Inside {
    public:
        Inside(DialogHome& home, wxWindow* dialog);
        ~Inside();
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        DialogHome& home;
    };

private:
    class KeyboardBack;

    std::function<wxWindow*()> base;
    std::vector<wxWeakRef<wxWindow>> running;
    // Gives the keyboard back as each modal dialog and box closes.
    std::unique_ptr<KeyboardBack> keyboardBack;
};

// The window manager (or, without one, the X server) has given `window` the
// keyboard: the toolkit's own view, which a focus lost to a control disabled
// under it does not blur.
bool HasTheKeyboard(wxTopLevelWindow* window);

// Shows `window`, a modeless window a command opened from `opener`, over
// that opener: the window manager keeps it above it. Where the opener is a
// dialog running modally, the window stands centred on it and takes the
// pointer and the keys from it until it closes, as a box over it would (the
// opener's own modality would otherwise keep every input from a window made
// after it); otherwise it stands in the middle of the opener's display.
void ShowOver(wxTopLevelWindow* window, wxWindow* opener);

} // namespace varnel
