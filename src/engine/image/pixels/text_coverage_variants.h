#pragma once
// One row of BlackTextToPremultiplied, portable and vectorised, each equal
// to the other bit for bit; the kernel picks one by the active SIMD level.

#include <cstdint>

#include "engine/image/pixels/pixel_tables.h"

inline constexpr uint32_t kUntouchedPixel = 0xFFFFFFFFu;

// The text's colour and alpha as a row reads them.
struct TCoverageSetup {
  const uint8_t* TextAlphaRow;  // MulTrunc[text alpha]
  uint8_t Red, Green, Blue;
  bool Antialiased;
  uint32_t Full;  // the result of a black (fully covered) pixel
  // For the AVX2 variants: the result of each grey value (of the red
  // channel when antialiased, else of the weighted grey), as
  // CoverageOfPixel gives it for that grey.
  const uint32_t* Table = nullptr;
};

// The first and last pixel of a row that a kernel marks: with alpha in the
// result, or touched by the device (First -1: none).
struct TTextRowSpans {
  int32_t First = -1, Last = -1;
};

// A touched pixel's result from its colour (blue, green, red in memory).
inline uint32_t CoverageOfPixel(const uint8_t* p, const TCoverageSetup& setup) {
  const uint8_t grey = setup.Antialiased ? MulTrunc[p[2]][p[2]] : GrayValue(p[2], p[1], p[0]);
  const uint8_t alpha = setup.TextAlphaRow[255 - grey];
  const uint8_t* alpha_row = MulTrunc[alpha];
  return uint32_t(alpha) << 24 | uint32_t(alpha_row[setup.Red]) << 16 | uint32_t(alpha_row[setup.Green]) << 8 |
         alpha_row[setup.Blue];
}

// Converts `width` pixels of `drawn` into `into` (which may be `drawn`) and
// marks those with alpha.
void CoverageRowPortable(const uint8_t* drawn, uint8_t* into, int32_t width, const TCoverageSetup& setup,
                         TTextRowSpans& marks);
// Converts `width` pixels drawn in black in `row` and composes the result
// (premultiplied, at full opacity, as ComposeRow would) over the row's saved
// pixels `saved`, into `row`: untouched pixels simply get theirs back.
void CoverageOverRowPortable(uint8_t* row, const uint8_t* saved, int32_t width, const TCoverageSetup& setup);
void CoverageOverRowSse2(uint8_t* row, const uint8_t* saved, int32_t width, const TCoverageSetup& setup);
void CoverageOverRowAvx2(uint8_t* row, const uint8_t* saved, int32_t width, const TCoverageSetup& setup);

// Copies `width` pixels of `row` to `saved` and makes them white, all bits
// set, in one pass.
void SaveAndWhitenRowPortable(uint8_t* row, uint8_t* saved, int32_t width);
void SaveAndWhitenRowSse2(uint8_t* row, uint8_t* saved, int32_t width);
void SaveAndWhitenRowAvx2(uint8_t* row, uint8_t* saved, int32_t width);

// Composes black premultiplied pixels (0, 0, 0, alpha) of `count` alpha
// bytes over `pixels` at `opacity`, as ComposeRow composes them.
void ShadowOverRowPortable(const uint8_t* alpha, uint8_t* pixels, int32_t count, uint8_t opacity);
void ShadowOverRowSse2(const uint8_t* alpha, uint8_t* pixels, int32_t count, uint8_t opacity);
void ShadowOverRowAvx2(const uint8_t* alpha, uint8_t* pixels, int32_t count, uint8_t opacity);

void CoverageRowSse2(const uint8_t* drawn, uint8_t* into, int32_t width, const TCoverageSetup& setup,
                     TTextRowSpans& marks);
void CoverageRowAvx2(const uint8_t* drawn, uint8_t* into, int32_t width, const TCoverageSetup& setup,
                     TTextRowSpans& marks);

// The shape of `width` drawn pixels: 255 in `shape` for each the device
// touched, 0 elsewhere; marks the touched ones.
void ShapeRowPortable(const uint8_t* drawn, uint8_t* shape, int32_t width, TTextRowSpans& marks);
void ShapeRowSse2(const uint8_t* drawn, uint8_t* shape, int32_t width, TTextRowSpans& marks);
