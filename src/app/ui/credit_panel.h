// The main window's credit panel: shown while no panel is docked, it scrolls
// the credit roll a pixel every second tick of the main window's timer. It
// keeps the roll's position, the height the menu's "Credit Height" switches,
// and the panels that were open when the roll was asked for, which come back
// when it goes.
#pragma once

#include "app/ui/credit.h"

#include <wx/panel.h>

#include <vector>

namespace varnel {

class CreditPanel : public wxPanel {
public:
    explicit CreditPanel(wxWindow* parent);

    // One tick: the roll moves every second one, and is drawn while shown.
    void Step();
    // Scroll position of the roll, in pixels.
    int Position() const { return line; }
    // The main window's height while the roll shows alone.
    int RollHeight() const { return height; }
    void SwitchRollHeight() { height = height > 400 ? 240 : 640; }

    // The panel slots open when the roll was asked for; taken back when it goes.
    void KeepPanels(std::vector<int> slots) { panelsBefore = std::move(slots); }
    std::vector<int> TakePanels() { return std::move(panelsBefore); }

private:
    void OnPaint(wxPaintEvent& event);
    void Draw(wxDC& dc);

    Credit credit;
    int line = 0;
    int ticks = 0;
    int height = 200;
    std::vector<int> panelsBefore;
};

} // namespace varnel
