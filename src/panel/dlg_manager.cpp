#include "panel/dlg_manager.h"

#include <algorithm>

namespace varnel {

DlgManager::DlgManager(PanelOwner* owner_, int count)
    : owner(owner_), slotCount(std::clamp(count, 0, kMaxSlots)) {
    for (int i = 0; i < slotCount; ++i) {
        docked[i] = true;
        open[i] = false;
    }
}

void DlgManager::RegisterPanel(int slot, PanelWindow* window) {
    if (Valid(slot))
        panels[slot] = window;
}

void DlgManager::SetOpen(int slot, bool flag) {
    if (!Valid(slot))
        return;
    open[slot] = flag;
    // Shown again, a panel is placed anew.
    if (!flag)
        applied[slot].reset();
}

void DlgManager::SetDocked(int slot, bool flag) {
    if (!Valid(slot))
        return;
    docked[slot] = flag;
    // The input selector shows the docked flags as lamps.
    if (Valid(repaintSlot) && panels[repaintSlot])
        panels[repaintSlot]->RepaintAll();
}

void DlgManager::StorePosition(int slot, Point p) {
    if (Valid(slot))
        positions[slot] = p;
}

int DlgManager::OpenDockedCount() const {
    int n = 0;
    for (int i = 0; i < slotCount; ++i)
        n += (open[i] && docked[i] && panels[i]) ? 1 : 0;
    return n;
}

void DlgManager::LayOut() {
    if (slotCount == 0)
        return;
    // The front panel always sits at the anchor. The docked row starts at its
    // left edge, under it while it is open, so that no panel covers the
    // picture's controls.
    positions[0] = anchor;
    int rowY = anchor.y + (open[0] ? sizes[0].height : 0);
    int x = anchor.x;
    int rowHeight = 0;
    for (int i = 1; i < slotCount; ++i) {
        if (!(open[i] && docked[i]))
            continue;
        if (maxRowWidth > 0 && x > anchor.x && x - anchor.x + sizes[i].width > maxRowWidth) {
            rowY += rowHeight;
            x = anchor.x;
            rowHeight = 0;
        }
        positions[i] = {x, rowY};
        x += sizes[i].width;
        rowHeight = std::max(rowHeight, sizes[i].height);
    }
}

bool DlgManager::MeasureAndLayout() {
    bool changed = false;
    for (int i = 0; i < slotCount; ++i) {
        if (!panels[i])
            continue;
        const Size now = panels[i]->OuterSize();
        changed = changed || !(now == sizes[i]);
        sizes[i] = now;
    }
    LayOut();
    return changed;
}

void DlgManager::Apply() {
    for (int i = 0; i < slotCount; ++i) {
        if (!panels[i])
            continue;
        if (open[i] && !(applied[i] && *applied[i] == positions[i])) {
            panels[i]->MoveTo(positions[i]);
            applied[i] = positions[i];
        }
        panels[i]->SetShown(open[i]);
    }
}

Size DlgManager::BoundingSize() const {
    int minX = 9999, minY = 9999, width = 0, height = 0;
    for (int i = 0; i < slotCount; ++i) {
        if (!(open[i] && docked[i]) || !panels[i])
            continue;
        // Where the panel belongs, not where it stands: a window manager may
        // not have put it there yet.
        const Point p = positions[i];
        const Size s = panels[i]->OuterSize();
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        if (minX + width < p.x + s.width)
            width = p.x + s.width - minX;
        if (minY + height < p.y + s.height)
            height = p.y + s.height - minY;
    }
    return {width, height};
}

Size DlgManager::OwnerSizeFor(Size size) const {
    size.width = std::max(size.width, minOwnerWidth);
    if (size.height <= 99 && owner)
        size.height = owner->CreditHeight();
    return size;
}

void DlgManager::FitOwner(Size size) {
    if (!owner)
        return;
    owner->SetClientSize(OwnerSizeFor(size));
    anchor = owner->AnchorWindowPosition();
}

bool DlgManager::IsOverOwner(Point p) const {
    if (!owner)
        return false;
    const Point o = owner->ScreenPosition();
    const Size s = owner->OuterSize();
    return o.x < p.x && p.x < o.x + s.width && o.y < p.y && p.y < o.y + s.height;
}

void DlgManager::ShiftAll(int dx, int dy) {
    for (int i = 0; i < slotCount; ++i) {
        positions[i].x += dx;
        positions[i].y += dy;
        if (panels[i]) {
            panels[i]->MoveTo(positions[i]);
            applied[i] = positions[i];
        }
    }
}

void DlgManager::LayOutApplyAndFit() {
    // Asked here, not at every layout: the ticks' measuring lays out too,
    // and must not move a row the last fit placed.
    maxRowWidth = owner ? owner->MaxRowWidth() : 0;
    LayOut();
    Apply();
    FitOwner(BoundingSize());
}

void DlgManager::StandsAt(int slot, Point at) {
    if (!Valid(slot))
        return;
    positions[slot] = at;
    applied[slot] = at;
}

bool DlgManager::AdoptMove(int slot, Point at) {
    if (!Valid(slot) || slot == 0 || !panels[slot])
        return false;
    const Size s = panels[slot]->OuterSize();
    const bool over = IsOverOwner({at.x + s.width / 2, at.y + s.height / 2});
    const bool wasDocked = docked[slot];
    if (!over)
        StandsAt(slot, at);
    if (over != wasDocked)
        SetDocked(slot, over);
    // Docked before and dropped over the group again: the row takes it back.
    return over || wasDocked;
}

} // namespace varnel
