// The user's actions shared by the window tests (see gui_test.h).
#include "gui_test.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace varnel::test {

namespace {

void Send(wxWindow* control, wxEventType type, int value) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->ProcessWindowEvent(event);
}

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

void Press(wxButton* button) {
    Send(button, wxEVT_BUTTON, 0);
}

void Press(wxToggleButton* toggle) {
    toggle->SetValue(!toggle->GetValue());
    Send(toggle, wxEVT_TOGGLEBUTTON, toggle->GetValue());
}

void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    Send(choice, wxEVT_CHOICE, index);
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
    PointerWatch pointer;
    pointer.MoveTo(area.GetPosition() + area.GetSize() / 2);
    pointer.LeftButton(true);
    pointer.LeftButton(false);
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

} // namespace varnel::test
