// Inner loops of the raster path, shared by the grey conversions, the packer
// and the writers. Not part of the library's interface.
//
// SSE2 is part of every x86-64, so these need no run-time dispatch; the grey
// conversion and the packing also have AVX2 forms chosen at run time. The compiler's own vectorisation of the
// scalar forms was measured slower: it widens bytes to 32-bit lanes and emulates the 32-bit multiplies, and
// it does not see that eight compares gather into one movemask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/gray_image.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render::kernels {

#if defined(__SSE2__)
inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Reverses the byte order inside each 8-byte half, so that a movemask puts
// the leftmost dot of each half into bit 7 of its byte.
inline __m128i reverseHalves(__m128i v) {
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
}
#endif

// Grey of n 4-byte pixels whose fourth byte is ignored, exactly as luma().
void lumaOfRGBX(const uint8_t* px, uint8_t* out, size_t n);

// Premultiplied colour over white: Y + 255 - A, kept to its low byte as a
// plain loop would for colour brighter than its alpha.
void lumaOfPremultiplied(const uint8_t* px, uint8_t* out, size_t n);

// 3-byte RGB to 4-byte pixels with a fourth byte of 255; reads up to 16
// bytes past the last pixel.
inline void widenRGB(const uint8_t* rgb, uint8_t* out, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i v = load(rgb + 3 * i);
        const __m128i first = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
        const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
        store(out + 4 * i, _mm_or_si128(_mm_unpacklo_epi64(first, second), opaque));
    }
#endif
    for (; i < n; ++i) {
        out[4 * i] = rgb[3 * i];
        out[4 * i + 1] = rgb[3 * i + 1];
        out[4 * i + 2] = rgb[3 * i + 2];
        out[4 * i + 3] = 255;
    }
}

// Eight dots to one byte, leftmost in bit 7; a set bit means the dot's byte
// has its top bit clear (grey below 128).
inline uint8_t darkBits(const uint8_t* dots) {
    uint8_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= static_cast<uint8_t>((dots[k] < 128) << (7 - k));
    return bits;
}

// The leading groups of eight dots packed with AVX2 where the processor has
// it: the count of bytes written, a multiple of 8, or 0.
size_t packDarkAVX2(const uint8_t* src, uint8_t* dst, size_t bytes, uint8_t flip);
size_t packZeroAVX2(const uint8_t* src, uint8_t* dst, size_t bytes, uint8_t flip);

// Packs `bytes` groups of eight dots; a dot is black below 128.
inline void packDark(const uint8_t* src, uint8_t* dst, size_t bytes, uint8_t flip) {
    size_t j = packDarkAVX2(src, dst, bytes, flip);
#if defined(__SSE2__)
    // movemask gathers the top bits, which are set for the light dots.
    const uint64_t invert = static_cast<uint8_t>(~flip) * 0x0101010101010101ull;
    for (; j + 8 <= bytes; j += 8) {
        const uint64_t light =
            static_cast<uint64_t>(_mm_movemask_epi8(reverseHalves(load(src + 8 * j)))) |
            static_cast<uint64_t>(_mm_movemask_epi8(reverseHalves(load(src + 8 * j + 16)))) << 16 |
            static_cast<uint64_t>(_mm_movemask_epi8(reverseHalves(load(src + 8 * j + 32)))) << 32 |
            static_cast<uint64_t>(_mm_movemask_epi8(reverseHalves(load(src + 8 * j + 48)))) << 48;
        const uint64_t bits = light ^ invert;
        std::memcpy(dst + j, &bits, 8);  // little-endian: byte j first
    }
    for (; j + 2 <= bytes; j += 2) {
        const int bits =
            _mm_movemask_epi8(reverseHalves(load(src + 8 * j))) ^ static_cast<int>(invert & 0xFFFF);
        dst[j] = static_cast<uint8_t>(bits);
        dst[j + 1] = static_cast<uint8_t>(bits >> 8);
    }
#endif
    for (; j < bytes; ++j) dst[j] = darkBits(src + 8 * j) ^ flip;
}

// Eight dots to one byte, leftmost in bit 7; a set bit means the dot is 0.
inline uint8_t zeroBits(const uint8_t* dots) {
    uint8_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= static_cast<uint8_t>((dots[k] == 0) << (7 - k));
    return bits;
}

// Packs `bytes` groups of eight dots; only a dot of exactly 0 is black.
inline void packZero(const uint8_t* src, uint8_t* dst, size_t bytes, uint8_t flip) {
    size_t j = packZeroAVX2(src, dst, bytes, flip);
#if defined(__SSE2__)
    const uint64_t mask = flip * 0x0101010101010101ull;
    const __m128i zero = _mm_setzero_si128();
    auto black = [&](const uint8_t* p) {
        return static_cast<uint64_t>(_mm_movemask_epi8(reverseHalves(_mm_cmpeq_epi8(load(p), zero))));
    };
    for (; j + 8 <= bytes; j += 8) {
        const uint8_t* p = src + 8 * j;
        const uint64_t bits =
            (black(p) | black(p + 16) << 16 | black(p + 32) << 32 | black(p + 48) << 48) ^ mask;
        std::memcpy(dst + j, &bits, 8);  // little-endian: byte j first
    }
    for (; j + 2 <= bytes; j += 2) {
        const uint64_t bits = black(src + 8 * j) ^ mask;
        dst[j] = static_cast<uint8_t>(bits);
        dst[j + 1] = static_cast<uint8_t>(bits >> 8);
    }
#endif
    for (; j < bytes; ++j) dst[j] = zeroBits(src + 8 * j) ^ flip;
}

}  // namespace render::kernels
