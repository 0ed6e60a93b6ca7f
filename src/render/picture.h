// A decoded picture as its decoder stored it. The common storage kinds are
// converted to grey by loops over the stored bytes; the rest are read one
// pixel at a time through at().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

enum class PixelKind {
    RGBA,               // 8-bit R, G, B, A, not premultiplied
    PremultipliedRGBA,  // 8-bit R, G, B, A, colour already multiplied by alpha
    Gray,               // 8-bit grey
    YCbCr,              // a JPEG's luma plane only: nothing here reads the chroma
    Paletted,           // 8-bit indexes into palette
    GrayAlpha,          // 8-bit grey, 8-bit alpha
    RGBA64,             // 16-bit big-endian R, G, B, A, not premultiplied
    Gray16,             // 16-bit big-endian grey
    CMYK,               // 8-bit C, M, Y, K, 255 = full ink
};

int bytesPerPixel(PixelKind kind);

struct rgba64 {
    uint16_t r = 0, g = 0, b = 0, a = 0;  // not premultiplied
};

struct Picture {
    // Bounds: x from minX to minX + width - 1, y likewise.
    int minX = 0, minY = 0, width = 0, height = 0;
    PixelKind kind = PixelKind::Gray;
    size_t stride = 0;  // bytes from one row to the next
    std::vector<uint8_t> pix;
    // Paletted only: non-premultiplied RGBA entries; indexes past the end read
    // as opaque black.
    std::vector<std::array<uint8_t, 4>> palette;

    // Row y of the bounds (minY is the first).
    const uint8_t* row(int y) const { return pix.data() + static_cast<size_t>(y - minY) * stride; }
    rgba64 at(int x, int y) const;
};

}  // namespace render
