/*
 * Turns a decoded picture into grey dots row by row, picking a converter by pixel kind. Kinds with
 * colour and alpha are reduced to luma and laid over white; kinds that already hold luma are
 * copied.
 */
#include "render/image_to_gray.h"

#include <algorithm>

#include "render/raster_kernels.h"

namespace render {
namespace {

// The colour over white with rounding: alpha 128 over black gives 127 (prints),
// alpha 127 gives 128 (does not).
inline uint8_t overWhite(uint32_t y, uint32_t a) {
    // Adding 127 before the division rounds to nearest: for y = 0 and a = 128 it is (32385 + 127)
    // / 255 = 127.
    return static_cast<uint8_t>((y * a + 255 * (255 - a) + 127) / 255);
}

void rowRGBA(const uint8_t* p, uint8_t* out, int width) {
    for (int x = 0; x < width; ++x, p += 4) out[x] = overWhite(luma(p[0], p[1], p[2]), p[3]);
}

void rowGeneric(const Picture& picture, int y, uint8_t* out) {
    for (int x = 0; x < picture.width; ++x) {
        // at() takes picture coordinates, so minX is added; the shifts below keep the high byte of
        // each 16-bit channel.
        const rgba64 c = picture.at(picture.minX + x, y);
        out[x] = overWhite(luma(c.r >> 8, c.g >> 8, c.b >> 8), c.a >> 8);
    }
}

}  // namespace

grayImage imageToGray(const Picture& picture) {
    const int w = std::max(picture.width, 0);
    const int h = std::max(picture.height, 0);
    grayImage out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
    for (int i = 0; i < h; ++i) {
        const int y = picture.minY + i;
        // A picture of width 0 has no row to ask for, and the loops below then touch nothing.
        const uint8_t* src = w ? picture.row(y) : nullptr;
        uint8_t* dst = out.Pix.data() + static_cast<size_t>(i) * w;
        switch (picture.kind) {
            case PixelKind::RGBA:
                rowRGBA(src, dst, w);
                break;
            // Each premultiplied channel is at most alpha, so Y + 255 - A stays in 0..255.
            case PixelKind::PremultipliedRGBA:
                kernels::lumaOfPremultiplied(src, dst, static_cast<size_t>(w));
                break;
            case PixelKind::Gray:
            case PixelKind::YCbCr:
                // These rows hold one luma byte per dot and no alpha, so no blending is needed.
                std::copy(src, src + w, dst);
                break;
            default:
                // Slower, as it fetches pixel by pixel, but it serves kinds without a row
                // converter, such as CMYK.
                rowGeneric(picture, y, dst);
                break;
        }
    }
    return out;
}

}  // namespace render
