// SSE2, SSSE3 and SSE4.1 variants of the codec kernels. Each function carries
// its own target attribute, so the file builds with the baseline flags of
// every build (the 32-bit one assumes no SSE2) and the variant is only called
// after the processor reported the level. Every loop ends in the scalar
// reference, or a pixel at a time, for the bytes a full vector step cannot take.

#include <cstring>

#include "engine/image/png/png_kernels.h"
#include "rtl/simd_ops.h"

#if RD_SIMD_X86

using namespace png_kernels_detail;

namespace {

// Built in a register: a 3-byte memcpy through the stack stalls store forwarding.
RD_TARGET_SSE2 inline __m128i Load24(const uint8_t* p) {
  return _mm_cvtsi32_si128(int(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16));
}
RD_TARGET_SSE2 inline void Store24(uint8_t* p, __m128i v) {
  const uint32_t x = uint32_t(_mm_cvtsi128_si32(v));
  p[0] = uint8_t(x);
  p[1] = uint8_t(x >> 8);
  p[2] = uint8_t(x >> 16);
}
RD_TARGET_SSE2 inline __m128i Load32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
RD_TARGET_SSE2 inline void Store32(uint8_t* p, __m128i v) {
  const int32_t x = _mm_cvtsi128_si32(v);
  std::memcpy(p, &x, 4);
}

// ---- unfilter -------------------------------------------------------------

// Sub is a running sum: a prefix sum over the pixels of one vector, plus the
// last pixel of the previous vector.
RD_TARGET_SSE2 void Sub4Sse2(uint8_t* row, const uint8_t*, size_t n) {
  size_t i = 0;
  __m128i last = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi8(x, last);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), x);
    last = _mm_shuffle_epi32(x, 0xFF);
  }
  UnfilterSubScalar(row, n, 4, i);
}

RD_TARGET_SSE2 void Sub3Sse2(uint8_t* row, const uint8_t*, size_t n) {
  size_t i = 0;
  __m128i last = _mm_setzero_si128();
  const __m128i low24 = _mm_cvtsi32_si128(0xFFFFFF);
  for (; i + 16 <= n; i += 12) {  // four pixels per step, the 16-byte load stays inside the row
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 3));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 6));
    x = _mm_add_epi8(x, last);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i), x);
    Store32(row + i + 8, _mm_srli_si128(x, 8));
    __m128i p = _mm_and_si128(_mm_srli_si128(x, 9), low24);
    p = _mm_or_si128(p, _mm_slli_si128(p, 3));
    last = _mm_or_si128(p, _mm_slli_si128(p, 6));
  }
  UnfilterSubScalar(row, n, 3, i);
}

