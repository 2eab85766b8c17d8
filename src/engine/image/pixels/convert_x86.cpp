#include "rtl/simd_target.h"

#if RD_SIMD_X86

#include "engine/image/pixels/convert_variants.h"
#include "engine/image/pixels/simd_pixel_ops.h"


#include <array>
#include <utility>

namespace {

// The options of a row as compile-time flags: one instance of each kernel per
// combination, so that a loop carries only the work its row needs.
template <bool kPremultiply, bool kGray, bool kKeyed>
struct TConvertFlags {
  static constexpr bool Premultiply = kPremultiply, Gray = kGray, Keyed = kKeyed;
};

// Instance I of a kernel: bit 0 premultiply, bit 1 grey, bit 2 keyed, bit 3
// (the 24-bit kernels) an alpha plane.
template <size_t I>
using TFlagsOf = TConvertFlags<(I & 1) != 0, (I & 2) != 0, (I & 4) != 0>;

size_t InstanceOf(const TConvertRowSetup& setup) {
  return size_t(setup.Premultiply) | size_t(setup.Gray) << 1 | size_t(setup.KeyBits != 0xFFFFFFFFu) << 2;
}
// 24-bit pixels without a plane are opaque, and premultiplying by 255 keeps
// every colour: that instance skips the products.
size_t InstanceOf(const TConvertRowSetup& setup, const uint8_t* alpha) {
  return alpha ? InstanceOf(setup) | 8 : InstanceOf(setup) & ~size_t(1);
}

template <class V, class F>
RD_ALWAYS_INLINE V ConvertHalf(V v) {
  const V colour_lanes = ColourLanesEpu16<V>();
  if (F::Gray) v = SelectBits(colour_lanes, SpreadGreyEpu16(v), v);
  // Colours times alpha, the alpha lane times 255 (which keeps it).
  if (F::Premultiply)
    v = Div255Epu16(MulloEpi16(v, SelectBits(colour_lanes, SpreadAlphaEpu16(v), Set1Epi16<V>(255))));
  return v;
}

// The options applied to a register of 32-bit pixels, as ConvertPixel does
// one pixel.
template <class V, class F>
RD_ALWAYS_INLINE V ConvertRegister(V pixels, uint32_t key_bits) {
  V out = pixels;
  if (F::Gray || F::Premultiply) {
    const V zero = Zero<V>();
    out = PackusEpi16(ConvertHalf<V, F>(UnpackLoEpi8(pixels, zero)), ConvertHalf<V, F>(UnpackHiEpi8(pixels, zero)));
  }
  if (F::Keyed) {
    const V keyed = CmpeqEpi32(And(pixels, Set1Epi32<V>(0x00FFFFFF)), Set1Epi32<V>(int32_t(key_bits)));
    out = AndNot(keyed, out);
  }
  return out;
}

template <class F>
RD_TARGET_SSE2 void BgraRowSse2As(uint8_t* dest, const uint8_t* bgra, int32_t count, const TConvertRowSetup& setup) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4, bgra += 16, dest += 16)
    StoreVector(dest, ConvertRegister<__m128i, F>(LoadVector<__m128i>(bgra), setup.KeyBits));
  ConvertBgraRowPortable(dest, bgra, count - i, setup);
}

// Sixteen pixels per step: three 16-byte loads hold 16 24-bit pixels, cut
// into four groups of four and spread to 32 bits by byte shuffles; the
// alpha bytes are shuffled into place from one 16-byte load of the plane.
template <class F, bool kAlpha>
RD_TARGET_SSSE3 void BgrRowSsse3As(uint8_t* dest, const uint8_t* bgr, const uint8_t* alpha, int32_t count,
                                   const TConvertRowSetup& setup) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
  int32_t i = 0;
  for (; i + 16 <= count; i += 16, bgr += 48, dest += 64) {
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr));
    const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 16));
    const __m128i s2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 32));
    const __m128i groups[4] = {s0, _mm_alignr_epi8(s1, s0, 12), _mm_alignr_epi8(s2, s1, 8), _mm_srli_si128(s2, 4)};
    const __m128i a = kAlpha ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i)) : _mm_setzero_si128();
    for (int g = 0; g < 4; ++g) {
      __m128i pixels = _mm_shuffle_epi8(groups[g], spread);
      if (kAlpha) {
        const char b = char(4 * g);
        const __m128i place = _mm_setr_epi8(-1, -1, -1, b, -1, -1, -1, char(b + 1), -1, -1, -1, char(b + 2), -1, -1,
                                            -1, char(b + 3));
        pixels = _mm_or_si128(pixels, _mm_shuffle_epi8(a, place));
      } else {
        pixels = _mm_or_si128(pixels, opaque);
      }
      StoreVector(dest + 16 * g, ConvertRegister<__m128i, F>(pixels, setup.KeyBits));
    }
  }
  ConvertBgrRowPortable(dest, bgr, kAlpha ? alpha + i : nullptr, count - i, setup);
}

