#include "rtl/simd_target.h"

#if RD_SIMD_X86

#include <cstring>

#include "engine/image/pixels/compose_simd.h"

// The composition onto 24-bit destination rows: each vector of source pixels
// meets its destination pixels widened to 32 bits (alpha 255) by a byte
// shuffle, and the colour bytes of the result are narrowed back the same
// way. Four destination pixels are 12 bytes, read and written as 8 and 4:
// nothing outside the row's pixels is touched, and no read overlaps an
// earlier write only in part (which would stall the read until the write
// is done).

namespace {

RD_TARGET_SSE2 inline __m128i Load12(const uint8_t* p) {
  int32_t last;
  std::memcpy(&last, p + 8, 4);
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(last));
}
RD_TARGET_SSE2 inline void Store12(uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
  std::memcpy(p + 8, &last, 4);
}

// Four or eight pixels' bytes, four pixels' 12 in each 128-bit half.
RD_TARGET_SSE2 inline __m128i LoadBgrPixels(const uint8_t* p, __m128i) { return Load12(p); }
RD_TARGET_SSE2 inline void StoreBgrPixels(uint8_t* p, __m128i v) { Store12(p, v); }
#if RD_GENERIC_AVX2
RD_TARGET_AVX2 inline __m256i LoadBgrPixels(const uint8_t* p, __m256i) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(Load12(p)), Load12(p + 12), 1);
}
RD_TARGET_AVX2 inline void StoreBgrPixels(uint8_t* p, __m256i v) {
  Store12(p, _mm256_castsi256_si128(v));
  Store12(p + 12, _mm256_extracti128_si256(v, 1));
}
#endif

// In each 128-bit half: four pixels' 12 bytes made 32-bit pixels (alpha
// bytes 0), and the colour bytes of four 32-bit pixels put back in 12.
RD_TARGET_SSSE3 inline __m128i WidenBgr(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128));
}
RD_TARGET_SSSE3 inline __m128i NarrowBgr(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128));
}
#if RD_GENERIC_AVX2
RD_TARGET_AVX2 inline __m256i WidenBgr(__m256i v) {
  return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2,
                                                 -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128));
}
RD_TARGET_AVX2 inline __m256i NarrowBgr(__m256i v) {
  return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, 0, 1,
                                                 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128));
}
#endif

// The whole vectors of source pixels from pixel `i` on; returns the pixel
// after the last one done.
template <class V, bool kPremultiplied, bool kFullAlpha, bool kGray, bool kKeyed, bool kMultiplyFirst>
RD_ALWAYS_INLINE int32_t ComposeGroups(uint8_t* dest, const uint8_t* source, int32_t i, int32_t count,
                                       const TComposeRowSetup& setup) {
  constexpr int32_t kPixels = int32_t(sizeof(V) / 4);
  const TComposeConstants<V> constants(setup);
  for (; i + kPixels <= count; i += kPixels) {
    const V s = LoadVector<V>(source + 4 * size_t(i));
    uint8_t* at = dest + 3 * size_t(i);
    switch (NeedOf<V, kFullAlpha, kGray, kKeyed>(s, constants)) {
      case TComposeNeed::Nothing: break;
      case TComposeNeed::Copy: StoreBgrPixels(at, NarrowBgr(s)); break;
      case TComposeNeed::Compose: {
        const V d = Or(WidenBgr(LoadBgrPixels(at, V{})), constants.AlphaBytes);
        StoreBgrPixels(
            at, NarrowBgr(ComposePixels<V, kPremultiplied, kFullAlpha, kGray, kKeyed, kMultiplyFirst>(s, d, constants)));
        break;
      }
    }
  }
  return i;
}

struct TSsse3Kernel {
  template <bool... kFlags>
  RD_TARGET_SSSE3 static void Row(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup) {
    const int32_t done = ComposeGroups<__m128i, kFlags...>(dest, source, 0, count, setup);
    ComposeRowBgr24Portable(dest + 3 * size_t(done), source + 4 * size_t(done), count - done, setup);
  }
};

#if RD_GENERIC_AVX2
struct TAvx2Kernel {
  template <bool... kFlags>
  RD_TARGET_AVX2 static void Row(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup) {
    int32_t done = ComposeGroups<__m256i, kFlags...>(dest, source, 0, count, setup);
    // Four of the remaining seven at most, with the narrower registers.
    done = ComposeGroups<__m128i, kFlags...>(dest, source, done, count, setup);
    ComposeRowBgr24Portable(dest + 3 * size_t(done), source + 4 * size_t(done), count - done, setup);
  }
};
#endif

}  // namespace

TComposeRowFn ComposeRowBgr24Ssse3For(const TComposeRowSetup& setup) {
  return PickComposeInstance<TSsse3Kernel>(setup);
}

#if RD_GENERIC_AVX2
TComposeRowFn ComposeRowBgr24Avx2For(const TComposeRowSetup& setup) {
  return PickComposeInstance<TAvx2Kernel>(setup);
}
#endif

#endif
