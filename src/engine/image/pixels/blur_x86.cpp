#include "rtl/simd_target.h"

#if RD_SIMD_X86

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/image/pixels/blur_variants.h"

RD_TARGET_SSE2 void GaussianRowSse2(const float* ext, float* out, int32_t count, const float* weights,
                                    int32_t radius) {
  const __m128 centre = _mm_set1_ps(weights[0]);
  for (int32_t x = 0; x < count; ++x) {
    const float* p = ext + 4 * ptrdiff_t(x);
    __m128 acc = _mm_mul_ps(_mm_loadu_ps(p), centre);
    for (int32_t j = 1; j <= radius; ++j) {
      const __m128 pair = _mm_add_ps(_mm_loadu_ps(p - 4 * ptrdiff_t(j)), _mm_loadu_ps(p + 4 * ptrdiff_t(j)));
      acc = _mm_add_ps(acc, _mm_mul_ps(pair, _mm_set1_ps(weights[j])));
    }
    _mm_storeu_ps(out + 4 * ptrdiff_t(x), acc);
  }
}

RD_TARGET_SSE2 void GaussianRowSingleSse2(const float* ext, float* out, int32_t count, const float* weights,
                                          int32_t radius) {
  const __m128 centre = _mm_set1_ps(weights[0]);
  for (int32_t x = 0; x + 4 <= count; x += 4) {
    const float* p = ext + x;
    __m128 acc = _mm_mul_ps(_mm_loadu_ps(p), centre);
    for (int32_t j = 1; j <= radius; ++j) {
      const __m128 pair = _mm_add_ps(_mm_loadu_ps(p - j), _mm_loadu_ps(p + j));
      acc = _mm_add_ps(acc, _mm_mul_ps(pair, _mm_set1_ps(weights[j])));
    }
    _mm_storeu_ps(out + x, acc);
  }
}

RD_TARGET_SSE2 void WidenBytesSse2(const uint8_t* from, float* to, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_ps(to + x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
    _mm_storeu_ps(to + x + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
    _mm_storeu_ps(to + x + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
    _mm_storeu_ps(to + x + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
  }
  for (; x + 4 <= count; x += 4) {
    int32_t four;
    __builtin_memcpy(&four, from + x, 4);
    const __m128i bytes = _mm_cvtsi32_si128(four);
    _mm_storeu_ps(to + x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
  }
  WidenBytesPortable(from + x, to + x, count - x);
}

namespace {

// Four floats per step from float `first` on.
RD_TARGET_SSE2 void GaussianColumnFromSse2(const float* const* taps, uint8_t* out, int32_t first, int32_t floats,
                                           const float* weights, int32_t radius) {
  const __m128 half = _mm_set1_ps(0.5f);
  for (int32_t n = first; n + 4 <= floats; n += 4) {
    __m128 acc = _mm_mul_ps(_mm_loadu_ps(taps[0] + n), _mm_set1_ps(weights[0]));
    for (int32_t j = 1; j <= radius; ++j) {
      const __m128 pair = _mm_add_ps(_mm_loadu_ps(taps[2 * j - 1] + n), _mm_loadu_ps(taps[2 * j] + n));
      acc = _mm_add_ps(acc, _mm_mul_ps(pair, _mm_set1_ps(weights[j])));
    }
    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(acc, half));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
    const int32_t four = _mm_cvtsi128_si32(bytes);
    __builtin_memcpy(out + n, &four, 4);
  }
}

}  // namespace

RD_TARGET_SSE2 void GaussianColumnSse2(const float* const* taps, uint8_t* out, int32_t floats, const float* weights,
                                       int32_t radius) {
  GaussianColumnFromSse2(taps, out, 0, floats, weights, radius);
}

// Eight floats per step by the same products and sums as the SSE2 variants
// (no fused multiply-add), so the same bits; the last four go to SSE2.
RD_TARGET_AVX2 void GaussianRowSingleAvx2(const float* ext, float* out, int32_t count, const float* weights,
                                          int32_t radius) {
  const __m256 centre = _mm256_set1_ps(weights[0]);
  int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    const float* p = ext + x;
    __m256 acc = _mm256_mul_ps(_mm256_loadu_ps(p), centre);
    for (int32_t j = 1; j <= radius; ++j) {
      const __m256 pair = _mm256_add_ps(_mm256_loadu_ps(p - j), _mm256_loadu_ps(p + j));
      acc = _mm256_add_ps(acc, _mm256_mul_ps(pair, _mm256_set1_ps(weights[j])));
    }
    _mm256_storeu_ps(out + x, acc);
  }
  // The SSE2 code below is not VEX-encoded: with the upper halves of the
  // registers still set, each of its instructions would pay for them.
  _mm256_zeroupper();
  if (x < count) GaussianRowSingleSse2(ext + x, out + x, count - x, weights, radius);
}

RD_TARGET_AVX2 void GaussianColumnAvx2(const float* const* taps, uint8_t* out, int32_t floats, const float* weights,
                                       int32_t radius) {
  const __m256 half = _mm256_set1_ps(0.5f);
  int32_t n = 0;
  for (; n + 8 <= floats; n += 8) {
    __m256 acc = _mm256_mul_ps(_mm256_loadu_ps(taps[0] + n), _mm256_set1_ps(weights[0]));
    for (int32_t j = 1; j <= radius; ++j) {
      const __m256 pair = _mm256_add_ps(_mm256_loadu_ps(taps[2 * j - 1] + n), _mm256_loadu_ps(taps[2 * j] + n));
      acc = _mm256_add_ps(acc, _mm256_mul_ps(pair, _mm256_set1_ps(weights[j])));
    }
    const __m256i v = _mm256_cvttps_epi32(_mm256_add_ps(acc, half));
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), _mm_packus_epi16(words, _mm_setzero_si128()));
  }
  _mm256_zeroupper();  // as above
  GaussianColumnFromSse2(taps, out, n, floats, weights, radius);
}

#endif
