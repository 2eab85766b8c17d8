#include "rtl/simd_target.h"

#if RD_SIMD_X86

#include <immintrin.h>

#include <bit>
#include <cstring>

#include "engine/image/pixels/simd_pixel_ops.h"
#include "engine/image/pixels/text_coverage_variants.h"

namespace {

// The shape bytes of four pixels by their touched bits: 255 or 0 each.
constexpr uint32_t ShapeBytes(uint32_t mask) {
  return (mask & 1 ? 0xFFu : 0) | (mask & 2 ? 0xFF00u : 0) | (mask & 4 ? 0xFF0000u : 0) | (mask & 8 ? 0xFF000000u : 0);
}
constexpr uint32_t kShapeBytes[16] = {
    ShapeBytes(0), ShapeBytes(1), ShapeBytes(2),  ShapeBytes(3),  ShapeBytes(4),  ShapeBytes(5),
    ShapeBytes(6), ShapeBytes(7), ShapeBytes(8),  ShapeBytes(9),  ShapeBytes(10), ShapeBytes(11),
    ShapeBytes(12), ShapeBytes(13), ShapeBytes(14), ShapeBytes(15)};

// Marks the pixels x + i whose bit i of `mask` is set.
void Mark(int32_t& first, int32_t& last, int32_t x, uint32_t mask) {
  if (!mask) return;
  if (first < 0) first = x + std::countr_zero(mask);
  last = x + 31 - std::countl_zero(mask);
}

// The arithmetic below keeps each pixel's value in the low 16 bits of its
// 32-bit lane (the high 16 stay 0), so that it needs no packing.

// x div 255 for lanes holding at most 255 * 255, exact: (x + 1 + (x >> 8)) >> 8.
template <class V>
RD_ALWAYS_INLINE V Div255Truncated(V x) {
  return SrliEpi16<8>(AddEpi16(AddEpi16(x, Set1Epi32<V>(1)), SrliEpi16<8>(x)));
}

// alpha * c div 255 of each lane.
template <class V>
RD_ALWAYS_INLINE V Times(V alpha, uint8_t c) {
  return Div255Truncated(MulloEpi16(alpha, Set1Epi32<V>(c)));
}

// CoverageOfPixel for four or eight pixels at once, the table products
// computed as a * b div 255 (what MulTrunc holds): untouched white gives 0
// by itself.
template <class V>
RD_ALWAYS_INLINE V CoverageOf(V pixels, const TCoverageSetup& setup) {
  const V byte = Set1Epi32<V>(0xFF);
  const V red = And(SrliEpi32<16>(pixels), byte);
  V grey;
  if (setup.Antialiased) {
    grey = Div255Truncated(MulloEpi16(red, red));
  } else {
    const V green = And(SrliEpi32<8>(pixels), byte), blue = And(pixels, byte);
    grey = SrliEpi16<8>(AddEpi16(AddEpi16(MulloEpi16(red, Set1Epi32<V>(77)), MulloEpi16(green, Set1Epi32<V>(151))),
                                 MulloEpi16(blue, Set1Epi32<V>(28))));
  }
  const V alpha = Times(SubEpi16(byte, grey), setup.TextAlphaRow[255]);
  return Or(Or(SlliEpi32<24>(alpha), SlliEpi32<16>(Times(alpha, setup.Red))),
            Or(SlliEpi32<8>(Times(alpha, setup.Green)), Times(alpha, setup.Blue)));
}

// The text of a block drawn in black: computed with SSE2, looked up by each
// pixel's grey value with AVX2.
RD_TARGET_SSE2 inline __m128i CoverageOfBlock(__m128i pixels, const TCoverageSetup& setup) {
  return CoverageOf(pixels, setup);
}
#if RD_GENERIC_AVX2
RD_TARGET_AVX2 inline __m256i CoverageOfBlock(__m256i pixels, const TCoverageSetup& setup) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i red = _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte);
  __m256i grey = red;
  if (!setup.Antialiased) {
    // (77 R + 151 G + 28 B) >> 8: each product and the sum fit the low 16 bits.
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte);
    const __m256i blue = _mm256_and_si256(pixels, byte);
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(red, _mm256_set1_epi32(77)), _mm256_mullo_epi16(green, _mm256_set1_epi32(151))),
        _mm256_mullo_epi16(blue, _mm256_set1_epi32(28)));
    grey = _mm256_srli_epi32(sum, 8);
  }
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(setup.Table), grey, 4);
}
#endif

