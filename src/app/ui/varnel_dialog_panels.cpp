// The main window's panel wiring: the six floating panels made and
// registered with the panel manager, opened and closed, kept docked in a row
// where the window manager really put this window, and this window fitted
// and shaped round them (it is the panel manager's PanelOwner).
#include "app/ui/varnel_dialog.h"

#include "link/ui/port_history.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"

#include <wx/display.h>
#include <wx/region.h>
#include <wx/tglbtn.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// How often the panels' places are checked against where the window
// manager put them.
constexpr int kPlacementCheckTicks = 4;

} // namespace

wxRect VarnelDialog::MainScreen() {
    return wxDisplay(static_cast<unsigned>(0)).GetGeometry();
}

void VarnelDialog::BuildFloatingPanels() {
    // The windows that show the PC's volume, mute and meter gain are views
    // of the one the link holds and sends.
    PcVolume& pc = link.Volume();
    KeepVolumeBound();
    frontPanel = new AmpFace(this, ampSettingRecord, pc);
    selectorWindow = new SelectorDialog(this);
    leftMeter = new MeterDialog(this, pc, _("LEFT"));
    rightMeter = new MeterDialog(this, pc, _("RIGHT"));
    roundVolumeWindow = new VolRoundDialog(this, pc);
    slideVolumeWindow = new VolSlideDialog(this, pc);
    FloatingPanel* const bySlot[] = {frontPanel, selectorWindow,    leftMeter,
                                     rightMeter, roundVolumeWindow, slideVolumeWindow};
    for (int slot = 0; slot < static_cast<int>(std::size(bySlot)); ++slot) {
        FloatingPanel* panel = bySlot[slot];
        panelManager.RegisterPanel(slot, panel);
        panel->AttachTo(&panelManager, slot);
        panel->SetMenuHandler([this, panel](wxPoint screen) {
            menuPanel = panel;
            ShowMonitorMark();
            PopupMenu(popupMenu.get(), ScreenToClient(screen));
        });
    }
    // The input selector shows the docked state of the others as lamps.
    panelManager.SetRepaintSlot(kSelectorSlot);
    frontPanel->SetPowerPressHandler([this] { OpenPowerDialog(); });
    // The window manager's Close on the front panel is "EXIT Appl.", with its checks.
    frontPanel->SetCloseRequestHandler([this] { Close(); });
}

void VarnelDialog::OpenPanels(std::initializer_list<PanelSlot> slots, bool open) {
    for (PanelSlot slot : slots)
        panelManager.SetOpen(slot, open);
    ShowPanelMarks();
    RelayoutApplyAndFit();
}

// The monitor may have been closed by its own close box or the window
// manager, which the menu's tick does not see.
void VarnelDialog::ShowMonitorMark() {
    commHistoryItem->Check(portHistory->IsShown());
}

void VarnelDialog::ShowPanelMarks() {
    meterPanelItem->Check(panelManager.IsOpen(kLeftMeterSlot) &&
                          panelManager.IsOpen(kRightMeterSlot));
    sliderVolumeItem->Check(panelManager.IsOpen(kSlideSlot));
    roundVolumeItem->Check(panelManager.IsOpen(kRoundSlot));
    inputSelectorItem->Check(panelManager.IsOpen(kSelectorSlot));
    for (int slot = kSelectorSlot; slot < kSlotCount; ++slot)
        if (slotToggles[slot])
            slotToggles[slot]->SetValue(panelManager.IsOpen(slot));
}

void VarnelDialog::RelayoutApplyAndFit() {
    panelManager.LayOutApplyAndFit();
    Layout();
    Refresh();
}

void VarnelDialog::FitToPanels() {
    panelManager.FitOwner(panelManager.BoundingSize());
    Layout();
    Refresh();
}

// A row opened under a front panel that sits near the bottom of the screen
// would hang off it: the window moves up (or left) until the whole group is
// on the screen, and the panels move with it.
void VarnelDialog::KeepOnScreen() {
    const wxRect screen = MainScreen();
    const wxRect now = GetScreenRect();
    wxPoint to = now.GetPosition();
    if (now.GetBottom() > screen.GetBottom())
        to.y = std::max(screen.y, screen.GetBottom() + 1 - now.height);
    if (now.GetRight() > screen.GetRight())
        to.x = std::max(screen.x, screen.GetRight() + 1 - now.width);
    if (to != now.GetPosition())
        PlaceAt(to);
}

// Moves this window and remembers where it was put, for a window manager
// that places it elsewhere.
void VarnelDialog::PlaceAt(wxPoint screen) {
    placedAt = screen;
    Move(screen);
}

