/*
 * Checks BlurPixels and BlurPlane, which blur a rectangle of a picture or of a single-byte plane
 * in place, using either a 3 x 3 box kernel or a Gaussian whose radius GaussianWeights derives
 * from the passes argument. Results are checked three ways: against small hand-traced cases,
 * against PlainGaussian, a scalar reference built from the same weights, and, at each faster
 * processor level, against the scalar level forced with TSimdLevelLimit. Each random test seeds
 * its TByteSource with its own constant, and failure messages carry level, round and position. The
 * last test pins the kernel chosen when none is given and the messages for bad views and
 * rectangles.
 */
#include "engine/image/pixels/blur.h"
#include "engine/image/pixels/vector_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <vector>

#include "pixel_test_support.h"
#include "rtl/exceptions.h"

namespace {

// Runs BlurPixels with no separate alpha plane and returns the message of the Exception it throws,
// or an empty string when it returns normally, so a call that succeeds matches none of the
// expected messages.
String BlurError(const TPixelView& pixels, int32_t left, int32_t top, int32_t width, int32_t height, int32_t passes,
                 TBlurKernel kernel) {
  try {
    BlurPixels(pixels, {}, left, top, width, height, passes, kernel);
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"";
}

// The Gaussian of one channel written out plainly: the rectangle enlarged
// by the radius with its edge bytes, a horizontal then a vertical pass in
// single precision, each value's products summed centre first, then the
// pairs from the nearest out, rounded back to bytes.
std::vector<uint8_t> PlainGaussian(const std::vector<uint8_t>& channel, int32_t width, int32_t height,
                                   int32_t passes) {
  // The weights run from the centre outward, so one less than their count is the radius: for
  // passes -2 there are 4 weights and radius 3.
  const std::vector<float> w = GaussianWeights(passes);
  const int32_t radius = int32_t(w.size()) - 1;
  const auto index = [&](int32_t x, int32_t y) {
    // Clamping both coordinates repeats the edge bytes, so a pixel near the border reads the
    // nearest edge pixel in place of any beyond it; GaussianEqualsThePlainSums relies on this to
    // show that the blur reads nothing outside its rectangle.
    return size_t(std::clamp(y, 0, height - 1)) * size_t(width) + size_t(std::clamp(x, 0, width - 1));
  };
  // The horizontal pass keeps full float precision in across, and rounding happens only after the
  // vertical pass; the blur has to match that to the bit.
  std::vector<float> across(channel.size());
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      float acc = float(channel[index(x, y)]) * w[0];
      for (int32_t j = 1; j <= radius; ++j)
        acc = acc + (float(channel[index(x - j, y)]) + float(channel[index(x + j, y)])) * w[size_t(j)];
      across[index(x, y)] = acc;
    }
  std::vector<uint8_t> out(channel.size());
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      float acc = across[index(x, y)] * w[0];
      for (int32_t j = 1; j <= radius; ++j)
        acc = acc + (across[index(x, y - j)] + across[index(x, y + j)]) * w[size_t(j)];
      // Adding 0.5 and truncating rounds halves up, so 127.5 becomes 128; the clamp keeps any sum
      // slightly out of range within a byte.
      out[index(x, y)] = uint8_t(std::clamp(int32_t(acc + 0.5f), 0, 255));
    }
  return out;
}

}  // namespace

TEST(Blur, Box3x3InPlaceFromCurrentNeighbours) {
  // One pixel: all neighbours are the pixel itself, so 255 becomes 2038 >> 3 = 254.
  uint8_t one[4] = {255, 255, 255, 255};
  // A width and height of 0 reach the right and bottom edges, so this blurs the whole one-pixel
  // picture.
  BlurPixels({one, 1, 1, 4, TPixelLayout::Bgra32}, {}, 0, 0, 0, 0, 1, TBlurKernel::Box3x3);
  EXPECT_EQ(std::vector<uint8_t>(one, one + 4), (std::vector<uint8_t>{254, 254, 254, 254}));
  // Two pixels 0, 255: the first becomes 63, the second already sees the 63.
  // The 24-bit picture's alpha plane is blurred the same way; a -1 passes is one round.
  uint8_t two[6] = {0, 0, 0, 255, 255, 255};
  uint8_t alpha[2] = {0, 255};
  BlurPixels({two, 2, 1, 6, TPixelLayout::Bgr24}, {alpha, 2}, 0, 0, 0, 0, -1, TBlurKernel::Box3x3);
  EXPECT_EQ(std::vector<uint8_t>(two, two + 6), (std::vector<uint8_t>{63, 63, 63, 206, 206, 206}));
  EXPECT_EQ(std::vector<uint8_t>(alpha, alpha + 2), (std::vector<uint8_t>{63, 206}));
  // Only the rectangle changes; a negative left shortens it, width 0 reaches the right edge.
  std::vector<uint8_t> row(4 * 4, 0);
  std::memset(&row[8], 255, 8);
  // The expected row leaves the first and last pixels at 0 and 255, while the two between take 63
  // and 206, the values of the two-pixel case above.
  BlurPixels({row.data(), 4, 1, 16, TPixelLayout::Bgra32}, {}, -1, 0, 0, 1, 1, TBlurKernel::Box3x3);
  EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 0, 0, 63, 63, 63, 63, 206, 206, 206, 206, 255, 255, 255, 255}));
}

