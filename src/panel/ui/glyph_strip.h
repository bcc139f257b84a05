// A line of text drawn from pictures of its pieces (characters, or runs of
// them such as a fixed prefix or a pair of digits), each made once by the
// text engine: for read-outs that change many times a second, where laying
// the text out on every paint costs more than the rest of the paint. Each
// piece is kept as its coverage (black with an alpha), so drawing it over
// anything gives the dots the text engine gives, provided the font lays the
// pieces side by side at their own advances, as it does digits. A font drawn
// in colour (subpixel smoothing) cannot be kept so: the strip then says it
// is not usable and the caller draws text as usual.
// A window and a picture in memory may shape text differently (the X
// server's surface asks for full hinting, a picture's for the font's own):
// the pieces are drawn with the font options of the surface they are for.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/string.h>

#include <map>
#include <vector>

class wxDC;

namespace varnel {

class GlyphStrip {
public:
    // Draws each of `pieces` once in `font`, black, as text drawn on
    // `target` comes out. A text is drawn with the longest piece that fits
    // at each place.
    void Prepare(wxDC& target, const wxFont& font, const std::vector<wxString>& pieces);
    bool Prepared() const { return prepared; }
    bool Usable() const { return usable; }
    // Whether `text` can be made of the strip's pieces.
    bool Holds(const wxString& text) const;
    // The width of `text` as the font advances it, and the line's height.
    wxSize Extent(const wxString& text) const;
    int LineHeight() const { return lineHeight; }
    // Room for the dots a piece puts outside its own advance, on every side.
    static constexpr int kMargin = 3;
    // `text` with its top-left at `at`, as DrawText puts it.
    void Draw(wxDC& dc, const wxString& text, wxPoint at) const;

private:
    struct Glyph {
        wxBitmap coverage; // margin dots round the advance on every side
        int advance = 0;
    };
    // The piece that starts `text` at `from`, longest first; nullptr when none.
    const Glyph* PieceAt(const wxString& text, std::size_t from, std::size_t* length) const;
    std::map<wxString, Glyph> glyphs;
    std::size_t longest = 0;
    int lineHeight = 0;
    bool prepared = false;
    bool usable = false;
};

} // namespace varnel
