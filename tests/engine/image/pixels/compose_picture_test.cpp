/*
 * Checks ComposePicture, which draws a window of a source picture scaled into a 32-bit
 * destination. The source is 32-bit, 24-bit with an optional alpha plane, or palette-indexed, and
 * the draw uses nearest, bilinear or box filtering, an optional colour key and the compose
 * parameters. TDrawWindow gives the source rectangle, the full destination size and the clip
 * offset of the visible part, whose size is the destination view's. Small cases are traced by
 * hand, while random draws are checked against a per-pixel model for nearest and box sampling and,
 * at every faster level, against the scalar result. ComposePictureOnPixels is checked on 24-bit
 * destinations against the same draw onto opaque 32-bit pixels.
 */
#include "engine/image/pixels/compose_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "pixel_test_support.h"
#include "rtl/exceptions.h"

namespace {

// Owns a packed 32-bit picture together with the view onto it, and the view points into Bytes. A
// fill of 0 gives opaque black; any other fill sets all four bytes, alpha included, so 9 gives
// alpha 9.
struct TSurface {
  TSurface(int32_t width, int32_t height, uint8_t fill = 0) : Bytes(4 * size_t(width) * size_t(height), fill) {
    View = {Bytes.data(), width, height, 4 * ptrdiff_t(width), TPixelLayout::Bgra32};
    if (fill == 0)
      for (size_t i = 3; i < Bytes.size(); i += 4) Bytes[i] = 255;  // opaque black
  }
  // Indexing by View.Width works because the stride is exactly 4 bytes per pixel.
  const uint8_t* At(int32_t x, int32_t y) const { return &Bytes[4 * (size_t(y) * size_t(View.Width) + size_t(x))]; }
  std::vector<uint8_t> Bytes;
  TPixelView View;
};

// Grey opaque pixels of the given levels, one row.
TSurface GreyRow(std::initializer_list<uint8_t> levels) {
  // The surface starts opaque black, so only blue, green and red are set to the level and alpha
  // stays 255.
  TSurface s(int32_t(levels.size()), 1);
  int32_t x = 0;
  for (uint8_t v : levels) std::memset(&s.Bytes[4 * size_t(x++)], v, 3);
  return s;
}

// Only the pixels are set; the palette and alpha plane keep their defaults.
TPictureSource SourceOf(const TSurface& s) {
  TPictureSource source;
  source.Pixels = s.View;
  return source;
}

// Collects the blue byte of each pixel in row order; with grey sources it stands for every colour
// channel.
std::vector<int> Blues(const TSurface& s) {
  std::vector<int> v;
  for (int32_t y = 0; y < s.View.Height; ++y)
    for (int32_t x = 0; x < s.View.Width; ++x) v.push_back(s.At(x, y)[0]);
  return v;
}

// Clip offsets default to 0, so the visible part then begins at the destination's top left.
TDrawWindow Window(int32_t src_x, int32_t src_y, int32_t src_w, int32_t src_h, int32_t dest_w, int32_t dest_h,
                   int32_t clip_left = 0, int32_t clip_top = 0) {
  return TDrawWindow{src_x, src_y, src_w, src_h, dest_w, dest_h, clip_left, clip_top};
}

}  // namespace

