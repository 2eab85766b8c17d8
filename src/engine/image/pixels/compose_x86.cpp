/*
 * Supplies the SSE2 and AVX2 instances of composing 32-bit source pixels over a 32-bit destination
 * row. A kernel's Row runs ComposeVectors over the whole registers of the row and hands the pixels
 * left over to ComposeRowPortable. The AVX2 kernel first tries one 128-bit pass on what remains.
 * ComposeVectors sorts each register with NeedOf, then leaves the destination alone, copies the
 * source or composes the two. ComposeRowSse2For and ComposeRowAvx2For resolve a row's options once
 * to a function pointer through PickComposeInstance.
 */
#include "rtl/simd_target.h"

#if RD_SIMD_X86

#include "engine/image/pixels/compose_simd.h"

// Four (SSE2) or eight (AVX2) pixels per step.

namespace {

// Composes the whole vectors of the row and returns how many pixels it did.
template <class V, bool kPremultiplied, bool kFullAlpha, bool kGray, bool kKeyed, bool kMultiplyFirst>
RD_ALWAYS_INLINE int32_t ComposeVectors(uint8_t* dest, const uint8_t* source, int32_t count,
                                        const TComposeRowSetup& setup) {
  // Four bytes per pixel: a 16-byte register holds 4 pixels, a 32-byte one 8.
  constexpr int32_t kPixels = int32_t(sizeof(V) / 4);
  const TComposeConstants<V> constants(setup);
  int32_t i = 0;
  // Only whole registers are read and written, so no access passes the row's end. With count 10
  // and 4 pixels per register, steps run at 0 and 4, 8 is returned, and the last 2 pixels are left
  // to the caller.
  for (; i + kPixels <= count; i += kPixels, source += 4 * kPixels, dest += 4 * kPixels) {
    const V s = LoadVector<V>(source);
    switch (NeedOf<V, kFullAlpha, kGray, kKeyed>(s, constants)) {
      // The destination is neither loaded nor stored, so fully transparent runs cost one load of
      // the source.
      case TComposeNeed::Nothing: break;
      case TComposeNeed::Copy: StoreVector(dest, s); break;
      case TComposeNeed::Compose:
        StoreVector(dest, ComposePixels<V, kPremultiplied, kFullAlpha, kGray, kKeyed, kMultiplyFirst>(
                              s, LoadVector<V>(dest), constants));
        break;
    }
  }
  // A multiple of kPixels; 0 when count is below one register or not positive.
  return i;
}

struct TSse2Kernel {
  template <bool... kFlags>
  RD_TARGET_SSE2 static void Row(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup) {
    const int32_t done = ComposeVectors<__m128i, kFlags...>(dest, source, count, setup);
    // Fewer than four pixels are left here.
    ComposeRowPortable(dest + 4 * done, source + 4 * done, count - done, setup);
  }
};

#if RD_GENERIC_AVX2
struct TAvx2Kernel {
  template <bool... kFlags>
  RD_TARGET_AVX2 static void Row(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup) {
    // With count 15: 8 pixels here, 4 in the 128-bit pass, 3 in the portable tail.
    int32_t done = ComposeVectors<__m256i, kFlags...>(dest, source, count, setup);
    // Four of the remaining seven at most, with the narrower registers.
    done += ComposeVectors<__m128i, kFlags...>(dest + 4 * done, source + 4 * done, count - done, setup);
    ComposeRowPortable(dest + 4 * done, source + 4 * done, count - done, setup);
  }
};
#endif

}  // namespace

TComposeRowFn ComposeRowSse2For(const TComposeRowSetup& setup) {
  return PickComposeInstance<TSse2Kernel>(setup);
}

#if RD_GENERIC_AVX2
TComposeRowFn ComposeRowAvx2For(const TComposeRowSetup& setup) {
  return PickComposeInstance<TAvx2Kernel>(setup);
}
#endif

#endif
