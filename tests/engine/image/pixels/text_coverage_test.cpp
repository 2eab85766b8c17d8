// Text drawn by a device onto white, turned into premultiplied pixels.

#include "engine/image/pixels/text_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/image/pixels/compose.h"
#include "engine/image/pixels/pixel_tables.h"
#include "pixel_test_support.h"
#include "rtl/cpu_features.h"

namespace {

// Pixels as 0xAARRGGBB words, one row.
TPixelView RowView(std::vector<uint32_t>& pixels) {
  return {reinterpret_cast<uint8_t*>(pixels.data()), int32_t(pixels.size()), 1, ptrdiff_t(pixels.size() * 4),
          TPixelLayout::Bgra32};
}

TEST(BlackTextToPremultiplied, CoverageBecomesAlphaOfTheTextColour) {
  struct TCase {
    const char* Name;
    uint32_t Drawn;      // what the device left: 0xAARRGGBB
    bool Antialiased;
    uint8_t TextAlpha;
    uint32_t Expected;   // for text colour red 200, green 100, blue 50
  };
  const uint32_t color = 200 | 100 << 8 | 50 << 16;
  const auto premultiplied = [](uint8_t alpha) {
    return uint32_t(alpha) << 24 | uint32_t(MulTrunc[alpha][200]) << 16 | uint32_t(MulTrunc[alpha][100]) << 8 |
           MulTrunc[alpha][50];
  };
  const uint8_t grey_aa = MulTrunc[0x40][0x40];
  const uint8_t grey_plain = GrayValue(0x40, 0x80, 0x20);
  const TCase cases[] = {
      {"untouched white becomes transparent", 0xFFFFFFFF, false, 255, 0},
      {"untouched, antialiased", 0xFFFFFFFF, true, 0x80, 0},
      {"full glyph pixel", 0x00000000, false, 255, premultiplied(255)},
      {"full glyph pixel at text alpha 0x80", 0x00000000, true, 0x80, premultiplied(0x80)},
      {"touched but left white: no coverage", 0x00FFFFFF, false, 255, 0},
      {"antialiased edge uses MulTrunc[R][R]", 0x00408020, true, 255, premultiplied(uint8_t(255 - grey_aa))},
      {"plain edge uses the weighted grey", 0x00408020, false, 255, premultiplied(uint8_t(255 - grey_plain))},
      {"edge at text alpha 0x80", 0x00408020, true, 0x80, premultiplied(MulTrunc[0x80][255 - grey_aa])},
  };
  for (const TCase& c : cases) {
    std::vector<uint32_t> pixels{c.Drawn};
    BlackTextToPremultiplied(RowView(pixels), color, c.TextAlpha, c.Antialiased);
    EXPECT_EQ(pixels[0], c.Expected) << c.Name;
  }
}

TEST(BlackTextToPremultiplied, WorksRowByRowWithinTheViewOnly) {
  // Two rows of two pixels inside rows of three: the third column stays.
  std::vector<uint32_t> pixels{0, 0xFFFFFFFF, 0x12345678, 0xFFFFFFFF, 0, 0x12345678};
  TPixelView view{reinterpret_cast<uint8_t*>(pixels.data()), 2, 2, 12, TPixelLayout::Bgra32};
  BlackTextToPremultiplied(view, 0xFFFFFF, 255, false);
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFFFFFFFF, 0, 0x12345678, 0, 0xFFFFFFFF, 0x12345678}));
}

