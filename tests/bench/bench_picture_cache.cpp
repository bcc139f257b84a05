// What a large photo costs the picture conversion. Writes a 17.9-megapixel
// JPEG (5184 x 3456, a phone camera's size) into a temporary folder, then
// measures:
//   - the conversion of every picture a default record names, with the photo
//     as one background and as all three: goal a ratio of at most 1.2, since
//     the photo is decoded once however many slots name it;
//   - the editor's reconversion of an unchanged picture: goal under 5 ms;
//   - decoding the photo whole against only the top-left part the slots keep,
//     for baseline and progressive JPEG and a PNG wallpaper.
// Prints figures only; it passes or fails nothing.
//
// Run from the source tree, or with VARNEL_PICTURE_DIR set to it, so the
// default record's other pictures are found as the program would find them.
#include "ampconf/amp_setting_record.h"
#include "ampconf/picture_cache.h"
#include "ampconf/picture_convert.h"
#include "ampconf/picture_decoder.h"
#include "scratch_dir.h"

#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if VARNEL_HAVE_LIBJPEG
#include <jpeglib.h>
#endif

using namespace varnel;

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(int rounds, const std::function<void()>& setUp, const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        setUp();
        const auto start = Clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// A photo's worth of detail: smooth light across the frame and grain in every
// dot, so the JPEG is as dense as a camera's (several bytes a dot would be
// unusual, a few tenths typical).
unsigned char Photo(int x, int y, int channel, unsigned& seed) {
    seed = seed * 1103515245u + 12345u;
    const int grain = static_cast<int>((seed >> 16) % 48) - 24;
    const double light = 110 + 70 * std::sin(x * 0.0021 + channel) * std::cos(y * 0.0017 - channel);
    const int value = static_cast<int>(light) + ((x / 37 + y / 23 + channel) % 5) * 9 + grain;
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

wxImage PhotoImage(int w, int h) {
    wxImage image(w, h, false);
    unsigned char* rgb = image.GetData();
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                *rgb++ = Photo(x, y, c, seed);
    return image;
}

#if VARNEL_HAVE_LIBJPEG
// The toolkit writes baseline only; wallpapers are often progressive.
bool WriteProgressiveJpeg(const wxImage& image, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = image.GetWidth();
    info.image_height = image.GetHeight();
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < image.GetHeight(); ++y) {
        JSAMPROW row = image.GetData() + static_cast<std::size_t>(y) * image.GetWidth() * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
    return true;
}
#endif

// The whole picture through the toolkit, into dots: what every slot naming
// a file cost before pictures were cached and read by view.
double ToolkitWholeMs(const std::string& path, wxBitmapType type) {
    return MedianMs(
        3, [] {},
        [&] {
            wxImage image;
            image.LoadFile(wxString::FromUTF8(path.c_str()), type);
            std::vector<Colour> dots(static_cast<std::size_t>(image.GetWidth()) *
                                     image.GetHeight());
            const unsigned char* rgb = image.GetData();
            for (std::size_t i = 0; i < dots.size(); ++i)
                dots[i] = Colour::Rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        });
}

double ReadMs(const std::string& path, const PictureView& view) {
    return MedianMs(
        3, [] {}, [&] { ReadPictureFile(path, view); });
}

void PrintDecodeRow(const char* what, const std::string& path, wxBitmapType type) {
    std::printf("  %-26s %9.1f %9.1f %9.1f %9.1f\n", what, ToolkitWholeMs(path, type),
                ReadMs(path, PictureView::Whole()), ReadMs(path, PictureView::TopLeft(160, 160)),
                ReadMs(path, PictureView::FitSquare(24)));
}

} // namespace

int main() {
    wxInitializer initializer;
    InitPictureDecoders();
    test::ScratchDir dir;

    const int w = 5184, h = 3456;
    std::printf("Writing a %d x %d photo (%.1f megapixels) into %s ...\n", w, h, w * h / 1e6,
                dir.Path().c_str());
    const wxImage photo = PhotoImage(w, h);
    const std::string jpeg = dir.File("photo.jpg");
    {
        wxImage copy = photo.Copy();
        copy.SetOption(wxIMAGE_OPTION_QUALITY, 90);
        copy.SaveFile(wxString::FromUTF8(jpeg.c_str()), wxBITMAP_TYPE_JPEG);
    }
    std::printf("  JPEG: %.1f MB\n", std::filesystem::file_size(jpeg) / 1e6);

    // The default record's conversion with the photo in one background slot
    // and in all three; the store starts empty each time, as in a fresh
    // `varnelctl defaults`.
    PictureCache& cache = PictureCache::Shared();
    auto record = std::make_unique<AmpSettingRecord>();
    int found = 0;
    {
        PictureReport report;
        ConvertAllPictures(*record, &report);
        found = 0;
        for (int i = 0; i < kIconsInUse; ++i)
            found += record->iconSizes[i].width > 0;
    }
    auto convert = [&](int slots) {
        auto r = std::make_unique<AmpSettingRecord>();
        r->startupImageFile = jpeg;
        if (slots == 3)
            r->operationImageFile = r->changeImageFile = jpeg;
        ConvertAllPictures(*r);
    };
    const int rounds = 11;
    const double one = MedianMs(
        rounds, [&] { cache.Clear(); }, [&] { convert(1); });
    const double three = MedianMs(
        rounds, [&] { cache.Clear(); }, [&] { convert(3); });
    // Without the store, each slot decodes the file again.
    const double threeUncached = MedianMs(
        rounds, [&] { cache.Clear(); },
        [&] {
            auto r = std::make_unique<AmpSettingRecord>();
            for (PictureSlot* slot : {&r->startupPixels, &r->operationPixels, &r->changePixels}) {
                cache.Clear();
                LoadBackground(jpeg, *slot);
            }
        });
    std::printf("\nConverting every picture of a default record (%d of 15 default icons found;\n"
                "set VARNEL_PICTURE_DIR or run from the source tree to find them all):\n",
                found);
    std::printf("  photo in 1 background slot:   %8.1f ms (median of %d)\n", one, rounds);
    std::printf("  photo in 3 background slots:  %8.1f ms\n", three);
    std::printf("  ratio 3 : 1                   %8.2f   (goal at most 1.20)\n", three / one);
    std::printf("  3 backgrounds, each decoded:  %8.1f ms (what the store saves)\n", threeUncached);

    // The editor converts again on every edit of a file box.
    convert(3);
    auto editorRecord = std::make_unique<AmpSettingRecord>();
    const double again = MedianMs(
        200, [] {}, [&] { LoadBackground(jpeg, editorRecord->operationPixels); });
    const double accentAgain = MedianMs(
        200, [] {}, [&] { LoadAccent(*editorRecord, jpeg); });
    std::printf("\nReconverting an unchanged picture (the photo, already read):\n");
    std::printf("  background:                   %8.3f ms (median of 200; goal under 5 ms)\n",
                again);
    std::printf("  accent, scaled from it:       %8.3f ms\n", accentAgain);

    std::printf("\nDecoding, median of 3 in ms:   toolkit    reader    reader    reader\n");
    std::printf("                                 whole     whole  160x160  24x24 fit\n");
    PrintDecodeRow("baseline JPEG 5184 x 3456", jpeg, wxBITMAP_TYPE_JPEG);
#if VARNEL_HAVE_LIBJPEG
    const std::string progressive = dir.File("progressive.jpg");
    if (WriteProgressiveJpeg(photo, progressive))
        PrintDecodeRow("progressive JPEG", progressive, wxBITMAP_TYPE_JPEG);
#endif
    const std::string png = dir.File("wallpaper.png");
    {
        wxImage wallpaper = photo.GetSubImage(wxRect(0, 0, 3840, 2160));
        wallpaper.SaveFile(wxString::FromUTF8(png.c_str()), wxBITMAP_TYPE_PNG);
    }
    PrintDecodeRow("PNG 3840 x 2160", png, wxBITMAP_TYPE_PNG);
#if !VARNEL_HAVE_LIBJPEG || !VARNEL_HAVE_LIBPNG
    std::printf("  (built without the JPEG or PNG library linked directly: those formats\n"
                "   are read whole through the toolkit whatever the view)\n");
#endif
    return 0;
}
