// The program's colours as the toolkit takes them, and back: an unset colour
// is drawn as black, as everywhere else.
#pragma once

#include "common/colour.h"

#include <wx/colour.h>

namespace varnel {

inline wxColour ToWxColour(const Colour& c) {
    return wxColour(c.Red(), c.Green(), c.Blue());
}

inline Colour FromWxColour(const wxColour& c) {
    return Colour::Rgb(c.Red(), c.Green(), c.Blue());
}

} // namespace varnel