// Runs of untouched pixels of every length and place, beside touched ones, in
// rows whose padding is untouched white too: each pixel ends as it would on
// its own, the padding stays, and so do the bounds.
TEST(TextCoverage, WideRowsGiveEachPixelWhatItGivesAlone) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    const int32_t width = 1 + int32_t(rng() % 37), height = 1 + int32_t(rng() % 4), stride = width + 3;
    std::vector<uint32_t> drawn(size_t(stride) * height, 0xFFFFFFFF);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (rng() % 5 == 0) drawn[size_t(y) * stride + x] = rng() & 0x00FFFFFF;
    const bool antialiased = rng() % 2, opaque = rng() % 4 == 0;
    const uint32_t color = rng() & 0xFFFFFF;
    const uint8_t alpha = uint8_t(rng());
    const auto convert = [&](const TPixelView& view) {
      return opaque ? DrawnTextToOpaque(view) : BlackTextToPremultiplied(view, color, alpha, antialiased);
    };
    std::vector<uint32_t> expected = drawn;
    TPixelBounds expected_bounds;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        uint32_t& one = expected[size_t(y) * stride + x];
        if (convert({reinterpret_cast<uint8_t*>(&one), 1, 1, 4, TPixelLayout::Bgra32}).Empty()) continue;
        if (expected_bounds.Empty()) expected_bounds = {x, y, x + 1, y + 1};
        expected_bounds = {std::min(expected_bounds.Left, x), std::min(expected_bounds.Top, y),
                           std::max(expected_bounds.Right, x + 1), y + 1};
      }
    std::vector<uint32_t> got = drawn;
    const TPixelBounds bounds =
        convert({reinterpret_cast<uint8_t*>(got.data()), width, height, ptrdiff_t(stride) * 4, TPixelLayout::Bgra32});
    ASSERT_EQ(got, expected) << "round " << round;
    ASSERT_EQ(bounds, expected_bounds) << "round " << round;
  }
}

// The shape at every SIMD level: 255 on every touched pixel (those left
// white too), 0 elsewhere, within the view only, and its bounds are theirs.
TEST(TextCoverage, ShapeOfTouchedPixelsAtEveryLevel) {
  std::mt19937 rng(6);
  std::vector<TSimdLevel> levels = FastLevels();
  levels.push_back(TSimdLevel::Scalar);
  for (TSimdLevel level : levels) {
    TSimdLevelLimit limit(level);
    for (int round = 0; round < 150; ++round) {
      const int32_t width = 1 + int32_t(rng() % 41), height = 1 + int32_t(rng() % 5), stride = width + 1;
      // Glyph-like: runs untouched, black inner pixels, greys, touched white.
      std::vector<uint32_t> drawn(size_t(stride) * height, 0xFFFFFFFF);
      for (int32_t i = 0; i < stride * height; ++i) {
        const uint32_t kind = rng() % 8;
        uint32_t& pixel = drawn[size_t(i)];
        if (i % stride == width) pixel = 0;  // beyond the view: not its shape
        else if (kind == 0) pixel = 0;
        else if (kind == 1) pixel = rng() & 0x00FFFFFF;
        else if (kind == 2) pixel = 0x00FFFFFF;
      }
      const std::vector<uint32_t> original = drawn;
      std::vector<uint8_t> shape(size_t(stride) * height, 0x77);
      const TPixelBounds bounds = TouchedShape(
          {reinterpret_cast<uint8_t*>(drawn.data()), width, height, ptrdiff_t(stride) * 4, TPixelLayout::Bgra32},
          {shape.data(), stride});
      ASSERT_EQ(drawn, original) << SimdLevelName(level) << " round " << round;
      TPixelBounds expected_bounds;
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < stride; ++x) {
          const size_t i = size_t(y) * stride + size_t(x);
          if (x == width) {
            ASSERT_EQ(shape[i], 0x77) << "nothing beyond the view";
            continue;
          }
          const bool touched = original[i] != 0xFFFFFFFF;
          ASSERT_EQ(shape[i], touched ? 255 : 0) << SimdLevelName(level) << " round " << round << " at " << i;
          if (!touched) continue;
          expected_bounds = expected_bounds.Empty() ? TPixelBounds{x, y, x + 1, y + 1}
                                                    : TPixelBounds{std::min(expected_bounds.Left, x), expected_bounds.Top,
                                                                   std::max(expected_bounds.Right, x + 1), y + 1};
        }
      ASSERT_EQ(bounds, expected_bounds) << SimdLevelName(level) << " round " << round;
    }
  }
}

