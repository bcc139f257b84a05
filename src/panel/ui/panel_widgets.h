// Pieces the small floating panels share: the drawn round knob, and placing
// controls at fixed points while letting each take the size its theme needs.
#pragma once

#include <wx/gdicmn.h>

#include <string>
#include <vector>

class wxDC;
class wxTextCtrl;
class wxWindow;
class wxColour;

namespace varnel {

// The knob body (centred at (80, 120) in a window of the designed size): a grey ring with a
// one-pixel shadow to the lower right and a white highlight on the upper left rim.
void DrawRoundKnob(wxDC& dc, wxPoint centre, int radius, const wxColour& background);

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

} // namespace varnel