// A window manager places a window where it likes when it first shows it,
// whatever position was asked for before, and tells of its moves late: every
// few ticks the docked row is laid out again from where this window really
// stands, and a panel found elsewhere than its place is moved back. Not
// while the user drags a window.
void VarnelDialog::KeepPanelsInPlace() {
    if (!StartupDone() || dragging || ++placementTicks < kPlacementCheckTicks)
        return;
    placementTicks = 0;
    for (int slot = 0; slot < panelManager.SlotCount(); ++slot) {
        auto* panel = dynamic_cast<FloatingPanel*>(panelManager.Panel(slot));
        if (panel && panel->IsDragging())
            return;
    }
    if (placedAt && GetScreenPosition() != *placedAt)
        Move(*placedAt);
    FollowAnchor();
    // A window manager may also give a window its frame only once it shows
    // it, which changes the size the row was laid out with.
    if (panelManager.MeasureAndLayout())
        FitToPanels();
    panelManager.PutBackMisplaced();
    ShapeToPanels();
}

bool VarnelDialog::PanelsInPlace() const {
    if (placedAt && GetScreenPosition() != *placedAt)
        return false;
    // The places a layout made now would give, from the sizes and the
    // position the windows have now.
    DlgManager now = panelManager;
    now.SetAnchor(AnchorWindowPosition());
    (void)now.MeasureAndLayout();
    for (int slot = 0; slot < now.SlotCount(); ++slot) {
        const PanelWindow* panel = now.Panel(slot);
        if (panel && now.IsOpen(slot) && !(panel->ScreenPosition() == now.PanelPosition(slot)))
            return false;
    }
    // And this window is fitted round them.
    const wxSize client = GetClientSize();
    return now.OwnerSizeFor(now.BoundingSize()) == Size{client.x, client.y};
}

// PanelOwner: the panel manager sees this window through these.
Point VarnelDialog::ScreenPosition() const {
    const wxPoint p = GetScreenPosition();
    return {p.x, p.y};
}

Size VarnelDialog::OuterSize() const {
    const wxSize s = GetSize();
    return {s.x, s.y};
}

void VarnelDialog::SetClientSize(Size s) {
    // Every fit, a panel docked by a drag included, keeps the group on the
    // screen.
    wxDialog::SetClientSize(s.width, s.height);
    KeepOnScreen();
    ShapeToPanels();
}

// The window shows only where docked panels cover it: a row wider than the
// front panel, panels of different heights and the picture's keyed corners
// let the desktop through instead of this window's red.
void VarnelDialog::ShapeToPanels() {
    // What the shape is made of: each docked panel's slot and rectangle in
    // this window, counted from the places the panel manager keeps (the
    // windows themselves may not stand there yet under a window manager).
    std::vector<std::pair<int, wxRect>> parts;
    if (panelManager.OpenDockedCount() == 0) {
        // The credit roll fills the window. (An empty region would be the
        // toolkit's way to say so, but GTK keeps the last shape.)
        parts.emplace_back(-1, wxRect(GetSize()));
    } else {
        const Point anchor = panelManager.Anchor();
        const wxPoint origin = wxPoint(anchor.x, anchor.y) - creditPanel->GetPosition();
        for (int slot = 0; slot < panelManager.SlotCount(); ++slot) {
            if (!panelManager.IsOpen(slot) || !panelManager.IsDocked(slot))
                continue;
            auto* panel = dynamic_cast<wxWindow*>(panelManager.Panel(slot));
            if (!panel)
                continue;
            const Point p = panelManager.PanelPosition(slot);
            parts.emplace_back(slot, wxRect(wxPoint(p.x, p.y) - origin, panel->GetSize()));
        }
    }
    if (parts == shapeParts)
        return;
    shapeParts = parts;
    wxRegion covered;
    for (const auto& [slot, rect] : parts) {
        if (slot == kFrontSlot && !frontPanel->Outline().IsEmpty()) {
            wxRegion face = frontPanel->Outline();
            face.Offset(rect.GetPosition());
            covered.Union(face);
        } else {
            covered.Union(rect);
        }
    }
    SetShape(covered);
}

Point VarnelDialog::AnchorWindowPosition() const {
    const wxPoint p = creditPanel->GetScreenPosition();
    return {p.x, p.y};
}

// The panels move with this window by as much as it moved. Where it stands
// is asked of the X server, through the anchor's origin: under a window
// manager the toolkit's own idea of its position lags behind (it reports
// the position asked for, then the manager's placements one by one).
void VarnelDialog::FollowAnchor() {
    const Point anchor = AnchorWindowPosition();
    const Point was = panelManager.Anchor();
    if (anchor == was)
        return;
    panelManager.ShiftAll(anchor.x - was.x, anchor.y - was.y);
    panelManager.SetAnchor(anchor);
}

} // namespace varnel
