// Moves a window by a left-button drag: the press captures the pointer, each
// motion puts the window where it stood at the press plus the pointer's way
// since, and the release ends the drag. A motion that finds the button up
// ends it too (the release went to another window, or came before the
// motion was handled), and so does a lost capture, where the window is.
//
// The window's owner keeps its own rule for where the window goes (the main
// window takes its docked panels along; a floating panel docks over the main
// window) and for what follows the drag.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <functional>

class wxWindow;

namespace varnel {

class WindowDrag {
public:
    struct Rule {
        // Where the window stands when a drag starts, on the screen.
        std::function<wxPoint()> origin;
        // Puts the window at `to`; `pointer` is where the pointer is now.
        std::function<void(wxPoint to, wxPoint pointer)> place;
        // After every drag, however it ended; may be empty.
        std::function<void()> ended;
        // Where the pointer is: false, as the X server has it when an event
        // is handled; true, as each event says (its position on the window
        // it came to), for an owner whose own press handlers start the drag
        // from the pointer their event gave, so that start and motions agree.
        bool pointerFromEvents = false;
    };

    explicit WindowDrag(Rule rule) : rule(std::move(rule)) {}
    // A window closed during a drag gives the pointer back.
    ~WindowDrag();
    WindowDrag(const WindowDrag&) = delete;
    WindowDrag& operator=(const WindowDrag&) = delete;

    // A press on `handle` starts a drag; the pointer is held by `captor`, or
    // by the handle itself when that is null.
    void AddHandle(wxWindow* handle, wxWindow* captor = nullptr);
    // Follows a drag's motions, release and lost capture on `w`, whose
    // presses its owner looks at first (and passes on through Start).
    void Follow(wxWindow* w);
    // Starts a drag from a press at `pointer` (screen), `captor` holding the
    // pointer until it ends. Nothing while a drag is on.
    void Start(wxWindow* captor, wxPoint pointer);
    bool Active() const { return holder != nullptr; }

private:
    void OnLeftDown(wxMouseEvent& event, wxWindow* captor);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    wxPoint PointerOf(const wxMouseEvent& event) const;
    void PlaceFor(wxPoint pointer);
    void End();

    Rule rule;
    wxWindow* holder = nullptr; // the window holding the pointer during a drag
    wxPoint startOrigin;
    wxPoint startPointer;
};

} // namespace varnel
