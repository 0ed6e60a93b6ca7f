/*
 * Draws one bitmap on a white canvas and saves it as a gray PNG. writePreview sizes the canvas and
 * paints the black dots, then encodePng has libpng deliver its output through appendBytes into a
 * string. The file is written only from a finished image, so a failed encoding leaves path
 * untouched.
 */
#include "preview.h"

#include <png.h>

#include <algorithm>

#include "base/files.h"
#include "base/format.h"

namespace vprinter {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// 8-bit gray rows into PNG bytes in memory; false when libpng gave up.
bool encodePng(const std::vector<uint8_t>& gray, int width, int height, std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back here with a non-zero result, so ok turns false and only the
    // clean-up runs. The jump runs no destructors, so the block below should create no object that
    // needs one.
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_set_write_fn(png, &out, appendBytes, nullptr);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int r = 0; r < height; ++r) png_write_row(png, gray.data() + static_cast<size_t>(r) * width);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace

base::Error writePreview(const std::string& path, const LabelJob& job, const Bitmap& b) {
    // A bitmap reaching over the label's edge widens the canvas: x 400 plus width 100 on a label
    // of 464 gives 500.
    const int width = std::max(job.labelWidth, b.x + b.width),
              height = std::max(job.labelHeight, b.y + b.height);
    if (width <= 0 || height <= 0) return base::errorf("превью %s: пустая картинка", path);
    std::vector<uint8_t> gray(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    // Dots left of or above the canvas are dropped. The right and bottom need no test, as the
    // canvas reaches at least to the bitmap's end.
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c)
            if (b.black[static_cast<size_t>(r) * b.width + c] && b.x + c >= 0 && b.y + r >= 0)
                gray[static_cast<size_t>(b.y + r) * width + static_cast<size_t>(b.x + c)] = 0;

    std::string bytes;
    if (!encodePng(gray, width, height, bytes)) return base::errorf("превью %s не построено", path);
    return base::writeFileAtomic(path, bytes, 0644);
}

}  // namespace vprinter
