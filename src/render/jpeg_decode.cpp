// libjpeg reports errors by longjmp, so the frames that call setjmp touch only
// the members of JpegDecoder, which lives in the caller's frame.
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "render/picture_decode.h"

namespace render {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool dataMissing = false;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// libjpeg only warns about missing data and fills the rest with grey; a
// truncated file must not print as if it were whole.
void onMessage(j_common_ptr info, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    const int code = err->base.msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) err->dataMissing = true;
}

struct JpegDecoder {
    jpeg_decompress_struct info{};
    ErrorManager err{};
    bool created = false;
    Picture picture;

    JpegDecoder() {
        info.err = jpeg_std_error(&err.base);
        err.base.error_exit = onError;
        err.base.emit_message = onMessage;
    }
    ~JpegDecoder() {
        if (created) jpeg_destroy_decompress(&info);
    }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
};

bool readHeader(JpegDecoder& d, std::string_view bytes) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
    d.picture.width = static_cast<int>(d.info.image_width);
    d.picture.height = static_cast<int>(d.info.image_height);
    return !d.err.dataMissing;
}

// Colour pictures are decoded to their luma plane alone: libjpeg then skips
// the chroma components entirely.
bool chooseOutput(JpegDecoder& d) {
    switch (d.info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            d.picture.kind = PixelKind::Gray;
            d.info.out_color_space = JCS_GRAYSCALE;
            return true;
        case JCS_YCbCr:
            d.picture.kind = PixelKind::YCbCr;
            d.info.out_color_space = JCS_GRAYSCALE;
            return true;
        case JCS_RGB:
            d.picture.kind = PixelKind::PremultipliedRGBA;  // opaque
            d.info.out_color_space = JCS_EXT_RGBX;
            return true;
        case JCS_CMYK:
        case JCS_YCCK:
            d.picture.kind = PixelKind::CMYK;
            d.info.out_color_space = JCS_CMYK;
            return true;
        default:
            return false;
    }
}

// Adobe's writers store CMYK inverted (255 = no ink).
void invertAdobeCMYK(JpegDecoder& d) {
    if (d.picture.kind != PixelKind::CMYK || !d.info.saw_Adobe_marker) return;
    for (auto& v : d.picture.pix) v = static_cast<uint8_t>(255 - v);
}

// Columns decoded past the corner: colour upsampling looks at a
// neighbour, so the corner's last columns come out as in the whole picture.
constexpr int kCropMargin = 16;

// Decodes only the columns up to the corner (and its margin, widened by
// libjpeg to whole blocks) when the corner is narrower than the picture.
void cropColumns(JpegDecoder& d, int cols) {
    if (cols + kCropMargin >= d.picture.width) return;
    JDIMENSION x = 0, width = static_cast<JDIMENSION>(cols + kCropMargin);
    jpeg_crop_scanline(&d.info, &x, &width);
}

bool readPixels(JpegDecoder& d, pictureCorner corner) {
    if (setjmp(d.err.jump)) return false;
    if (!chooseOutput(d)) return false;
    d.info.scale_num = d.info.scale_denom = 1;
    jpeg_start_decompress(&d.info);
    Picture& p = d.picture;
    if (static_cast<int>(d.info.output_width) != p.width ||
        static_cast<int>(d.info.output_height) != p.height ||
        d.info.output_components != bytesPerPixel(p.kind))
        return false;
    const int rows = std::min(p.height, std::max(corner.height, 0));
    const int cols = std::min(p.width, std::max(corner.width, 0));
    cropColumns(d, cols);
    const size_t pixel = static_cast<size_t>(bytesPerPixel(p.kind));
    std::vector<uint8_t> line(static_cast<size_t>(d.info.output_width) * pixel);
    p.stride = static_cast<size_t>(cols) * pixel;
    p.pix.resize(p.stride * rows);
    for (int y = 0; y < rows; ++y) {
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&d.info, &row, 1);
        if (d.err.dataMissing) return false;
        std::memcpy(p.pix.data() + p.stride * y, line.data(), p.stride);
    }
    // Rows below the corner are left undecoded.
    if (d.info.output_scanline < d.info.output_height) jpeg_abort_decompress(&d.info);
    p.width = cols;
    p.height = rows;
    invertAdobeCMYK(d);
    return true;
}

}  // namespace

base::Result<pictureSize> jpegSize(std::string_view bytes) {
    JpegDecoder d;
    if (!isJPEG(bytes) || !readHeader(d, bytes)) return base::fail(kPictureUnreadable);
    return pictureSize{d.picture.width, d.picture.height};
}

base::Result<Picture> decodeJPEG(std::string_view bytes, pictureCorner corner) {
    JpegDecoder d;
    if (!isJPEG(bytes) || !readHeader(d, bytes)) return base::fail(kPictureUnreadable);
    if (static_cast<long long>(d.picture.width) * d.picture.height > kMaxPicturePixels)
        return base::fail(kPictureTooBig);
    try {
        if (!readPixels(d, corner)) return base::fail(kPictureUnreadable);
    } catch (const std::bad_alloc&) {
        return base::fail(kPictureUnreadable);
    }
    return std::move(d.picture);
}

}  // namespace render
