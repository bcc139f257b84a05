// The user's actions shared by the window tests (see gui_test.h).
#include "gui_test.h"
#include "synthetic_events.h"
#include "x_facts.h"

#include "common/ui/translation.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnel::test {

namespace {

wxMenuItem* Entry(wxMenu* menu, const wxString& label) {
    const int id = menu->FindItem(label);
    return id == wxNOT_FOUND ? nullptr : menu->FindItem(id);
}

// Notes the pointer events as the application takes them, so each step of
// the pointer waits until the windows have had it (a step that lands on none
// of them gives up after a second).
class PointerWatch : public wxEventFilter {
public:
    PointerWatch() { wxEvtHandler::AddFilter(this); }
    ~PointerWatch() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        // Look at the sender of pointer events only: other events come from
        // windows being destroyed too, which are no longer windows to cast to.
        if (type != wxEVT_MOTION && type != wxEVT_LEFT_DOWN && type != wxEVT_LEFT_UP)
            return Event_Skip;
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (window) {
            lastType = type;
            lastAt = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
        }
        return Event_Skip;
    }

    void MoveTo(wxPoint screen) {
        pointer.MouseMove(screen);
        WaitFor([&] { return lastType == wxEVT_MOTION && lastAt == screen; }, 1000);
    }
    // A click as a mouse makes it: press and release reach the X server
    // together, so the program sees the release before anything the press
    // starts (a dialog opened from the press would otherwise open under a
    // held button, whose grab keeps the pointer from it).
    void Click(unsigned button = 1) {
        lastType = wxEVT_NULL;
        Display* display = XServer();
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
        if (button == 1)
            WaitFor([&] { return lastType == wxEVT_LEFT_UP; }, 1000);
        else
            PumpEvents(30);
    }
    void LeftButton(bool down) {
        lastType = wxEVT_NULL;
        if (down)
            pointer.MouseDown();
        else
            pointer.MouseUp();
        WaitFor([&] { return lastType == (down ? wxEVT_LEFT_DOWN : wxEVT_LEFT_UP); }, 1000);
    }

private:
    wxUIActionSimulator pointer;
    wxEventType lastType = wxEVT_NULL;
    wxPoint lastAt;
};

} // namespace

namespace {

// A user can only work a control that is there, shown on the screen and
// enabled; a test that reaches for any other fails and sends nothing.
bool UserCanReach(wxWindow* control, const char* action) {
    if (!control) {
        ADD_FAILURE() << action << ": no such control";
        return false;
    }
    const std::string name = control->GetName().ToStdString(wxConvUTF8);
    if (!control->IsShownOnScreen()) {
        ADD_FAILURE() << action << " " << name << ": it is not shown, so no user could";
        return false;
    }
    if (!control->IsEnabled()) {
        ADD_FAILURE() << action << " " << name << ": it is disabled, so no user could";
        return false;
    }
    return true;
}

} // namespace

void Press(wxButton* button) {
    if (UserCanReach(button, "Press"))
        SendCommand(button, wxEVT_BUTTON);
}

void Press(wxToggleButton* toggle) {
    if (!UserCanReach(toggle, "Press"))
        return;
    toggle->SetValue(!toggle->GetValue());
    SendCommand(toggle, wxEVT_TOGGLEBUTTON, toggle->GetValue());
}

void Choose(wxChoice* choice, int index) {
    if (!UserCanReach(choice, "Choose"))
        return;
    choice->SetSelection(index);
    SendCommand(choice, wxEVT_CHOICE, index);
}

bool ChooseMenuEntry(wxWindow* owner, wxMenu* menu, const wxString& label) {
    wxMenuItem* item = Entry(menu, label);
    if (!item || !item->IsEnabled())
        return false;
    if (item->IsCheckable())
        item->Check(!item->IsChecked());
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    event.SetEventObject(menu);
    event.SetInt(item->IsCheckable() && item->IsChecked() ? 1 : 0);
    owner->ProcessWindowEvent(event);
    return true;
}

bool IsMenuEntryChecked(wxMenu* menu, const wxString& label) {
    const wxMenuItem* item = Entry(menu, label);
    return item && item->IsChecked();
}

bool IsMenuEntryEnabled(wxMenu* menu, const wxString& label) {
    const wxMenuItem* item = Entry(menu, label);
    return item && item->IsEnabled();
}

void ClickWithPointer(wxWindow* control) {
    const wxRect area = control->GetScreenRect();
    ClickAt(area.GetPosition() + area.GetSize() / 2);
}

void DragWithPointer(wxPoint start, wxPoint distance) {
    constexpr int kSteps = 5;
    PointerWatch pointer;
    pointer.MoveTo(start);
    pointer.LeftButton(true);
    for (int step = 1; step <= kSteps; ++step)
        pointer.MoveTo(start + wxPoint(distance.x * step / kSteps, distance.y * step / kSteps));
    pointer.LeftButton(false);
}

