// Dialogs take the keyboard when they show. A window manager makes a new
// dialog the active window, but without one the keys would stay with the
// window that had them (the front panel, say), and a user could not reach
// the dialog's buttons with Tab, Space or Escape.
#pragma once

#include <wx/dialog.h>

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

} // namespace varnel
