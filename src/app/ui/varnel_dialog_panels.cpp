// The main window's panel wiring: the six floating panels made and
// registered with the panel manager, opened and closed, kept docked in a row
// where the window manager really put this window, and this window fitted
// and shaped round them (it is the panel manager's PanelOwner).
#include "app/ui/varnel_dialog.h"

#include "app/ui/credit_panel.h"
#include "common/ui/desktop_window.h"
#include "link/ui/port_history.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"

#include <wx/region.h>
#include <wx/tglbtn.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// How often the places of the windows are looked at while nothing is on its
// way.
constexpr int kPlacementCheckTicks = 4;

} // namespace

void VarnelDialog::BuildFloatingPanels() {
    // The windows that show the PC's volume, mute and meter gain are views
    // of the one the link holds and sends.
    PcVolume& pc = session->Link().Volume();
    panels.front = new AmpFace(this, session->AmpSettings(), pc);
    panels.selector = new SelectorDialog(this);
    panels.leftMeter = new MeterDialog(this, pc, _("LEFT"));
    panels.rightMeter = new MeterDialog(this, pc, _("RIGHT"));
    panels.round = new VolRoundDialog(this, pc);
    panels.slide = new VolSlideDialog(this, pc);
    FloatingPanel* const bySlot[] = {panels.front,      panels.selector, panels.leftMeter,
                                     panels.rightMeter, panels.round,    panels.slide};
    for (int slot = 0; slot < static_cast<int>(std::size(bySlot)); ++slot) {
        FloatingPanel* panel = bySlot[slot];
        panelManager.RegisterPanel(slot, panel);
        panel->AttachTo(&panelManager, slot);
        panel->Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
            event.Skip();
            place.lookDue = true;
        });
        panel->SetMenuHandler([this, panel](wxPoint screen) {
            menuPanel = panel;
            ShowMonitorMark();
            PopupMenu(mainMenu.popup.get(), ScreenToClient(screen));
        });
    }
    // The input selector shows the docked state of the others as lamps.
    panelManager.SetRepaintSlot(kSelectorSlot);
    panels.front->SetPowerPressHandler([this] { OpenPowerDialog(); });
    // The window manager's Close on the front panel is "EXIT Appl.", with its checks.
    panels.front->SetCloseRequestHandler([this] { Close(); });
}

void VarnelDialog::OpenPanels(std::initializer_list<PanelSlot> slots, bool open) {
    for (PanelSlot slot : slots)
        panelManager.SetOpen(slot, open);
    ShowPanelMarks();
    panelManager.LayOutApplyAndFit();
}

void VarnelDialog::KeepPanelsOnTop(bool on) {
    session->PcSettings().alwaysOnTop = on;
    ApplyPanelsOnTop();
    (void)session->SaveChoice();
}

// Without the choice the panels are the main window's own (transient for
// it), so the window manager keeps them above it and puts the program's
// dialogs, and other programs' windows, above them.
void VarnelDialog::ApplyPanelsOnTop() {
    for (int slot = 0; slot < panelManager.SlotCount(); ++slot) {
        auto* panel = dynamic_cast<wxTopLevelWindow*>(panelManager.Panel(slot));
        if (!panel)
            continue;
        const long style = panel->GetWindowStyleFlag();
        const long wanted =
            session->PcSettings().alwaysOnTop ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP);
        if (wanted != style)
            panel->SetWindowStyleFlag(wanted);
    }
}

// The monitor may have been closed by its own close box or the window
// manager, which the menu's tick does not see.
void VarnelDialog::ShowMonitorMark() {
    mainMenu.commHistory->Check(portHistory->IsShown());
}

void VarnelDialog::ShowPanelMarks() {
    mainMenu.meterPanel->Check(panelManager.IsOpen(kLeftMeterSlot) &&
                               panelManager.IsOpen(kRightMeterSlot));
    mainMenu.sliderVolume->Check(panelManager.IsOpen(kSlideSlot));
    mainMenu.roundVolume->Check(panelManager.IsOpen(kRoundSlot));
    mainMenu.inputSelector->Check(panelManager.IsOpen(kSelectorSlot));
    for (int slot = kSelectorSlot; slot < kSlotCount; ++slot)
        if (tools.toggles[slot])
            tools.toggles[slot]->SetValue(panelManager.IsOpen(slot));
}

