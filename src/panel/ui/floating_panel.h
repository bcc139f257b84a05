// A floating panel: a top-level window without caption that the panel
// manager opens, docks on the main window and moves with it. A left-button
// drag moves it and docks it when dropped over the main window; the right
// button (or the menu key) asks for the main window's pop-up menu.
#pragma once

#include "panel/dlg_manager.h"
#include "panel/placement_watch.h"

#include "common/ui/window_drag.h"

#include <wx/dialog.h>

#include <functional>

namespace varnel {

class FloatingPanel : public wxDialog, public PanelWindow {
public:
    // `clientSize` is the smallest client area the panel keeps. `title` names
    // the panel for the task bar and the window list, as part of the group
    // "Varnel Control"; empty, the panel is the group's face and takes the
    // group's own name.
    FloatingPanel(wxWindow* parent, const wxString& name, const wxString& title, long style,
                  wxSize clientSize);

    // The manager and slot a drag docks in; without them a drag only moves.
    void AttachTo(DlgManager* manager, int slot);
    DlgManager* Manager() const { return manager; }
    int Slot() const { return slot; }
    // Shows the main window's pop-up menu at a screen position.
    void SetMenuHandler(std::function<void(wxPoint)> handler) { showMenu = std::move(handler); }
    // What the window manager's close request (Alt+F4, a close box) means for
    // this panel; without a handler the request is refused.
    void SetCloseRequestHandler(std::function<void()> handler) {
        onCloseRequest = std::move(handler);
    }

    // PanelWindow
    Point ScreenPosition() const override;
    Size OuterSize() const override;
    void MoveTo(Point p) override;
    void SetShown(bool shown) override;
    void RepaintAll() override;

    bool IsDragging() const { return drag.Active(); }
    // Where the X server has the panel now, against where the program last
    // put it: the window manager's first placement is corrected here (the
    // panel asked for its place again); Adopt means somebody else moved it.
    PlacementWatch::Verdict LookAtPlacement();
    Point RealPlace() const;
    bool PlacementOnItsWay() const { return placement.Expected().has_value(); }
    // Paints since the panel was made (the benchmark of the running program
    // reads them; see VARNEL_PAINT_COUNT in the main window).
    long Paints() const { return paints; }

protected:
    // The panel's paint handler counts each paint.
    void CountPaint() { ++paints; }
    // Starts following the pointer; the panel's own press handler calls it
    // for presses that are not on one of its controls.
    void StartDrag(wxPoint screenPointer);
    void ShowMenuAt(wxPoint screen);
    // The pointer's position on the screen, or the window's centre when the
    // pointer is elsewhere (for the menu key).
    wxPoint MenuPoint() const;

private:
    void OnRightDown(wxMouseEvent& event);
    void OnClose(wxCloseEvent& event);
    // Puts the panel at `to` during a drag and docks it while the pointer is
    // over the main window.
    void FollowPointer(wxPoint to, wxPoint screenPointer);
    void DragEnded();

    DlgManager* manager = nullptr;
    int slot = -1;
    std::function<void(wxPoint)> showMenu;
    std::function<void()> onCloseRequest;
    WindowDrag drag{{[this] { return GetScreenPosition(); },
                     [this](wxPoint to, wxPoint pointer) { FollowPointer(to, pointer); },
                     [this] { DragEnded(); }, true}};
    long paints = 0;
    PlacementWatch placement;
};

} // namespace varnel
