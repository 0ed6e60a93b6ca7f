// Real PNG and JPEG files written with libpng and libjpeg, for the tests and
// benchmarks of the decoders. Not part of the library.
#pragma once

#include <jpeglib.h>
#include <png.h>
#include <cstdio>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace render::testing {

// Set width, height and a matching number of packed bytes in rows before use, since the zero
// defaults describe no picture and writePNG divides by height. A 10 pixel wide grey picture at
// bitDepth 1 takes 2 bytes a row.
struct PngSpec {
    int width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_GRAY;
    int bitDepth = 8;
    std::vector<uint8_t> rows;  // packed rows as PNG stores them, 16-bit big-endian
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
    bool interlaced = false;
};

// libpng calls this for each chunk of output; the io pointer is the string that writePNG handed to
// png_set_write_fn.
inline void appendToString(png_structp png, png_bytep data, size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

inline std::string writePNG(const PngSpec& spec) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, and the abort then ends the whole test
    // program.
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(png, &out, appendToString, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes their chunks ahead
    // of the pixels. paletteAlpha may be shorter than palette; the remaining entries are opaque.
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                     nullptr);
    png_write_info(png, info);
    // The row length comes from the data, not from width and depth: 12 bytes over 2 rows give a
    // stride of 6, enough for 3 grey pixels of 16 bits.
    const size_t stride = spec.rows.size() / spec.height;
    std::vector<png_bytep> rows(spec.height);
    for (int y = 0; y < spec.height; ++y) rows[y] = const_cast<uint8_t*>(spec.rows.data()) + stride * y;
    // Takes the whole picture at once, so libpng makes the Adam7 passes itself when interlaced is
    // set.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct JpegSpec {
    int width = 0, height = 0;
    int components = 3;
    J_COLOR_SPACE inSpace = JCS_RGB;  // JCS_RGB is stored as YCbCr; JCS_CMYK as Adobe CMYK
    std::vector<uint8_t> pixels;
    int quality = 100;
};

inline std::string writeJPEG(const JpegSpec& spec) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the memory and enlarges it as needed; it stays ours
    // to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = spec.width;
    info.image_height = spec.height;
    info.input_components = spec.components;
    info.in_color_space = spec.inSpace;
    // The defaults depend on in_color_space, so that must be set first, and the quality afterwards
    // or it would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, spec.quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. At width 4 with 3
    // components, row 2 starts at byte 24.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(spec.pixels.data()) +
                       static_cast<size_t>(info.next_scanline) * spec.width * spec.components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress, and destroying info does not free
    // the buffer.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

}  // namespace render::testing