void ClickAt(wxPoint screen) {
    PointerWatch pointer;
    pointer.MoveTo(screen);
    pointer.Click();
}

void RightClickAt(wxPoint screen) {
    PointerWatch pointer;
    pointer.MoveTo(screen);
    pointer.Click(3);
}

void WheelAt(wxPoint screen, int notches) {
    PointerWatch pointer;
    pointer.MoveTo(screen);
    Display* display = XServer();
    ASSERT_NE(display, nullptr);
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
        PumpEvents(20);
    }
}

void TypeKey(int keyCode, int modifiers) {
    wxUIActionSimulator keys;
    keys.Char(keyCode, modifiers);
    PumpEvents(30);
}

void TypeText(const char* text) {
    wxUIActionSimulator keys;
    keys.Text(text);
    PumpEvents(30);
}

wxWindow* FocusedWindow() {
    return wxWindow::FindFocus();
}

namespace {
class OneShot : public wxTimer {
public:
    explicit OneShot(std::function<void()> s) : step(std::move(s)) {}
    void Notify() override {
        auto run = std::move(step);
        // Gone before the step runs: the step may run a loop of its own.
        wxTheApp->CallAfter([this] { delete this; });
        run();
    }

private:
    std::function<void()> step;
};
} // namespace

namespace {
// Waits until the window's place, as the program knows it and as the X
// server has it, has not changed for a while, and `also` holds.
bool WaitSettled(wxWindow* topLevel, const std::function<bool()>& also) {
    wxPoint lastReal = topLevel->ClientToScreen(wxPoint(0, 0));
    wxPoint lastKnown = topLevel->GetScreenPosition();
    int still = 0;
    return WaitFor(
        [&] {
            const wxPoint real = topLevel->ClientToScreen(wxPoint(0, 0));
            const wxPoint known = topLevel->GetScreenPosition();
            still = real == lastReal && known == lastKnown ? still + 1 : 0;
            lastReal = real;
            lastKnown = known;
            PumpEvents(20);
            return still >= 5 && also();
        },
        3000);
}
} // namespace

bool WaitPlaced(wxWindow* topLevel, wxPoint screen) {
    return WaitSettled(topLevel, [&] { return topLevel->GetScreenPosition() == screen; });
}

bool WaitMapped(wxWindow* topLevel) {
    return WaitFor([topLevel] {
        GtkWidget* widget = topLevel->GetHandle();
        GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
        return window && !(gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN);
    });
}

bool WaitStill(wxWindow* topLevel) {
    return WaitSettled(topLevel, [] { return true; });
}

