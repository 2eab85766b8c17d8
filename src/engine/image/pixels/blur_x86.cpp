/*
 * The SSE2 and AVX2 forms of the Gaussian blur's horizontal and vertical passes. Each float is
 * computed with the same multiplies and adds in the same order as the portable loops, so every
 * variant gives the same bits. The single-channel row passes widen row y into a ring slot of
 * enlarged rows and blur row y - kExtLag in the same step, so each row is read some steps after it
 * was stored. The vertical passes take each output row's tap rows from ColumnTaps, accumulate,
 * round by adding 0.5 and truncating, and saturate to bytes. The AVX2 entry points switch on the
 * radius to templates that keep the weights and row pointers of radius 1 to 3 in registers.
 */
#include "rtl/simd_target.h"

#if RD_SIMD_X86

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/image/pixels/blur_variants.h"

// One pixel per step: its four channels fill one vector, and neighbour j is 4 j floats away.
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

namespace {

RD_TARGET_SSE2 void WidenBytesSse2(const uint8_t* from, float* to, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  // Sixteen bytes per step are zero-extended to 16 and then 32 bits and converted exactly to
  // floats. The remaining 0 to 15 bytes are converted one at a time.
  for (; x + 16 <= count; x += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_ps(to + x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
    _mm_storeu_ps(to + x + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
    _mm_storeu_ps(to + x + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
    _mm_storeu_ps(to + x + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
  }
  for (; x < count; ++x) to[x] = float(from[x]);
}

// Four bytes of output for floats n .. n + 3 of the row whose taps are given.
RD_TARGET_SSE2 RD_ALWAYS_INLINE __m128i ColumnBytesSse2(const float* const* rows, const TGaussianTaps& taps,
                                                          int32_t n) {
  // Reads floats n .. n + 3 of every tap row even when fewer than four remain in the row; the rows
  // are readable 8 floats past Count.
  __m128 acc = _mm_mul_ps(_mm_loadu_ps(rows[0] + n), _mm_set1_ps(taps.Weights[0]));
  for (int32_t j = 1; j <= taps.Radius; ++j) {
    const __m128 pair = _mm_add_ps(_mm_loadu_ps(rows[2 * j - 1] + n), _mm_loadu_ps(rows[2 * j] + n));
    acc = _mm_add_ps(acc, _mm_mul_ps(pair, _mm_set1_ps(taps.Weights[j])));
  }
  // cvtt truncates, so together with the 0.5 it rounds halves up, like the portable int
  // conversion.
  const __m128i v = _mm_cvttps_epi32(_mm_add_ps(acc, _mm_set1_ps(0.5f)));
  // packs saturates to 16 bits and packus to 0 .. 255, which is the portable clamp. The four bytes
  // end up in the low 32 bits.
  return _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
}

}  // namespace

RD_TARGET_SSE2 void GaussianRowsSingleSse2(const TByteRows& from, const TFloatRows& to, const TGaussianTaps& taps) {
  const int32_t radius = taps.Radius;
  const __m128 centre = _mm_set1_ps(taps.Weights[0]);
  // The loop runs kExtLag steps past the last row so that the final rows, already widened, still
  // get blurred.
  for (int32_t y = 0; y < from.Height + kExtLag; ++y) {
    if (y < from.Height) {
      const uint8_t* row = from.First + ptrdiff_t(y) * from.Stride;
      // Row y goes to slot y & 3. The row blurred in the same step, y - 3, is in slot (y + 1) & 3,
      // which none of the three later widenings overwrite.
      float* ext = ExtRow(to, y, radius);
      FillRowEdges(row, from.Width, ext, to.RowFloats + 2 * size_t(radius), radius);
      WidenBytesSse2(row, ext + radius, from.Width);
    }
    // The first kExtLag steps only widen rows.
    if (y < kExtLag) continue;
    const float* ext = ExtRow(to, y - kExtLag, radius) + radius;
    float* out = to.Rows + to.RowFloats * size_t(y - kExtLag);
    // RowFloats is a multiple of 8, so a step of 4 needs no tail. The loads reach radius floats to
    // either side, which stays inside the enlarged row.
    for (size_t x = 0; x < to.RowFloats; x += 4) {
      const float* p = ext + x;
      __m128 acc = _mm_mul_ps(_mm_loadu_ps(p), centre);
      for (int32_t j = 1; j <= radius; ++j) {
        const __m128 pair = _mm_add_ps(_mm_loadu_ps(p - j), _mm_loadu_ps(p + j));
        acc = _mm_add_ps(acc, _mm_mul_ps(pair, _mm_set1_ps(taps.Weights[j])));
      }
      _mm_storeu_ps(out + x, acc);
    }
  }
}

RD_TARGET_SSE2 void GaussianColumnsSse2(const TColumnPass& pass, const TGaussianTaps& taps) {
  for (int32_t y = 0; y < pass.Height; ++y) {
    ColumnTaps(pass, y, taps.Radius, pass.TapRows);
    uint8_t* out = pass.Out + ptrdiff_t(y) * pass.OutStride;
    int32_t n = 0;
    for (; n + 4 <= pass.Count; n += 4) {
      // The four bytes are taken from the low 32 bits and stored unaligned through memcpy.
      const int32_t four = _mm_cvtsi128_si32(ColumnBytesSse2(pass.TapRows, taps, n));
      __builtin_memcpy(out + n, &four, 4);
    }
    // For the last 1 to 3 bytes, four are computed and only Count - n are copied. On x86 the int's
    // low bytes come first in memory.
    if (n < pass.Count) {
      const int32_t four = _mm_cvtsi128_si32(ColumnBytesSse2(pass.TapRows, taps, n));
      __builtin_memcpy(out + n, &four, size_t(pass.Count - n));
    }
  }
}

// The AVX2 passes: eight floats per step by the same products and sums as
// the SSE2 ones (no fused multiply-add), so the same bits. A radius known
// at compile time (kRadius, else 0) keeps the weights and rows in registers.
namespace {

// The weights as vectors: all of them for a known radius, else loaded as used.
template <int32_t kRadius>
struct TWeightsAvx2 {
  __m256 Known[kRadius + 1];
  const float* Weights;

  RD_TARGET_AVX2 explicit TWeightsAvx2(const float* weights) : Weights(weights) {
    for (int32_t j = 0; j <= kRadius; ++j) Known[j] = _mm256_set1_ps(weights[j]);
  }
  RD_TARGET_AVX2 RD_ALWAYS_INLINE __m256 operator[](int32_t j) const {
    // kRadius is a constant, so this branch folds away. A known radius reads its pre-broadcast
    // weights; the generic form broadcasts each weight at every use.
    return kRadius ? Known[j] : _mm256_set1_ps(Weights[j]);
  }
};

template <int32_t kRadius>
RD_TARGET_AVX2 void RowsSingleAvx2(const TByteRows& from, const TFloatRows& to, const TGaussianTaps& taps) {
  // For a known radius, the tap loops below have constant bounds.
  const int32_t radius = kRadius ? kRadius : taps.Radius;
  const TWeightsAvx2<kRadius> w(taps.Weights);
  const TByteRows rows = from;
  const TFloatRows into = to;
  for (int32_t y = 0; y < rows.Height + kExtLag; ++y) {
    if (y < rows.Height) {
      const uint8_t* row = rows.First + ptrdiff_t(y) * rows.Stride;
      float* ext = ExtRow(into, y, radius);
      FillRowEdges(row, rows.Width, ext, into.RowFloats + 2 * size_t(radius), radius);
      ext += radius;
      int32_t x = 0;
      // Eight bytes per step are loaded as 64 bits and zero-extended straight to eight 32-bit
      // lanes before conversion.
      for (; x + 8 <= rows.Width; x += 8)
        _mm256_storeu_ps(ext + x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)))));
      for (; x < rows.Width; ++x) ext[x] = float(row[x]);
    }
    if (y < kExtLag) continue;
    const float* ext = ExtRow(into, y - kExtLag, radius) + radius;
    float* out = into.Rows + into.RowFloats * size_t(y - kExtLag);
    // Eight floats per step. RowFloats is a multiple of 8, so there is no tail.
    for (size_t n = 0; n < into.RowFloats; n += 8) {
      const float* p = ext + n;
      __m256 acc = _mm256_mul_ps(_mm256_loadu_ps(p), w[0]);
      for (int32_t j = 1; j <= radius; ++j) {
        const __m256 pair = _mm256_add_ps(_mm256_loadu_ps(p - j), _mm256_loadu_ps(p + j));
        acc = _mm256_add_ps(acc, _mm256_mul_ps(pair, w[j]));
      }
      _mm256_storeu_ps(out + n, acc);
    }
  }
}

// Eight bytes of output (the low half) for floats n .. n + 7 of the row whose taps are given.
template <int32_t kRadius>
RD_TARGET_AVX2 RD_ALWAYS_INLINE __m128i ColumnBytesAvx2(const float* const* rows, const TWeightsAvx2<kRadius>& w,
                                                          int32_t radius, int32_t n) {
  __m256 acc = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + n), w[0]);
  for (int32_t j = 1; j <= radius; ++j) {
    const __m256 pair = _mm256_add_ps(_mm256_loadu_ps(rows[2 * j - 1] + n), _mm256_loadu_ps(rows[2 * j] + n));
    acc = _mm256_add_ps(acc, _mm256_mul_ps(pair, w[j]));
  }
  const __m256i v = _mm256_cvttps_epi32(_mm256_add_ps(acc, _mm256_set1_ps(0.5f)));
  // Packing the low half before the high half keeps floats n .. n + 7 in order in the eight low
  // bytes.
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return _mm_packus_epi16(words, _mm_setzero_si128());
}

