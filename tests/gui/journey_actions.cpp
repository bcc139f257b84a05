/*
 * Plays a user's steps on the menu and the toolkit's dialogs with simulated pointer and keys,
 * always waiting on a condition before the next step. A menu and a modal dialog turn event loops
 * of their own, so whatever has to happen inside one is queued before the click or key that opens
 * it. RunWhen does this for the menu and DriveNextModal for dialogs. Failures are reported through
 * gtest, and a failed ASSERT leaves only the function or lambda it stands in.
 */
#include "journey_actions.h"

#include "panel/ui/amp_face.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <memory>

namespace varnel::test {

namespace {

// A dialog's own window, as GTK has it.
GtkWindow* ToolkitWindow(wxDialog* dialog) {
    // A null dialog, a missing widget and a widget that is no window all give nullptr, which the
    // callers take as "not active" or "no entry focused".
    GtkWidget* widget = dialog ? dialog->GetHandle() : nullptr;
    return widget && GTK_IS_WINDOW(widget) ? GTK_WINDOW(widget) : nullptr;
}

// The text entry that has the chooser's keyboard, if one has.
GtkEntry* FocusedEntry(wxDialog* chooser) {
    GtkWindow* window = ToolkitWindow(chooser);
    GtkWidget* focus = window ? gtk_window_get_focus(window) : nullptr;
    return focus && GTK_IS_ENTRY(focus) ? GTK_ENTRY(focus) : nullptr;
}

} // namespace

bool IsActiveDialog(wxDialog* dialog) {
    GtkWindow* window = ToolkitWindow(dialog);
    // GTK shows a message box itself, without telling wxWidgets.
    return window && gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_is_active(window);
}

wxRect SettledActiveFrame() {
    wxRect last = ActiveFrameOnScreen();
    int still = 0;
    WaitFor(
        [&] {
            PumpEvents(20);
            const wxRect now = ActiveFrameOnScreen();
            // Ten matching looks in a row are needed: a frame that moves at the eighth, or an
            // empty one, sets the count back to 0.
            still = !now.IsEmpty() && now == last ? still + 1 : 0;
            last = now;
            return still >= 10;
        },
        5000);
    // Reached at the time limit too, with whatever the last look saw.
    return last;
}

void RunWhen(std::function<bool()> ready, std::function<void()> step, int looks) {
    // Each look queues the next with its own copies, so nothing of the caller's stack is needed.
    // With `looks` at 250 the condition is tested up to 251 times, about 5 s; giving up is silent.
    RunLater(20, [=] {
        if (ready())
            step();
        else if (looks > 0)
            RunWhen(ready, step, looks - 1);
    });
}

void PickFromMenuWithKeys(SimWindow& w, const wxString& label,
                          std::function<void(wxDialog*)> dialogDriver, wxWindow* panel) {
    AmpFace* face = w.window->FrontPanel();
    ASSERT_TRUE(WaitFor([&] { return w.window->StartupDone() && face->IsShownOnScreen(); }));
    ASSERT_TRUE(WaitStill(face));
    if (panel) {
        ASSERT_TRUE(WaitStill(panel));
    }
    wxMenu* menu = w.window->GetPopupMenu();
    int downs = 0;
    bool found = false;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator() || !item->IsEnabled())
            continue;
        // Counts Down presses, taking the keys to pass over what is skipped above: in A,
        // separator, disabled B, C, the entry C needs 2.
        ++downs;
        if (item->GetItemLabelText() == label) {
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found) << label;
    // Shared with the steps below, which run inside the menu's own loop.
    auto opened = std::make_shared<bool>(false);
    auto picked = std::make_shared<bool>(false);
    const auto onOpen = [opened](wxMenuEvent& event) {
        *opened = true;
        // Without Skip the menu's other open handlers would not run.
        event.Skip();
    };
    menu->Bind(wxEVT_MENU_OPEN, onOpen);
    RunWhen([opened] { return *opened; },
            [picked, downs, dialogDriver] {
                // Away from the menu first: the entry under the pointer
                // would be the one selected.
                wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                PumpEvents(50);
                for (int i = 0; i < downs; ++i)
                    TypeKey(WXK_DOWN);
                DriveNextModal(dialogDriver);
                TypeKey(WXK_RETURN);
                *picked = true;
            },
            250);
    // Near the panel's left end, beside the power switch: a progress window
    // centred on the screen may stand over the middle of the panel.
    RightClickAt(panel ? panel->GetScreenPosition() + panel->GetSize() / 2
                       : face->GetScreenPosition() + wxPoint(160, 141));
    const bool done = WaitFor([&] { return *picked; }, 10000);
    // Unbound before the checks, which may return early. Unbind finds a functor by its address, so
    // it needs the same `onOpen` object.
    menu->Unbind(wxEVT_MENU_OPEN, onOpen);
    ASSERT_TRUE(*opened) << "the menu did not open";
    ASSERT_TRUE(done) << "the menu opened, but the entry was not picked";
}

// `path` and `next` are copied into the driver, but `chooserSeen` stays a bare pointer and must
// outlive it.
std::function<void(wxDialog*)> TypePathInto(bool* chooserSeen, const std::string& path,
                                            std::function<void(wxDialog*)> next) {
    return [=](wxDialog* chooser) {
        *chooserSeen = true;
        GtkWindow* window = ToolkitWindow(chooser);
        ASSERT_NE(window, nullptr) << "not the toolkit's chooser";
        ASSERT_TRUE(WaitFor([&] { return IsActiveDialog(chooser); }))
            << "the chooser never had the keyboard";
        TypeKey('L', wxMOD_CONTROL);
        ASSERT_TRUE(WaitFor([&] { return FocusedEntry(chooser) != nullptr; }))
            << "Ctrl+L gave no location field the keyboard";
        TypeText(path.c_str());
        EXPECT_TRUE(WaitFor([&] {
            GtkEntry* entry = FocusedEntry(chooser);
            // A prefix is enough, as the field may complete what is typed: "/tmp/a" accepts
            // "/tmp/ab".
            return entry && std::string(gtk_entry_get_text(entry)).rfind(path, 0) == 0;
        })) << "the path did not arrive in the location field";
        if (next)
            DriveNextModal(next);
        TypeKey(WXK_RETURN);
        // The chooser may be destroyed during the wait; gone counts as closed.
        wxWeakRef<wxDialog> shown(chooser);
        if (!WaitFor([&] { return !shown || !shown->IsModal(); }, 3000)) {
            ADD_FAILURE() << "the file chooser is still open";
            DriveNextModal(nullptr);
            shown->EndModal(wxID_CANCEL);
        }
    };
}

} // namespace varnel::test