TEST(ComposePicture, SamplingByFilter) {
  const TSurface ramp = GreyRow({0, 255});
  struct TCase {
    const char* name;
    TPngSmoothFilter filter;
    TDrawWindow window;
    int32_t visible_width;
    std::vector<int> expected;
  };
  // The destination is filled with 9, so 9 marks a column the draw left alone. In the nearest
  // cases column i reads SrcX + i * SrcWidth / DestWidth: doubling gives 0, 0, 1, 1, and SrcX -2
  // gives -2, -1, 0, 1, whose negative columns are skipped. SrcX 1 gives 1, 2, 3, where column 2
  // lies past the 2-pixel picture and stops the row. The bilinear values are 255 times 1/4, 2/4
  // and 3/4, rounded down.
  const TCase cases[] = {
      {"nearest doubles", psfDefault, Window(0, 0, 2, 1, 4, 1), 4, {0, 0, 255, 255}},
      {"bilinear in 17.15", psfFastSmooth, Window(0, 0, 2, 1, 4, 1), 4, {0, 63, 127, 191}},
      {"box enlarging acts as bilinear", psfSmooth, Window(0, 0, 2, 1, 4, 1), 4, {0, 63, 127, 191}},
      {"visible part from the third column", psfFastSmooth, Window(0, 0, 2, 1, 4, 1, 2), 2, {127, 191}},
      {"unscaled ignores the filter", psfSmooth, Window(0, 0, 2, 1, 2, 1), 2, {0, 255}},
      {"columns before the picture are skipped", psfDefault, Window(-2, 0, 4, 1, 4, 1), 4, {9, 9, 0, 255}},
      {"a column beyond the picture ends the row", psfDefault, Window(1, 0, 3, 1, 3, 1), 3, {255, 9, 9}},
      {"a row beyond the picture draws nothing", psfDefault, Window(0, 1, 2, 1, 2, 1), 2, {9, 9}},
  };
  for (const TCase& c : cases) {
    // The visible width is the destination view's width; ClipLeft chooses which part of the full
    // DestWidth it shows.
    TSurface dest(c.visible_width, 1, 9);
    ComposePicture(dest.View, SourceOf(ramp), c.window, c.filter, {});
    EXPECT_EQ(Blues(dest), c.expected) << c.name;
  }
}

TEST(ComposePicture, BoxShrinkAveragesBoxes) {
  // 100 x 100 to 50 x 50: 2 x 2 boxes, except that the last destination
  // column and row take only the first source column and row of their box.
  TByteSource random(100);
  TSurface source(100, 100);
  // Opaque source pixels make each drawn pixel the plain average, which is what the check below
  // expects.
  for (size_t i = 0; i < source.Bytes.size(); ++i) source.Bytes[i] = i % 4 == 3 ? 255 : random.Next();
  TSurface dest(50, 50);
  ComposePicture(dest.View, SourceOf(source), Window(0, 0, 100, 100, 50, 50), psfSmooth, {});
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 50; ++x)
      for (int c = 0; c < 3; ++c) {
        // n and m are the columns and rows averaged, 2 except in the last column and row, which
        // take 1. The sum is divided with truncation, so 3 and 4 average to 3.
        const int n = x < 49 ? 2 : 1, m = y < 49 ? 2 : 1;
        int sum = 0;
        for (int j = 0; j < m; ++j)
          for (int i = 0; i < n; ++i) sum += source.At(2 * x + i, 2 * y + j)[c];
        ASSERT_EQ(dest.At(x, y)[c], sum / (n * m)) << x << "," << y;
      }
}

TEST(ComposePicture, ColumnMapDoesNotOverflowAtLargeSizes) {
  // 65535 columns drawn into a 32768-wide rectangle: (i * 65535) needs more
  // than 32 bits; the visible part is the last 8 columns.
  TSurface source(65535, 1);
  for (int32_t x = 0; x < 65535; ++x) {
    // Blue holds the column's low byte and green its high byte, so each drawn pixel names the
    // source column it came from.
    source.Bytes[4 * size_t(x)] = uint8_t(x);
    source.Bytes[4 * size_t(x) + 1] = uint8_t(x >> 8);
  }
  TSurface dest(8, 1);
  ComposePicture(dest.View, SourceOf(source), Window(0, 0, 65535, 1, 32768, 1, 32760), psfDefault, {});
  for (int32_t i = 0; i < 8; ++i) {
    // The nearest column of visible pixel i, computed in 64 bits: for i = 0 it is 32760 * 65535 /
    // 32768 = 65519, which is blue 239 and green 255.
    const int64_t x = (32760 + int64_t(i)) * 65535 / 32768;
    EXPECT_EQ(dest.At(i, 0)[0] | dest.At(i, 0)[1] << 8, x) << i;
  }
}

