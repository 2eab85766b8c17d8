#include "rtl/simd_target.h"

#if RD_SIMD_X86

#include <algorithm>
#include <cstring>

#include "engine/image/pixels/bilinear_variants.h"
#include "engine/image/pixels/simd_pixel_ops.h"

// Each pixel's channels as 16-bit pairs (TL, TR) and (BL, BR) multiplied and
// added in one step each (pmaddwd). wTL can be 32768, one more than a signed
// 16-bit weight holds, but it is never below 1 (wTR < 32768 - fy), so the
// sum is taken as (wTL - 1) TL + wTR TR + wBL BL + wBR BR + TL.

namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

struct TPixelWeights {
  int32_t Upper;  // (wTL - 1) | wTR << 16
  int32_t Lower;  // wBL | wBR << 16
};

inline TPixelWeights Weights(int32_t fx, int32_t fy) {
  const int32_t w_tr = fx * (32768 - fy) >> 15, w_tl = 32768 - fy - w_tr;
  const int32_t w_br = fy * fx >> 15, w_bl = fy - w_br;
  return {(w_tl - 1) | w_tr << 16, w_bl | w_br << 16};
}

// The four neighbours of pixel i, each as 32 bits.
struct TNeighbours {
  uint32_t tl, tr, bl, br;
};

inline TNeighbours Neighbours(const TBilinearRow& row, int32_t i) {
  const int32_t x = row.Columns[i], x1 = std::min(x + 1, row.LastColumn);
  return {Load32(row.Top + 4 * size_t(x)), Load32(row.Top + 4 * size_t(x1)), Load32(row.Bottom + 4 * size_t(x)),
          Load32(row.Bottom + 4 * size_t(x1))};
}

// Channel sums of one pixel (SSE2, four 32-bit lanes) before the shift.
RD_TARGET_SSE2 inline __m128i PixelSums(const TNeighbours& n, const TPixelWeights& w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i upper = _mm_unpacklo_epi8(
      _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(n.tl)), _mm_cvtsi32_si128(int32_t(n.tr))), zero);
  const __m128i lower = _mm_unpacklo_epi8(
      _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(n.bl)), _mm_cvtsi32_si128(int32_t(n.br))), zero);
  const __m128i sums = _mm_add_epi32(_mm_madd_epi16(upper, _mm_set1_epi32(w.Upper)),
                                     _mm_madd_epi16(lower, _mm_set1_epi32(w.Lower)));
  return _mm_add_epi32(sums, _mm_and_si128(upper, _mm_set1_epi32(0xFFFF)));
}

}  // namespace

RD_TARGET_SSE2 void BilinearRowSse2(const TBilinearRow& row, int32_t first, int32_t end, uint8_t* out) {
  int32_t i = first;
  for (; i + 2 <= end; i += 2) {
    const __m128i a = _mm_srli_epi32(PixelSums(Neighbours(row, i), Weights(row.Fractions[i], row.Fy)), 15);
    const __m128i b =
        _mm_srli_epi32(PixelSums(Neighbours(row, i + 1), Weights(row.Fractions[i + 1], row.Fy)), 15);
    const __m128i words = _mm_packs_epi32(a, b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * size_t(i)), _mm_packus_epi16(words, words));
  }
  BilinearRowPortable(row, i, end, out);
}

// The two horizontal neighbours of the pixels at columns x0 and x1 (both left
// of the last column), one pixel per 128-bit half, widened and interleaved by
// one shuffle into 16-bit (left, right) words per channel.
RD_TARGET_AVX2 inline __m256i PairWords(const uint8_t* row, int32_t x0, int32_t x1) {
  const __m256i bytes =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * size_t(x0)))),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * size_t(x1))), 1);
  return _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4,
                                                     -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1));
}

// The channel values of two pixels (columns x0 and x1), one per half, from
// their weight pairs spread over the half.
RD_TARGET_AVX2 inline __m256i PairSums(const uint8_t* top, const uint8_t* bottom, int32_t x0, int32_t x1,
                                       __m256i upper_weights, __m256i lower_weights) {
  const __m256i upper = PairWords(top, x0, x1);
  const __m256i lower = PairWords(bottom, x0, x1);
  const __m256i sums = _mm256_add_epi32(_mm256_madd_epi16(upper, upper_weights), _mm256_madd_epi16(lower, lower_weights));
  return _mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_and_si256(upper, _mm256_set1_epi32(0xFFFF))), 15);
}