// The monitor the group stands on: the one under the middle of the front
// panel's place (where the program last put the group, or where the user
// moved it; the X server may not have it there yet).
Point VarnelDialog::GroupCentre() const {
    const Point face = panelManager.PanelPosition(kFrontSlot);
    const Size size = panels.front->OuterSize();
    if (panelManager.IsOpen(kFrontSlot))
        return {face.x + size.width / 2, face.y + size.height / 2};
    const wxSize own = GetSize();
    return {place.mainAt.x + own.x / 2, place.mainAt.y + own.y / 2};
}

int VarnelDialog::MaxRowWidth() const {
    return WorkAreaAt(GroupCentre()).size.width;
}

// A row opened under a front panel that sits near the bottom of its
// monitor's work area would hang off it: the window moves up (or left) until
// the whole group is inside, and the panels move with it. Only the
// program's own fits come here; where the user moves the group is theirs.
void VarnelDialog::KeepOnScreen() {
    const ScreenArea area = WorkAreaAt(GroupCentre());
    const wxRect screen(area.origin.x, area.origin.y, area.size.width, area.size.height);
    const wxRect now(place.mainAt, GetSize());
    wxPoint to = now.GetPosition();
    if (now.GetBottom() > screen.GetBottom())
        to.y = std::max(screen.y, screen.GetBottom() + 1 - now.height);
    if (now.GetRight() > screen.GetRight())
        to.x = std::max(screen.x, screen.GetRight() + 1 - now.width);
    if (to != now.GetPosition())
        PlaceAt(to);
}

// Moves this window, and the docked panels with it.
void VarnelDialog::PlaceAt(wxPoint screen) {
    place.mainAt = screen;
    place.watch.Asked({screen.x, screen.y});
    Move(screen);
    FollowAnchor();
}

// Looks at where the X server has this window and the open panels: the
// window manager's first placement after the program's own move or show is
// corrected; any other move is the user's and is adopted. A moved front
// panel carries the group (this window and the docked panels follow it); a
// docked panel moved off the group floats there, a floating one keeps its
// new place, and one moved over the group docks, as a drop would. Looked at
// every few ticks, every tick while a placement is on its way, and on the
// tick after a window reports a move.
void VarnelDialog::KeepPanelsInPlace() {
    if (!StartupDone() || drag.Active() || closing || IsIconized())
        return;
    std::vector<std::pair<int, FloatingPanel*>> shown;
    bool waiting = place.watch.Expected().has_value();
    for (int slot = 0; slot < panelManager.SlotCount(); ++slot) {
        auto* panel = dynamic_cast<FloatingPanel*>(panelManager.Panel(slot));
        if (!panel || !panelManager.IsOpen(slot) || !panel->IsShown())
            continue;
        if (panel->IsDragging())
            return;
        waiting = waiting || panel->PlacementOnItsWay();
        shown.emplace_back(slot, panel);
    }
    if (!place.lookDue && !waiting && ++place.ticks < kPlacementCheckTicks)
        return;
    place.ticks = 0;
    place.lookDue = false;

    using V = PlacementWatch::Verdict;
    const Point real = RealPosition(*this);
    switch (place.watch.Look(real)) {
    case V::PutBack:
        Move(place.mainAt);
        break;
    case V::Adopt:
        place.mainAt = wxPoint(real.x, real.y);
        FollowAnchor();
        break;
    case V::Nothing:
        break;
    }
    bool rowChanged = false;
    for (const auto& [slot, panel] : shown) {
        if (panel->LookAtPlacement() != V::Adopt)
            continue;
        const Point at = panel->RealPlace();
        if (slot == kFrontSlot) {
            // The group follows; the front panel itself stays with the user.
            const Point was = panelManager.PanelPosition(kFrontSlot);
            panelManager.StandsAt(kFrontSlot, at);
            PlaceAt(place.mainAt + wxPoint(at.x - was.x, at.y - was.y));
        } else {
            rowChanged = panelManager.AdoptMove(slot, at) || rowChanged;
        }
    }
    // A window manager may also give a window its frame only once it shows
    // it, which changes the size the row was laid out with.
    if (panelManager.MeasureAndLayout() || rowChanged)
        panelManager.LayOutApplyAndFit();
    ShapeToPanels();
}