// Premultiplied text over `under` at full opacity, as ComposeRow composes
// it: each channel text + Mul[under][255 - a], `under` kept where a is 0.
template <class V>
RD_ALWAYS_INLINE V TextOver(V text, V under) {
  const V zero = Zero<V>();
  const V full = Set1Epi16<V>(255);
  const V text_low = UnpackLoEpi8(text, zero), text_high = UnpackHiEpi8(text, zero);
  const V alpha_low = SpreadAlphaEpu16(text_low), alpha_high = SpreadAlphaEpu16(text_high);
  const V low =
      AddEpi16(text_low, Div255Epu16(MulloEpi16(UnpackLoEpi8(under, zero), SubEpi16(full, alpha_low))));
  const V high =
      AddEpi16(text_high, Div255Epu16(MulloEpi16(UnpackHiEpi8(under, zero), SubEpi16(full, alpha_high))));
  const V clear = CmpeqEpi8(PackusEpi16(alpha_low, alpha_high), zero);
  return SelectBits(clear, under, PackusEpi16(low, high));
}

// The whole vectors of CoverageOverRow; returns how many pixels it did.
// Blocks left white, touched or not (the area's margins and, with
// antialiasing, much of the text's box), have no coverage: they are plain
// copies of the saved pixels.
template <class V>
RD_ALWAYS_INLINE int32_t CoverageOverVectors(uint8_t* row, const uint8_t* saved, int32_t width,
                                             const TCoverageSetup& setup) {
  constexpr int32_t kPixels = int32_t(sizeof(V) / 4);
  const V zero = Zero<V>();
  const V all_bits = Set1Epi32<V>(-1);
  const V alpha_bits = Set1Epi32<V>(int32_t(0xFF000000u));
  const V colour_bits = Set1Epi32<V>(0x00FFFFFF);
  const V full = Set1Epi32<V>(int32_t(setup.Full));
  const bool full_opaque = setup.Full >> 24 == 255;
  int32_t x = 0;
  for (; x + kPixels <= width; x += kPixels) {
    uint8_t* out = row + 4 * size_t(x);
    const V pixels = LoadVector<V>(out);
    const V under = LoadVector<V>(saved + 4 * size_t(x));
    const V white = CmpeqEpi32(Or(pixels, alpha_bits), all_bits);
    if (AllSet(white)) {
      StoreVector(out, under);
      continue;
    }
    const V black = CmpeqEpi32(And(pixels, colour_bits), zero);
    if (AllSet(Or(black, white))) {
      // Opaque black replaces what is under it, white leaves it.
      StoreVector(out, full_opaque ? SelectBits(black, full, under) : TextOver(And(black, full), under));
      continue;
    }
    const V text = CoverageOfBlock(pixels, setup);
    // Over transparent pixels the text is the result (it is 0 where it has no alpha).
    StoreVector(out, AllSet(CmpeqEpi32(under, zero)) ? text : TextOver(text, under));
  }
  return x;
}

// Alpha bytes, one in the low byte of each 32-bit lane.
RD_TARGET_SSE2 inline __m128i AlphaLanes(const uint8_t* alpha, __m128i) {
  int32_t four;
  std::memcpy(&four, alpha, 4);
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
}
#if RD_GENERIC_AVX2
RD_TARGET_AVX2 inline __m256i AlphaLanes(const uint8_t* alpha, __m256i) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha)));
}
#endif

// The whole vectors of ShadowOverRow; returns how many pixels it did. Runs
// without alpha (the blur's reach is mostly faint or empty at its edges)
// leave the pixels as they are.
template <class V>
RD_ALWAYS_INLINE int32_t ShadowOverVectors(const uint8_t* alpha, uint8_t* pixels, int32_t count, uint8_t opacity) {
  constexpr int32_t kPixels = int32_t(sizeof(V) / 4);
  const V zero = Zero<V>();
  int32_t x = 0;
  for (; x + kPixels <= count; x += kPixels) {
    V a = AlphaLanes(alpha + x, zero);
    if (opacity != 255) a = Div255Epu16(MulloEpi16(a, Set1Epi32<V>(opacity)));
    if (AllSet(CmpeqEpi32(a, zero))) continue;
    uint8_t* out = pixels + 4 * size_t(x);
    StoreVector(out, TextOver(SlliEpi32<24>(a), LoadVector<V>(out)));
  }
  return x;
}

