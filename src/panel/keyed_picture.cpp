/*
 * Splits pictures into a colour-keyed picture and mask, composites such pairs onto an image, and
 * loads pictures from disk. MakeKeyed produces the pair, and DrawKeyed and TransparentDots rely on
 * the exact byte values it writes. The two loaders return plain images, so their results must pass
 * through MakeKeyed before DrawKeyed can use them. Failure travels as an invalid wxImage, which
 * MakeKeyed and DrawKeyed accept and skip.
 */
#include "panel/keyed_picture.h"

#include "ampconf/picture_convert.h"
#include "ampconf/picture_path.h"

#include <wx/log.h>

#include <filesystem>
#include <system_error>

namespace varnel {

long KeyedPicture::TransparentDots() const {
    if (!mask.IsOk())
        return 0;
    const unsigned char* m = mask.GetData();
    const long count = static_cast<long>(mask.GetWidth()) * mask.GetHeight();
    long seen = 0;
    // MakeKeyed gives all three bytes of a mask dot the same value, so the first byte of each
    // triplet is enough.
    for (long i = 0; i < count; ++i)
        seen += m[3 * i] != 0;
    return seen;
}

KeyedPicture MakeKeyed(const wxImage& source) {
    KeyedPicture keyed;
    if (!source.IsOk())
        return keyed;
    // Assigning a wxImage shares its pixel buffer; Copy gives the picture its own, so blackening
    // dots below leaves the caller's source untouched.
    keyed.picture = source.Copy();
    if (keyed.picture.HasAlpha())
        keyed.picture.ClearAlpha();
    keyed.picture.SetMask(false);
    // The buffer can start uninitialised because the loop below writes every byte of it.
    keyed.mask = wxImage(source.GetWidth(), source.GetHeight(), false);
    unsigned char* p = keyed.picture.GetData();
    unsigned char* m = keyed.mask.GetData();
    const long count = static_cast<long>(source.GetWidth()) * source.GetHeight();
    for (long i = 0; i < count; ++i, p += 3, m += 3) {
        // Only an exact match is keyed: (0, 0, 255) becomes mask 255 and picture 0, while (0, 0,
        // 254) gets mask 0 and keeps its colour.
        const bool blue = p[0] == 0 && p[1] == 0 && p[2] == 255;
        const unsigned char v = blue ? 255 : 0;
        m[0] = m[1] = m[2] = v;
        // (NOT mask) AND picture
        p[0] &= static_cast<unsigned char>(~v);
        p[1] &= static_cast<unsigned char>(~v);
        p[2] &= static_cast<unsigned char>(~v);
    }
    return keyed;
}

void DrawKeyed(wxImage& dst, const KeyedPicture& keyed, int x, int y) {
    if (!dst.IsOk() || !keyed.IsOk())
        return;
    const int w = keyed.picture.GetWidth();
    const int h = keyed.picture.GetHeight();
    const int dw = dst.GetWidth();
    const int dh = dst.GetHeight();
    const unsigned char* p = keyed.picture.GetData();
    const unsigned char* m = keyed.mask.GetData();
    unsigned char* d = dst.GetData();
    for (int row = 0; row < h; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= dh)
            continue;
        for (int col = 0; col < w; ++col) {
            const int dx = x + col;
            if (dx < 0 || dx >= dw)
                continue;
            const long s = 3L * (static_cast<long>(row) * w + col);
            const long t = 3L * (static_cast<long>(dy) * dw + dx);
            // With mask 255 the picture byte is 0, so (d & 255) | 0 keeps the destination; with
            // mask 0, (d & 0) | p gives the picture byte.
            for (int c = 0; c < 3; ++c)
                d[t + c] = static_cast<unsigned char>((d[t + c] & m[s + c]) | p[s + c]);
        }
    }
}

wxImage LoadPanelPicture(const std::string& stored) {
    const std::string file = ResolvePicturePath(stored);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return wxImage();
    InitPictureDecoders();
    wxLogNull quiet; // a file that cannot be decoded is simply not drawn
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(file.data(), file.size())))
        return wxImage();
    return image;
}

wxImage LoadFaceMainPicture(const std::string& stored) {
    wxImage image = LoadPanelPicture(stored);
    if (!image.IsOk())
        return image;
    const Size shown = ShownMainSize({image.GetWidth(), image.GetHeight()});
    // Rescaling is decided by the width alone, so a picture whose width already suits is returned
    // without resampling.
    if (shown.width != image.GetWidth())
        image.Rescale(shown.width, shown.height, wxIMAGE_QUALITY_NORMAL);
    return image;
}

} // namespace varnel