#if RD_GENERIC_AVX2
// Eight pixels per step: two 16-byte loads twelve bytes apart hold four
// pixels each at their start, spread to 32 bits by one shuffle per half; the
// alpha bytes are widened from one 8-byte load of the plane. The loads reach
// four bytes past the eighth pixel, so the loop stops ten pixels before the
// row's end and leaves the rest to the narrower variant.
template <class F, bool kAlpha>
RD_TARGET_AVX2 void BgrRowAvx2As(uint8_t* dest, const uint8_t* bgr, const uint8_t* alpha, int32_t count,
                                 const TConvertRowSetup& setup) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                          5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
  int32_t i = 0;
  for (; i + 10 <= count; i += 8, bgr += 24, dest += 32) {
    const __m256i halves = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 12)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr)));
    __m256i pixels = _mm256_shuffle_epi8(halves, spread);
    if (kAlpha)
      pixels = _mm256_or_si256(
          pixels, _mm256_slli_epi32(
                      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i))), 24));
    else
      pixels = _mm256_or_si256(pixels, opaque);
    StoreVector(dest, ConvertRegister<__m256i, F>(pixels, setup.KeyBits));
  }
  BgrRowSsse3As<F, kAlpha>(dest, bgr, kAlpha ? alpha + i : nullptr, count - i, setup);
}

// Eight 32-bit pixels per step.
template <class F>
RD_TARGET_AVX2 void BgraRowAvx2As(uint8_t* dest, const uint8_t* bgra, int32_t count, const TConvertRowSetup& setup) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8, bgra += 32, dest += 32)
    StoreVector(dest, ConvertRegister<__m256i, F>(LoadVector<__m256i>(bgra), setup.KeyBits));
  BgraRowSse2As<F>(dest, bgra, count - i, setup);
}
#endif

using TBgrRowFn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int32_t, const TConvertRowSetup&);
using TBgraRowFn = void (*)(uint8_t*, const uint8_t*, int32_t, const TConvertRowSetup&);

template <size_t... I>
constexpr std::array<TBgrRowFn, 16> BgrSsse3Instances(std::index_sequence<I...>) {
  return {&BgrRowSsse3As<TFlagsOf<I>, (I & 8) != 0>...};
}
template <size_t... I>
constexpr std::array<TBgraRowFn, 8> BgraSse2Instances(std::index_sequence<I...>) {
  return {&BgraRowSse2As<TFlagsOf<I>>...};
}
#if RD_GENERIC_AVX2
template <size_t... I>
constexpr std::array<TBgrRowFn, 16> BgrAvx2Instances(std::index_sequence<I...>) {
  return {&BgrRowAvx2As<TFlagsOf<I>, (I & 8) != 0>...};
}
template <size_t... I>
constexpr std::array<TBgraRowFn, 8> BgraAvx2Instances(std::index_sequence<I...>) {
  return {&BgraRowAvx2As<TFlagsOf<I>>...};
}
#endif

constexpr auto kBgrSsse3 = BgrSsse3Instances(std::make_index_sequence<16>());
constexpr auto kBgraSse2 = BgraSse2Instances(std::make_index_sequence<8>());
#if RD_GENERIC_AVX2
constexpr auto kBgrAvx2 = BgrAvx2Instances(std::make_index_sequence<16>());
constexpr auto kBgraAvx2 = BgraAvx2Instances(std::make_index_sequence<8>());
#endif

}  // namespace

void ConvertBgraRowSse2(uint8_t* dest, const uint8_t* bgra, int32_t count, const TConvertRowSetup& setup) {
  kBgraSse2[InstanceOf(setup)](dest, bgra, count, setup);
}

void ConvertBgrRowSsse3(uint8_t* dest, const uint8_t* bgr, const uint8_t* alpha, int32_t count,
                        const TConvertRowSetup& setup) {
  kBgrSsse3[InstanceOf(setup, alpha)](dest, bgr, alpha, count, setup);
}

#if RD_GENERIC_AVX2
void ConvertBgrRowAvx2(uint8_t* dest, const uint8_t* bgr, const uint8_t* alpha, int32_t count,
                       const TConvertRowSetup& setup) {
  kBgrAvx2[InstanceOf(setup, alpha)](dest, bgr, alpha, count, setup);
}

void ConvertBgraRowAvx2(uint8_t* dest, const uint8_t* bgra, int32_t count, const TConvertRowSetup& setup) {
  kBgraAvx2[InstanceOf(setup)](dest, bgra, count, setup);
}
#endif

#endif
