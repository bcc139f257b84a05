#include "common/ui/window_drag.h"

#include <wx/utils.h>
#include <wx/window.h>

namespace varnel {

WindowDrag::~WindowDrag() {
    if (holder && holder->HasCapture())
        holder->ReleaseMouse();
}

void WindowDrag::AddHandle(wxWindow* handle, wxWindow* captor) {
    handle->Bind(wxEVT_LEFT_DOWN, [this, handle, captor](wxMouseEvent& event) {
        OnLeftDown(event, captor ? captor : handle);
    });
    Follow(handle);
}

void WindowDrag::Follow(wxWindow* w) {
    // While captured, the toolkit may still hand the pointer's events to the
    // child under it, so every handle listens for the whole drag.
    w->Bind(wxEVT_MOTION, &WindowDrag::OnMotion, this);
    w->Bind(wxEVT_LEFT_UP, &WindowDrag::OnLeftUp, this);
    w->Bind(wxEVT_MOUSE_CAPTURE_LOST, &WindowDrag::OnCaptureLost, this);
}

void WindowDrag::Start(wxWindow* captor, wxPoint pointer) {
    if (holder)
        return;
    // Followed through motion events while the pointer is captured, rather
    // than in a loop that would starve the event loop and the timer.
    holder = captor;
    startOrigin = rule.origin();
    startPointer = pointer;
    if (!holder->HasCapture())
        holder->CaptureMouse();
}

void WindowDrag::OnLeftDown(wxMouseEvent& event, wxWindow* captor) {
    Start(captor, PointerOf(event));
}

wxPoint WindowDrag::PointerOf(const wxMouseEvent& event) const {
    if (rule.pointerFromEvents)
        return static_cast<wxWindow*>(event.GetEventObject())->ClientToScreen(event.GetPosition());
    // The event's own position is relative to a window that this drag may
    // have moved since the event was made.
    return wxGetMousePosition();
}

void WindowDrag::OnMotion(wxMouseEvent& event) {
    if (!holder) {
        event.Skip();
        return;
    }
    if (!event.LeftIsDown()) {
        End();
        return;
    }
    PlaceFor(PointerOf(event));
    // The release may be past already when a late motion is handled.
    if (!rule.pointerFromEvents && !wxGetMouseState().LeftIsDown())
        End();
}

void WindowDrag::OnLeftUp(wxMouseEvent& event) {
    if (!holder) {
        event.Skip();
        return;
    }
    PlaceFor(PointerOf(event));
    End();
}

void WindowDrag::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Taken away (a menu, another grab): the drag ends where the window is.
    if (!holder)
        return;
    holder = nullptr;
    if (rule.ended)
        rule.ended();
}

void WindowDrag::PlaceFor(wxPoint pointer) {
    rule.place(startOrigin + (pointer - startPointer), pointer);
}

void WindowDrag::End() {
    wxWindow* was = holder;
    holder = nullptr;
    if (was->HasCapture())
        was->ReleaseMouse();
    if (rule.ended)
        rule.ended();
}

} // namespace varnel