RD_TARGET_SSE2 void UpSse2(uint8_t* row, const uint8_t* prior, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
  }
  for (; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

// Average and Paeth take the pixel to the left, already unfiltered, so their
// pixels are worked one after the other. Everything that does not depend on
// the left pixel is made ready for four pixels at once, and the chain from one
// pixel to the next is kept short. Three-byte pixels are spread to four-byte
// slots for this (the fourth byte is worked on, then dropped).
//
// The instruction set decides a few building blocks; the row bodies below are
// written once on top of them.

struct TIsaSse2 {
  // Four 3-byte pixels (bytes 0..11) to four 4-byte slots: pixel k moves up
  // by k bytes. The fourth byte of a slot is 0.
  static RD_TARGET_SSE2 __m128i Spread3(__m128i v) {
    const __m128i pixel0 = _mm_and_si128(v, _mm_setr_epi32(-1, 0, 0, 0));
    const __m128i pixel1 = _mm_and_si128(_mm_slli_si128(v, 1), _mm_setr_epi32(0, -1, 0, 0));
    const __m128i pixel2 = _mm_and_si128(_mm_slli_si128(v, 2), _mm_setr_epi32(0, 0, -1, 0));
    const __m128i pixel3 = _mm_and_si128(_mm_slli_si128(v, 3), _mm_setr_epi32(0, 0, 0, -1));
    return _mm_and_si128(_mm_or_si128(_mm_or_si128(pixel0, pixel1), _mm_or_si128(pixel2, pixel3)),
                         _mm_set1_epi32(0x00FFFFFF));
  }
  // And back: slot k moves down by k bytes; bytes 12..15 are 0.
  static RD_TARGET_SSE2 __m128i Pack3(__m128i v) {
    const __m128i pixel0 = _mm_and_si128(v, _mm_setr_epi32(0x00FFFFFF, 0, 0, 0));
    const __m128i pixel1 = _mm_and_si128(_mm_srli_si128(v, 1), _mm_setr_epi32(int(0xFF000000u), 0xFFFF, 0, 0));
    const __m128i pixel2 = _mm_and_si128(_mm_srli_si128(v, 2), _mm_setr_epi32(0, int(0xFFFF0000u), 0xFF, 0));
    const __m128i pixel3 = _mm_and_si128(_mm_srli_si128(v, 3), _mm_setr_epi32(0, 0, int(0xFFFFFF00u), 0));
    return _mm_or_si128(_mm_or_si128(pixel0, pixel1), _mm_or_si128(pixel2, pixel3));
  }
  static RD_TARGET_SSE2 __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }
  // Lanes of `if_set` where `mask` is all ones, else of `if_clear`.
  static RD_TARGET_SSE2 __m128i Select(__m128i mask, __m128i if_set, __m128i if_clear) {
    return SelectBits(mask, if_set, if_clear);
  }
};

struct TIsaSsse3 : TIsaSse2 {
  static RD_TARGET_SSSE3 __m128i Spread3(__m128i v) {
    return _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
  }
  static RD_TARGET_SSSE3 __m128i Pack3(__m128i v) {
    return _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  }
  static RD_TARGET_SSSE3 __m128i Abs16(__m128i v) { return _mm_abs_epi16(v); }
};

struct TIsaSse41 : TIsaSsse3 {
  static RD_TARGET_SSE41 __m128i Select(__m128i mask, __m128i if_set, __m128i if_clear) {
    return _mm_blendv_epi8(if_clear, if_set, mask);
  }
};

// Four pixels in slots from 16 loaded bytes, and the slots stored as pixels.
template <int Bpp, class Isa>
RD_ALWAYS_INLINE __m128i LoadSlots(const uint8_t* p) {
  return Bpp == 4 ? LoadVector<__m128i>(p) : Isa::Spread3(LoadVector<__m128i>(p));
}
template <int Bpp, class Isa>
RD_ALWAYS_INLINE void StoreSlots(uint8_t* p, __m128i v) {
  if (Bpp == 4) {
    StoreVector(p, v);
  } else {
    v = Isa::Pack3(v);
    StoreLow64(p, v);
    Store32(p + 8, ShiftBytesRight<8>(v));
  }
}
template <int Bpp>
RD_ALWAYS_INLINE __m128i LoadPixel(const uint8_t* p) { return Bpp == 4 ? Load32(p) : Load24(p); }
template <int Bpp>
RD_ALWAYS_INLINE void StorePixel(uint8_t* p, __m128i v) {
  if (Bpp == 4) Store32(p, v);
  else Store24(p, v);
}

