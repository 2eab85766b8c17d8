#include "engine/image/pixels/compose.h"

#include "engine/image/pixels/compose_variants.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/image/pixels/pixel_view.h"
#include "rtl/simd_target.h"
#include "rtl/cpu_features.h"

namespace {

// The portable composition onto destination pixels of kDestBytes bytes: 4
// (colours and alpha), or 3 (colours only, the alpha taken as 255, which
// the colours do not depend on).
template <int kDestBytes>
void ComposePixelsPortable(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup) {
  if (count <= 0) return;  // the vector variants' tails are mostly empty
  const uint8_t* alpha_row = Mul[setup.Alpha];
  for (int32_t i = 0; i < count; ++i, dest += kDestBytes, source += 4) {
    const uint8_t a = alpha_row[source[3]];
    if (a == 0) continue;
    if (uint32_t(source[0] | source[1] << 8 | source[2] << 16) == setup.KeyBits) continue;
    const uint8_t k = setup.Premultiplied ? setup.Alpha : a;
    const uint8_t* keep = Mul[255 - a];
    const uint8_t* by_k = Mul[k];
    const auto put = [&](int c, int term) {
      const int v = term + keep[dest[c]];
      dest[c] = uint8_t(v < 255 ? v : 255);
    };
    if (setup.Gray) {
      const int grey = GrayValue(source[2], source[1], source[0]);
      const int term = by_k[setup.MultiplyFirst ? Mul[source[3]][grey] : grey];
      for (int c = 0; c < 3; ++c) put(c, term);
    } else if (setup.MultiplyFirst) {
      const uint8_t* by_alpha = Mul[source[3]];
      for (int c = 0; c < 3; ++c) put(c, by_k[by_alpha[source[c]]]);
    } else {
      for (int c = 0; c < 3; ++c) put(c, by_k[source[c]]);
    }
    if constexpr (kDestBytes == 4) dest[3] = Union[dest[3]][a];
  }
}

// Draw opacity 0 leaves every row as it is.
void ComposeNothing(uint8_t*, const uint8_t*, int32_t, const TComposeRowSetup&) {}

}  // namespace

void ComposeRowPortable(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup) {
  ComposePixelsPortable<4>(dest, source, count, setup);
}

void ComposeRowBgr24Portable(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeRowSetup& setup) {
  ComposePixelsPortable<3>(dest, source, count, setup);
}

TComposeRowSetup TRowComposer::SetupOf(const TComposeParams& params) {
  // At full opacity multiplying first is composing straight: Mul[Mul[c][a]][255]
  // = Mul[c][a], with a the source alpha either way.
  const bool multiply_first = params.PremultiplyFirst && params.Alpha < 255;
  return {params.UseKey ? ColorToPixelBits(params.Key) : 0xFFFFFFFFu, params.Alpha,
          params.PremultiplyFirst ? multiply_first : params.Premultiplied, params.Gray, multiply_first};
}

TComposeRowFn TRowComposer::KernelFor(TComposeRowSetup setup, TPixelLayout dest_layout) {
  if (setup.Alpha == 0) return ComposeNothing;
  const bool bgr24 = dest_layout == TPixelLayout::Bgr24;
#if RD_SIMD_X86
  const TSimdLevel level = ActiveSimdLevel();
#if RD_GENERIC_AVX2
  if (level >= TSimdLevel::Avx2) return bgr24 ? ComposeRowBgr24Avx2For(setup) : ComposeRowAvx2For(setup);
#endif
  // The 24-bit rows' widening and narrowing shuffles need SSSE3.
  if (bgr24 && level >= TSimdLevel::Ssse3) return ComposeRowBgr24Ssse3For(setup);
  if (!bgr24 && level >= TSimdLevel::Sse2) return ComposeRowSse2For(setup);
#endif
  return bgr24 ? ComposeRowBgr24Portable : ComposeRowPortable;
}

void ComposeRow(uint8_t* dest, const uint8_t* source, int32_t count, const TComposeParams& params) {
  TRowComposer(params, TPixelLayout::Bgra32)(dest, source, count);
}