TEST(Blur, GaussianWeightsAndRadius) {
  struct TCase {
    int32_t passes;
    size_t taps;  // radius + 1
  };
  // sigma 1: radius 3 (the weight at 4 rounds to 0 of 255); sigma 3: 8;
  // a given radius is used as it is, and capped.
  for (const TCase& c : {TCase{-2, 4}, TCase{-6, 9}, TCase{5, 6}, TCase{1, 2}, TCase{INT_MAX, 1001}}) {
    // Each case checks three things: the count of weights, that the centre plus twice the side
    // weights sums to 1 so a flat area keeps its level, and that the centre outweighs its
    // neighbour. Passes 5 gives 6 taps, so a positive passes is the radius itself, and INT_MAX
    // stops at radius 1000.
    const std::vector<float> w = GaussianWeights(c.passes);
    ASSERT_EQ(w.size(), c.taps) << c.passes;
    EXPECT_NEAR(w[0] + 2 * std::accumulate(w.begin() + 1, w.end(), 0.0), 1.0, 1e-5) << c.passes;
    EXPECT_GT(w[0], w[1]);
  }
}

TEST(Blur, GaussianKeepsFlatAreasAndSpreadsEdges) {
  std::vector<uint8_t> flat(4 * 20 * 10, 200);
  BlurPixels({flat.data(), 20, 10, 80, TPixelLayout::Bgra32}, {}, 0, 0, 0, 0, -6, TBlurKernel::Gaussian);
  // Weights summing to 1 and rounding half up leave a flat 200 at exactly 200, and the border is
  // no exception because the repeated edge bytes are also 200.
  EXPECT_EQ(flat, std::vector<uint8_t>(flat.size(), 200));
  // A white dot in black spreads symmetrically and stays brightest at the centre.
  std::vector<uint8_t> dot(4 * 9 * 9, 0);
  std::memset(&dot[4 * (4 * 9 + 4)], 255, 4);
  // Passes 2 is a radius of 2, so the dot at (4, 4) reaches only columns and rows 2 to 6; the
  // corner (0, 0) is 4 away on each axis and must stay 0.
  BlurPixels({dot.data(), 9, 9, 36, TPixelLayout::Bgra32}, {}, 0, 0, 0, 0, 2, TBlurKernel::Gaussian);
  // Reads the blue byte of pixel (x, y); all four channels of the dot started alike.
  const auto at = [&](int x, int y) { return dot[4 * size_t(y * 9 + x)]; };
  EXPECT_GT(at(4, 4), at(3, 4));
  EXPECT_GT(at(3, 4), 0);
  EXPECT_EQ(at(3, 4), at(5, 4));
  EXPECT_EQ(at(4, 3), at(3, 4));
  EXPECT_EQ(at(0, 0), 0);
}

