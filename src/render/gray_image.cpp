#include "render/gray_image.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "render/label_pack.h"
#include "render/raster_kernels.h"

namespace render {
namespace {

// Branch-free so that the compiler turns it into byte-wide vector compares.
void thresholdInto(const uint8_t* src, uint8_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i] < 128 ? 0 : 255;
}

void packRow(const uint8_t* src, int width, uint8_t* dst, uint8_t flip) {
    const int whole = width / 8;
    kernels::packZero(src, dst, static_cast<size_t>(whole), flip);
    if (width % 8 == 0) return;
    uint8_t tail[8] = {255, 255, 255, 255, 255, 255, 255, 255};  // fill dots are white
    std::copy(src + 8 * whole, src + width, tail);
    dst[whole] = kernels::zeroBits(tail) ^ flip;
}

}  // namespace

grayImage fitLabel(const grayImage& img, int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    grayImage out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 255)};
    const int dx = std::max((w - img.W) / 2, 0);
    const int dy = std::max((h - img.H) / 2, 0);
    const int rows = std::min(h, img.H);
    const int cols = std::min(w, img.W);
    if (rows <= 0 || cols <= 0) return out;
    for (int i = 0; i < rows; ++i) {
        const uint8_t* src = img.Pix.data() + static_cast<size_t>(i) * img.W;
        uint8_t* dst = out.Pix.data() + static_cast<size_t>(i + dy) * w + dx;
        thresholdInto(src, dst, static_cast<size_t>(cols));
    }
    return out;
}

packedRows packRows(const grayImage& img, bool onesAreBlack) {
    packedRows out;
    if (img.W <= 0 || img.H <= 0) return out;
    out.bytesPerRow = (img.W + 7) / 8;
    out.data.resize(static_cast<size_t>(out.bytesPerRow) * img.H);
    const uint8_t flip = onesAreBlack ? 0x00 : 0xFF;
    if (img.W % 8 == 0) {
        // No fill bits: the rows pack as one run.
        kernels::packZero(img.Pix.data(), out.data.data(), out.data.size(), flip);
        return out;
    }
    for (int y = 0; y < img.H; ++y) {
        packRow(img.Pix.data() + static_cast<size_t>(y) * img.W, img.W,
                out.data.data() + static_cast<size_t>(y) * out.bytesPerRow, flip);
    }
    return out;
}

packedRows packFitted(const grayImage& img, int w, int h, bool onesAreBlack) {
    packedRows out;
    if (w <= 0 || h <= 0) return out;
    out.bytesPerRow = (w + 7) / 8;
    const size_t bytes = static_cast<size_t>(out.bytesPerRow);
    const uint8_t flip = onesAreBlack ? 0x00 : 0xFF;
    out.data.assign(bytes * h, flip);  // white
    const int dx = std::max((w - img.W) / 2, 0);
    const int dy = std::max((h - img.H) / 2, 0);
    const int rows = std::min(h, img.H);
    const int cols = std::min(w, img.W);
    if (rows <= 0 || cols <= 0) return out;
    const bool direct = dx == 0 && cols == w;
    if (direct && img.W == w && w % 8 == 0) {
        // The picture's rows are the label's, back to back on both sides.
        kernels::packDark(img.Pix.data(), out.data.data() + static_cast<size_t>(dy) * bytes, bytes * rows,
                          flip);
        return out;
    }
    // A label row in grey: the picture's dots where it lies, white margins and fill dots.
    std::vector<uint8_t> line(bytes * 8, 255);
    for (int i = 0; i < rows; ++i) {
        const uint8_t* src = img.Pix.data() + static_cast<size_t>(i) * img.W;
        uint8_t* dst = out.data.data() + static_cast<size_t>(i + dy) * bytes;
        if (direct) {
            const size_t whole = static_cast<size_t>(w / 8);
            kernels::packDark(src, dst, whole, flip);
            if (whole == bytes) continue;
            std::copy(src + 8 * whole, src + w, line.begin());
            dst[whole] = kernels::darkBits(line.data()) ^ flip;
        } else {
            std::copy(src, src + cols, line.begin() + dx);
            kernels::packDark(line.data(), dst, bytes, flip);
        }
    }
    return out;
}

double roundMM(double points) {
    // Formatting with one fractional digit and reading it back rounds the way
    // the sizes are shown, so equal-looking sizes compare equal.
    const double mm = points * 25.4 / 72;
    char text[64];
    auto written = std::to_chars(text, text + sizeof text, mm, std::chars_format::fixed, 1);
    double rounded = 0;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

}  // namespace render
