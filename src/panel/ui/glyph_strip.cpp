/*
 * Renders text pieces once into bitmaps with alpha, then composes lines by placing those bitmaps
 * side by side. Prepare fills the map and decides whether the strip is usable; Holds, Extent and
 * Draw then walk a text in the same way, with PieceAt choosing the piece at each place. A caller
 * prepares first, then checks Usable and Holds before relying on Extent or Draw.
 */
#include "panel/ui/glyph_strip.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <dlfcn.h>

namespace varnel {

namespace {

// The font options a drawing context renders text with: its surface's,
// with the context's own over them, as the text engine merges them. The
// toolkit draws through cairo, which it has loaded; these few calls are
// looked up there, so the program needs no cairo headers of its own.
class FontOptions {
public:
    // If a cairo function was not found or the DC has no cairo context, options stays null and Ok
    // reports false.
    explicit FontOptions(wxDC& from) {
        if (!api.ok)
            return;
        void* context = NativeContext(from);
        if (!context)
            return;
        options = api.create();
        api.surfaceOptions(api.target(context), options);
        // The second options object is temporary and freed after the merge; the first belongs to
        // this object until its destructor.
        void* own = api.create();
        api.contextOptions(context, own);
        api.merge(options, own);
        api.destroy(own);
    }
    ~FontOptions() {
        if (options)
            api.destroy(options);
    }
    // A copy would hold the same pointer, and it would be destroyed twice.
    FontOptions(const FontOptions&) = delete;
    FontOptions& operator=(const FontOptions&) = delete;
    bool Ok() const { return options != nullptr; }
    // Text drawn on `dc` from now on is shaped with these options.
    bool ApplyTo(wxDC& dc) const {
        void* context = options ? NativeContext(dc) : nullptr;
        if (!context)
            return false;
        api.setContextOptions(context, options);
        return true;
    }

private:
    struct Api {
        Api() {
            Find(create, "cairo_font_options_create");
            Find(destroy, "cairo_font_options_destroy");
            Find(merge, "cairo_font_options_merge");
            Find(target, "cairo_get_target");
            Find(surfaceOptions, "cairo_surface_get_font_options");
            Find(contextOptions, "cairo_get_font_options");
            Find(setContextOptions, "cairo_set_font_options");
        }
        // One failed lookup turns ok false for good, so a partly filled table is not used.
        template <typename F> void Find(F& f, const char* name) {
            f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
            ok = ok && f != nullptr;
        }
        bool ok = true;
        void* (*create)() = nullptr;
        void (*destroy)(void*) = nullptr;
        void (*merge)(void*, const void*) = nullptr;
        void* (*target)(void*) = nullptr;
        void (*surfaceOptions)(void*, void*) = nullptr;
        void (*contextOptions)(void*, void*) = nullptr;
        void (*setContextOptions)(void*, const void*) = nullptr;
    };
    // Only the cairo renderer's native context is a cairo context; another renderer's pointer must
    // not reach these calls.
    static void* NativeContext(wxDC& dc) {
        wxGraphicsContext* gc = dc.GetGraphicsContext();
        if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
            return nullptr;
        return gc->GetNativeContext();
    }
    static inline const Api api;
    void* options = nullptr;
};

} // namespace

void GlyphStrip::Prepare(wxDC& target, const wxFont& font, const std::vector<wxString>& pieces) {
    // Everything is reset first and usable is set only at the end, so each early return leaves the
    // strip unusable. prepared is true even then, which tells a failed attempt from none.
    glyphs.clear();
    prepared = true;
    usable = false;
    lineHeight = 0;
    longest = 0;
    const FontOptions options(target);
    if (!options.Ok())
        return; // the text engine's own way is then the only sure one
    wxBitmap scratch(1, 1, 24);
    wxMemoryDC measure(scratch);
    measure.SetFont(font);
    // Measuring uses the target's options as well, so that the advances match the text drawn
    // there.
    options.ApplyTo(measure);
    for (const wxString& piece : pieces) {
        if (piece.empty())
            continue;
        longest = std::max(longest, piece.length());
        const wxSize extent = measure.GetTextExtent(piece);
        lineHeight = std::max(lineHeight, extent.y);
        // Black on white, then the whiteness taken as what the character
        // leaves uncovered.
        wxBitmap drawn(extent.x + 2 * kMargin, extent.y + 2 * kMargin, 24);
        {
            // The inner block ends this DC's hold on the bitmap before it is converted to an
            // image.
            wxMemoryDC dc(drawn);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetFont(font);
            dc.SetTextForeground(*wxBLACK);
            dc.SetBackgroundMode(wxTRANSPARENT);
            if (!options.ApplyTo(dc))
                return;
            dc.DrawText(piece, kMargin, kMargin);
        }
        wxImage image = drawn.ConvertToImage();
        image.InitAlpha();
        const int dots = image.GetWidth() * image.GetHeight();
        unsigned char* rgb = image.GetData();
        unsigned char* alpha = image.GetAlpha();
        for (int i = 0; i < dots; ++i, rgb += 3) {
            if (rgb[0] != rgb[1] || rgb[1] != rgb[2])
                return; // coloured smoothing: not a coverage
            // White 255 gives alpha 0, black 0 gives 255, and an edge dot of 200 gives 55.
            alpha[i] = static_cast<unsigned char>(255 - rgb[0]);
            rgb[0] = rgb[1] = rgb[2] = 0;
        }
        // The advance leaves out the margins, which belong to the bitmap only.
        glyphs[piece] = {wxBitmap(image, 32), extent.x};
    }
    usable = !glyphs.empty();
}

const GlyphStrip::Glyph* GlyphStrip::PieceAt(const wxString& text, std::size_t from,
                                             std::size_t* length) const {
    // Tries the longest piece first: with "1" and "12" in the strip, "123" starts with "12". from
    // must not exceed the text's length, as the subtraction is unsigned.
    for (std::size_t n = std::min(longest, text.length() - from); n > 0; --n) {
        if (const auto g = glyphs.find(text.substr(from, n)); g != glyphs.end()) {
            *length = n;
            return &g->second;
        }
    }
    return nullptr;
}

// Follows the same choices as Draw, without going back to a shorter piece. An empty text passes.
bool GlyphStrip::Holds(const wxString& text) const {
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.length(); at += length)
        if (!PieceAt(text, at, &length))
            return false;
    return true;
}

// Stops at the first place no piece fits and returns the width so far.
wxSize GlyphStrip::Extent(const wxString& text) const {
    int width = 0;
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.length(); at += length) {
        const Glyph* g = PieceAt(text, at, &length);
        if (!g)
            break;
        width += g->advance;
    }
    return {width, lineHeight};
}

void GlyphStrip::Draw(wxDC& dc, const wxString& text, wxPoint at) const {
    int x = at.x;
    std::size_t length = 0;
    for (std::size_t from = 0; from < text.length(); from += length) {
        const Glyph* g = PieceAt(text, from, &length);
        if (!g)
            return;
        // The margin is taken off so that the glyph, not its border, lands at x: with x 10 and
        // advance 7, bitmaps go to 7 and 14. Borders overlap neighbours, which the alpha keeps
        // visible.
        dc.DrawBitmap(g->coverage, x - kMargin, at.y - kMargin, true);
        x += g->advance;
    }
}

} // namespace varnel