TEST(Blur, GaussianVectorEqualsScalar) {
  TByteSource random(77);
  // With no level faster than scalar, both runs would take the same path and there would be
  // nothing to compare.
  if (FastLevels().empty()) GTEST_SKIP() << "no vector level on this processor";
  for (int round = 0; round < 30; ++round) {
    const int32_t width = 1 + random.Below(40), height = 1 + random.Below(30);
    // Rows get 0 or 4 bytes of padding, so the stride, not the width, must step between rows.
    TGuardedPicture picture(width, height, TPixelLayout::Bgra32, 4 * random.Below(2));
    random.Fill(picture.Buffer->Data(), picture.Buffer->Size());
    const std::vector<uint8_t> start(picture.Buffer->Data(), picture.Buffer->Data() + picture.Buffer->Size());
    // Half the rounds give a radius of 1 to 12; the rest give a negative passes of -1 to -12,
    // whose radius comes from the Gaussian weights.
    const int32_t passes = random.Below(2) ? 1 + random.Below(12) : -1 - random.Below(12);
    // A random left and top with width and height 0 blur from that point to the right and bottom
    // edges.
    const int32_t left = random.Below(width), top = random.Below(height);
    {
      // The scalar limit lasts only for this block, so the run after the buffer is restored uses
      // the processor's own level.
      TSimdLevelLimit scalar(TSimdLevel::Scalar);
      BlurPixels(picture.View, {}, left, top, 0, 0, passes, TBlurKernel::Gaussian);
    }
    const std::vector<uint8_t> expected(picture.Buffer->Data(), picture.Buffer->Data() + picture.Buffer->Size());
    std::memcpy(picture.Buffer->Data(), start.data(), start.size());
    BlurPixels(picture.View, {}, left, top, 0, 0, passes, TBlurKernel::Gaussian);
    ASSERT_EQ(0, std::memcmp(picture.Buffer->Data(), expected.data(), expected.size())) << "round " << round;
  }
}

// A black shape (a text shadow) is blurred in its alpha alone: the same
// alpha, to the bit, as the same shape in grey, and the colour stays black.
TEST(Blur, GaussianOfABlackShapeEqualsTheAlphaOfAGreyOne) {
  TByteSource random(78);
  std::vector<TSimdLevel> levels = FastLevels();
  levels.push_back(TSimdLevel::Scalar);
  for (TSimdLevel level : levels) {
    TSimdLevelLimit limit(level);
    for (int round = 0; round < 30; ++round) {
      const int32_t width = 1 + random.Below(40), height = 1 + random.Below(30);
      const int32_t padding = 4 * random.Below(2);
      TGuardedPicture black(width, height, TPixelLayout::Bgra32, padding), grey(width, height, TPixelLayout::Bgra32, padding);
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
          // Two pixels in three are transparent and the rest take an alpha of 1 to 255, giving
          // shapes with hard edges against empty space.
          const uint8_t a = uint8_t(random.Below(3) ? 0 : 1 + random.Below(255));
          uint8_t* b = black.View.Row(y) + 4 * x;
          uint8_t* g = grey.View.Row(y) + 4 * x;
          b[0] = b[1] = b[2] = 0;
          // The black picture holds the shape only in alpha, with colour 0; the grey one holds the
          // same value in all four channels, so its alpha blurs exactly as the black one's must.
          b[3] = g[0] = g[1] = g[2] = g[3] = a;
        }
      const int32_t passes = random.Below(2) ? 1 + random.Below(12) : -1 - random.Below(12);
      const int32_t left = random.Below(width), top = random.Below(height);
      BlurPixels(black.View, {}, left, top, 0, 0, passes, TBlurKernel::Gaussian);
      BlurPixels(grey.View, {}, left, top, 0, 0, passes, TBlurKernel::Gaussian);
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t* b = black.View.Row(y) + 4 * x;
          const uint8_t* g = grey.View.Row(y) + 4 * x;
          ASSERT_EQ(b[3], g[3]) << SimdLevelName(level) << " round " << round << " at " << x << ", " << y;
          // A colour channel that is all zero blurs to zero, so any set bit means colour leaked in
          // from the alpha.
          ASSERT_EQ(b[0] | b[1] | b[2], 0) << SimdLevelName(level) << " round " << round;
        }
    }
  }
}