// Eight pixels per step. The weights of all eight come from 16-bit products:
// with 2 fx below 65536 and 32768 - fy at most 32768, mulhi(2 fx, 32768 - fy)
// = (fx (32768 - fy)) >> 15 exactly, and likewise for fy. Groups that reach
// the last column, and the last few pixels, go to the SSE2 variant.
RD_TARGET_AVX2 void BilinearRowAvx2(const TBilinearRow& row, int32_t first, int32_t end, uint8_t* out) {
  // Copies: stores through `out` could alias the row's fields otherwise.
  const uint8_t* const top = row.Top;
  const uint8_t* const bottom = row.Bottom;
  const int32_t* const columns = row.Columns;
  const int32_t* const fractions = row.Fractions;
  const __m256i last_column = _mm256_set1_epi32(row.LastColumn);
  const __m128i fy = _mm_set1_epi16(int16_t(row.Fy));
  const __m128i rest_of_fy = _mm_set1_epi16(int16_t(32768 - row.Fy));  // 32768 as the unsigned 0x8000
  const __m128i one = _mm_set1_epi16(1);
  int32_t i = first;
  for (; i + 8 <= end; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
    if (!_mm256_testz_si256(_mm256_cmpeq_epi32(_mm256_min_epi32(x, last_column), last_column),
                            _mm256_set1_epi32(-1))) {
      BilinearRowSse2(row, i, i + 8, out);
      continue;
    }
    const __m128i fx = _mm_packus_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions + i + 4)));
    const __m128i fx2 = _mm_add_epi16(fx, fx);
    const __m128i w_tr = _mm_mulhi_epu16(fx2, rest_of_fy);
    const __m128i w_br = _mm_mulhi_epu16(fx2, fy);
    const __m128i w_tl_less_one = _mm_sub_epi16(_mm_sub_epi16(rest_of_fy, w_tr), one);
    const __m128i w_bl = _mm_sub_epi16(fy, w_br);
    // Pixel k's (wTL - 1, wTR) and (wBL, wBR) pairs in 32-bit lane k.
    const __m256i upper_weights =
        _mm256_set_m128i(_mm_unpackhi_epi16(w_tl_less_one, w_tr), _mm_unpacklo_epi16(w_tl_less_one, w_tr));
    const __m256i lower_weights = _mm256_set_m128i(_mm_unpackhi_epi16(w_bl, w_br), _mm_unpacklo_epi16(w_bl, w_br));
    // Pixels k and k + 4 share a register (k in the low half), so that each
    // one's weights are spread over its half by an in-lane shuffle, and the
    // packs below leave the eight in order.
    const int32_t* x8 = columns + i;
    const __m256i s0 = PairSums(top, bottom, x8[0], x8[4], _mm256_shuffle_epi32(upper_weights, 0x00),
                                _mm256_shuffle_epi32(lower_weights, 0x00));
    const __m256i s1 = PairSums(top, bottom, x8[1], x8[5], _mm256_shuffle_epi32(upper_weights, 0x55),
                                _mm256_shuffle_epi32(lower_weights, 0x55));
    const __m256i s2 = PairSums(top, bottom, x8[2], x8[6], _mm256_shuffle_epi32(upper_weights, 0xAA),
                                _mm256_shuffle_epi32(lower_weights, 0xAA));
    const __m256i s3 = PairSums(top, bottom, x8[3], x8[7], _mm256_shuffle_epi32(upper_weights, 0xFF),
                                _mm256_shuffle_epi32(lower_weights, 0xFF));
    // (0, 1 | 4, 5) and (2, 3 | 6, 7), then (0, 1, 2, 3 | 4, 5, 6, 7).
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * size_t(i)),
                        _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3)));
  }
  BilinearRowSse2(row, i, end, out);
}

#endif
