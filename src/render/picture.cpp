/*
 * Reads single pixels of a decoded picture as 16-bit, non-premultiplied RGBA, whatever its storage
 * kind. The pixel's address comes from the row start and the kind's byte width, then a switch on
 * the kind converts the bytes found there. Formats without alpha come out opaque.
 */
#include "render/picture.h"

namespace render {
namespace {

// Multiplying by 0x101 repeats the byte, so 0x80 becomes 0x8080 and 255 reaches exactly 0xFFFF.
uint16_t wide(uint8_t v) { return static_cast<uint16_t>(v * 0x101); }
uint16_t bigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

rgba64 unpremultiply(const uint8_t* p) {
    const uint32_t a = p[3];
    // Zero alpha would divide by zero below; such a pixel becomes transparent black.
    if (a == 0) return {};
    // Colour 64 under alpha 128 gives 32767, about half. The product peaks at 0xFFFF × 0xFFFF,
    // which still fits 32 bits; the result fits 16 bits only while the colour doesn't exceed
    // alpha.
    auto channel = [a](uint8_t c) { return static_cast<uint16_t>(c * 0x101 * 0xFFFFu / (a * 0x101)); };
    return {channel(p[0]), channel(p[1]), channel(p[2]), wide(p[3])};
}

// Ink to light: each colour channel is what its ink and the black ink leave.
rgba64 fromCMYK(const uint8_t* p) {
    // The light left by black ink scales all three channels: at K = 255 it is 0 and the pixel is
    // black whatever the other inks.
    const uint32_t w = 0xFFFF - p[3] * 0x101u;
    auto channel = [w](uint8_t ink) { return static_cast<uint16_t>((0xFFFF - ink * 0x101u) * w / 0xFFFF); };
    return {channel(p[0]), channel(p[1]), channel(p[2]), 0xFFFF};
}

}  // namespace

int bytesPerPixel(PixelKind kind) {
    switch (kind) {
        case PixelKind::Gray:
        case PixelKind::YCbCr:
        case PixelKind::Paletted:
            return 1;
        case PixelKind::GrayAlpha:
        case PixelKind::Gray16:
            return 2;
        case PixelKind::RGBA:
        case PixelKind::PremultipliedRGBA:
        case PixelKind::CMYK:
            return 4;
        case PixelKind::RGBA64:
            return 8;
    }
    return 1;
}

rgba64 Picture::at(int x, int y) const {
    // x and y must lie within the bounds; nothing checks them here. With minX 10, x = 12 in an
    // RGBA picture reads from byte 8 of the row.
    const uint8_t* p = row(y) + static_cast<size_t>(x - minX) * bytesPerPixel(kind);
    switch (kind) {
        case PixelKind::RGBA:
            return {wide(p[0]), wide(p[1]), wide(p[2]), wide(p[3])};
        case PixelKind::PremultipliedRGBA:
            return unpremultiply(p);
        case PixelKind::Gray:
        case PixelKind::YCbCr:
            return {wide(p[0]), wide(p[0]), wide(p[0]), 0xFFFF};
        case PixelKind::Paletted: {
            if (p[0] >= palette.size()) return {0, 0, 0, 0xFFFF};
            const auto& c = palette[p[0]];
            return {wide(c[0]), wide(c[1]), wide(c[2]), wide(c[3])};
        }
        case PixelKind::GrayAlpha:
            return {wide(p[0]), wide(p[0]), wide(p[0]), wide(p[1])};
        case PixelKind::RGBA64:
            return {bigEndian16(p), bigEndian16(p + 2), bigEndian16(p + 4), bigEndian16(p + 6)};
        case PixelKind::Gray16: {
            const uint16_t v = bigEndian16(p);
            return {v, v, v, 0xFFFF};
        }
        case PixelKind::CMYK:
            return fromCMYK(p);
    }
    return {};
}

}  // namespace render