// Every grey level and colour channel at every text alpha: the vector
// variants' products equal the tables' to the bit.
TEST(TextCoverage, EveryGreyAtEveryTextAlphaEqualsTheTables) {
  std::mt19937 rng(7);
  std::vector<uint32_t> drawn(256);
  for (uint32_t v = 0; v < 256; ++v) drawn[v] = v % 3 == 0 ? v * 0x010101u : rng() & 0x00FFFFFF;
  for (const bool antialiased : {false, true}) {
    for (int32_t text_alpha = 0; text_alpha < 256; ++text_alpha) {
      const uint32_t color = rng() & 0xFFFFFF;
      const auto convert = [&](TSimdLevel level) {
        TSimdLevelLimit limit(level);
        std::vector<uint32_t> into = drawn;
        BlackTextToPremultiplied({reinterpret_cast<uint8_t*>(into.data()), 256, 1, 1024, TPixelLayout::Bgra32}, color,
                                 uint8_t(text_alpha), antialiased);
        return into;
      };
      const std::vector<uint32_t> expected = convert(TSimdLevel::Scalar);
      for (TSimdLevel level : FastLevels())
        ASSERT_EQ(convert(level), expected) << SimdLevelName(level) << " alpha " << text_alpha << " " << antialiased;
    }
  }
}

// Rows of two texts alive at once on one thread, in other colours and
// qualities, each convert as they would alone (what the vector variants
// look up is not shared between them), and so do rows made after them.
TEST(TextCoverage, RowsOfTwoTextsAtOnceConvertEachTheirOwn) {
  std::vector<uint32_t> drawn(64);
  for (uint32_t i = 0; i < drawn.size(); ++i) drawn[i] = i % 5 == 0 ? 0xFFFFFFFF : (i * 0x030507u) & 0x00FFFFFF;
  const auto alone = [&](uint32_t color, uint8_t alpha, bool antialiased) {
    TSimdLevelLimit scalar(TSimdLevel::Scalar);
    std::vector<uint32_t> into = drawn;
    BlackTextToPremultiplied(RowView(into), color, alpha, antialiased);
    return into;
  };
  const auto convert = [&](const TBlackTextRows& rows) {
    std::vector<uint32_t> into(drawn.size());
    rows.Convert(reinterpret_cast<const uint8_t*>(drawn.data()), reinterpret_cast<uint8_t*>(into.data()),
                 int32_t(drawn.size()));
    return into;
  };
  std::vector<TSimdLevel> levels = FastLevels();
  levels.push_back(TSimdLevel::Scalar);
  for (TSimdLevel level : levels) {
    TSimdLevelLimit limit(level);
    const TBlackTextRows first(0x2040C0, 255, true);
    {
      const TBlackTextRows second(0xC04020, 0x80, false);
      EXPECT_EQ(convert(second), alone(0xC04020, 0x80, false)) << SimdLevelName(level);
      EXPECT_EQ(convert(first), alone(0x2040C0, 255, true)) << SimdLevelName(level);
    }
    const TBlackTextRows third(0x102030, 0x40, true);
    EXPECT_EQ(convert(third), alone(0x102030, 0x40, true)) << SimdLevelName(level);
    EXPECT_EQ(convert(first), alone(0x2040C0, 255, true)) << SimdLevelName(level);
  }
}

