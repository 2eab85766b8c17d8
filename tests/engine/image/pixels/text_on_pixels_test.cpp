// The pixel work of text drawn on pixels whose alpha a device would destroy.

#include "engine/image/pixels/text_on_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// At every SIMD level: the one pass is compared with the scalar two passes.
TEST(TextOnPixels, TakingPutsTheAreaBackAndComposingInOnePassIsTheSame) {
  TByteSource random(91);
  std::vector<TSimdLevel> levels = FastLevels();
  levels.push_back(TSimdLevel::Scalar);
  for (int round = 0; round < 120; ++round) {
    const TSimdLevel level = levels[size_t(round) % levels.size()];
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
    const uint32_t color = uint32_t(random.Below(1 << 24));
    const uint8_t alpha = uint8_t(random.Below(256));
    const bool antialiased = random.Below(2);
    std::vector<uint32_t> composed;
    {
      TSimdLevelLimit scalar(TSimdLevel::Scalar);
      const TTextAndShapeBounds bounds = work.TakeDrawn(area.View(), color, alpha, antialiased, false);
      ASSERT_EQ(area.Pixels, original) << "round " << round;
      work.ComposeText(area.View(), bounds.Text);
      composed = area.Pixels;
    }
    TSimdLevelLimit limit(level);
    area.Pixels = drawn;
    work.TakeDrawnAndCompose(area.View(), color, alpha, antialiased);
    ASSERT_EQ(area.Pixels, composed) << SimdLevelName(level) << " round " << round;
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
    const TTextAndShapeBounds bounds = work.TakeDrawn(area.View(), 0, 255, false, false);
    EXPECT_EQ(bounds.Shape, (TPixelBounds{5, height - 1, 6, height}));
    work.ComposeShadow(area.View(), rows, bounds.Shape, 255);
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

TEST(TextOnPixels, NestedWorkHasMemoryOfItsOwn) {
  TByteSource random(93);
  TArea outer_area(random, 9, 4, 9), inner_area(random, 9, 4, 9);
  const std::vector<uint32_t> outer_original = outer_area.Pixels, inner_original = inner_area.Pixels;
  TTextPixelWork outer(9, 4);
  outer.SaveAndWhiten(outer_area.View());
  {
    TTextPixelWork inner(9, 4);
    inner.SaveAndWhiten(inner_area.View());
    inner.TakeDrawn(inner_area.View(), 0, 255, false, false);
    EXPECT_EQ(inner_area.Pixels, inner_original);
  }
  outer.TakeDrawn(outer_area.View(), 0, 255, false, false);
  EXPECT_EQ(outer_area.Pixels, outer_original);
}

}  // namespace
