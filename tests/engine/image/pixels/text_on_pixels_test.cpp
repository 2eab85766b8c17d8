// The pixel work of text drawn on pixels whose alpha a device would destroy.

#include "engine/image/pixels/text_on_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/image/pixels/compose.h"
#include "engine/image/pixels/text_coverage.h"
#include "pixel_test_support.h"

namespace {

// Pixels of `width` x `height` in rows `stride` pixels apart, with one more
// row below the area (where a shadow lands) and premultiplied contents.
struct TArea {
  TArea(TByteSource& random, int32_t width, int32_t height, int32_t stride)
      : Width(width), Height(height), Stride(stride), Pixels(size_t(stride) * size_t(height + 1)) {
    for (uint32_t& pixel : Pixels) {
      const uint32_t alpha = uint32_t(random.Below(256));
      pixel = alpha << 24 | uint32_t(random.Below(int32_t(alpha) + 1)) << 16 |
              uint32_t(random.Below(int32_t(alpha) + 1)) << 8 | uint32_t(random.Below(int32_t(alpha) + 1));
    }
  }
  TPixelView View() { return {reinterpret_cast<uint8_t*>(Pixels.data()), Width, Height, 4 * ptrdiff_t(Stride)}; }
  // What a device leaves drawing a text in black on the whitened area.
  void DrawGlyphs(TByteSource& random) {
    for (int32_t y = 0; y < Height; ++y)
      for (int32_t x = 0; x < Width; ++x) {
        // Runs left untouched, black, greys, touched but left white, colours.
        const int32_t kind = random.Below(x % 16 < 8 ? 7 : 40);
        uint32_t& pixel = Pixels[size_t(y) * size_t(Stride) + size_t(x)];
        if (kind == 0) pixel = 0;
        if (kind == 1) pixel = uint32_t(random.Below(256)) * 0x010101u;
        if (kind == 2) pixel = 0x00FFFFFF;
        if (kind == 3) pixel = uint32_t(random.Below(1 << 24));
      }
  }
  int32_t Width, Height, Stride;
  std::vector<uint32_t> Pixels;
};

// The text the device drew in black over the area, composed as two scalar
// passes would: converted on its own, then composed over the pixels.
void ComposeTextTwoPasses(TArea& area, const std::vector<uint32_t>& drawn, uint32_t color, uint8_t alpha,
                          bool antialiased) {
  TSimdLevelLimit scalar(TSimdLevel::Scalar);
  std::vector<uint32_t> text = drawn;
  BlackTextToPremultiplied({reinterpret_cast<uint8_t*>(text.data()), area.Width, area.Height, 4 * ptrdiff_t(area.Stride)},
                           color, alpha, antialiased);
  for (int32_t y = 0; y < area.Height; ++y)
    ComposeRow(reinterpret_cast<uint8_t*>(&area.Pixels[size_t(y) * size_t(area.Stride)]),
               reinterpret_cast<const uint8_t*>(&text[size_t(y) * size_t(area.Stride)]), area.Width,
               {.Alpha = 255, .Premultiplied = true});
}

// At every SIMD level: whitening touches the area only, putting back gives
// it back, and the one pass equals the scalar two passes.
TEST(TextOnPixels, TakingPutsTheAreaBackAndComposingInOnePassIsTheSame) {
  TByteSource random(91);
  std::vector<TSimdLevel> levels = FastLevels();
  levels.push_back(TSimdLevel::Scalar);
  for (int round = 0; round < 120; ++round) {
    const TSimdLevel level = levels[size_t(round) % levels.size()];
    TSimdLevelLimit limit(level);
    const int32_t width = 1 + random.Below(45), height = 1 + random.Below(12);
    const int32_t stride = width + random.Below(4);
    TArea area(random, width, height, stride);
    const std::vector<uint32_t> original = area.Pixels;
    TTextPixelWork work(width, height);
    ASSERT_TRUE(work.Valid());
    work.SaveAndWhiten(area.View());
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < stride; ++x) {
        const size_t i = size_t(y) * size_t(stride) + size_t(x);
        ASSERT_EQ(area.Pixels[i], x < width ? 0xFFFFFFFFu : original[i]) << "whitened within the area only";
      }
    area.DrawGlyphs(random);
    const std::vector<uint32_t> drawn = area.Pixels;
    work.PutBack(area.View());
    ASSERT_EQ(area.Pixels, original) << "round " << round;
    const uint32_t color = uint32_t(random.Below(1 << 24));
    const uint8_t alpha = uint8_t(random.Below(256));
    const bool antialiased = random.Below(2);
    ComposeTextTwoPasses(area, drawn, color, alpha, antialiased);
    const std::vector<uint32_t> composed = area.Pixels;

    area.Pixels = drawn;
    work.TakeDrawnAndCompose(area.View(), color, alpha, antialiased);
    ASSERT_EQ(area.Pixels, composed) << SimdLevelName(level) << " round " << round;
  }
}