TEST(ComposePicture, ColourKeyAndPalette) {
  // Bilinear skips a sample only when all four neighbours carry the key.
  TSurface keyed(3, 1);
  const uint8_t red[4] = {0, 0, 255, 255}, blue[4] = {255, 0, 0, 255};
  std::memcpy(&keyed.Bytes[0], red, 4);
  std::memcpy(&keyed.Bytes[4], red, 4);
  std::memcpy(&keyed.Bytes[8], blue, 4);
  TComposeParams params;
  params.UseKey = true;
  // The key denotes red, as the nearest case below shows by skipping both red pixels.
  params.Key = 0x0000FF;
  TSurface dest(6, 1, 9);
  // Three pixels are drawn 6 wide with bilinear sampling: the first four samples draw nothing, and
  // the fifth mixes red and blue into blue 84 and red 170.
  ComposePicture(dest.View, SourceOf(keyed), Window(0, 0, 3, 1, 6, 1), psfFastSmooth, params);
  EXPECT_EQ(Blues(dest), (std::vector<int>{9, 9, 9, 9, 84, 169}));
  EXPECT_EQ(dest.At(4, 0)[2], 170) << "a mixed sample is drawn though it is mostly the key";
  // Nearest sampling skips each keyed pixel.
  TSurface dest2(3, 1, 9);
  ComposePicture(dest2.View, SourceOf(keyed), Window(0, 0, 3, 1, 3, 1), psfDefault, params);
  EXPECT_EQ(Blues(dest2), (std::vector<int>{9, 9, 255}));
  // A palette picture reads colour and transparency through its palette.
  uint8_t indices[2] = {0, 1};
  // Palette entries are 4 bytes each, in blue, green, red order. The one transparency byte gives
  // index 0 an alpha of 128 and leaves index 1 opaque.
  const uint8_t palette[8] = {200, 200, 200, 0, 10, 20, 30, 0};
  const uint8_t trns[1] = {128};
  TPictureSource indexed;
  indexed.Pixels = {indices, 2, 1, 2, TPixelLayout::Indexed8};
  indexed.Palette = palette;
  indexed.PaletteAlpha = trns;
  indexed.PaletteAlphaCount = 1;
  TSurface dest3(2, 1);
  // The first destination pixel is opaque grey 100, and blending 200 at alpha 128 over it gives
  // 150. Index 1 replaces the second pixel with 10, 20, 30, and both alphas stay 255.
  std::memset(dest3.Bytes.data(), 100, 3);
  ComposePicture(dest3.View, indexed, Window(0, 0, 2, 1, 2, 1), psfFastSmooth, {});
  EXPECT_EQ(std::vector<uint8_t>(dest3.Bytes.begin(), dest3.Bytes.end()),
            (std::vector<uint8_t>{150, 150, 150, 255, 10, 20, 30, 255}));
}