// Average: x + floor((a + b) / 2). pavgb rounds up, but on complements it
// rounds down: floor((a + b) / 2) = ~pavgb(~a, ~b). Carrying ~a, one pixel
// hangs on the one before through two instructions: ~a' = pavgb(~a, ~b) - x.
template <int Bpp, class Isa>
RD_ALWAYS_INLINE void AverageRow(uint8_t* row, const uint8_t* prior, size_t n) {
  const __m128i ones = Set1Epi8(-1);
  __m128i na = ones;  // a = 0 left of the first pixel
  size_t i = 0;
  for (; i + 16 <= n; i += 4 * Bpp) {
    const __m128i x = LoadSlots<Bpp, Isa>(row + i);
    const __m128i nb = Xor(LoadSlots<Bpp, Isa>(prior + i), ones);
    const __m128i p0 = na = SubEpi8(AvgEpu8(na, nb), x);
    const __m128i p1 = na = SubEpi8(AvgEpu8(na, ShiftBytesRight<4>(nb)), ShiftBytesRight<4>(x));
    const __m128i p2 = na = SubEpi8(AvgEpu8(na, ShiftBytesRight<8>(nb)), ShiftBytesRight<8>(x));
    const __m128i p3 = na = SubEpi8(AvgEpu8(na, ShiftBytesRight<12>(nb)), ShiftBytesRight<12>(x));
    StoreSlots<Bpp, Isa>(row + i, Xor(UnpackLoEpi64(UnpackLoEpi32(p0, p1), UnpackLoEpi32(p2, p3)), ones));
  }
  for (; i + Bpp <= n; i += Bpp) {
    na = SubEpi8(AvgEpu8(na, Xor(LoadPixel<Bpp>(prior + i), ones)), LoadPixel<Bpp>(row + i));
    StorePixel<Bpp>(row + i, Xor(na, ones));
  }
}

// Paeth, with d = a - c and e = b - c known before a is: a is the prediction
// when d >= max(e, -2e) or d <= min(e, -2e); otherwise c when
// e > 0 and d < -floor(e / 2), or e < 0 and d > floor(-e / 2) (with s the
// sign of e, both read (d ^ s) < s - floor(|e| / 2)); otherwise b. So a pixel
// hangs on the one before through a subtraction, two compares, an or and two
// selects. Values are 16-bit lanes, one pixel per four lanes.
struct TPaethReady {
  __m128i C, X;       // upper-left and the filtered bytes
  __m128i High, Low;  // a is taken when d > High or d < Low
  __m128i Sign, Threshold;
  __m128i XPlusB, XPlusC;  // the results when b or c is taken
};

template <class Isa>
RD_ALWAYS_INLINE TPaethReady PaethPrepare(__m128i x, __m128i b, __m128i c) {
  const __m128i bytes = Set1Epi16<__m128i>(0xFF);
  const __m128i one = Set1Epi16<__m128i>(1);
  const __m128i e = SubEpi16(b, c);
  const __m128i minus_2e = SubEpi16(Zero<__m128i>(), AddEpi16(e, e));
  TPaethReady r;
  r.C = c;
  r.X = x;
  r.High = SubEpi16(MaxEpi16(e, minus_2e), one);
  r.Low = AddEpi16(MinEpi16(e, minus_2e), one);
  r.Sign = SraiEpi16<15>(e);
  r.Threshold = SubEpi16(r.Sign, SraiEpi16<1>(Isa::Abs16(e)));
  r.XPlusB = And(AddEpi16(x, b), bytes);
  r.XPlusC = And(AddEpi16(x, c), bytes);
  return r;
}

// The unfiltered pixel from the left one (a, as 16-bit lanes).
template <class Isa>
RD_ALWAYS_INLINE __m128i PaethStep(__m128i a, const TPaethReady& r) {
  const __m128i d = SubEpi16(a, r.C);
  const __m128i x_plus_a = And(AddEpi16(r.X, a), Set1Epi16<__m128i>(0xFF));
  const __m128i take_a = Or(CmpgtEpi16(d, r.High), CmpgtEpi16(r.Low, d));
  const __m128i take_c = CmpgtEpi16(r.Threshold, Xor(d, r.Sign));
  return Isa::Select(take_a, x_plus_a, Isa::Select(take_c, r.XPlusC, r.XPlusB));
}

