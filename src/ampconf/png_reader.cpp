#include "ampconf/png_reader.h"


#include "ampconf/picture_header.h"
#include "ampconf/picture_rows.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <png.h>

namespace varnel {

namespace {

// Everything the decoding touches lives here, outside the function that
// calls setjmp, so nothing of it is lost when the library jumps back.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    std::optional<DotCollector> rows;
    std::vector<uint8_t> scratch;
    // Interlaced pictures: the kept rows, filled pass by pass, and where
    // each source row's buffer is (-1: the scratch row).
    std::vector<std::vector<uint8_t>> keptRows;
    std::vector<int> keptIndex;
    std::string refusal;
    std::string error;
};

void OnError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    job->error = message ? message : "";
    png_longjmp(png, 1);
}

// Warnings are about ancillary chunks (a colour profile, a text), never
// about the dots: not worth a line in the report.
void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->size - job->offset < count)
        png_error(png, "the file ends early");
    std::memcpy(out, job->data + job->offset, count);
    job->offset += count;
}

// Only plain data in this frame: the jump back skips no destructor.
bool Decode(PngJob* job, std::FILE* file, const PictureView* view) {
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_structp png = job->png;
    png_infop info = job->info;
    if (file)
        png_init_io(png, file);
    else
        png_set_read_fn(png, job, ReadFromMemory);
    png_read_info(png, info);
    PictureHeader header;
    header.format = PictureFormat::Png;
    header.sizeFound = true;
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    job->refusal = PictureSizeProblem(header);
    if (!job->refusal.empty())
        return false;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);

    // The same transformations as the toolkit's reader, plus an opaque alpha
    // where the picture has none, so every row is red, green, blue, alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
        png_error(png, "unexpected row layout");

    job->rows.emplace(width, height, *view);
    DotCollector& rows = *job->rows;
    job->scratch.resize(static_cast<std::size_t>(width) * 4);
    if (passes == 1) {
        // Stored top to bottom: stop after the last row the view keeps.
        for (int y = 0; y < rows.RowsNeeded(); ++y) {
            png_read_row(png, job->scratch.data(), nullptr);
            rows.TakeRgbaRow(y, job->scratch.data());
        }
        return true;
    }
    // Interlaced: every pass adds dots to every row, so the kept rows are
    // held until the last pass; the others go through a scratch row.
    std::vector<int>& keptIndex = job->keptIndex;
    keptIndex.assign(height, -1);
    for (int y = 0; y < height; ++y) {
        if (rows.Keeps(y)) {
            keptIndex[y] = static_cast<int>(job->keptRows.size());
            job->keptRows.emplace_back(static_cast<std::size_t>(width) * 4, 0);
        }
    }
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_read_row(
                png, keptIndex[y] >= 0 ? job->keptRows[keptIndex[y]].data() : job->scratch.data(),
                nullptr);
    for (int y = 0; y < height; ++y)
        if (keptIndex[y] >= 0)
            rows.TakeRgbaRow(y, job->keptRows[keptIndex[y]].data());
    return true;
}

} // namespace

PictureRead ReadPng(std::FILE* file, const uint8_t* data, std::size_t size,
                    const PictureView& view) {
    PictureRead read;
    PngJob job;
    job.data = data;
    job.size = size;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
    if (job.png)
        job.info = png_create_info_struct(job.png);
    if (!job.png || !job.info) {
        png_destroy_read_struct(&job.png, &job.info, nullptr);
        read.problem = "there is not enough memory to read the PNG file";
        return read;
    }
    const bool ok = Decode(&job, file, &view);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return EndOfRead(job.refusal, ok, "PNG", job.error, job.rows);
}

} // namespace varnel

