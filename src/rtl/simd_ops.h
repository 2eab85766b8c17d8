#pragma once
// Thin wrappers of vector instructions, overloaded for 128- and 256-bit
// registers so that one kernel body serves both widths. Each carries the
// target attribute of its instruction set; a generic kernel body (marked
// RD_ALWAYS_INLINE, without a target of its own) calls only these, never an
// intrinsic directly, because GCC does not inline an intrinsic into a
// function compiled without its instruction set (the 32-bit build's baseline).
// Include only from files that compile vector variants.

#include "rtl/simd_target.h"

#if RD_SIMD_X86

#include <immintrin.h>

#include <cstdint>

// GCC warns that a vector value passed by a function without SSE or AVX
// changes the ABI. The generic bodies never pass one across a call: they are
// always inlined into a function compiled for the instruction set. The files
// that include this header hold vector kernels only.
#pragma GCC diagnostic ignored "-Wpsabi"

template <class V>
V LoadVector(const uint8_t* p);
template <class V>
V Set1Epi16(int16_t v);
template <class V>
V Set1Epi32(int32_t v);
template <class V>
V Zero();

template <>
RD_TARGET_SSE2 inline __m128i LoadVector<__m128i>(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
template <>
RD_TARGET_SSE2 inline __m128i Set1Epi16<__m128i>(int16_t v) { return _mm_set1_epi16(v); }
template <>
RD_TARGET_SSE2 inline __m128i Set1Epi32<__m128i>(int32_t v) { return _mm_set1_epi32(v); }
template <>
RD_TARGET_SSE2 inline __m128i Zero<__m128i>() { return _mm_setzero_si128(); }
RD_TARGET_SSE2 inline void StoreVector(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
RD_TARGET_SSE2 inline __m128i And(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
RD_TARGET_SSE2 inline __m128i Or(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
RD_TARGET_SSE2 inline __m128i AndNot(__m128i a, __m128i b) { return _mm_andnot_si128(a, b); }
RD_TARGET_SSE2 inline __m128i AddEpi16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
RD_TARGET_SSE2 inline __m128i SubEpi16(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
RD_TARGET_SSE2 inline __m128i MulloEpi16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }
RD_TARGET_SSE2 inline __m128i MulhiEpu16(__m128i a, __m128i b) { return _mm_mulhi_epu16(a, b); }
RD_TARGET_SSE2 inline __m128i UnpackLoEpi8(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
RD_TARGET_SSE2 inline __m128i UnpackHiEpi8(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
RD_TARGET_SSE2 inline __m128i PackusEpi16(__m128i a, __m128i b) { return _mm_packus_epi16(a, b); }
RD_TARGET_SSE2 inline __m128i CmpeqEpi8(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
RD_TARGET_SSE2 inline __m128i CmpeqEpi32(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
// True when every byte of the mask is set.
RD_TARGET_SSE2 inline bool AllSet(__m128i mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
RD_TARGET_SSE2 inline __m128i MaddEpi16(__m128i a, __m128i b) { return _mm_madd_epi16(a, b); }
RD_TARGET_SSE2 inline __m128i AddEpi32(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }

template <>
RD_TARGET_AVX2 inline __m256i LoadVector<__m256i>(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
template <>
RD_TARGET_AVX2 inline __m256i Set1Epi16<__m256i>(int16_t v) { return _mm256_set1_epi16(v); }
template <>
RD_TARGET_AVX2 inline __m256i Set1Epi32<__m256i>(int32_t v) { return _mm256_set1_epi32(v); }
template <>
RD_TARGET_AVX2 inline __m256i Zero<__m256i>() { return _mm256_setzero_si256(); }
RD_TARGET_AVX2 inline void StoreVector(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
RD_TARGET_AVX2 inline __m256i And(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
RD_TARGET_AVX2 inline __m256i Or(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
RD_TARGET_AVX2 inline __m256i AndNot(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
RD_TARGET_AVX2 inline __m256i AddEpi16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
RD_TARGET_AVX2 inline __m256i SubEpi16(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
RD_TARGET_AVX2 inline __m256i MulloEpi16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }
RD_TARGET_AVX2 inline __m256i MulhiEpu16(__m256i a, __m256i b) { return _mm256_mulhi_epu16(a, b); }
RD_TARGET_AVX2 inline __m256i UnpackLoEpi8(__m256i a, __m256i b) { return _mm256_unpacklo_epi8(a, b); }
RD_TARGET_AVX2 inline __m256i UnpackHiEpi8(__m256i a, __m256i b) { return _mm256_unpackhi_epi8(a, b); }
RD_TARGET_AVX2 inline __m256i PackusEpi16(__m256i a, __m256i b) { return _mm256_packus_epi16(a, b); }
RD_TARGET_AVX2 inline __m256i CmpeqEpi8(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }
RD_TARGET_AVX2 inline __m256i CmpeqEpi32(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
RD_TARGET_AVX2 inline bool AllSet(__m256i mask) { return _mm256_movemask_epi8(mask) == -1; }
RD_TARGET_AVX2 inline __m256i MaddEpi16(__m256i a, __m256i b) { return _mm256_madd_epi16(a, b); }
RD_TARGET_AVX2 inline __m256i AddEpi32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
// Shifts of each 16- or 32-bit lane by N bits.
template <int N>
RD_TARGET_SSE2 inline __m128i SrliEpi16(__m128i v) { return _mm_srli_epi16(v, N); }
template <int N>
RD_TARGET_SSE2 inline __m128i SrliEpi32(__m128i v) { return _mm_srli_epi32(v, N); }
template <int N>
RD_TARGET_SSE2 inline __m128i SlliEpi32(__m128i v) { return _mm_slli_epi32(v, N); }
template <int N>
RD_TARGET_AVX2 inline __m256i SrliEpi16(__m256i v) { return _mm256_srli_epi16(v, N); }
template <int N>
RD_TARGET_AVX2 inline __m256i SrliEpi32(__m256i v) { return _mm256_srli_epi32(v, N); }
template <int N>
RD_TARGET_AVX2 inline __m256i SlliEpi32(__m256i v) { return _mm256_slli_epi32(v, N); }

// 128-bit only: the byte and 16-bit operations of the codec kernels.
RD_TARGET_SSE2 inline __m128i Set1Epi8(int8_t v) { return _mm_set1_epi8(v); }
RD_TARGET_SSE2 inline __m128i Xor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
RD_TARGET_SSE2 inline __m128i AddEpi8(__m128i a, __m128i b) { return _mm_add_epi8(a, b); }
RD_TARGET_SSE2 inline __m128i SubEpi8(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
RD_TARGET_SSE2 inline __m128i AvgEpu8(__m128i a, __m128i b) { return _mm_avg_epu8(a, b); }
RD_TARGET_SSE2 inline __m128i CmpgtEpi16(__m128i a, __m128i b) { return _mm_cmpgt_epi16(a, b); }
RD_TARGET_SSE2 inline __m128i MaxEpi16(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
RD_TARGET_SSE2 inline __m128i MinEpi16(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
template <int N>
RD_TARGET_SSE2 inline __m128i SraiEpi16(__m128i v) { return _mm_srai_epi16(v, N); }
// Whole-register shifts by N bytes, towards the high end (Left) or the low end.
template <int N>
RD_TARGET_SSE2 inline __m128i ShiftBytesLeft(__m128i v) { return _mm_slli_si128(v, N); }
template <int N>
RD_TARGET_SSE2 inline __m128i ShiftBytesRight(__m128i v) { return _mm_srli_si128(v, N); }
RD_TARGET_SSE2 inline __m128i UnpackLoEpi32(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
RD_TARGET_SSE2 inline __m128i UnpackLoEpi64(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }
// The low 64 bits of `low`, the high 64 of `high`.
RD_TARGET_SSE2 inline __m128i JoinHalves(__m128i low, __m128i high) {
  return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(high), _mm_castsi128_pd(low)));
}
RD_TARGET_SSE2 inline void StoreLow64(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Bits of `chosen` where the mask is set, of `other` elsewhere.
template <class V>
RD_ALWAYS_INLINE V SelectBits(V mask, V chosen, V other) {
  return Or(And(mask, chosen), AndNot(mask, other));
}

#endif