template <int Bpp, class Isa>
RD_ALWAYS_INLINE void PaethRow(uint8_t* row, const uint8_t* prior, size_t n) {
  const __m128i zero = Zero<__m128i>();
  __m128i a = zero, left_b = zero;  // a and b of the pixel left of the step, in lanes 0..3
  size_t i = 0;
  for (; i + 16 <= n; i += 4 * Bpp) {
    const __m128i x = LoadSlots<Bpp, Isa>(row + i);
    const __m128i b = LoadSlots<Bpp, Isa>(prior + i);
    const __m128i c = Or(ShiftBytesLeft<4>(b), left_b);
    left_b = ShiftBytesRight<12>(b);
    // Pixels 0 and 2 work in the low half, 1 and 3 in the high one.
    const TPaethReady r01 = PaethPrepare<Isa>(UnpackLoEpi8(x, zero), UnpackLoEpi8(b, zero), UnpackLoEpi8(c, zero));
    const TPaethReady r23 = PaethPrepare<Isa>(UnpackHiEpi8(x, zero), UnpackHiEpi8(b, zero), UnpackHiEpi8(c, zero));
    const __m128i p0 = PaethStep<Isa>(a, r01);
    const __m128i p1 = PaethStep<Isa>(ShiftBytesLeft<8>(p0), r01);
    const __m128i p2 = PaethStep<Isa>(ShiftBytesRight<8>(p1), r23);
    const __m128i p3 = PaethStep<Isa>(ShiftBytesLeft<8>(p2), r23);
    a = ShiftBytesRight<8>(p3);
    StoreSlots<Bpp, Isa>(row + i, PackusEpi16(JoinHalves(p0, p1), JoinHalves(p2, p3)));
  }
  for (; i + Bpp <= n; i += Bpp) {
    const __m128i b = UnpackLoEpi8(LoadPixel<Bpp>(prior + i), zero);
    const __m128i c = i == 0 ? zero : UnpackLoEpi8(LoadPixel<Bpp>(prior + i - Bpp), zero);
    a = PaethStep<Isa>(a, PaethPrepare<Isa>(UnpackLoEpi8(LoadPixel<Bpp>(row + i), zero), b, c));
    StorePixel<Bpp>(row + i, PackusEpi16(a, a));
  }
}

// Pixels of 6 and 8 bytes fill a vector of 16-bit lanes each: one step per pixel.
RD_TARGET_SSE2 inline __m128i LoadWidePixel(const uint8_t* p, int bpp) {
  if (bpp == 8) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  uint16_t high;
  std::memcpy(&high, p + 4, 2);
  return _mm_insert_epi16(Load32(p), high, 2);
}
RD_TARGET_SSE2 inline void StoreWidePixel(uint8_t* p, __m128i v, int bpp) {
  if (bpp == 8) return StoreLow64(p, v);
  Store32(p, v);
  const uint16_t high = uint16_t(_mm_extract_epi16(v, 2));
  std::memcpy(p + 4, &high, 2);
}

template <int Bpp, class Isa>
RD_ALWAYS_INLINE void PaethWideRow(uint8_t* row, const uint8_t* prior, size_t n) {
  const __m128i zero = Zero<__m128i>();
  __m128i a = zero, c = zero;
  for (size_t i = 0; i + Bpp <= n; i += Bpp) {
    const __m128i b = UnpackLoEpi8(LoadWidePixel(prior + i, Bpp), zero);
    a = PaethStep<Isa>(a, PaethPrepare<Isa>(UnpackLoEpi8(LoadWidePixel(row + i, Bpp), zero), b, c));
    StoreWidePixel(row + i, PackusEpi16(a, a), Bpp);
    c = b;
  }
}

