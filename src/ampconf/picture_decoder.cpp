/*
 * Turns a picture, from a file or from bytes in memory, into the dots a view asks for, or into a
 * status with a sentence saying why not. Both entry points go the same way: the byte limit, then
 * the header, then CheckedHeader, and a decoder runs only after these have passed. JPEG and PNG
 * files are handed on as open files, while GIF and BMP files are first read into memory and go
 * through ReadCheckedBytes, as bytes from a caller do. For GIF and toolkit pictures a DotCollector
 * then picks out row by row what the view keeps. Outcomes travel back in a PictureRead.
 */
#include "ampconf/picture_decoder.h"

#include "ampconf/gif_decoder.h"
#include "ampconf/jpeg_reader.h"
#include "ampconf/picture_header.h"
#include "ampconf/picture_rows.h"
#include "ampconf/png_reader.h"
#include "common/file_io.h" // ErrnoText

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace varnel {

namespace {

// The picture stays empty. CheckedHeader also calls this with Decoded and no problem, so the name
// does not always mean a failure.
PictureRead Failed(PictureRead::Status status, std::string problem) {
    PictureRead read;
    read.status = status;
    read.problem = std::move(problem);
    return read;
}

// A header whose size could not be found or is zero is damage; a size
// beyond the limits is a refusal.
PictureRead CheckedHeader(const PictureHeader& header) {
    if (header.format == PictureFormat::Unknown)
        return Failed(PictureRead::Status::Undecodable, "not a BMP, GIF, JPEG or PNG picture");
    std::string problem = PictureSizeProblem(header);
    // Decoded means no more than "carry on" here: the picture is still empty, and the callers go
    // on to return what the real decoder gives them.
    if (problem.empty())
        return Failed(PictureRead::Status::Decoded, {});
    const bool damaged = !header.sizeFound || header.width <= 0 || header.height <= 0;
    return Failed(damaged ? PictureRead::Status::Undecodable : PictureRead::Status::Refused,
                  std::move(problem));
}

// The frame is decoded whole, with kMaxPictureDots as its limit, before the view is applied. The
// view then saves the work of colouring rows that nobody keeps, not the decoding.
PictureRead ReadGif(const uint8_t* data, std::size_t size, const PictureView& view) {
    GifFrame frame;
    if (!DecodeGif(data, size, static_cast<std::size_t>(kMaxPictureDots), frame))
        return Failed(PictureRead::Status::Undecodable,
                      "the GIF data is damaged (no frame with a colour table)");
    DotCollector rows(frame.width, frame.height, view);
    const Colour black = Colour::Rgb(0, 0, 0);
    for (int y = 0; y < rows.RowsNeeded(); ++y) {
        const uint8_t* line = frame.indices.data() + static_cast<std::size_t>(y) * frame.width;
        // The palette may hold fewer colours than the indices can name, so an index past its end
        // is drawn black like a transparent dot; looking it up would read beyond the vector.
        rows.TakeRow(y, [&](int x) {
            const int index = line[x];
            if (index == frame.transparentIndex || index >= static_cast<int>(frame.palette.size()))
                return black;
            return frame.palette[index];
        });
    }
    PictureRead read;
    read.status = PictureRead::Status::Decoded;
    read.picture = rows.Finish();
    return read;
}

// Unknown gives the invalid type, but CheckedHeader has already turned such pictures away before a
// decoder is chosen.
wxBitmapType ToolkitType(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp:
        return wxBITMAP_TYPE_BMP;
    case PictureFormat::Gif:
        return wxBITMAP_TYPE_GIF;
    case PictureFormat::Jpeg:
        return wxBITMAP_TYPE_JPEG;
    case PictureFormat::Png:
        return wxBITMAP_TYPE_PNG;
    case PictureFormat::Unknown:
        break;
    }
    return wxBITMAP_TYPE_INVALID;
}

// BMP, and JPEG and PNG where the libraries are not linked directly: the
// toolkit decodes the whole picture.
PictureRead ReadWithToolkit(const uint8_t* data, std::size_t size, PictureFormat format,
                            const PictureView& view) {
    InitPictureDecoders();
    wxImage image;
    // Not verbose: the toolkit's JPEG reader otherwise lets the library print
    // its messages to stderr, which no log setting silences.
    image.SetLoadFlags(image.GetLoadFlags() & ~wxImage::Load_Verbose);
    {
        // Silences the toolkit's log until the end of this block, so a failed load shows up in the
        // problem text alone. The stream reads the caller's bytes, which must stay alive while
        // LoadFile runs.
        wxLogNull quiet;
        wxMemoryInputStream stream(data, size);
        if (!image.LoadFile(stream, ToolkitType(format)) || !image.IsOk() ||
            image.GetWidth() <= 0 || image.GetHeight() <= 0 || !image.GetData())
            return Failed(PictureRead::Status::Undecodable,
                          std::string("the ") + PictureFormatName(format) +
                              " data is damaged or of a kind that cannot be read");
    }
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const unsigned char* rgb = image.GetData();
    // A picture can carry an alpha channel, a mask colour, both or neither. Without alpha every
    // dot starts out opaque, and the mask values below count only while masked is true.
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    const bool masked = image.HasMask();
    const unsigned char mr = image.GetMaskRed();
    const unsigned char mg = image.GetMaskGreen();
    const unsigned char mb = image.GetMaskBlue();
    DotCollector rows(w, h, view);
    for (int y = 0; y < rows.RowsNeeded(); ++y) {
        // Colours take three bytes a dot and alpha one, so both are found from the same dot index:
        // in a picture 100 wide, x 5 of row 2 is dot 205, with its colour at byte 615 and its
        // alpha at byte 205.
        const std::size_t start = static_cast<std::size_t>(y) * w;
        rows.TakeRow(y, [&](int x) {
            const std::size_t i = start + x;
            const unsigned char* p = rgb + 3 * i;
            uint8_t a = alpha ? alpha[i] : 255;
            // A dot in the mask colour is fully transparent whatever its alpha says, so OverBlack
            // is given 0 for it.
            if (masked && p[0] == mr && p[1] == mg && p[2] == mb)
                a = 0;
            return OverBlack(p[0], p[1], p[2], a);
        });
    }
    PictureRead read;
    read.status = PictureRead::Status::Decoded;
    read.picture = rows.Finish();
    return read;
}

// Expects a format and size that CheckedHeader has accepted, and does not check them again. The
// null file tells ReadJpeg and ReadPng to take the bytes instead.
PictureRead ReadCheckedBytes(const uint8_t* data, std::size_t size, PictureFormat format,
                             const PictureView& view) {
    switch (format) {
    case PictureFormat::Gif:
        return ReadGif(data, size, view);
    case PictureFormat::Jpeg:
        return ReadJpeg(nullptr, data, size, view);
    case PictureFormat::Png:
        return ReadPng(nullptr, data, size, view);
    default:
        return ReadWithToolkit(data, size, format, view);
    }
}

// Reads a file's header through a window of its bytes, so that walking the
// segments in front of a JPEG's frame header costs a few reads at most.
class FileWindow {
public:
    explicit FileWindow(std::FILE* file) : file_(file) {}

    // A request that does not lie wholly inside the window loads a new one starting at its own
    // offset, so a read across the edge still works: with bytes 0 to 65535 held, 8 bytes at 65530
    // reload from 65530. Going backwards reloads too.
    bool Read(uint64_t offset, uint8_t* out, std::size_t count) {
        if (offset < start_ || offset + count > start_ + bytes_.size()) {
            if (count > kWindow || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
                return false;
            bytes_.resize(kWindow);
            // Trimmed to what was really read, so that near the end of the file the test below
            // sees too few bytes and reports failure instead of handing out the zeros of the first
            // resize.
            bytes_.resize(std::fread(bytes_.data(), 1, kWindow, file_));
            start_ = offset;
            if (count > bytes_.size())
                return false;
        }
        std::memcpy(out, bytes_.data() + (offset - start_), count);
        return true;
    }

private:
    static constexpr std::size_t kWindow = 64 * 1024;
    std::FILE* file_;
    // The window starts out empty, so the first read always loads it.
    uint64_t start_ = 0;
    std::vector<uint8_t> bytes_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

// Squares take the second branch. 30 x 60 in 24 gives a width of 30 * 24 / 60 = 12 and so 12 x 24.
// The shorter side must be worked out first, since the formula needs the longer one before it is
// cut to side; the 64-bit product keeps large sizes from overflowing.
void FitInSquare(int& width, int& height, int side) {
    if (height < width && width > side) {
        height = static_cast<int>(static_cast<int64_t>(height) * side / width);
        width = side;
    } else if (height >= width && height > side) {
        width = static_cast<int>(static_cast<int64_t>(width) * side / height);
        height = side;
    }
}

void InitPictureDecoders() {
    static std::once_flag once;
    // Threads that arrive together wait here until the handlers are in place, so none of them
    // decodes with half the list registered.
    std::call_once(once, [] {
        // wxInitAllImageHandlers leaves BMP to the image module, which only a
        // running wx application initialises; varnelctl and the tests have
        // none. Checks keep a second registration from being reported.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG) || !wxImage::FindHandler(wxBITMAP_TYPE_JPEG) ||
            !wxImage::FindHandler(wxBITMAP_TYPE_GIF))
            wxInitAllImageHandlers();
        // wxImage takes ownership of the handler, which is why nothing here deletes it.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
            wxImage::AddHandler(new wxBMPHandler);
    });
}

PictureRead ReadPictureBytes(const uint8_t* data, std::size_t size, const PictureView& view) {
    if (std::string problem = PictureFileSizeProblem(size); !problem.empty())
        return Failed(PictureRead::Status::Refused, std::move(problem));
    const PictureHeader header = ReadPictureHeader(data, size);
    PictureRead checked = CheckedHeader(header);
    if (!checked.Ok())
        return checked;
    return ReadCheckedBytes(data, size, header.format, view);
}

PictureRead ReadPictureFile(const std::string& path, const PictureView& view) {
    // A directory, a device or a pipe is no picture, and reading one could
    // block or never end.
    struct stat st {};
    // Follows symbolic links, so a link to a picture is judged by the file it points to. The size
    // found here also sets the buffer for formats read into memory.
    if (::stat(path.c_str(), &st) != 0)
        return Failed(PictureRead::Status::Undecodable, ErrnoText("cannot be read", errno));
    if (S_ISDIR(st.st_mode))
        return Failed(PictureRead::Status::Undecodable, "a folder, not a picture file");
    if (!S_ISREG(st.st_mode))
        return Failed(PictureRead::Status::Undecodable, "not a regular file");
    // Refused on its size alone, before a byte of it is read.
    if (std::string problem = PictureFileSizeProblem(static_cast<uint64_t>(st.st_size));
        !problem.empty())
        return Failed(PictureRead::Status::Refused, std::move(problem));
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return Failed(PictureRead::Status::Undecodable, ErrnoText("cannot be opened", errno));

    FileWindow window(file.get());
    const PictureHeader header =
        ReadPictureHeader([&window](uint64_t offset, uint8_t* out, std::size_t count) {
            return window.Read(offset, out, count);
        });
    PictureRead checked = CheckedHeader(header);
    if (!checked.Ok())
        return checked;
    // Reading the header moved the file position, and the reads below need the file from its first
    // byte.
    if (fseeko(file.get(), 0, SEEK_SET) != 0)
        return Failed(PictureRead::Status::Undecodable, ErrnoText("cannot be read", errno));
    if (header.format == PictureFormat::Jpeg)
        return ReadJpeg(file.get(), nullptr, 0, view);
    if (header.format == PictureFormat::Png)
        return ReadPng(file.get(), nullptr, 0, view);
    // The other formats are decoded from memory, read from the file already
    // open (its size checked above; it may have grown since).
    std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
    // The buffer is one byte larger than the size stat gave: for a file of 1000 bytes, 1001 are
    // asked for, and getting them all proves that the file has grown.
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get()))
        return Failed(PictureRead::Status::Undecodable, ErrnoText("cannot be read", errno));
    if (got == bytes.size())
        return Failed(PictureRead::Status::Undecodable, "the file grew while it was read");
    // Passes the count really read, not the size from stat, so a file that shrank meanwhile is
    // decoded as the shorter data it now is.
    return ReadCheckedBytes(bytes.data(), got, header.format, view);
}

} // namespace varnel