// A shadow's row, black of the blurred alpha composed over premultiplied
// pixels at each opacity and every SIMD level, equals black pixels composed
// with ComposeRow by the scalar code; nothing beyond the row changes.
TEST(TextCoverage, ShadowRowEqualsBlackPixelsComposedAtEveryLevel) {
  std::mt19937 rng(8);
  std::vector<TSimdLevel> levels = FastLevels();
  levels.push_back(TSimdLevel::Scalar);
  for (TSimdLevel level : levels) {
    for (int round = 0; round < 120; ++round) {
      const int32_t count = int32_t(rng() % 41);
      const uint8_t opacity = round % 4 == 0 ? 255 : round % 4 == 1 ? 1 : uint8_t(rng());
      // Runs without alpha, full alpha and blurred values.
      std::vector<uint8_t> alpha(static_cast<size_t>(count));
      for (int32_t x = 0; x < count; ++x) {
        const uint32_t kind = (uint32_t(x) / 5 + rng() % 2) % 3;
        alpha[size_t(x)] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(rng());
      }
      std::vector<uint32_t> pixels(size_t(count) + 1);
      for (uint32_t& pixel : pixels) {
        const uint32_t a = rng() % 2 ? 255 : rng() % 256;
        pixel = a << 24 | (rng() % (a + 1)) << 16 | (rng() % (a + 1)) << 8 | rng() % (a + 1);
      }
      std::vector<uint32_t> expected = pixels;
      {
        TSimdLevelLimit scalar(TSimdLevel::Scalar);
        std::vector<uint32_t> black(static_cast<size_t>(count));
        for (int32_t x = 0; x < count; ++x) black[size_t(x)] = uint32_t(alpha[size_t(x)]) << 24;
        ComposeRow(reinterpret_cast<uint8_t*>(expected.data()), reinterpret_cast<const uint8_t*>(black.data()), count,
                   {.Alpha = opacity, .Premultiplied = true});
      }
      TSimdLevelLimit limit(level);
      ComposeShadowRow(alpha.data(), reinterpret_cast<uint8_t*>(pixels.data()), count, opacity);
      ASSERT_EQ(pixels, expected) << SimdLevelName(level) << " round " << round;
    }
  }
}

TEST(BlackTextToPremultiplied, ReturnsTheBoundsOfWhatIsLeftWithAlpha) {
  // 5 x 4, all untouched but for a glyph pixel at (1, 1), one at (3, 2) and
  // a touched pixel left white at (4, 3), which gets no coverage.
  std::vector<uint32_t> pixels(20, 0xFFFFFFFF);
  pixels[1 * 5 + 1] = 0;
  pixels[2 * 5 + 3] = 0x00404040;
  pixels[3 * 5 + 4] = 0x00FFFFFF;
  const TPixelView view{reinterpret_cast<uint8_t*>(pixels.data()), 5, 4, 20, TPixelLayout::Bgra32};
  std::vector<uint32_t> copy = pixels;
  const TPixelView copy_view{reinterpret_cast<uint8_t*>(copy.data()), 5, 4, 20, TPixelLayout::Bgra32};
  EXPECT_EQ(BlackTextToPremultiplied(view, 0x102030, 255, false), (TPixelBounds{1, 1, 4, 3}));
  EXPECT_EQ(AlphaBounds(view), (TPixelBounds{1, 1, 4, 3}));
  EXPECT_EQ(DrawnTextToOpaque(copy_view), (TPixelBounds{1, 1, 5, 4})) << "every touched pixel counts";
  std::vector<uint32_t> untouched(6, 0xFFFFFFFF);
  EXPECT_TRUE(BlackTextToPremultiplied(RowView(untouched), 0, 255, true).Empty());
  EXPECT_TRUE(AlphaBounds(RowView(untouched)).Empty());
}

TEST(DrawnTextToOpaque, TouchedPixelsBecomeOpaqueAndTheRestTransparent) {
  std::vector<uint32_t> pixels{0xFFFFFFFF, 0x00FFFFFF, 0x00102030, 0x7F102030};
  DrawnTextToOpaque(RowView(pixels));
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0, 0xFFFFFFFF, 0xFF102030, 0xFF102030}));
}

}  // namespace
