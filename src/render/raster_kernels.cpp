#include "render/raster_kernels.h"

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
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(rb, _mm_set1_epi32(kWeightsRB)), _mm_add_epi32(halfG, halfG));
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
    const __m256i sum =
        _mm256_add_epi32(_mm256_madd_epi16(rb, _mm256_set1_epi32(kWeightsRB)), _mm256_add_epi32(halfG, halfG));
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
    size_t i = 0;
    for (; i + 32 <= n; i += 32, px += 128) {
        const __m256i a = _mm256_packs_epi32(grey8<Premultiplied>(px), grey8<Premultiplied>(px + 32));
        const __m256i b = _mm256_packs_epi32(grey8<Premultiplied>(px + 64), grey8<Premultiplied>(px + 96));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    return i;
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
        out[i] = Premultiplied ? static_cast<uint8_t>(px[3] == 255 ? y : y + 255 - px[3]) : static_cast<uint8_t>(y);
    }
}

}  // namespace

void lumaOfRGBX(const uint8_t* px, uint8_t* out, size_t n) { grey<false>(px, out, n); }

void lumaOfPremultiplied(const uint8_t* px, uint8_t* out, size_t n) { grey<true>(px, out, n); }

}  // namespace render::kernels