RD_TARGET_SSE2 void Average3Sse2(uint8_t* row, const uint8_t* prior, size_t n) { AverageRow<3, TIsaSse2>(row, prior, n); }
RD_TARGET_SSE2 void Average4Sse2(uint8_t* row, const uint8_t* prior, size_t n) { AverageRow<4, TIsaSse2>(row, prior, n); }
RD_TARGET_SSSE3 void Average3Ssse3(uint8_t* row, const uint8_t* prior, size_t n) { AverageRow<3, TIsaSsse3>(row, prior, n); }
RD_TARGET_SSE2 void Paeth3Sse2(uint8_t* row, const uint8_t* prior, size_t n) { PaethRow<3, TIsaSse2>(row, prior, n); }
RD_TARGET_SSE2 void Paeth4Sse2(uint8_t* row, const uint8_t* prior, size_t n) { PaethRow<4, TIsaSse2>(row, prior, n); }
RD_TARGET_SSSE3 void Paeth3Ssse3(uint8_t* row, const uint8_t* prior, size_t n) { PaethRow<3, TIsaSsse3>(row, prior, n); }
RD_TARGET_SSSE3 void Paeth4Ssse3(uint8_t* row, const uint8_t* prior, size_t n) { PaethRow<4, TIsaSsse3>(row, prior, n); }
RD_TARGET_SSE41 void Paeth3Sse41(uint8_t* row, const uint8_t* prior, size_t n) { PaethRow<3, TIsaSse41>(row, prior, n); }
RD_TARGET_SSE41 void Paeth4Sse41(uint8_t* row, const uint8_t* prior, size_t n) { PaethRow<4, TIsaSse41>(row, prior, n); }
RD_TARGET_SSE2 void Paeth6Sse2(uint8_t* row, const uint8_t* prior, size_t n) { PaethWideRow<6, TIsaSse2>(row, prior, n); }
RD_TARGET_SSE2 void Paeth8Sse2(uint8_t* row, const uint8_t* prior, size_t n) { PaethWideRow<8, TIsaSse2>(row, prior, n); }
RD_TARGET_SSE41 void Paeth6Sse41(uint8_t* row, const uint8_t* prior, size_t n) { PaethWideRow<6, TIsaSse41>(row, prior, n); }
RD_TARGET_SSE41 void Paeth8Sse41(uint8_t* row, const uint8_t* prior, size_t n) { PaethWideRow<8, TIsaSse41>(row, prior, n); }

// ---- Adler-32 -------------------------------------------------------------

// Sixteen bytes per step: s1 gains their sum (psadbw) and s2 gains 16 times
// s1 before the step plus the bytes weighted 16..1 (pmaddubsw). The sums of
// one run are kept where they cannot overflow and reduced once per run.
RD_TARGET_SSSE3 uint32_t Adler32Ssse3(uint32_t adler, const uint8_t* p, size_t n) {
  constexpr size_t kBlocksPerRun = 4096;  // weighted lane sums stay below 2^31
  const __m128i weights = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i zero = _mm_setzero_si128();
  uint64_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  while (n >= 16) {
    const size_t blocks = n / 16 < kBlocksPerRun ? n / 16 : kBlocksPerRun;
    __m128i sum = zero, sums_before = zero, weighted = zero;
    for (size_t k = 0; k < blocks; ++k, p += 16) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      sums_before = _mm_add_epi64(sums_before, sum);
      sum = _mm_add_epi64(sum, _mm_sad_epu8(d, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_maddubs_epi16(d, weights), ones));
    }
    n -= blocks * 16;
    alignas(16) uint64_t sum_lanes[2], before_lanes[2];
    alignas(16) uint32_t weighted_lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sum_lanes), sum);
    _mm_store_si128(reinterpret_cast<__m128i*>(before_lanes), sums_before);
    _mm_store_si128(reinterpret_cast<__m128i*>(weighted_lanes), weighted);
    s2 += 16 * (s1 * blocks + before_lanes[0] + before_lanes[1]) + weighted_lanes[0] + weighted_lanes[1] +
          weighted_lanes[2] + weighted_lanes[3];
    s1 += sum_lanes[0] + sum_lanes[1];
    s1 %= kAdlerBase;
    s2 %= kAdlerBase;
  }
  return Adler32Scalar(uint32_t(s2 << 16 | s1), p, n);
}

// ---- filter for saving ----------------------------------------------------

RD_TARGET_SSE2 void FilterSubSse2(const uint8_t* row, uint8_t* out, size_t n, int bpp) {
  size_t i = 0;
  for (; i < n && i < size_t(bpp); ++i) out[i] = row[i];
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i - bpp));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(x, a));
  }
  for (; i < n; ++i) out[i] = uint8_t(row[i] - row[i - bpp]);
}

