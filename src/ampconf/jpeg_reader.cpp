#include "ampconf/jpeg_reader.h"


#include "ampconf/picture_header.h"
#include "ampconf/picture_rows.h"

#include <csetjmp>
#include <optional>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace varnel {

namespace {

// Everything the decoding touches lives here, outside the function that
// calls setjmp, so nothing of it is lost when the library jumps back.
struct JpegJob {
    jpeg_decompress_struct info{};
    bool created = false;
    std::optional<DotCollector> rows;
    std::vector<uint8_t> line;
    std::string refusal;
    std::string error;
    std::string warning;
};

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    JpegJob* job;
};

std::string MessageOf(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, text);
    return text;
}

// The library's default handlers print to stderr and exit; here a fatal
// error ends the decoding and a warning is kept for the report.
void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->job->error = MessageOf(info);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return; // trace output
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (manager->job->warning.empty())
        manager->job->warning = MessageOf(info);
    ++info->err->num_warnings;
}

void OnOutput(j_common_ptr) {}

// Only plain data in this frame: the jump back skips no destructor.
bool Decode(JpegJob* job, ErrorManager* manager, std::FILE* file, const uint8_t* data,
            std::size_t size, const PictureView* view) {
    if (setjmp(manager->jump))
        return false;
    jpeg_decompress_struct* info = &job->info;
    jpeg_create_decompress(info);
    job->created = true;
    if (file)
        jpeg_stdio_src(info, file);
    else
        jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    PictureHeader header;
    header.format = PictureFormat::Jpeg;
    header.sizeFound = true;
    header.width = info->image_width;
    header.height = info->image_height;
    // Checked before already, from the first frame header; this is the one
    // the library goes by.
    job->refusal = PictureSizeProblem(header);
    if (!job->refusal.empty())
        return false;
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(info);
    const int width = static_cast<int>(info->output_width);
    const int height = static_cast<int>(info->output_height);
    job->rows.emplace(width, height, *view);
    job->line.resize(static_cast<std::size_t>(width) * (cmyk ? 4 : 3));
    const int needed = job->rows->RowsNeeded();
    while (static_cast<int>(info->output_scanline) < needed) {
        const int y = static_cast<int>(info->output_scanline);
        JSAMPROW row = job->line.data();
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            break;
        const uint8_t* dots = job->line.data();
        if (cmyk) {
            job->rows->TakeRow(y, [dots](int x) {
                const uint8_t* p = dots + 4 * static_cast<std::size_t>(x);
                // Inverted CMYK: each ink times the key, rounded up as the
                // toolkit does.
                const int k = p[3];
                auto ink = [k](int c) { return static_cast<uint8_t>((c * k + 254) / 255); };
                return Colour::Rgb(ink(p[0]), ink(p[1]), ink(p[2]));
            });
        } else {
            job->rows->TakeRow(y, [dots](int x) {
                const uint8_t* p = dots + 3 * static_cast<std::size_t>(x);
                return Colour::Rgb(p[0], p[1], p[2]);
            });
        }
    }
    // Rows past the view are never decoded; abort rather than finish, which
    // would read and check the rest of the file.
    jpeg_abort_decompress(info);
    return true;
}

} // namespace

PictureRead ReadJpeg(std::FILE* file, const uint8_t* data, std::size_t size,
                     const PictureView& view) {
    JpegJob job;
    ErrorManager manager;
    job.info.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = OnError;
    manager.pub.emit_message = OnMessage;
    manager.pub.output_message = OnOutput;
    manager.job = &job;
    const bool ok = Decode(&job, &manager, file, data, size, &view);
    if (job.created)
        jpeg_destroy_decompress(&job.info);
    PictureRead read = EndOfRead(job.refusal, ok, "JPEG", job.error, job.rows);
    if (read.Ok() && !job.warning.empty())
        read.problem = "the JPEG data is damaged (" + job.warning + "); some dots may be wrong";
    return read;
}

} // namespace varnel