// A shadow's shape in a plane of single bytes blurs to the same bytes as
// the alpha of the same shape in black 32-bit pixels, by either kernel, at
// every level, for rectangles inside a wider plane.
TEST(Blur, PlaneEqualsTheAlphaOfBlackPixels) {
  TByteSource random(79);
  std::vector<TSimdLevel> levels = FastLevels();
  levels.push_back(TSimdLevel::Scalar);
  for (TSimdLevel level : levels) {
    TSimdLevelLimit limit(level);
    for (int round = 0; round < 40; ++round) {
      const int32_t width = 1 + random.Below(45), height = 1 + random.Below(30);
      // Up to 8 spare bytes at the end of each plane row lie beyond the pixels; they start at 0x5A
      // and must still hold it afterwards.
      const int32_t stride = width + random.Below(9);
      TGuardedPicture black(width, height, TPixelLayout::Bgra32, 0);
      std::vector<uint8_t> plane(size_t(stride) * size_t(height), 0x5A);
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
          // Alphas are mostly 0; the others are either 255 or any byte, giving solid shapes with
          // some soft edges.
          const uint8_t a = uint8_t(random.Below(3) ? 0 : random.Below(2) ? 255 : random.Below(256));
          uint8_t* b = black.View.Row(y) + 4 * x;
          b[0] = b[1] = b[2] = 0;
          b[3] = plane[size_t(y) * size_t(stride) + size_t(x)] = a;
        }
      const int32_t left = random.Below(width), top = random.Below(height);
      // The rectangle is at least 1 x 1 and lies wholly inside the picture, so both calls get the
      // same valid area.
      const int32_t w = 1 + random.Below(width - left), h = 1 + random.Below(height - top);
      const int32_t passes = 1 + random.Below(4);
      const TBlurKernel kernel = random.Below(2) ? TBlurKernel::Gaussian : TBlurKernel::Box3x3;
      BlurPixels(black.View, {}, left, top, w, h, passes, kernel);
      BlurPlane({plane.data(), stride}, left, top, w, h, passes, kernel);
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < stride; ++x) {
          const uint8_t got = plane[size_t(y) * size_t(stride) + size_t(x)];
          if (x >= width) {
            ASSERT_EQ(got, 0x5A) << "beyond the pixels";
            continue;
          }
          ASSERT_EQ(got, black.View.Row(y)[4 * x + 3])
              << SimdLevelName(level) << " round " << round << " at " << x << ", " << y;
        }
    }
  }
  // ProcessorBlurKernel must be the Gaussian only when the processor's level is exactly SSE plus
  // SSE2, and the 3 x 3 box for any other value.
  const bool both = ProcessorVectorLevel() == (kVectorLevelSse | kVectorLevelSse2);
  EXPECT_EQ(ProcessorBlurKernel(), both ? TBlurKernel::Gaussian : TBlurKernel::Box3x3);
}

// Planes and 32-bit pictures of many sizes and radii, at every level, give
// each channel the bytes of the plainly written Gaussian; the bytes around
// the rectangle stay as they were.
TEST(Blur, GaussianEqualsThePlainSums) {
  TByteSource random(80);
  struct TSize {
    int32_t width, height;
  };
  std::vector<TSize> sizes = {{1, 1}, {70, 40}, {1, 23}, {23, 1}, {7, 3}, {8, 8}, {9, 2}, {16, 5}, {17, 4}, {35, 16}};
  for (int n = 0; n < 30; ++n) sizes.push_back({1 + random.Below(70), 1 + random.Below(40)});
  for (TSimdLevel level : AllLevels()) {
    TSimdLevelLimit limit(level);
    for (size_t n = 0; n < sizes.size(); ++n) {
      const auto [width, height] = sizes[n];
      // Every third size uses a negative passes; the others use radii 1 to 6.
      const int32_t passes = n % 3 == 2 ? -1 - random.Below(12) : 1 + random.Below(6);
      // A margin of 0 to 4 bytes of random data surrounds the rectangle on every side and must
      // survive. Because PlainGaussian repeats the rectangle's own edges, matching it also shows
      // that the blur never samples the margin.
      const int32_t margin = random.Below(5), stride = width + 2 * margin;
      std::vector<uint8_t> plane(size_t(stride) * size_t(height + 2 * margin));
      random.Fill(plane.data(), plane.size());
      // expected starts as the whole plane, margin included, and only its rectangle is replaced by
      // the reference result.
      std::vector<uint8_t> expected = plane, channel(size_t(width) * size_t(height));
      uint8_t* origin = plane.data() + size_t(margin) * size_t(stride) + size_t(margin);
      for (int32_t y = 0; y < height; ++y)
        std::memcpy(&channel[size_t(y) * size_t(width)], origin + y * stride, size_t(width));
      const std::vector<uint8_t> blurred = PlainGaussian(channel, width, height, passes);
      for (int32_t y = 0; y < height; ++y)
        std::memcpy(expected.data() + (origin - plane.data()) + y * stride, &blurred[size_t(y) * size_t(width)],
                    size_t(width));
      BlurPlane({plane.data(), stride}, margin, margin, width, height, passes, TBlurKernel::Gaussian);
      ASSERT_EQ(plane, expected) << SimdLevelName(level) << " plane " << width << " x " << height << " passes "
                                 << passes;

      // The same channel as each of the four of 32-bit pixels (never all black).
      TGuardedPicture picture(width, height, TPixelLayout::Bgra32, 4 * random.Below(2));
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
          for (int32_t c = 0; c < 4; ++c)
            picture.View.Row(y)[4 * x + c] = uint8_t(channel[size_t(y) * size_t(width) + size_t(x)] ^ (0x55 * c));
      BlurPixels(picture.View, {}, 0, 0, 0, 0, passes, TBlurKernel::Gaussian);
      for (int32_t c = 0; c < 4; ++c) {
        std::vector<uint8_t> one(channel.size());
        for (size_t i = 0; i < one.size(); ++i) one[i] = uint8_t(channel[i] ^ (0x55 * c));
        const std::vector<uint8_t> want = PlainGaussian(one, width, height, passes);
        for (int32_t y = 0; y < height; ++y)
          for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(picture.View.Row(y)[4 * x + c], want[size_t(y) * size_t(width) + size_t(x)])
                << SimdLevelName(level) << " pixels " << width << " x " << height << " passes " << passes
                << " channel " << c << " at " << x << ", " << y;
      }
    }
  }
}

