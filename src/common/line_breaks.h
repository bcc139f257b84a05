// Breaks a text into lines no wider than a width, for labels the windows
// wrap themselves. English breaks at blanks; Japanese has none between its
// words, and may break between any two of its characters, so a sentence in
// Japanese wraps as its English source does. A word longer than the width
// stands on a line of its own rather than being cut.
#pragma once

#include <wx/string.h>

#include <functional>

namespace varnel {

// `measure` gives a piece of text's width in the units of `width` (pixels in
// a window). Line ends already in `text` are kept.
wxString BreakIntoLines(const wxString& text, int width,
                        const std::function<int(const wxString&)>& measure);

} // namespace varnel