bool VarnelDialog::PanelsInPlace() const {
    if (!(RealPosition(*this) == Point{place.mainAt.x, place.mainAt.y}))
        return false;
    // The places a layout made now would give, from the sizes the windows
    // have now.
    DlgManager now = panelManager;
    now.SetAnchor(AnchorWindowPosition());
    (void)now.MeasureAndLayout();
    for (int slot = 0; slot < now.SlotCount(); ++slot) {
        const auto* panel = dynamic_cast<const FloatingPanel*>(now.Panel(slot));
        if (panel && now.IsOpen(slot) && !(panel->RealPlace() == now.PanelPosition(slot)))
            return false;
    }
    // And this window is fitted round them, as the X server has it.
    return now.OwnerSizeFor(now.BoundingSize()) == RealClientSize(*this);
}

// PanelOwner: the panel manager sees this window through these.
Point VarnelDialog::ScreenPosition() const {
    return {place.mainAt.x, place.mainAt.y};
}

Size VarnelDialog::OuterSize() const {
    const wxSize s = GetSize();
    return {s.x, s.y};
}

void VarnelDialog::SetClientSize(Size s) {
    // Every fit, a panel docked by a drag included, keeps the group inside
    // the work area.
    wxDialog::SetClientSize(s.width, s.height);
    KeepOnScreen();
    ShapeToPanels();
    Layout();
    Refresh();
}

// Under docked panels this window shows nothing of its own: its shape is one
// pixel in the middle of the front panel (or of the first docked panel), so
// neither a row of panels of different widths, the picture's keyed corners
// nor a panel the user moves away ever shows it. With no panel docked, the
// credit roll fills it.
void VarnelDialog::ShapeToPanels() {
    std::vector<std::pair<int, wxRect>> parts;
    if (panelManager.OpenDockedCount() == 0) {
        // (An empty region would be the toolkit's way to say "the whole
        // window", but GTK keeps the last shape.)
        parts.emplace_back(-1, wxRect(GetSize()));
    } else {
        const Point anchor = panelManager.Anchor();
        const wxPoint origin = wxPoint(anchor.x, anchor.y) - creditPanel->GetPosition();
        for (int slot = 0; slot < panelManager.SlotCount() && parts.empty(); ++slot) {
            auto* panel = dynamic_cast<wxWindow*>(panelManager.Panel(slot));
            if (!panel || !panelManager.IsOpen(slot) || !panelManager.IsDocked(slot))
                continue;
            const Point p = panelManager.PanelPosition(slot);
            const wxSize size = panel->GetSize();
            parts.emplace_back(
                slot, wxRect(wxPoint(p.x + size.x / 2, p.y + size.y / 2) - origin, wxSize(1, 1)));
        }
    }
    if (parts == place.shapeParts)
        return;
    place.shapeParts = parts;
    SetShape(wxRegion(parts.front().second));
}

Point VarnelDialog::AnchorWindowPosition() const {
    const wxPoint p = place.mainAt + creditPanel->GetPosition();
    return {p.x, p.y};
}

// The docked panels stand where the row puts them from this window's place;
// floating panels keep theirs.
void VarnelDialog::FollowAnchor() {
    const Point anchor = AnchorWindowPosition();
    if (anchor == panelManager.Anchor())
        return;
    panelManager.SetAnchor(anchor);
    panelManager.LayOut();
    panelManager.Apply();
}

} // namespace varnel