bool UnderWindowManager() {
    return XLongs(DefaultRootWindow(XServer()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() ==
           1;
}

std::vector<ProcessWindow> WindowsOfProcess(pid_t pid) {
    std::vector<ProcessWindow> found;
    Display* display = XServer();
    if (!display)
        return found;
    const Window root = DefaultRootWindow(display);
    // The root's children, then the clients the window manager lists, each
    // bottom to top.
    std::vector<XId> candidates = XRootChildren();
    const std::vector<XId> clients = XLongs(root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    candidates.insert(candidates.end(), clients.begin(), clients.end());
    for (const XId w : candidates) {
        const std::vector<unsigned long> owner = XLongs(w, "_NET_WM_PID", XA_CARDINAL, 1);
        XWindowAttributes a;
        int x = 0, y = 0;
        Window child = 0;
        if (owner.size() != 1 || static_cast<pid_t>(owner[0]) != pid ||
            !XGetWindowAttributes(display, w, &a) ||
            !XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child))
            continue;
        const bool listed = std::any_of(found.begin(), found.end(),
                                        [w](const ProcessWindow& f) { return f.id == w; });
        if (!listed)
            found.push_back({w, wxRect(x, y, a.width, a.height), a.map_state == IsViewable});
    }
    return found;
}

bool WaitNoWindowShown() {
    return WaitFor([] {
        const std::vector<ProcessWindow> windows = WindowsOfProcess(getpid());
        return std::none_of(windows.begin(), windows.end(),
                            [](const ProcessWindow& w) { return w.viewable; });
    });
}

bool ActivateThroughWindowManager(wxWindow* topLevel) {
    if (!UnderWindowManager())
        return false;
    // The client window of this program whose area is the window's: the
    // smallest that holds it, the topmost of equals (the main window lies
    // under the docked panels, as large as the front panel alone).
    const wxRect area(topLevel->ClientToScreen(wxPoint(0, 0)), topLevel->GetClientSize());
    unsigned long found = 0;
    long foundArea = 0;
    for (const ProcessWindow& w : WindowsOfProcess(getpid())) {
        const long size = long(w.area.width) * w.area.height;
        if (w.area.Contains(area) && (found == 0 || size <= foundArea)) {
            found = w.id;
            foundArea = size;
        }
    }
    if (found == 0)
        return false;
    XRequestActive(found);
    return true;
}

wxRect ActiveFrameOnScreen() {
    const std::vector<unsigned long> active =
        XLongs(DefaultRootWindow(XServer()), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    // With the frame the window manager draws round it.
    return active.empty() || active[0] == 0 ? wxRect() : XGeometry(active[0]);
}

void RunLater(int ms, std::function<void()> step) {
    (new OneShot(std::move(step)))->StartOnce(ms);
}

namespace {
// Where each shown control under `w` is, how large, and how large it asks
// to be.
std::string LayoutOf(wxWindow* w) {
    std::string layout;
    for (wxWindow* child : w->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShownOnScreen())
            continue;
        const wxRect r = child->GetRect();
        const wxSize best = child->GetBestSize();
        layout +=
            wxString::Format("%d,%d,%d,%d,%d,%d(", r.x, r.y, r.width, r.height, best.x, best.y)
                .utf8_string() +
            LayoutOf(child) + ")";
    }
    return layout;
}
} // namespace

bool WaitLaidOut(wxWindow* window) {
    std::string last = LayoutOf(window);
    int still = 0;
    return WaitFor(
        [&] {
            PumpEvents(20);
            const std::string now = LayoutOf(window);
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 5;
        },
        5000);
}

std::string ClippedControls(wxWindow* w) {
    std::string clipped;
    for (wxWindow* child : w->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        const bool isControl = dynamic_cast<wxControl*>(child) != nullptr &&
                               dynamic_cast<wxNotebook*>(child) == nullptr;
        const bool ellipsized =
            dynamic_cast<wxStaticText*>(child) &&
            child->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END);
        const wxRect rect = child->GetRect();
        const wxSize room = w->GetClientSize();
        const std::string what = child->GetName().utf8_string() + " \"" +
                                 child->GetLabel().utf8_string() + "\" in " +
                                 w->GetName().utf8_string();
        // A group's frame measures the controls inside it as GTK would lay
        // them out, not as its sizer does (each of them is checked itself):
        // what it must have room for is its own label.
        const bool frame = dynamic_cast<wxStaticBox*>(child) != nullptr;
        if (frame && rect.width < child->GetTextExtent(child->GetLabel()).x + 16)
            clipped += what + wxString::Format(" is %d wide, its label needs %d; ", rect.width,
                                               child->GetTextExtent(child->GetLabel()).x + 16)
                                  .utf8_string();
        if (isControl && !ellipsized && !frame) {
            const wxSize best = child->GetBestSize();
            if (rect.width < best.x || rect.height < best.y)
                clipped += what + wxString::Format(" is %dx%d, needs %dx%d; ", rect.width,
                                                   rect.height, best.x, best.y)
                                      .utf8_string();
        }
        // A notebook places its pages itself, around its tabs.
        const bool page = dynamic_cast<wxNotebook*>(w) != nullptr;
        if (!page &&
            (rect.x < 0 || rect.y < 0 || rect.GetRight() >= room.x || rect.GetBottom() >= room.y))
            clipped += what + wxString::Format(" at %d,%d %dx%d outside %dx%d; ", rect.x, rect.y,
                                               rect.width, rect.height, room.x, room.y)
                                  .utf8_string();
        clipped += ClippedControls(child);
    }
    return clipped;
}

std::string OverlappingControls(wxWindow* w) {
    std::string over;
    std::vector<wxWindow*> shown;
    for (wxWindow* child : w->GetChildren())
        if (!child->IsTopLevel() && child->IsShownOnScreen())
            shown.push_back(child);
    // A notebook's pages share its room, one shown at a time.
    if (dynamic_cast<wxNotebook*>(w) == nullptr) {
        const auto named = [](wxWindow* c) {
            return c->GetName().utf8_string() + " \"" + c->GetLabel().utf8_string() + "\"";
        };
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const wxRect a = shown[i]->GetRect();
                const wxRect b = shown[j]->GetRect();
                if (!a.Intersects(b) || a.IsEmpty() || b.IsEmpty())
                    continue;
                if ((dynamic_cast<wxStaticBox*>(shown[i]) && a.Contains(b)) ||
                    (dynamic_cast<wxStaticBox*>(shown[j]) && b.Contains(a)))
                    continue;
                over += named(shown[i]) + " over " + named(shown[j]) + " in " +
                        w->GetName().utf8_string() + "; ";
            }
        }
    }
    for (wxWindow* child : shown)
        over += OverlappingControls(child);
    return over;
}

ScopedLanguage::ScopedLanguage(UiLanguage language) {
    UseLanguage(language);
}

ScopedLanguage::~ScopedLanguage() {
    UseLanguage(UiLanguage::English);
}

} // namespace varnel::test
