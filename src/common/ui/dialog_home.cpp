#include "common/ui/dialog_home.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace varnel {

// A dialog or box takes the keyboard once it shows (a window manager gives
// it a new dialog, but without one the keys would stay where they were), and
// the window it was made over has the keyboard back once it has closed. A
// dialog answered without being shown changes nothing.
class DialogHome::KeyboardBack : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        // The toolkit's own boxes and choosers are GTK windows that wx shows
        // no event for: asked once their loop runs.
        wxWeakRef<wxDialog> shown(dialog);
        wxTheApp->CallAfter([shown] {
            GtkWidget* widget = shown ? shown->GetHandle() : nullptr;
            if (widget && GTK_IS_WINDOW(widget) && gtk_widget_get_visible(widget))
                gtk_window_present(GTK_WINDOW(widget));
        });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog)
            GiveKeyboardTo(dialog->GetParent());
    }
};

DialogHome::DialogHome(std::function<wxWindow*()> base)
    : base(std::move(base)), keyboardBack(std::make_unique<KeyboardBack>()) {
    keyboardBack->Register();
}

DialogHome::~DialogHome() = default;

wxWindow* DialogHome::Window() const {
    for (auto it = running.rbegin(); it != running.rend(); ++it)
        if (wxWindow* dialog = it->get(); dialog && dialog->IsShown() && !dialog->IsBeingDeleted())
            return dialog;
    return base ? base() : nullptr;
}

void DialogHome::GiveKeyboardTo(wxWindow* home) {
    if (!home || home->IsBeingDeleted())
        return;
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(home));
    if (!top || !top->IsShown() || top->IsBeingDeleted())
        return;
    top->Raise(); // asks the window manager to make it the active window
    // A dialog or a panel hands it on to the control that last had it.
    home->SetFocus();
}

DialogHome::Inside::Inside(DialogHome& home, wxWindow* dialog) : home(home) {
    home.running.emplace_back(dialog);
}

DialogHome::Inside::~Inside() {
    home.running.pop_back();
}

namespace {

GtkWindow* GtkWindowOf(wxWindow* window) {
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    return widget && GTK_IS_WINDOW(widget) ? GTK_WINDOW(widget) : nullptr;
}

} // namespace

bool HasTheKeyboard(wxTopLevelWindow* window) {
    GtkWindow* gtk = GtkWindowOf(window);
    return gtk && gtk_window_is_active(gtk);
}

void ShowOver(wxTopLevelWindow* window, wxWindow* opener) {
    wxWindow* top = opener ? wxGetTopLevelParent(opener) : nullptr;
    GtkWindow* shown = GtkWindowOf(window);
    GtkWindow* over = top && top != window && top->IsShown() ? GtkWindowOf(top) : nullptr;
    if (!shown || !over) {
        window->CentreOnScreen();
        window->Show();
        return;
    }
    gtk_window_set_transient_for(shown, over);
    // Over a dialog that waits for it, centred on that dialog; over a panel,
    // in the middle of the panel's display, where it hides none of the
    // panels' controls the user came from.
    const auto* dialog = dynamic_cast<const wxDialog*>(top);
    const bool modalOpener = dialog && dialog->IsModal();
    const int index = wxDisplay::GetFromWindow(top);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    const wxRect around = modalOpener ? top->GetScreenRect() : area;
    const wxSize size = window->GetSize();
    wxPoint at = around.GetPosition() + (around.GetSize() - size) / 2;
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
    window->Move(at);
    if (modalOpener)
        gtk_window_set_modal(shown, TRUE);
    window->Show();
}

} // namespace varnel