// Random pictures, windows, scales, clips and options against a per-pixel model
// of nearest and box sampling; every filter's vector result against its scalar one.
TEST(ComposePicture, RandomDrawsAgainstModelAndScalar) {
  TByteSource random(2024);
  for (int round = 0; round < 300; ++round) {
    const int32_t width = 1 + random.Below(40), height = 1 + random.Below(12);
    TRandomPicture random_picture(random, width, height, 2);
    const TPictureSource& source = random_picture.Source;
    // The source origin may lie up to 2 pixels outside the picture and the source size may run
    // past its end, so skipped and cut-off rows and columns both occur.
    TDrawWindow w = Window(random.Below(width + 4) - 2, random.Below(height + 4) - 2, 1 + random.Below(width + 2),
                           1 + random.Below(height + 2), 1 + random.Below(70), 1 + random.Below(20));
    // The visible part starts inside the destination, is at least one pixel, and never runs past
    // DestWidth or DestHeight.
    w.ClipLeft = random.Below(w.DestWidth);
    w.ClipTop = random.Below(w.DestHeight);
    const int32_t visible_w = 1 + random.Below(w.DestWidth - w.ClipLeft);
    const int32_t visible_h = 1 + random.Below(w.DestHeight - w.ClipTop);
    // The first parameter is 255 in two rounds out of three and 1 to 255 otherwise; the flags are
    // random and the fifth value stays 0.
    TComposeParams params{uint8_t(random.Below(3) ? 255 : 1 + random.Below(255)), random.Below(2) == 0,
                          random.Below(4) == 0, random.Below(4) == 0, 0, random.Below(4) == 0};
    TGuardedPicture background(visible_w, visible_h, TPixelLayout::Bgra32);
    random.Fill(background.Buffer->Data(), background.Buffer->Size());
    const std::vector<uint8_t> start(background.Buffer->Data(), background.Buffer->Data() + background.Buffer->Size());
    // Each filter starts from the same background. The scalar result is taken first, and every
    // faster level must equal it byte for byte.
    for (TPngSmoothFilter filter : {psfDefault, psfFastSmooth, psfSmooth}) {
      std::memcpy(background.Buffer->Data(), start.data(), start.size());
      {
        TSimdLevelLimit scalar(TSimdLevel::Scalar);
        ComposePicture(background.View, source, w, filter, params);
      }
      const std::vector<uint8_t> scalar_result(background.Buffer->Data(),
                                               background.Buffer->Data() + background.Buffer->Size());
      for (TSimdLevel level : FastLevels()) {
        std::memcpy(background.Buffer->Data(), start.data(), start.size());
        TSimdLevelLimit limit(level);
        ComposePicture(background.View, source, w, filter, params);
        ASSERT_EQ(0, std::memcmp(background.Buffer->Data(), scalar_result.data(), scalar_result.size()))
            << SimdLevelName(level) << " filter " << int(filter) << " round " << round;
      }
      // The model covers nearest sampling and box sampling, which psfSmooth uses only when
      // shrinking in both directions; other draws are checked only against the scalar result.
      const bool box = filter == psfSmooth && w.DestWidth < w.SrcWidth && w.DestHeight < w.SrcHeight;
      if (filter != psfDefault && !box) continue;
      // The model: nearest sampling by truncating maps, or the box average
      // over rounded bounds, composed pixel by pixel.
      const auto source_pixel = [&](int64_t x, int64_t y, uint8_t* pixel) {
        // A Bgra32 source has 4 bytes per pixel and any other layout 3. A 3-byte source takes
        // alpha from its alpha plane if it has one, else 255.
        const uint8_t* p = source.Pixels.Row(int32_t(y)) + (source.Pixels.Layout == TPixelLayout::Bgra32 ? 4 : 3) * x;
        std::memcpy(pixel, p, 3);
        pixel[3] = source.Pixels.Layout == TPixelLayout::Bgra32 ? p[3] : source.Alpha ? source.Alpha.Row(int32_t(y))[x] : 255;
      };
      const auto box_bounds = [](int64_t i, int32_t origin, int32_t src, int32_t dest, int32_t picture) {
        // first is SrcX + i * src / dest rounded half up, so i = 1, src 100, dest 50 gives (200 +
        // 50) / 100 = 2. last is the next box's first minus one, here 3, except that the last
        // destination column or row takes only its first. last is also kept within the source
        // rectangle and the picture, and never before first.
        const int64_t first = origin + (2 * i * src + dest) / (2 * dest);
        int64_t last = i == dest - 1 ? first : origin + (2 * (i + 1) * src + dest) / (2 * dest) - 1;
        last = std::max(first, std::min({last, int64_t(origin) + src - 1, int64_t(picture) - 1}));
        return std::pair<int64_t, int64_t>(first, last);
      };
      std::vector<uint8_t> model = start;
      for (int32_t j = 0; j < visible_h; ++j) {
        const auto rows = box_bounds(j + w.ClipTop, w.SrcY, w.SrcHeight, w.DestHeight, height);
        // Nearest rows truncate (j + ClipTop) * SrcHeight / DestHeight. A row past the picture
        // ends the whole draw, while a row above it is only skipped; columns below follow the same
        // rule within a row.
        const int64_t y = box ? rows.first : w.SrcY + int64_t(j + w.ClipTop) * w.SrcHeight / w.DestHeight;
        if (y >= height) break;
        if (y < 0) continue;
        for (int32_t i = 0; i < visible_w; ++i) {
          const auto cols = box_bounds(i + w.ClipLeft, w.SrcX, w.SrcWidth, w.DestWidth, width);
          const int64_t x = box ? cols.first : w.SrcX + int64_t(i + w.ClipLeft) * w.SrcWidth / w.DestWidth;
          if (x >= width) break;
          if (x < 0) continue;
          uint8_t pixel[4];
          if (box) {
            int sum[4] = {}, n = 0;
            for (int64_t yy = rows.first; yy <= rows.second; ++yy)
              for (int64_t xx = cols.first; xx <= cols.second; ++xx, ++n) {
                source_pixel(xx, yy, pixel);
                for (int c = 0; c < 4; ++c) sum[c] += pixel[c];
              }
            // Each channel of the average truncates, alpha included.
            for (int c = 0; c < 4; ++c) pixel[c] = uint8_t(sum[c] / n);
          } else {
            source_pixel(x, y, pixel);
          }
          // ModelCompose blends the sampled pixel into the model at the visible position, using
          // the same parameters.
          ModelCompose(&model[4 * (size_t(j) * size_t(visible_w) + size_t(i))], pixel, params);
        }
      }
      ASSERT_EQ(scalar_result, model) << "round " << round << " filter " << int(filter);
    }
  }
}