template <int32_t kRadius>
RD_TARGET_AVX2 void ColumnsAvx2(const TColumnPass& pass, const TGaussianTaps& taps) {
  const int32_t radius = kRadius ? kRadius : taps.Radius;
  const TWeightsAvx2<kRadius> w(taps.Weights);
  const TColumnPass p = pass;
  // For kRadius 0 this array has one entry, and rows point at TapRows instead.
  const float* known[2 * kRadius + 1];  // a known radius's rows, kept in registers
  const float** rows = kRadius ? known : p.TapRows;
  for (int32_t y = 0; y < p.Height; ++y) {
    ColumnTaps(p, y, radius, rows);
    uint8_t* out = p.Out + ptrdiff_t(y) * p.OutStride;
    int32_t n = 0;
    for (; n + 8 <= p.Count; n += 8)
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), ColumnBytesAvx2<kRadius>(rows, w, radius, n));
    if (n == p.Count) continue;
    // The last part: the eight bytes ending at Count again (the overlap is
    // written twice with the same values), or a short row byte by byte.
    if (p.Count >= 8) {
      n = p.Count - 8;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), ColumnBytesAvx2<kRadius>(rows, w, radius, n));
      continue;
    }
    // For a row shorter than 8, all eight bytes are computed into a buffer and only Count are
    // copied. This relies on the tap rows being readable 8 floats past Count.
    alignas(16) uint8_t eight[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(eight), ColumnBytesAvx2<kRadius>(rows, w, radius, 0));
    for (int32_t k = 0; k < p.Count; ++k) out[k] = eight[k];
  }
}

}  // namespace
// A shadow's blur has radius 2 (and the automatic radius of sigma 1 is 3).
RD_TARGET_AVX2 void GaussianRowsSingleAvx2(const TByteRows& from, const TFloatRows& to, const TGaussianTaps& taps) {
  // Radii 1 to 3 get their own instantiations. Any other radius uses kRadius 0, which loads
  // weights and rows as it goes.
  switch (taps.Radius) {
    case 1: RowsSingleAvx2<1>(from, to, taps); break;
    case 2: RowsSingleAvx2<2>(from, to, taps); break;
    case 3: RowsSingleAvx2<3>(from, to, taps); break;
    default: RowsSingleAvx2<0>(from, to, taps); break;
  }
}

RD_TARGET_AVX2 void GaussianColumnsAvx2(const TColumnPass& pass, const TGaussianTaps& taps) {
  switch (taps.Radius) {
    case 1: ColumnsAvx2<1>(pass, taps); break;
    case 2: ColumnsAvx2<2>(pass, taps); break;
    case 3: ColumnsAvx2<3>(pass, taps); break;
    default: ColumnsAvx2<0>(pass, taps); break;
  }
}

#endif
