// GrayBitmap and GradientFillAlpha on 32-bit DIB sections under Wine.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/image/pixels/pixel_tables.h"
#include "engine/style/controls/drawing_helpers_win.h"

namespace {

// A framework bitmap whose pixels the test reads as 0xAARRGGBB.
uint32_t PixelOf(TBitmap& bitmap, int32_t x, int32_t y) {
  // GdiFlush runs first so pending GDI drawing has reached the bitmap bits before they are read; a
  // 24-bit row holds blue, green and red bytes, packed here as 0x00RRGGBB with alpha 0.
  GdiFlush();
  if (bitmap.PixelFormat() == pf32bit) return static_cast<const uint32_t*>(bitmap.ScanLine(y))[x];
  const auto* p = static_cast<const uint8_t*>(bitmap.ScanLine(y)) + 3 * x;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Writes whole 32-bit words, so it is meant only for pf32bit bitmaps; GdiFlush keeps earlier GDI
// drawing from landing after the fill.
void Fill(TBitmap& bitmap, uint32_t argb) {
  GdiFlush();
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x) static_cast<uint32_t*>(bitmap.ScanLine(y))[x] = argb;
}

TEST(GrayBitmap, GreysEveryPixelKeepingAlphaAndLeavesOtherFormatsUnlessForced) {
  TBitmap bgra(3, 2, pf32bit);
  Fill(bgra, 0x80C86432);  // alpha 0x80, red 200, green 100, blue 50
  GrayBitmap(&bgra, false);
  // The weights sum to 256, so the shift gives a weighted average: (15400 + 15100 + 1400) >> 8 =
  // 31900 >> 8 = 124 in each channel.
  const uint32_t grey = (200 * 77 + 100 * 151 + 50 * 28) >> 8;
  EXPECT_EQ(PixelOf(bgra, 2, 1), 0x80000000u | grey << 16 | grey << 8 | grey);

  TBitmap bgr(2, 2, pf24bit);
  bgr.Canvas().SetPixels(1, 1, TColor(0x3264C8));  // red 200, green 100, blue 50
  GrayBitmap(&bgr, false);
  EXPECT_EQ(PixelOf(bgr, 1, 1), grey << 16 | grey << 8 | grey);

  TBitmap narrow(2, 2, pf8bit);
  // An 8-bit bitmap is left alone unless forced, when it becomes 24-bit; a null bitmap is passed
  // with force and must not fail.
  GrayBitmap(&narrow, false);
  EXPECT_EQ(narrow.PixelFormat(), pf8bit) << "left alone without force";
  GrayBitmap(&narrow, true);
  EXPECT_EQ(narrow.PixelFormat(), pf24bit) << "made 24-bit with force";
  GrayBitmap(nullptr, true);
}

TEST(GradientFillAlpha, AlphaRunsLinearlyAlongTheGradient) {
  // The rows trace a linear run: 64 to 192 over five pixels steps by 32, and 192 towards clNone
  // over five pixels steps down by 48 to 0, so clNone ends at alpha 0.
  struct TCase {
    const char* Name;
    TColor Start, End;
    bool Horizontal;
    int32_t Width, Height;
    uint8_t Alpha[5];  // expected alpha over a transparent surface, along the gradient
  } cases[] = {
      {"horizontal 0x40 -> 0xC0", TColor(0x400000FF), TColor(0xC0FF0000), true, 5, 2, {64, 96, 128, 160, 192}},
      {"vertical 0xC0 -> clNone", TColor(0xC000FF00), clNone, false, 2, 5, {192, 144, 96, 48, 0}},
      {"one pixel long takes the start alpha", TColor(0x400000FF), TColor(0xC0FF0000), true, 1, 3, {64}},
      {"equal colours, alpha 0x80", TColor(0x8000FF00), TColor(0x8000FF00), true, 4, 1, {128, 128, 128, 128}},
      {"clDefault takes the other colour", clDefault, TColor(0x8000FF00), true, 4, 1, {128, 128, 128, 128}},
  };
  for (const TCase& c : cases) {
    TBitmap surface(8, 8, pf32bit);
    Fill(surface, 0);
    // The gradient sits one pixel in from the corner, so pixel (0,0) shows whether anything was
    // drawn outside it.
    GradientFillAlpha(surface.Canvas(), {1, 1, 1 + c.Width, 1 + c.Height}, c.Start, c.Horizontal, c.End);
    const int32_t length = c.Horizontal ? c.Width : c.Height;
    for (int32_t i = 0; i < length; ++i) {
      const uint32_t pixel = c.Horizontal ? PixelOf(surface, 1 + i, 1) : PixelOf(surface, 1, 1 + i);
      EXPECT_EQ(pixel >> 24, c.Alpha[i]) << c.Name << " at " << i;
    }
    EXPECT_EQ(PixelOf(surface, 0, 0), 0u) << c.Name << ": outside untouched";
  }
  // The equal-colour case composes the colour at its alpha: green Mul[255][128] over black.
  TBitmap surface(4, 4, pf32bit);
  Fill(surface, 0);
  GradientFillAlpha(surface.Canvas(), {0, 0, 4, 4}, TColor(0x8000FF00), true, TColor(0x8000FF00));
  // Green 255 at alpha 128 comes out as 0x80 in the green channel with alpha 0x80, so the stored
  // colour is scaled by its alpha.
  EXPECT_EQ(PixelOf(surface, 3, 3), 0x80008000u);
}

TEST(GradientFillAlpha, OpaqueGradientsGoToTheDevice) {
  TBitmap surface(10, 3, pf32bit);
  Fill(surface, 0);
  // These colours have a zero alpha byte; TColor 0x0000FF is red, which reads back in the pixel's
  // high red byte.
  GradientFillAlpha(surface.Canvas(), {0, 0, 10, 3}, TColor(0x0000FF), true, TColor(0xFF0000));
  EXPECT_GT((PixelOf(surface, 0, 1) >> 16) & 0xFF, 200u) << "red at the start";
  EXPECT_GT(PixelOf(surface, 9, 1) & 0xFF, 200u) << "blue at the end";
  GradientFillAlpha(surface.Canvas(), {0, 0, 10, 3}, TColor(0x00FF00), true, TColor(0x00FF00));
  EXPECT_EQ(PixelOf(surface, 5, 1) & 0xFFFFFF, 0x00FF00u) << "one colour fills";
  // Checked against the green left by the previous call.
  GradientFillAlpha(surface.Canvas(), {0, 0, 10, 3}, clNone, true, clNone);
  EXPECT_EQ(PixelOf(surface, 5, 1) & 0xFFFFFF, 0x00FF00u) << "clNone on both ends draws nothing";
}

}  // namespace