// Onto 24-bit destinations (rows padded by 0 to 3 bytes, the last ending at
// an inaccessible page): the colours of the same draw onto the pixels made
// 32-bit and opaque, for random draws with every filter at every level.
TEST(ComposePicture, OnBgr24AsOnOpaque32) {
  TByteSource random(2424);
  for (int round = 0; round < 200; ++round) {
    const int32_t width = 1 + random.Below(40), height = 1 + random.Below(12);
    TRandomPicture random_picture(random, width, height, 2);
    TDrawWindow w = Window(random.Below(width + 4) - 2, random.Below(height + 4) - 2, 1 + random.Below(width + 2),
                           1 + random.Below(height + 2), 1 + random.Below(50), 1 + random.Below(20));
    w.ClipLeft = random.Below(w.DestWidth);
    w.ClipTop = random.Below(w.DestHeight);
    const int32_t visible_w = 1 + random.Below(w.DestWidth - w.ClipLeft);
    const int32_t visible_h = 1 + random.Below(w.DestHeight - w.ClipTop);
    const TComposeParams params{uint8_t(random.Below(3) ? 255 : random.Below(256)), random.Below(2) == 0,
                                random.Below(4) == 0, random.Below(4) == 0, 0, random.Below(4) == 0};
    TGuardedPicture narrow(visible_w, visible_h, TPixelLayout::Bgr24, random.Below(4));
    random.Fill(narrow.Buffer->Data(), narrow.Buffer->Size());
    const std::vector<uint8_t> start(narrow.Buffer->Data(), narrow.Buffer->Data() + narrow.Buffer->Size());
    for (TPngSmoothFilter filter : {psfDefault, psfFastSmooth, psfSmooth}) {
      // A fresh opaque 32-bit surface holds the 24-bit start colours, so the scalar 32-bit draw
      // onto it yields the expected colours.
      TSurface wide(visible_w, visible_h);
      for (int32_t y = 0; y < visible_h; ++y)
        for (int32_t x = 0; x < visible_w; ++x)
          std::memcpy(&wide.Bytes[4 * (size_t(y) * size_t(visible_w) + size_t(x))],
                      &start[size_t(y) * size_t(narrow.View.Stride) + 3 * size_t(x)], 3);
      {
        TSimdLevelLimit scalar(TSimdLevel::Scalar);
        ComposePicture(wide.View, random_picture.Source, w, filter, params);
      }
      // Only the three colour bytes of each pixel are copied back, so the row padding keeps its
      // start bytes and any write into it fails the comparison.
      std::vector<uint8_t> expected = start;
      for (int32_t y = 0; y < visible_h; ++y)
        for (int32_t x = 0; x < visible_w; ++x)
          std::memcpy(&expected[size_t(y) * size_t(narrow.View.Stride) + 3 * size_t(x)], wide.At(x, y), 3);
      // Each level restarts from the start bytes and must reproduce expected exactly.
      for (TSimdLevel level : AllLevels()) {
        std::memcpy(narrow.Buffer->Data(), start.data(), start.size());
        TSimdLevelLimit limit(level);
        ComposePictureOnPixels(narrow.View, random_picture.Source, w, filter, params);
        ASSERT_EQ(0, std::memcmp(narrow.Buffer->Data(), expected.data(), expected.size()))
            << SimdLevelName(level) << " filter " << int(filter) << " round " << round;
      }
    }
  }
}

TEST(ComposePicture, DestinationMustBe32Bit) {
  std::vector<uint8_t> bytes(3);
  const TSurface source = GreyRow({1});
  // ComposePicture must refuse the 24-bit destination that ComposePictureOnPixels accepts above;
  // FAIL marks a call that returns without throwing.
  try {
    ComposePicture({bytes.data(), 1, 1, 3, TPixelLayout::Bgr24}, SourceOf(source), Window(0, 0, 1, 1, 1, 1),
                   psfDefault, {});
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Must be 32 bit image pixel format.");
  }
}