// The whole vectors of SaveAndWhitenRow; returns how many pixels it did.
template <class V>
RD_ALWAYS_INLINE int32_t SaveAndWhitenVectors(uint8_t* row, uint8_t* saved, int32_t width) {
  constexpr int32_t kPixels = int32_t(sizeof(V) / 4);
  const V white = Set1Epi32<V>(-1);
  int32_t x = 0;
  for (; x + kPixels <= width; x += kPixels) {
    StoreVector(saved + 4 * size_t(x), LoadVector<V>(row + 4 * size_t(x)));
    StoreVector(row + 4 * size_t(x), white);
  }
  return x;
}

}  // namespace

RD_TARGET_SSE2 void SaveAndWhitenRowSse2(uint8_t* row, uint8_t* saved, int32_t width) {
  const int32_t done = SaveAndWhitenVectors<__m128i>(row, saved, width);
  SaveAndWhitenRowPortable(row + 4 * size_t(done), saved + 4 * size_t(done), width - done);
}

#if RD_GENERIC_AVX2
RD_TARGET_AVX2 void SaveAndWhitenRowAvx2(uint8_t* row, uint8_t* saved, int32_t width) {
  int32_t done = SaveAndWhitenVectors<__m256i>(row, saved, width);
  done += SaveAndWhitenVectors<__m128i>(row + 4 * size_t(done), saved + 4 * size_t(done), width - done);
  _mm256_zeroupper();  // the rest is not VEX-encoded
  SaveAndWhitenRowPortable(row + 4 * size_t(done), saved + 4 * size_t(done), width - done);
}
#endif

RD_TARGET_SSE2 void CoverageOverRowSse2(uint8_t* row, const uint8_t* saved, int32_t width,
                                        const TCoverageSetup& setup) {
  const int32_t done = CoverageOverVectors<__m128i>(row, saved, width, setup);
  CoverageOverRowPortable(row + 4 * size_t(done), saved + 4 * size_t(done), width - done, setup);
}

#if RD_GENERIC_AVX2
RD_TARGET_AVX2 void CoverageOverRowAvx2(uint8_t* row, const uint8_t* saved, int32_t width,
                                        const TCoverageSetup& setup) {
  int32_t done = CoverageOverVectors<__m256i>(row, saved, width, setup);
  done += CoverageOverVectors<__m128i>(row + 4 * size_t(done), saved + 4 * size_t(done), width - done, setup);
  _mm256_zeroupper();  // the rest is not VEX-encoded
  CoverageOverRowPortable(row + 4 * size_t(done), saved + 4 * size_t(done), width - done, setup);
}
#endif

RD_TARGET_SSE2 void ShadowOverRowSse2(const uint8_t* alpha, uint8_t* pixels, int32_t count, uint8_t opacity) {
  const int32_t done = ShadowOverVectors<__m128i>(alpha, pixels, count, opacity);
  ShadowOverRowPortable(alpha + done, pixels + 4 * size_t(done), count - done, opacity);
}

#if RD_GENERIC_AVX2
RD_TARGET_AVX2 void ShadowOverRowAvx2(const uint8_t* alpha, uint8_t* pixels, int32_t count, uint8_t opacity) {
  int32_t done = ShadowOverVectors<__m256i>(alpha, pixels, count, opacity);
  done += ShadowOverVectors<__m128i>(alpha + done, pixels + 4 * size_t(done), count - done, opacity);
  _mm256_zeroupper();  // the rest is not VEX-encoded
  ShadowOverRowPortable(alpha + done, pixels + 4 * size_t(done), count - done, opacity);
}
#endif

