#include "panel/ui/floating_panel.h"

#include "common/ui/desktop_window.h"

#include <wx/utils.h>

#include "common/ui/translation.h"

namespace varnel {

FloatingPanel::FloatingPanel(wxWindow* parent, const wxString& name, const wxString& title,
                             long style, wxSize clientSize)
    : wxDialog(parent, wxID_ANY,
               title.empty() ? _("Varnel Control")
                             : wxString::Format(_("%s – Varnel Control"), title),
               wxDefaultPosition, wxDefaultSize, style, name) {
    SetClientSize(clientSize);
    // A top-level window left without its own font and colours asks the
    // theme for them each time one is read, and a paint reads them four
    // times: costly for panels that repaint many times a second. They are
    // fixed here, once, to the theme's values (not handed on to controls).
    const wxVisualAttributes theme = GetDefaultAttributes();
    SetOwnFont(theme.font);
    SetOwnForegroundColour(theme.colFg);
    SetOwnBackgroundColour(theme.colBg);
    // Escape would hide the panel behind the manager's back.
    SetEscapeId(wxID_NONE);
    drag.Follow(this);
    Bind(wxEVT_RIGHT_DOWN, &FloatingPanel::OnRightDown, this);
    Bind(wxEVT_CLOSE_WINDOW, &FloatingPanel::OnClose, this);
}

void FloatingPanel::AttachTo(DlgManager* panelManager, int panelSlot) {
    manager = panelManager;
    slot = panelSlot;
}

Point FloatingPanel::ScreenPosition() const {
    const wxPoint p = GetScreenPosition();
    return {p.x, p.y};
}

Size FloatingPanel::OuterSize() const {
    const wxSize s = GetSize();
    return {s.x, s.y};
}

void FloatingPanel::MoveTo(Point p) {
    placement.Asked(p);
    Move(p.x, p.y);
}

void FloatingPanel::SetShown(bool shown) {
    // Shown again, the window manager places it anew.
    if (shown && !IsShown())
        placement.Asked(ScreenPosition());
    Show(shown);
}

Point FloatingPanel::RealPlace() const {
    return RealPosition(*this);
}

PlacementWatch::Verdict FloatingPanel::LookAtPlacement() {
    const PlacementWatch::Verdict verdict = placement.Look(RealPlace());
    if (verdict == PlacementWatch::Verdict::PutBack) {
        const Point p = *placement.Expected();
        Move(p.x, p.y);
    }
    return verdict;
}

void FloatingPanel::RepaintAll() {
    // The toolkit's repaint of a top-level window leaves out a child that
    // paints itself (the front panel's and the meters' canvases).
    Refresh();
    for (wxWindow* child : GetChildren())
        child->Refresh();
}

void FloatingPanel::StartDrag(wxPoint screenPointer) {
    drag.Start(this, screenPointer);
}

void FloatingPanel::FollowPointer(wxPoint to, wxPoint screenPointer) {
    MoveTo({to.x, to.y});
    if (!manager)
        return;
    if (manager->IsOverOwner({screenPointer.x, screenPointer.y})) {
        manager->SetDocked(slot, true);
    } else {
        manager->SetDocked(slot, false);
        const wxPoint now = GetScreenPosition();
        manager->StorePosition(slot, {now.x, now.y});
    }
    manager->LayOut();
    Refresh();
}

void FloatingPanel::DragEnded() {
    if (manager)
        manager->LayOutApplyAndFit();
}

void FloatingPanel::OnRightDown(wxMouseEvent& event) {
    ShowMenuAt(ClientToScreen(event.GetPosition()));
}

void FloatingPanel::ShowMenuAt(wxPoint screen) {
    if (showMenu)
        showMenu(screen);
}

wxPoint FloatingPanel::MenuPoint() const {
    const wxPoint pointer = wxGetMousePosition();
    if (GetScreenRect().Contains(pointer))
        return pointer;
    const wxRect r = GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

void FloatingPanel::OnClose(wxCloseEvent& event) {
    // Panels open and close through the manager; a window manager's close
    // request would leave its open flag wrong. The owner may give the request
    // a meaning of its own, run once this event is done with.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    event.Veto();
    if (onCloseRequest)
        CallAfter([this] {
            if (onCloseRequest)
                onCloseRequest();
        });
}

} // namespace varnel
