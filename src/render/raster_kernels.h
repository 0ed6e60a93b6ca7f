// Inner loops of the raster path, shared by the grey conversions, the packer
// and the writers. Not part of the library's interface.
//
// SSE2 is part of every x86-64, so these need no run-time dispatch. The
// compiler's own vectorisation of the scalar form was measured slower: it
// widens bytes to 32-bit lanes and emulates the 32-bit multiplies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/gray_image.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render::kernels {

#if defined(__SSE2__)
// The luma of four 4-byte pixels, one per 32-bit lane, exactly as luma():
// R and B share one multiply-add, G's weight does not fit a signed 16-bit
// factor, so it is applied as half the weight, doubled.
inline __m128i luma4(__m128i px) {
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i rb = _mm_and_si128(px, lowBytes);
    const __m128i g = _mm_and_si128(_mm_srli_epi32(px, 8), _mm_set1_epi32(0xFF));
    const __m128i sumRB = _mm_madd_epi16(rb, _mm_set1_epi32(19595 | 7471 << 16));
    const __m128i halfG = _mm_madd_epi16(g, _mm_set1_epi32(19235));
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(sumRB, _mm_add_epi32(halfG, halfG)), _mm_set1_epi32(32768));
    return _mm_srli_epi32(sum, 16);
}

// Sixteen 32-bit lanes holding 0..255 to sixteen bytes.
inline __m128i narrow16(__m128i a, __m128i b, __m128i c, __m128i d) {
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

#endif

// Grey of n 4-byte pixels whose fourth byte is ignored.
inline void lumaOfRGBX(const uint8_t* px, uint8_t* out, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16, px += 64) {
        const __m128i y = narrow16(luma4(load(px)), luma4(load(px + 16)), luma4(load(px + 32)),
                                   luma4(load(px + 48)));
        store(out + i, y);
    }
#endif
    for (; i < n; ++i, px += 4) out[i] = luma(px[0], px[1], px[2]);
}

// Premultiplied colour over white: Y + 255 - A, kept to its low byte as the
// scalar form does for colour that is brighter than its alpha.
inline void lumaOfPremultiplied(const uint8_t* px, uint8_t* out, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(0xFF);
    auto one = [&](const uint8_t* p) {
        const __m128i v = load(p);
        const __m128i y = _mm_sub_epi32(_mm_add_epi32(luma4(v), mask), _mm_srli_epi32(v, 24));
        return _mm_and_si128(y, mask);
    };
    for (; i + 16 <= n; i += 16, px += 64) store(out + i, narrow16(one(px), one(px + 16), one(px + 32), one(px + 48)));
#endif
    for (; i < n; ++i, px += 4) {
        const uint32_t y = luma(px[0], px[1], px[2]);
        out[i] = static_cast<uint8_t>(px[3] == 255 ? y : y + 255 - px[3]);
    }
}

}  // namespace render::kernels
