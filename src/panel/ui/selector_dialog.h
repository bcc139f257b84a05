// The input selector window: a drawn knob with "S/PDIF" and "USB" above its
// upper corners and a green dot at the chosen one (a press on the knob's
// upper left or right quarter chooses), and a row of lamps that show which
// of the first five panels are docked. The choice stays in the window.
#pragma once

#include "panel/ui/floating_panel.h"

namespace varnel {

class SelectorDialog : public FloatingPanel {
public:
    explicit SelectorDialog(wxWindow* parent);

    int SelectedInput() const { return selectedInput; }
    int KnobRadius() const { return knobRadius; }
    void Render(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    int selectedInput = 1; // USB
    int knobRadius = 50;
};

} // namespace varnel
