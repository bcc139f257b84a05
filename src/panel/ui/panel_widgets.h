// Pieces the small floating panels share: the drawn round knob, placing
// controls at fixed points while letting each take the size its theme needs,
// a spin button that steps a volume on the grid, and the look of volume
// controls while no link to the amplifier is up.
#pragma once

#include <wx/gdicmn.h>

#include <functional>
#include <string>
#include <vector>

class wxDC;
class wxSpinButton;
class wxTextCtrl;
class wxWindow;
class wxColour;

namespace varnel {

// The knob body (centred at (80, 120) in a window of the designed size): a grey ring with a
// one-pixel shadow to the lower right and a white highlight on the upper left rim.
void DrawRoundKnob(wxDC& dc, wxPoint centre, int radius, const wxColour& background,
                   bool enabled = true);

// Volume controls take no command while no link is up: they are disabled,
// and the window's tip says why.
void ShowLinkState(wxWindow* window, const std::vector<wxWindow*>& controls, bool linked);

// A control and the rectangle it was designed for; a row is laid out left to
// right, each control at least its designed size and its best size, pushed
// right of its left neighbour and below the row above. A control with a
// minimum size set takes that instead of its best size.
struct Placed {
    wxWindow* control;
    wxRect designed;
};
// Places the rows and returns the client size that holds them (at least
// `minimum`).
wxSize PlaceRows(const std::vector<std::vector<Placed>>& rows, wxSize minimum);

// The size a value box needs to show its widest text.
wxSize ValueBoxSize(wxTextCtrl* box, const std::string& widest, wxSize designed);

// A volume window's spin button: an arrow is one grid step, not the button's
// own step of one. The arrow has already moved the button by one when its
// event comes: vetoing that makes GTK put it back, which it reports as a step
// the other way, and so on without end; setting the button while the event
// is handled leaves it out of step with what the toolkit thinks it holds. So
// the button shows the volume again once the toolkit is done.
class GridSpin {
public:
    // `step` commands a step up (+1) or down (-1); `volume` is the value to
    // show once the toolkit is done.
    GridSpin(wxSpinButton* button, std::function<void(int direction)> step,
             std::function<int()> volume);
    // Shows a volume, held inside the range, unless the button's own arrow
    // is being handled.
    void Show(int value);
    // The range ends at `top` (the user's maximum, on the grid).
    void SetTop(int top);
    wxSpinButton* Button() const { return button; }

private:
    void OnArrow(int direction);

    wxSpinButton* button;
    std::function<void(int)> step;
    std::function<int()> volume;
    bool stepping = false;     // the button's own arrow is being handled
    bool settlePosted = false; // the button shows the volume after it
};

} // namespace varnel