TEST(Blur, KernelChoiceAndErrors) {
  std::vector<uint8_t> pixels(4 * 4 * 4, 0);
  // Sets the blue byte of pixel (1, 1) of the 4 x 4 picture to 255, a lone dot that the two
  // kernels spread differently.
  pixels[4 * 5] = 255;
  const TPixelView view{pixels.data(), 4, 4, 16, TPixelLayout::Bgra32};
  const std::vector<uint8_t> start = pixels;
  // Without vector instructions the level picks the 3 x 3 kernel, with them the Gaussian.
  std::vector<uint8_t> box = start, gaussian = start;
  BlurPixels({box.data(), 4, 4, 16, TPixelLayout::Bgra32}, {}, 0, 0, 0, 0, 1, TBlurKernel::Box3x3);
  BlurPixels({gaussian.data(), 4, 4, 16, TPixelLayout::Bgra32}, {}, 0, 0, 0, 0, 1, TBlurKernel::Gaussian);
  // The two kernels must differ on this picture, or the comparisons below could not tell which one
  // the default chose.
  ASSERT_NE(box, gaussian);
  {
    TSimdLevelLimit scalar(TSimdLevel::Scalar);
    // With no kernel argument the choice falls to the active level, which under the scalar limit
    // must give the 3 x 3 box.
    BlurPixels(view, {}, 0, 0, 0, 0, 1);
    EXPECT_EQ(pixels, box);
  }
  // Only on a processor with a faster level can the default be checked to give the Gaussian.
  if (!FastLevels().empty()) {
    pixels = start;
    BlurPixels(view, {}, 0, 0, 0, 0, 1);
    EXPECT_EQ(pixels, gaussian);
  }
  // Passes 0 changes nothing; extreme passes are capped instead of running forever.
  pixels = start;
  BlurPixels(view, {}, 0, 0, 0, 0, 0);
  EXPECT_EQ(pixels, start);
  // INT_MIN passes on a 2 x 2 view must still return; only that the call completes is tested, not
  // its pixels.
  BlurPixels({pixels.data(), 2, 2, 16, TPixelLayout::Bgra32}, {}, 0, 0, 0, 0, INT_MIN, TBlurKernel::Box3x3);

  uint8_t indexed[4] = {};
  struct TCase {
    TPixelView view;
    int32_t left, top, width, height;
    TBlurKernel kernel;
    const char16_t* message;
  };
  // Three rectangles are invalid: left 4 equals the width, left -3 with width 2 ends before column
  // 0, and width -1 is negative. The Gaussian refuses a Bgr24 view, though the box kernel accepts
  // one in the first test, and an 8-bit indexed view is not supported.
  const TCase cases[] = {
      {{nullptr, 4, 4, 16, TPixelLayout::Bgra32}, 0, 0, 0, 0, TBlurKernel::Box3x3, u"Invalid image data."},
      {view, 4, 0, 0, 0, TBlurKernel::Box3x3, u"Invalid rectangular area."},
      {view, -3, 0, 2, 0, TBlurKernel::Box3x3, u"Invalid rectangular area."},
      {view, 0, 0, -1, 0, TBlurKernel::Gaussian, u"Invalid rectangular area."},
      {{pixels.data(), 4, 4, 12, TPixelLayout::Bgr24}, 0, 0, 0, 0, TBlurKernel::Gaussian,
       u"Must be 32 bit image pixel format."},
      {{indexed, 4, 1, 4, TPixelLayout::Indexed8}, 0, 0, 0, 0, TBlurKernel::Box3x3,
       u"The image pixel format not supported."},
  };
  // Passes 3 is valid, so each message can only come from the view or the rectangle.
  for (const TCase& c : cases)
    EXPECT_EQ(BlurError(c.view, c.left, c.top, c.width, c.height, 3, c.kernel), c.message) << c.left;
}
