// Keeps the floating panels together: which are open and docked, where each
// goes, moving them with the main window and sizing the main window around
// the docked row. Windows are reached through small interfaces so the
// arithmetic runs without a display.
#pragma once

#include "common/geometry.h"

#include <array>
#include <optional>

namespace varnel {

// One floating panel as the manager sees it.
class PanelWindow {
public:
    virtual ~PanelWindow() = default;
    virtual Point ScreenPosition() const = 0;
    virtual Size OuterSize() const = 0;
    virtual void MoveTo(Point p) = 0;
    virtual void SetShown(bool shown) = 0;
    virtual void RepaintAll() = 0;
};

// The main window as the manager sees it.
class PanelOwner {
public:
    virtual ~PanelOwner() = default;
    virtual Point ScreenPosition() const = 0;
    virtual Size OuterSize() const = 0;
    virtual void SetClientSize(Size s) = 0;
    virtual int CreditHeight() const = 0;
    // Screen position of the window the docked row starts at.
    virtual Point AnchorWindowPosition() const = 0;
    // The widest the docked row may be (the work area of the owner's
    // display); a panel that would pass it starts a new row under the
    // first. 0: one row, however wide.
    virtual int MaxRowWidth() const = 0;
};

class DlgManager {
public:
    static constexpr int kMaxSlots = 10;

    DlgManager(PanelOwner* owner, int slotCount);

    void RegisterPanel(int slot, PanelWindow* window);
    PanelWindow* Panel(int slot) const { return Valid(slot) ? panels[slot] : nullptr; }
    void SetAnchor(Point anchorPosition) { anchor = anchorPosition; }
    Point Anchor() const { return anchor; }
    void SetMinOwnerWidth(int width) { minOwnerWidth = width; }
    void SetRepaintSlot(int slot) { repaintSlot = slot; }
    int SlotCount() const { return slotCount; }

    bool IsOpen(int slot) const { return Valid(slot) && open[slot]; }
    void SetOpen(int slot, bool flag);
    bool IsDocked(int slot) const { return Valid(slot) && docked[slot]; }
    void SetDocked(int slot, bool flag);
    void StorePosition(int slot, Point p);
    Point PanelPosition(int slot) const { return Valid(slot) ? positions[slot] : Point{}; }
    // Registered panels that are open and docked.
    int OpenDockedCount() const;

    // The front panel at the anchor; the open docked panels in a row from its
    // left edge, under it while it is open, in as many rows as the widest
    // row allows.
    void LayOut();
    // Takes each panel's size afresh, then lays out; true when a size changed.
    bool MeasureAndLayout();
    void Apply();
    Size BoundingSize() const;
    void FitOwner(Size size);
    // The client size FitOwner gives the owner for a bounding size.
    Size OwnerSizeFor(Size size) const;
    bool IsOverOwner(Point screen) const;
    void ShiftAll(int dx, int dy);

    // The panels' one fit: takes the owner's widest row, lays out, applies,
    // then fits the owner round them (FitOwner(BoundingSize())).
    void LayOutApplyAndFit();
    // A panel (not the front panel, which carries the group) that somebody
    // else moved to `at`, as a drop there would take it: over the owner it
    // docks, elsewhere it floats and keeps its new place. True when the
    // docked row changed (it needs a layout and a fit).
    bool AdoptMove(int slot, Point at);
    // The panel stands at `at` already (moved by somebody else, and taken
    // as it is): its place is that, and Apply leaves it there.
    void StandsAt(int slot, Point at);

private:
    bool Valid(int slot) const { return slot >= 0 && slot < slotCount; }

    PanelOwner* owner;
    int slotCount;
    std::array<PanelWindow*, kMaxSlots> panels{};
    std::array<Size, kMaxSlots> sizes{};
    std::array<Point, kMaxSlots> positions{};
    // Where Apply last put each panel, so that it moves only those whose
    // place changed (a window the user is moving is not pulled about).
    std::array<std::optional<Point>, kMaxSlots> applied{};
    std::array<bool, kMaxSlots> docked{};
    std::array<bool, kMaxSlots> open{};
    int repaintSlot = -1;
    Point anchor;
    int minOwnerWidth = 0;
    int maxRowWidth = 0;
};

} // namespace varnel