// ---- sample order ---------------------------------------------------------

// Swaps bytes 0 and 2 of every 32-bit lane.
RD_TARGET_SSE2 void SwapRgbaSse2(const uint8_t* src, uint8_t* dst, size_t pixels) {
  const __m128i keep = _mm_set1_epi32(int(0xFF00FF00u));
  const __m128i swap = _mm_set1_epi32(0x00FF00FF);
  size_t i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    __m128i rb = _mm_and_si128(x, swap);
    rb = _mm_shufflehi_epi16(_mm_shufflelo_epi16(rb, 0xB1), 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_or_si128(_mm_and_si128(x, keep), rb));
  }
  ScalarKernels().SwapRgba(src + 4 * i, dst + 4 * i, pixels - i);
}

RD_TARGET_SSE2 void SplitGreyAlphaSse2(const uint8_t* src, uint8_t* grey, uint8_t* alpha, size_t pixels) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  size_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(grey + i),
                     _mm_packus_epi16(_mm_and_si128(x0, low), _mm_and_si128(x1, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + i),
                     _mm_packus_epi16(_mm_srli_epi16(x0, 8), _mm_srli_epi16(x1, 8)));
  }
  ScalarKernels().SplitGreyAlpha(src + 2 * i, grey + i, alpha + i, pixels - i);
}

RD_TARGET_SSSE3 void SwapRgbSsse3(const uint8_t* src, uint8_t* dst, size_t pixels) {
  // Five pixels per step; byte 15 is rewritten by the next step.
  const __m128i mask = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t i = 0;
  for (; 3 * i + 16 <= 3 * pixels; i += 5) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), _mm_shuffle_epi8(x, mask));
  }
  ScalarKernels().SwapRgb(src + 3 * i, dst + 3 * i, pixels - i);
}

RD_TARGET_SSSE3 void SwapRgbaSsse3(const uint8_t* src, uint8_t* dst, size_t pixels) {
  const __m128i mask = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  size_t i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_shuffle_epi8(x, mask));
  }
  ScalarKernels().SwapRgba(src + 4 * i, dst + 4 * i, pixels - i);
}

// Sixteen pixels per step: 64 bytes in, 48 bytes of B,G,R and 16 of alpha out.
RD_TARGET_SSSE3 void SplitRgbaSsse3(const uint8_t* src, uint8_t* bgr, uint8_t* alpha, size_t pixels) {
  const __m128i m0 = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m128i m1a = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 1, 0, 6);
  const __m128i m1b = _mm_setr_epi8(5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m2a = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9);
  const __m128i m2b = _mm_setr_epi8(8, 14, 13, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m3 = _mm_setr_epi8(-1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12);
  size_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const __m128i* s = reinterpret_cast<const __m128i*>(src + 4 * i);
    const __m128i p0 = _mm_loadu_si128(s), p1 = _mm_loadu_si128(s + 1);
    const __m128i p2 = _mm_loadu_si128(s + 2), p3 = _mm_loadu_si128(s + 3);
    __m128i* d = reinterpret_cast<__m128i*>(bgr + 3 * i);
    _mm_storeu_si128(d, _mm_or_si128(_mm_shuffle_epi8(p0, m0), _mm_shuffle_epi8(p1, m1a)));
    _mm_storeu_si128(d + 1, _mm_or_si128(_mm_shuffle_epi8(p1, m1b), _mm_shuffle_epi8(p2, m2a)));
    _mm_storeu_si128(d + 2, _mm_or_si128(_mm_shuffle_epi8(p2, m2b), _mm_shuffle_epi8(p3, m3)));
    const __m128i a01 = _mm_packs_epi32(_mm_srli_epi32(p0, 24), _mm_srli_epi32(p1, 24));
    const __m128i a23 = _mm_packs_epi32(_mm_srli_epi32(p2, 24), _mm_srli_epi32(p3, 24));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + i), _mm_packus_epi16(a01, a23));
  }
  ScalarKernels().SplitRgba(src + 4 * i, bgr + 3 * i, alpha + i, pixels - i);
}

