#pragma once
// The composition arithmetic of the vector kernels, written once for both
// register widths and shared by the kernels for 32-bit and for 24-bit
// destinations (which widen their pixels to 32 bits, alpha 255, first).
// Include only from files that compile vector variants.

#include "engine/image/pixels/compose_variants.h"
#include "engine/image/pixels/simd_pixel_ops.h"

#if RD_SIMD_X86

// Each channel widened to 16 bits:
//
//   straight:       Cd = Mul[Cs][a] + Mul[Cd][255 - a]; with the source's alpha
//                   lane set to 255 the same product gives Mul[255][a] = a there;
//   premultiplied:  Mul[Cs][Alpha] on every lane gives the colours and, on the
//                   alpha lane, Mul[As][Alpha] = a itself;
// and the destination alpha Union[Ad][a] = a + Mul[Ad][255 - a], so that the
// alpha lane follows the colour lanes' sum.
//
// Multiplying first, the colour lanes are multiplied by the alpha lane (and
// the alpha lane by 255, which keeps it) before the premultiplied sum.
template <class V, bool kPremultiplied, bool kFullAlpha, bool kGray, bool kMultiplyFirst>
RD_ALWAYS_INLINE V ComposeHalf(V s, V d, V alpha, V& a) {
  const V colour_lanes = ColourLanesEpu16<V>();
  if (kGray) s = SelectBits(colour_lanes, SpreadGreyEpu16(s), s);
  if (kMultiplyFirst)
    s = Div255Epu16(MulloEpi16(s, SelectBits(colour_lanes, SpreadAlphaEpu16(s), Set1Epi16<V>(255))));
  V source_term;
  if (kPremultiplied) {
    source_term = kFullAlpha ? s : Div255Epu16(MulloEpi16(s, alpha));
    a = SpreadAlphaEpu16(source_term);
  } else {
    a = kFullAlpha ? SpreadAlphaEpu16(s) : Div255Epu16(MulloEpi16(SpreadAlphaEpu16(s), alpha));
    const V opaque_alpha_lane = AndNot(colour_lanes, Set1Epi16<V>(255));
    source_term = Div255Epu16(MulloEpi16(Or(s, opaque_alpha_lane), a));
  }
  const V kept = Div255Epu16(MulloEpi16(d, SubEpi16(Set1Epi16<V>(255), a)));
  return AddEpi16(source_term, kept);
}

// The constants of a row, in registers.
template <class V>
struct TComposeConstants {
  RD_ALWAYS_INLINE explicit TComposeConstants(const TComposeRowSetup& setup)
      : AlphaBytes(Set1Epi32<V>(int32_t(0xFF000000u))), Alpha(Set1Epi16<V>(setup.Alpha)),
        Key(Set1Epi32<V>(int32_t(setup.KeyBits))) {}
  V AlphaBytes;  // 0xFF in each pixel's alpha byte
  V Alpha;       // the draw's opacity in every 16-bit lane
  V Key;
};

// What a vector of source pixels asks of the destination: nothing (all
// transparent), to be replaced by the source (all opaque, composed at full
// opacity, no grey or key), or the composition.
enum class TComposeNeed { Nothing, Copy, Compose };

template <class V, bool kFullAlpha, bool kGray, bool kKeyed>
RD_ALWAYS_INLINE TComposeNeed NeedOf(V s, const TComposeConstants<V>& k) {
  const V source_alpha = And(s, k.AlphaBytes);
  // Runs of fully transparent pixels leave the destination as it is, runs of
  // opaque ones (at full opacity) replace it; both are common in UI pictures.
  if (AllSet(CmpeqEpi32(source_alpha, Zero<V>()))) return TComposeNeed::Nothing;
  if (kFullAlpha && !kGray && !kKeyed && AllSet(CmpeqEpi32(source_alpha, k.AlphaBytes))) return TComposeNeed::Copy;
  return TComposeNeed::Compose;
}

// The 32-bit source pixels `s` composed over the 32-bit destination pixels `d`.
template <class V, bool kPremultiplied, bool kFullAlpha, bool kGray, bool kKeyed, bool kMultiplyFirst>
RD_ALWAYS_INLINE V ComposePixels(V s, V d, const TComposeConstants<V>& k) {
  const V zero = Zero<V>();
  const V keyed = kKeyed ? CmpeqEpi32(AndNot(k.AlphaBytes, s), k.Key) : zero;
  V a_lo, a_hi;
  const V lo = ComposeHalf<V, kPremultiplied, kFullAlpha, kGray, kMultiplyFirst>(UnpackLoEpi8(s, zero), UnpackLoEpi8(d, zero), k.Alpha,
                                                                  a_lo);
  const V hi = ComposeHalf<V, kPremultiplied, kFullAlpha, kGray, kMultiplyFirst>(UnpackHiEpi8(s, zero), UnpackHiEpi8(d, zero), k.Alpha,
                                                                  a_hi);
  // a = 0 leaves the pixel (a premultiplied colour may still be non-zero
  // there); a is in all four lanes of its pixel, so the byte compare marks
  // whole pixels.
  const V skip = Or(CmpeqEpi8(PackusEpi16(a_lo, a_hi), zero), keyed);
  return SelectBits(skip, d, PackusEpi16(lo, hi));
}

// The instance of a kernel for a row's options: `TKernel::Row<kPremultiplied,
// kFullAlpha, kGray, kKeyed, kMultiplyFirst>`, one per combination (multiplying
// first only below full opacity, premultiplied), so that the loop carries
// only what it needs.
template <class TKernel, bool... kFlags>
TComposeRowFn PickComposeInstance(const TComposeRowSetup& setup) {
  constexpr size_t kNext = sizeof...(kFlags);
  if constexpr (kNext == 5) {
    return &TKernel::template Row<kFlags...>;
  } else if constexpr (kNext == 4) {
    constexpr bool kFlagValues[] = {kFlags...};
    if constexpr (kFlagValues[0] && !kFlagValues[1])
      if (setup.MultiplyFirst) return PickComposeInstance<TKernel, kFlags..., true>(setup);
    return PickComposeInstance<TKernel, kFlags..., false>(setup);
  } else {
    const bool flag = kNext == 0   ? setup.Premultiplied
                      : kNext == 1 ? setup.Alpha == 255
                      : kNext == 2 ? setup.Gray
                                   : setup.KeyBits != 0xFFFFFFFFu;
    return flag ? PickComposeInstance<TKernel, kFlags..., true>(setup)
                : PickComposeInstance<TKernel, kFlags..., false>(setup);
  }
}

#endif
