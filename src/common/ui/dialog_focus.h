// Dialogs and the keyboard. A dialog takes the keyboard when it shows: a
// window manager makes a new dialog the active window, but without one the
// keys would stay with the window that had them (the front panel, say), and
// a user could not reach the dialog's buttons with Tab, Space or Escape.
// And Escape closes every dialog, also those without a button for it.
#pragma once

#include <wx/dialog.h>

#include <functional>

namespace varnel {

inline void TakeKeyboardWhenShown(wxDialog* dialog) {
    dialog->Bind(wxEVT_SHOW, [dialog](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            dialog->CallAfter([dialog] {
                if (dialog->IsShown())
                    dialog->Raise(); // asks to be the active window
            });
    });
}

// Escape runs `close` (what the dialog's close box does) instead of the
// toolkit's search for a Cancel button.
inline void CloseOnEscape(wxDialog* dialog, std::function<void()> close) {
    dialog->SetEscapeId(wxID_NONE);
    dialog->Bind(wxEVT_CHAR_HOOK, [close](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            close();
        else
            event.Skip();
    });
}

} // namespace varnel