// The inverse: sixteen pixels of B,G,R and alpha into R,G,B,A.
RD_TARGET_SSSE3 void JoinBgrAlphaSsse3(const uint8_t* bgr, const uint8_t* alpha, uint8_t* dst, size_t pixels) {
  const __m128i mc = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i ma = _mm_setr_epi8(-1, -1, -1, 0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3);
  size_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const __m128i* s = reinterpret_cast<const __m128i*>(bgr + 3 * i);
    const __m128i b0 = _mm_loadu_si128(s), b1 = _mm_loadu_si128(s + 1), b2 = _mm_loadu_si128(s + 2);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
    const __m128i groups[4] = {b0, _mm_alignr_epi8(b1, b0, 12), _mm_alignr_epi8(b2, b1, 8), _mm_srli_si128(b2, 4)};
    const __m128i alphas[4] = {a, _mm_srli_si128(a, 4), _mm_srli_si128(a, 8), _mm_srli_si128(a, 12)};
    __m128i* d = reinterpret_cast<__m128i*>(dst + 4 * i);
    for (int g = 0; g < 4; ++g)
      _mm_storeu_si128(d + g, _mm_or_si128(_mm_shuffle_epi8(groups[g], mc), _mm_shuffle_epi8(alphas[g], ma)));
  }
  ScalarKernels().JoinBgrAlpha(bgr + 3 * i, alpha + i, dst + 4 * i, pixels - i);
}

TPngKernels MakeSse2() {
  TPngKernels k = ScalarKernels();
  k.Sub3 = Sub3Sse2;
  k.Sub4 = Sub4Sse2;
  k.Up = UpSse2;
  k.Average3 = Average3Sse2;
  k.Average4 = Average4Sse2;
  k.Paeth3 = Paeth3Sse2;
  k.Paeth4 = Paeth4Sse2;
  k.Paeth6 = Paeth6Sse2;
  k.Paeth8 = Paeth8Sse2;
  k.FilterSub = FilterSubSse2;
  k.SwapRgba = SwapRgbaSse2;
  k.SplitGreyAlpha = SplitGreyAlphaSse2;
  return k;
}

TPngKernels MakeSsse3() {
  TPngKernels k = MakeSse2();
  k.Average3 = Average3Ssse3;
  k.Paeth3 = Paeth3Ssse3;
  k.Paeth4 = Paeth4Ssse3;
  k.Adler32 = Adler32Ssse3;
  k.SwapRgb = SwapRgbSsse3;
  k.SwapRgba = SwapRgbaSsse3;
  k.SplitRgba = SplitRgbaSsse3;
  k.JoinBgrAlpha = JoinBgrAlphaSsse3;
  return k;
}

TPngKernels MakeSse41() {
  TPngKernels k = MakeSsse3();
  k.Paeth3 = Paeth3Sse41;
  k.Paeth4 = Paeth4Sse41;
  k.Paeth6 = Paeth6Sse41;
  k.Paeth8 = Paeth8Sse41;
  return k;
}

}  // namespace

const TPngKernels* png_kernels_detail::Sse2Kernels() {
  static const TPngKernels kernels = MakeSse2();
  return &kernels;
}
const TPngKernels* png_kernels_detail::Ssse3Kernels() {
  static const TPngKernels kernels = MakeSsse3();
  return &kernels;
}
const TPngKernels* png_kernels_detail::Sse41Kernels() {
  static const TPngKernels kernels = MakeSse41();
  return &kernels;
}

#else

const TPngKernels* png_kernels_detail::Sse2Kernels() { return nullptr; }
const TPngKernels* png_kernels_detail::Ssse3Kernels() { return nullptr; }
const TPngKernels* png_kernels_detail::Sse41Kernels() { return nullptr; }

#endif
