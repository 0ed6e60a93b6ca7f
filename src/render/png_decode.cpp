// libpng reports errors by longjmp, so the frames that call setjmp touch only
// the members of PngDecoder, which lives in the caller's frame and cleans up
// whichever way the read ends.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "render/picture_decode.h"
#include "render/raster_kernels.h"

namespace render {
namespace {

// Chunks of free length that a label never uses. libpng takes a buffer of
// whatever length one claims before reading it, 2 GB for a text chunk in a
// 57-byte file; skipped chunks are read past in small pieces.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL";

struct MemoryReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

void readFromMemory(png_structp png, png_bytep out, size_t n) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (n > reader->size - reader->pos) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->pos, n);
    reader->pos += n;
}

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

struct PngDecoder {
    MemoryReader reader;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Picture picture;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> line;  // one row as stored, when it is widened here
    bool widenHere = false;

    explicit PngDecoder(std::string_view bytes) {
        reader.data = reinterpret_cast<const uint8_t*>(bytes.data());
        reader.size = bytes.size();
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
        if (png)
            png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                        static_cast<int>(sizeof kSkippedChunks / 5));
        if (png) info = png_create_info_struct(png);
    }
    ~PngDecoder() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;
};

bool readHeader(PngDecoder& d) {
    if (!d.png || !d.info) return false;
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &d.reader, readFromMemory);
    png_read_info(d.png, d.info);
    d.picture.width = static_cast<int>(png_get_image_width(d.png, d.info));
    d.picture.height = static_cast<int>(png_get_image_height(d.png, d.info));
    return true;
}

void readPalette(PngDecoder& d) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(d.png, d.info, &colours, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_get_tRNS(d.png, d.info, &alpha, &alphaCount, nullptr);
    // Indexes past the palette read as opaque black.
    d.picture.palette.assign(256, {0, 0, 0, 255});
    for (int i = 0; i < count && i < 256; ++i) {
        const uint8_t a = i < alphaCount ? alpha[i] : 255;
        d.picture.palette[i] = {colours[i].red, colours[i].green, colours[i].blue, a};
    }
}

// Keeps the file's own storage where it is one of ours; only widens what
// libpng stores narrower (sub-byte samples, RGB without alpha).
PixelKind chooseTransforms(PngDecoder& d) {
    const int type = png_get_color_type(d.png, d.info);
    const bool deep = png_get_bit_depth(d.png, d.info) == 16;
    const bool keyed = png_get_valid(d.png, d.info, PNG_INFO_tRNS);
    if (png_get_bit_depth(d.png, d.info) < 8) png_set_packing(d.png);
    switch (type) {
        case PNG_COLOR_TYPE_PALETTE:
            readPalette(d);
            return PixelKind::Paletted;
        case PNG_COLOR_TYPE_GRAY:
            png_set_expand_gray_1_2_4_to_8(d.png);
            if (!keyed) return deep ? PixelKind::Gray16 : PixelKind::Gray;
            png_set_tRNS_to_alpha(d.png);
            [[fallthrough]];
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            if (!deep) return PixelKind::GrayAlpha;
            png_set_gray_to_rgb(d.png);
            return PixelKind::RGBA64;
        case PNG_COLOR_TYPE_RGB:
            if (keyed) {
                png_set_tRNS_to_alpha(d.png);
                return deep ? PixelKind::RGBA64 : PixelKind::RGBA;
            }
            // Rows read one at a time are widened here, several times faster
            // than libpng's filler; interlaced rows arrive in passes.
            if (!deep && png_get_interlace_type(d.png, d.info) == PNG_INTERLACE_NONE)
                d.widenHere = true;
            else
                png_set_filler(d.png, 0xFFFF, PNG_FILLER_AFTER);
            // Opaque colour is premultiplied already.
            return deep ? PixelKind::RGBA64 : PixelKind::PremultipliedRGBA;
        default:
            return deep ? PixelKind::RGBA64 : PixelKind::RGBA;
    }
}

// Interlaced rows arrive in passes, so such a picture is read whole and cut after.
bool readInterlaced(PngDecoder& d) {
    Picture& p = d.picture;
    p.pix.resize(p.stride * p.height);
    d.rows.resize(p.height);
    for (int y = 0; y < p.height; ++y) d.rows[y] = p.pix.data() + p.stride * y;
    png_read_image(d.png, d.rows.data());
    return true;
}

// Rows one at a time, up to the corner's last, each cut to its width.
void readCorner(PngDecoder& d, int rows, int cols, size_t stored) {
    Picture& p = d.picture;
    const size_t fullStride = p.stride;
    p.stride = static_cast<size_t>(cols) * bytesPerPixel(p.kind);
    p.pix.resize(p.stride * rows);
    d.line.resize(std::max(stored, fullStride) + 16);  // the widening reads past the last pixel
    for (int y = 0; y < rows; ++y) {
        png_read_row(d.png, d.line.data(), nullptr);
        uint8_t* out = p.pix.data() + p.stride * y;
        if (d.widenHere)
            kernels::widenRGB(d.line.data(), out, static_cast<size_t>(cols));
        else
            std::memcpy(out, d.line.data(), p.stride);
    }
    p.width = cols;
    p.height = rows;
}

void cutTo(Picture& p, int rows, int cols) {
    const size_t stride = static_cast<size_t>(cols) * bytesPerPixel(p.kind);
    if (stride != p.stride)
        for (int y = 1; y < rows; ++y)
            std::memmove(p.pix.data() + stride * y, p.pix.data() + p.stride * y, stride);
    p.pix.resize(stride * rows);
    p.stride = stride;
    p.width = cols;
    p.height = rows;
}

bool readPixels(PngDecoder& d, pictureCorner corner) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    Picture& p = d.picture;
    p.kind = chooseTransforms(d);
    const int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    p.stride = static_cast<size_t>(p.width) * bytesPerPixel(p.kind);
    const size_t stored = d.widenHere ? static_cast<size_t>(p.width) * 3 : p.stride;
    if (png_get_rowbytes(d.png, d.info) != stored) return false;
    const int rows = std::min(p.height, std::max(corner.height, 0));
    const int cols = std::min(p.width, std::max(corner.width, 0));
    if (passes == 1) {
        readCorner(d, rows, cols, stored);
        return true;
    }
    readInterlaced(d);
    cutTo(p, rows, cols);
    return true;
}

bool tooBig(const Picture& p) { return static_cast<long long>(p.width) * p.height > kMaxPicturePixels; }

}  // namespace

base::Result<pictureSize> pngSize(std::string_view bytes) {
    PngDecoder d(bytes);
    if (!isPNG(bytes) || !readHeader(d)) return base::fail(kPictureUnreadable);
    return pictureSize{d.picture.width, d.picture.height};
}

base::Result<Picture> decodePNG(std::string_view bytes, pictureCorner corner) {
    PngDecoder d(bytes);
    if (!isPNG(bytes) || !readHeader(d)) return base::fail(kPictureUnreadable);
    if (tooBig(d.picture)) return base::fail(kPictureTooBig);
    try {
        if (!readPixels(d, corner)) return base::fail(kPictureUnreadable);
    } catch (const std::bad_alloc&) {
        return base::fail(kPictureUnreadable);
    }
    return std::move(d.picture);
}

}  // namespace render
