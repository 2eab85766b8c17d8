#pragma once
// Pixel building blocks shared by the SSE2/SSSE3/AVX2 kernels, overloaded
// for 128- and 256-bit registers (on top of rtl/simd_ops.h) so that one
// kernel body serves both widths. Pixels are widened to 16 bits per channel
// (B, G, R, A per pixel); 256-bit operations work within each 128-bit half, as
// the unpack and pack instructions do, which keeps pixels in order through a
// widen-and-pack. Include only from files that compile vector variants.

#include "rtl/simd_ops.h"

#if RD_SIMD_X86

RD_TARGET_SSE2 inline __m128i SpreadLane3(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
RD_TARGET_SSE2 inline __m128i SpreadLane0(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 0, 0, 0)), _MM_SHUFFLE(0, 0, 0, 0));
}
RD_TARGET_SSE2 inline __m128i SwapPairsEpi32(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)); }
RD_TARGET_SSE2 inline __m128i SrliEpi32By8(__m128i v) { return _mm_srli_epi32(v, 8); }
RD_TARGET_SSE2 inline __m128i GreyWeights(__m128i) { return _mm_setr_epi16(28, 151, 77, 0, 28, 151, 77, 0); }
RD_TARGET_SSE2 inline __m128i ColourLanes(__m128i) { return _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0); }
RD_TARGET_AVX2 inline __m256i SpreadLane3(__m256i v) {
  return _mm256_shuffle_epi8(v, _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                                                 6, 7, 14, 15, 14, 15, 14, 15, 14, 15));
}
RD_TARGET_AVX2 inline __m256i SpreadLane0(__m256i v) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(0, 0, 0, 0)), _MM_SHUFFLE(0, 0, 0, 0));
}
RD_TARGET_AVX2 inline __m256i SwapPairsEpi32(__m256i v) { return _mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)); }
RD_TARGET_AVX2 inline __m256i SrliEpi32By8(__m256i v) { return _mm256_srli_epi32(v, 8); }
RD_TARGET_AVX2 inline __m256i GreyWeights(__m256i) {
  return _mm256_setr_epi16(28, 151, 77, 0, 28, 151, 77, 0, 28, 151, 77, 0, 28, 151, 77, 0);
}
RD_TARGET_AVX2 inline __m256i ColourLanes(__m256i) {
  return _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0);
}

// The pixel arithmetic on top, written once for both widths. These and the
// kernel bodies built from them are always inlined into a function that
// carries the width's target attribute, so they compile with its instructions
// (and never pass a wide register across a call).

// x div 255 rounded as the Mul table rounds, for x <= 255 * 255: with
// t = x + 128, (t * 257) >> 16 equals (t + (t >> 8)) >> 8 = (x + 127) div 255.
template <class V>
RD_ALWAYS_INLINE V Div255Epu16(V x) {
  return MulhiEpu16(AddEpi16(x, Set1Epi16<V>(128)), Set1Epi16<V>(257));
}

// Each pixel's alpha lane copied to all four of its lanes.
template <class V>
RD_ALWAYS_INLINE V SpreadAlphaEpu16(V v) {
  return SpreadLane3(v);
}

// (77 R + 151 G + 28 B) >> 8 of each pixel, in all four of its lanes.
template <class V>
RD_ALWAYS_INLINE V SpreadGreyEpu16(V v) {
  const V products = MaddEpi16(v, GreyWeights(v));
  return SpreadLane0(SrliEpi32By8(AddEpi32(products, SwapPairsEpi32(products))));
}

// 0xFFFF in the colour lanes, 0 in the alpha lanes.
template <class V>
RD_ALWAYS_INLINE V ColourLanesEpu16() {
  return ColourLanes(V{});
}

#endif
