// The background group of the three display pages: "Solid Color" with its
// colour swatch and "SELECT", "Image" with the picture file field and
// "SELECT". At most one box is ticked; none means a black background.
#pragma once

#include "common/colour.h"

#include <cstdint>
#include <string>

class wxButton;
class wxCheckBox;
class wxPanel;
class wxTextCtrl;
class wxWindow;

namespace varnel {

class BackgroundGroup {
public:
    // The control names each page gives them.
    struct Names {
        const char* solidBox;
        const char* swatch;
        const char* colourSelect;
        const char* imageBox;
        const char* fileField;
        const char* fileSelect;
    };
    BackgroundGroup(wxWindow* parent, const Names& names);

    // After the user toggled one box (it already shows its new state): the
    // other box follows the rule, and the kind they now mean is returned.
    int32_t Toggled(bool imageBox);
    // Shows a kind, a colour and a file name without reporting an edit.
    void Show(int32_t kind, const Colour& colour, const std::string& file);
    void ShowColour(const Colour& colour);

    wxPanel* panel;
    wxCheckBox* solidBox;
    wxPanel* swatch;
    wxButton* colourSelect;
    wxCheckBox* imageBox;
    wxTextCtrl* fileField;
    wxButton* fileSelect;
};

} // namespace varnel