// The shadow composed onto the saved pixels while the area holds the drawn
// text, then the text over them, equals the area put back, the shadow
// composed onto it and the text over that; the row below the area too.
TEST(TextOnPixels, ShadowOntoTheSavedPixelsEqualsOntoTheArea) {
  TByteSource random(94);
  for (int round = 0; round < 40; ++round) {
    const int32_t width = 1 + random.Below(40), height = 1 + random.Below(12);
    const int32_t stride = width + random.Below(3);
    const int32_t rows = height + random.Below(2);
    TArea area(random, width, height, stride);
    const std::vector<uint32_t> original = area.Pixels;
    TTextPixelWork work(width, height);
    work.SaveAndWhiten(area.View());
    area.DrawGlyphs(random);
    const std::vector<uint32_t> drawn = area.Pixels;
    const uint32_t color = uint32_t(random.Below(1 << 24));
    const uint8_t alpha = uint8_t(1 + random.Below(255));
    const bool antialiased = random.Below(2);

    work.PutBack(area.View());
    work.ComposeShadow(area.View(), rows, work.TakeShape({reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(drawn.data())),
                                                           width, height, 4 * ptrdiff_t(stride)}),
                       alpha, false);
    ComposeTextTwoPasses(area, drawn, color, alpha, antialiased);
    const std::vector<uint32_t> expected = area.Pixels;
    ASSERT_NE(expected, original) << "round " << round;

    area.Pixels = drawn;
    work.ComposeShadow(area.View(), rows, work.TakeShape(area.View()), alpha, true);
    work.TakeDrawnAndCompose(area.View(), color, alpha, antialiased);
    ASSERT_EQ(area.Pixels, expected) << "round " << round;
  }
}

TEST(TextOnPixels, ShadowLandsOneRowLowerWithinTheRowsGiven) {
  TByteSource random(92);
  const int32_t width = 12, height = 6;
  for (const int32_t rows : {height, height + 1}) {
    TArea area(random, width, height, width);
    const std::vector<uint32_t> original = area.Pixels;
    TTextPixelWork work(width, height);
    work.SaveAndWhiten(area.View());
    // One touched pixel on the area's last row.
    area.Pixels[size_t(height - 1) * width + 5] = 0;
    const TPixelBounds shape = work.TakeShape(area.View());
    EXPECT_EQ(shape, (TPixelBounds{5, height - 1, 6, height}));
    work.PutBack(area.View());
    work.ComposeShadow(area.View(), rows, shape, 255, false);
    // The row below the area takes the shadow of its last row only when given.
    const size_t below = size_t(height) * width + 5;
    if (rows == height) {
      for (int32_t x = 0; x < width; ++x)
        EXPECT_EQ(area.Pixels[size_t(height) * width + x], original[size_t(height) * width + x]) << x;
    } else {
      EXPECT_NE(area.Pixels[below], original[below]);
    }
    EXPECT_NE(area.Pixels, original) << "the shadow's rows above the last";
    EXPECT_EQ(area.Pixels[0], original[0]) << "three rows above the shape stay";
  }
}

TEST(TextOnPixels, OwnColoursTakenWhileTheAreaGetsItsPixelsBack) {
  TByteSource random(95);
  TArea area(random, 9, 3, 10);
  const std::vector<uint32_t> original = area.Pixels;
  TTextPixelWork work(9, 3);
  work.SaveAndWhiten(area.View());
  area.Pixels[1 * 10 + 2] = 0x00102030;  // a touched pixel in its own colour
  work.ComposeText(area.View(), work.TakeOwnColours(area.View()));
  std::vector<uint32_t> expected = original;
  expected[1 * 10 + 2] = 0xFF102030;
  EXPECT_EQ(area.Pixels, expected);
}

TEST(TextOnPixels, NestedWorkHasMemoryOfItsOwn) {
  TByteSource random(93);
  TArea outer_area(random, 9, 4, 9), inner_area(random, 9, 4, 9);
  const std::vector<uint32_t> outer_original = outer_area.Pixels, inner_original = inner_area.Pixels;
  TTextPixelWork outer(9, 4);
  outer.SaveAndWhiten(outer_area.View());
  {
    TTextPixelWork inner(9, 4);
    inner.SaveAndWhiten(inner_area.View());
    inner.PutBack(inner_area.View());
    EXPECT_EQ(inner_area.Pixels, inner_original);
  }
  outer.PutBack(outer_area.View());
  EXPECT_EQ(outer_area.Pixels, outer_original);
}

}  // namespace
