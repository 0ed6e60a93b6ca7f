#include "render/raster_kernels.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TOLVANE_RASTER_AVX2 1
#endif

namespace render::kernels {
namespace {

// Exact luma() of 4-byte pixels, one per 32-bit lane. R and B share one
// multiply-add; G's weight does not fit a signed 16-bit factor, so half of it
// is applied and the product doubled. The fourth byte meets a zero factor.
constexpr int kWeightsRB = 19595 | 7471 << 16;
constexpr int kHalfWeightG = 19235;

#if defined(__SSE2__)
inline __m128i luma4(__m128i px) {
    const __m128i rb = _mm_and_si128(px, _mm_set1_epi32(0x00FF00FF));
    const __m128i ga = _mm_srli_epi16(px, 8);
    const __m128i halfG = _mm_madd_epi16(ga, _mm_set1_epi32(kHalfWeightG));
    const __m128i sum =
        _mm_add_epi32(_mm_madd_epi16(rb, _mm_set1_epi32(kWeightsRB)), _mm_add_epi32(halfG, halfG));
    return _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768)), 16);
}

template <bool Premultiplied>
inline __m128i grey4(const uint8_t* p) {
    const __m128i v = load(p);
    if constexpr (!Premultiplied) return luma4(v);
    const __m128i low = _mm_set1_epi32(0xFF);
    return _mm_and_si128(_mm_sub_epi32(_mm_add_epi32(luma4(v), low), _mm_srli_epi32(v, 24)), low);
}

// Returns how many pixels it converted: a multiple of 16.
template <bool Premultiplied>
size_t greySSE2(const uint8_t* px, uint8_t* out, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16, px += 64) {
        const __m128i low = _mm_packs_epi32(grey4<Premultiplied>(px), grey4<Premultiplied>(px + 16));
        const __m128i high = _mm_packs_epi32(grey4<Premultiplied>(px + 32), grey4<Premultiplied>(px + 48));
        store(out + i, _mm_packus_epi16(low, high));
    }
    return i;
}
#endif

#if defined(TOLVANE_RASTER_AVX2)
template <bool Premultiplied>
__attribute__((target("avx2"))) inline __m256i grey8(const uint8_t* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i rb = _mm256_and_si256(v, _mm256_set1_epi32(0x00FF00FF));
    const __m256i ga = _mm256_srli_epi16(v, 8);
    const __m256i halfG = _mm256_madd_epi16(ga, _mm256_set1_epi32(kHalfWeightG));
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(rb, _mm256_set1_epi32(kWeightsRB)),
                                         _mm256_add_epi32(halfG, halfG));
    const __m256i y = _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(32768)), 16);
    if constexpr (!Premultiplied) return y;
    const __m256i low = _mm256_set1_epi32(0xFF);
    return _mm256_and_si256(_mm256_sub_epi32(_mm256_add_epi32(y, low), _mm256_srli_epi32(v, 24)), low);
}

// Returns how many pixels it converted: a multiple of 32.
template <bool Premultiplied>
__attribute__((target("avx2"))) size_t greyAVX2(const uint8_t* px, uint8_t* out, size_t n) {
    // The packs work inside 128-bit halves; this puts the dwords back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i ones = _mm256_set1_epi8(-1);
    // Without alpha the fourth byte may hold anything.
    const __m256i ignored = _mm256_set1_epi32(Premultiplied ? 0 : static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 32 <= n; i += 32, px += 128) {
        const __m256i* p = reinterpret_cast<const __m256i*>(px);
        // Labels are mostly paper: a run of white pixels stays white.
        const __m256i all =
            _mm256_and_si256(_mm256_and_si256(_mm256_loadu_si256(p), _mm256_loadu_si256(p + 1)),
                             _mm256_and_si256(_mm256_loadu_si256(p + 2), _mm256_loadu_si256(p + 3)));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(all, ignored), ones)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), ones);
            continue;
        }
        const __m256i a = _mm256_packs_epi32(grey8<Premultiplied>(px), grey8<Premultiplied>(px + 32));
        const __m256i b = _mm256_packs_epi32(grey8<Premultiplied>(px + 64), grey8<Premultiplied>(px + 96));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    return i;
}

// Light dots have their top bit set; the byte order is reversed inside each
// 8-byte group so that a movemask puts the leftmost dot into bit 7.
template <bool ExactZero>
__attribute__((target("avx2"))) inline uint64_t light32(const uint8_t* p) {
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4,
                                             3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // Exact zero: the compare leaves the black dots with their top bit set.
    if constexpr (ExactZero) v = _mm256_cmpeq_epi8(v, _mm256_setzero_si256());
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_shuffle_epi8(v, reverse)));
}

template <bool ExactZero>
__attribute__((target("avx2"))) size_t packAVX2(const uint8_t* src, uint8_t* dst, size_t bytes,
                                                uint8_t flip) {
    // Turns the gathered bits into set-is-black, then applies the flip.
    const uint64_t mask = (ExactZero ? flip : static_cast<uint8_t>(~flip)) * 0x0101010101010101ull;
    size_t j = 0;
    for (; j + 8 <= bytes; j += 8) {
        const uint64_t bits =
            (light32<ExactZero>(src + 8 * j) | light32<ExactZero>(src + 8 * j + 32) << 32) ^ mask;
        std::memcpy(dst + j, &bits, 8);  // little-endian: byte j first
    }
    return j;
}

bool hasAVX2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

template <bool Premultiplied>
void grey(const uint8_t* px, uint8_t* out, size_t n) {
    size_t i = 0;
#if defined(TOLVANE_RASTER_AVX2)
    if (hasAVX2()) i = greyAVX2<Premultiplied>(px, out, n);
#endif
#if defined(__SSE2__)
    i += greySSE2<Premultiplied>(px + 4 * i, out + i, n - i);
#endif
    for (px += 4 * i; i < n; ++i, px += 4) {
        const uint32_t y = luma(px[0], px[1], px[2]);
        out[i] = Premultiplied ? static_cast<uint8_t>(px[3] == 255 ? y : y + 255 - px[3])
                               : static_cast<uint8_t>(y);
    }
}

}  // namespace

void lumaOfRGBX(const uint8_t* px, uint8_t* out, size_t n) { grey<false>(px, out, n); }

size_t packDarkAVX2([[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst,
                    [[maybe_unused]] size_t bytes, [[maybe_unused]] uint8_t flip) {
#if defined(TOLVANE_RASTER_AVX2)
    if (hasAVX2()) return packAVX2<false>(src, dst, bytes, flip);
#endif
    return 0;
}

size_t packZeroAVX2([[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst,
                    [[maybe_unused]] size_t bytes, [[maybe_unused]] uint8_t flip) {
#if defined(TOLVANE_RASTER_AVX2)
    if (hasAVX2()) return packAVX2<true>(src, dst, bytes, flip);
#endif
    return 0;
}

void lumaOfPremultiplied(const uint8_t* px, uint8_t* out, size_t n) { grey<true>(px, out, n); }

}  // namespace render::kernels