namespace {

// Adds the marks of a row's tail, which a narrower kernel did from `x` on.
void MarkTail(TTextRowSpans& marks, int32_t x, const TTextRowSpans& tail) {
  if (tail.First < 0) return;
  if (marks.First < 0) marks.First = x + tail.First;
  marks.Last = x + tail.Last;
}

// The lanes of a comparison's result, one bit each.
RD_TARGET_SSE2 inline uint32_t LaneBits(__m128i mask) { return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(mask))); }
#if RD_GENERIC_AVX2
RD_TARGET_AVX2 inline uint32_t LaneBits(__m256i mask) {
  return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(mask)));
}
#endif

// The whole vectors of CoverageRow, four or eight pixels at a time:
// untouched ones give 0, black ones the full result, and only blocks with
// other greys are converted. Returns how many pixels it did.
template <class V>
RD_ALWAYS_INLINE int32_t CoverageVectors(const uint8_t* drawn, uint8_t* into, int32_t width,
                                         const TCoverageSetup& setup, TTextRowSpans& marks) {
  constexpr int32_t kPixels = int32_t(sizeof(V) / 4);
  constexpr uint32_t kAllLanes = (1u << kPixels) - 1;
  const V untouched = Set1Epi32<V>(-1);
  const V colour_bits = Set1Epi32<V>(0x00FFFFFF);
  const V full = Set1Epi32<V>(int32_t(setup.Full));
  const uint32_t full_alpha = setup.Full >> 24 ? kAllLanes : 0;
  int32_t x = 0;
  for (; x + kPixels <= width; x += kPixels) {
    const V pixels = LoadVector<V>(drawn + 4 * size_t(x));
    const uint32_t left = LaneBits(CmpeqEpi32(pixels, untouched));
    uint8_t* out = into + 4 * size_t(x);
    if (left == kAllLanes) {
      StoreVector(out, Zero<V>());
      continue;
    }
    const V black = CmpeqEpi32(And(pixels, colour_bits), Zero<V>());
    const uint32_t black_bits = LaneBits(black);
    const uint32_t touched = ~left & kAllLanes;
    uint32_t alpha = black_bits & full_alpha;
    if ((touched & ~black_bits) == 0) {
      StoreVector(out, And(black, full));
    } else {
      const V results = CoverageOfBlock(pixels, setup);
      StoreVector(out, results);
      alpha = ~LaneBits(CmpeqEpi32(SrliEpi32<24>(results), Zero<V>())) & kAllLanes;
    }
    Mark(marks.First, marks.Last, x, alpha);
  }
  return x;
}

}  // namespace

RD_TARGET_SSE2 void CoverageRowSse2(const uint8_t* drawn, uint8_t* into, int32_t width, const TCoverageSetup& setup,
                                    TTextRowSpans& marks) {
  const int32_t done = CoverageVectors<__m128i>(drawn, into, width, setup, marks);
  if (done == width) return;
  TTextRowSpans tail;
  CoverageRowPortable(drawn + 4 * size_t(done), into + 4 * size_t(done), width - done, setup, tail);
  MarkTail(marks, done, tail);
}

#if RD_GENERIC_AVX2
RD_TARGET_AVX2 void CoverageRowAvx2(const uint8_t* drawn, uint8_t* into, int32_t width, const TCoverageSetup& setup,
                                    TTextRowSpans& marks) {
  const int32_t done = CoverageVectors<__m256i>(drawn, into, width, setup, marks);
  if (done == width) return;
  TTextRowSpans tail;
  _mm256_zeroupper();  // the rest is not VEX-encoded
  CoverageRowSse2(drawn + 4 * size_t(done), into + 4 * size_t(done), width - done, setup, tail);
  MarkTail(marks, done, tail);
}
#endif

// Four pixels at a time: untouched ones compared at once, their shape bytes
// from a table.
RD_TARGET_SSE2 void ShapeRowSse2(const uint8_t* drawn, uint8_t* shape, int32_t width, TTextRowSpans& marks) {
  const __m128i untouched = _mm_set1_epi32(-1);
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(drawn + 4 * size_t(x)));
    const uint32_t touched = ~LaneBits(_mm_cmpeq_epi32(pixels, untouched)) & 0xF;
    std::memcpy(shape + x, &kShapeBytes[touched], 4);
    Mark(marks.First, marks.Last, x, touched);
  }
  if (x == width) return;
  TTextRowSpans tail;
  ShapeRowPortable(drawn + 4 * size_t(x), shape + x, width - x, tail);
  MarkTail(marks, x, tail);
}

#endif
