#include "engine/image/pixels/drawing_post_passes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/image/pixels/compose.h"
#include "engine/image/pixels/pixel_tables.h"

namespace {

TPixelView ViewOf(std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
  return {pixels.data(), width, height, 4 * ptrdiff_t(width), TPixelLayout::Bgra32};
}

std::vector<uint8_t> Pixels(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> bytes(4 * values.size());
  size_t i = 0;
  for (uint32_t v : values) std::memcpy(&bytes[4 * i++], &v, 4);
  return bytes;
}

// The blend of one premultiplied colour over every destination byte and
// alpha is the composition kernel's, for a 1 x 1 premultiplied picture
// drawn at full opacity.
TEST(BlendPixelOver, MatchesTheCompositionOfAPremultipliedPixelForEveryAlpha) {
  std::vector<uint8_t> dest(4 * 256), expected(4 * 256);
  for (int alpha = 0; alpha < 256; ++alpha) {
    for (uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x0080FFu, 0x123456u, 0xFE01C3u}) {
      const TPremultipliedPixel pixel = PremultipliedPixelOf(rgb, uint8_t(alpha));
      ASSERT_EQ(pixel.Red, Mul[alpha][rgb & 0xFF]);
      ASSERT_EQ(pixel.Blue, Mul[alpha][rgb >> 16]);
      for (int i = 0; i < 256; ++i) {
        // Every byte value as colour, with alphas running the other way.
        dest[4 * i] = uint8_t(i);
        dest[4 * i + 1] = uint8_t(255 - i);
        dest[4 * i + 2] = uint8_t(i * 7);
        dest[4 * i + 3] = uint8_t(255 - i);
      }
      expected = dest;
      std::vector<uint8_t> source(4 * 256);
      for (int i = 0; i < 256; ++i) std::memcpy(&source[4 * i], &pixel, 4);
      TComposeParams params;
      params.Premultiplied = true;
      ComposeRow(expected.data(), source.data(), 256, params);
      BlendPixelOver(ViewOf(dest, 256, 1), 0, 0, 256, 1, pixel);
      ASSERT_EQ(dest, expected) << "alpha " << alpha << " rgb " << std::hex << rgb;
    }
  }
}

TEST(BlendPixelOver, StaysInsideTheClippedRectangle) {
  std::vector<uint8_t> pixels(4 * 3 * 2, 0x40);
  const std::vector<uint8_t> start = pixels;
  BlendPixelOver(ViewOf(pixels, 3, 2), -4, 1, 6, 9, PremultipliedPixelOf(0xFFFFFF, 255));
  for (int i = 0; i < 6; ++i) {
    const bool inside = i >= 3 && i < 5;  // row 1, columns 0 and 1
    const uint32_t expected = inside ? 0xFFFFFFFFu : 0x40404040u;
    uint32_t v;
    std::memcpy(&v, &pixels[4 * i], 4);
    EXPECT_EQ(v, expected) << i;
  }
}

TEST(MaskDrawnPixels, UntouchedBecomeTransparentDrawnBecomeOpaque) {
  // Over a white surface with all bits set, the device drew white (alpha 0),
  // black and a colour; one pixel it left.
  std::vector<uint8_t> pixels = Pixels({0xFFFFFFFF, 0x00FFFFFF, 0x00000000, 0x00123456});
  MaskDrawnPixels(ViewOf(pixels, 4, 1), 0xFFFFFFFF);
  EXPECT_EQ(pixels, Pixels({0, 0xFFFFFFFF, 0xFF000000, 0xFF123456}));
  // Over opaque black.
  pixels = Pixels({0xFF000000, 0x00000000, 0x00FFFFFF});
  MaskDrawnPixels(ViewOf(pixels, 3, 1), 0xFF000000);
  EXPECT_EQ(pixels, Pixels({0, 0xFF000000, 0xFFFFFFFF}));
  // Comparing colours only: what was drawn white counts as untouched too.
  pixels = Pixels({0xFFFFFFFF, 0x00FFFFFF, 0x00FFFFFE, 0x00000000});
  MaskDrawnPixels(ViewOf(pixels, 4, 1), 0xFFFFFFFF, 0x00FFFFFF);
  EXPECT_EQ(pixels, Pixels({0, 0, 0xFFFFFFFE, 0xFF000000}));
}

// Every colour byte at every alpha, blended by the composition over opaque
// black and opaque white, comes back as the premultiplied colour and alpha.
TEST(RecoverAlphaFromBlackAndWhite, ExactOverEveryColourAndAlpha) {
  std::vector<uint8_t> on_black(4 * 256), on_white(4 * 256), source(4 * 256);
  for (int alpha = 0; alpha < 256; ++alpha) {
    for (int c = 0; c < 256; ++c) {
      const uint8_t straight[4] = {uint8_t(c), uint8_t(255 - c), uint8_t(c ^ 0x5A), uint8_t(alpha)};
      std::memcpy(&source[4 * c], straight, 4);
      const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
      std::memcpy(&on_black[4 * c], &black, 4);
      std::memcpy(&on_white[4 * c], &white, 4);
    }
    ComposeRow(on_black.data(), source.data(), 256, {});
    ComposeRow(on_white.data(), source.data(), 256, {});
    RecoverAlphaFromBlackAndWhite(ViewOf(on_black, 256, 1), ViewOf(on_white, 256, 1));
    for (int c = 0; c < 256; ++c) {
      const uint8_t* p = &on_black[4 * c];
      ASSERT_EQ(p[3], alpha) << c;
      ASSERT_EQ(p[0], Mul[alpha][c]) << alpha << " " << c;
      ASSERT_EQ(p[1], Mul[alpha][255 - c]) << alpha << " " << c;
      ASSERT_EQ(p[2], Mul[alpha][c ^ 0x5A]) << alpha << " " << c;
    }
  }
}

TEST(RecoverAlphaFromBlackAndWhite, KeepsColoursWithinTheirAlpha) {
  // A device that rounded the two blends differently must not give a
  // premultiplied colour above its alpha.
  std::vector<uint8_t> black = Pixels({0x00C0A0A0}), white = Pixels({0x00FFFFFF});
  RecoverAlphaFromBlackAndWhite(ViewOf(black, 1, 1), ViewOf(white, 1, 1));
  EXPECT_EQ(black, Pixels({0xA0A0A0A0}));
}

TEST(OpaqueWhereChanged, ChangedInAnyBitBecomesOpaque) {
  const std::vector<uint8_t> original = Pixels({0x80102030, 0x00000000, 0xFF445566, 0x00FFFFFF});
  std::vector<uint8_t> drawn = Pixels({0x80102030, 0x00000001, 0x00445566, 0x00FFFFFF});
  std::vector<uint8_t> before = original;
  OpaqueWhereChanged(ViewOf(drawn, 4, 1), ViewOf(before, 4, 1));
  EXPECT_EQ(drawn, Pixels({0x80102030, 0xFF000001, 0xFF445566, 0x00FFFFFF}));
  EXPECT_EQ(before, original);
}

TEST(ClearWhereCovered, TakesOutWhatTheCoverDraws) {
  std::vector<uint8_t> surface = Pixels({0xFF112233, 0xFF445566, 0x80404040});
  std::vector<uint8_t> cover = Pixels({0x00FFFFFF, 0x01000000, 0xFF000000});
  ClearWhereCovered(ViewOf(surface, 3, 1), ViewOf(cover, 3, 1));
  EXPECT_EQ(surface, Pixels({0xFF112233, 0, 0}));
}

}  // namespace
