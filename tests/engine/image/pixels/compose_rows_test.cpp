#include "engine/image/pixels/compose_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel_test_support.h"

namespace {

// Every combination of the options, opacity 0 among them: straight,
// premultiplied and multiplied-first sources.
std::vector<TComposeParams> OptionGrid() {
  std::vector<TComposeParams> grid;
  for (uint8_t alpha : {255, 128, 0, 77, 1})
    for (int source : {0, 1, 2})
      for (bool gray : {false, true})
        for (bool key : {false, true}) grid.push_back({alpha, source == 1, gray, key, 0x00FF00u, source == 2});
  return grid;
}

// What 24-bit rows must come to: the row made 32-bit and opaque, composed by
// the scalar ComposeRow, its colour bytes taken back.
std::vector<uint8_t> ThroughOpaque32(const uint8_t* bgr, const uint8_t* source, int32_t count,
                                     const TComposeParams& params) {
  std::vector<uint8_t> wide(4 * size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    std::memcpy(&wide[4 * size_t(i)], bgr + 3 * size_t(i), 3);
    wide[4 * size_t(i) + 3] = 255;
  }
  {
    TSimdLevelLimit scalar(TSimdLevel::Scalar);
    ComposeRow(wide.data(), source, count, params);
  }
  std::vector<uint8_t> narrow(3 * size_t(count));
  for (int32_t i = 0; i < count; ++i) std::memcpy(&narrow[3 * size_t(i)], &wide[4 * size_t(i)], 3);
  return narrow;
}

}  // namespace

// Every source (colour, alpha) against every destination colour, onto 24-bit
// rows, at each level.
TEST(RowComposer, Bgr24EqualsOpaque32OverAllPairs) {
  TByteSource random(24);
  for (const TComposeParams& params : OptionGrid()) {
    for (int side = 0; side < 2; ++side) {
      std::vector<uint8_t> start(3 * 65536), source(4 * 65536);
      random.Fill(start.data(), start.size());
      random.Fill(source.data(), source.size());
      for (int n = 0; n < 65536; ++n) {
        // Green of the source (side 0) or of the destination (side 1): every
        // value against every source alpha.
        (side == 0 ? source[4 * n + 1] : start[3 * n + 1]) = uint8_t(n & 0xFF);
        source[4 * n + 3] = uint8_t(n >> 8);
        if (params.UseKey && n % 5 == 0) std::memcpy(&source[4 * n], "\x00\xFF\x00", 3);
      }
      const std::vector<uint8_t> expected = ThroughOpaque32(start.data(), source.data(), 65536, params);
      for (TSimdLevel level : AllLevels()) {
        std::vector<uint8_t> dest = start;
        TSimdLevelLimit limit(level);
        TRowComposer(params, TPixelLayout::Bgr24)(dest.data(), source.data(), 65536);
        ASSERT_EQ(dest, expected) << SimdLevelName(level) << " alpha " << int(params.Alpha) << " premultiplied "
                                  << params.Premultiplied << " first " << params.PremultiplyFirst << " gray "
                                  << params.Gray << " key " << params.UseKey << " side " << side;
      }
    }
  }
}

// Rows of every width up to 33 at every byte offset of the source, each row
// ending at an inaccessible page (a read or write past the last pixel
// faults): runs of transparent and of opaque pixels, which the vector
// kernels pass over or copy, among mixed ones.
TEST(RowComposer, Bgr24RowsOfEveryWidthAndOffset) {
  TByteSource random(33);
  for (TSimdLevel level : AllLevels()) {
    for (const TComposeParams& params : OptionGrid()) {
      for (int32_t count = 0; count <= 33; ++count) {
        for (int32_t offset = 0; offset < 4; ++offset) {
          TGuardedBuffer dest(3 * size_t(count)), source(4 * size_t(count) + size_t(offset));
          random.Fill(dest.Data(), dest.Size());
          random.Fill(source.Data(), source.Size());
          uint8_t* pixels = source.Data() + offset;
          for (int32_t run = 0; run + 4 <= count; run += 4) {
            const int32_t kind = random.Below(3);  // mixed, transparent or opaque
            for (int32_t i = run; kind != 0 && i < run + 4; ++i) pixels[4 * i + 3] = kind == 1 ? 0 : 255;
          }
          const std::vector<uint8_t> expected = ThroughOpaque32(dest.Data(), pixels, count, params);
          TSimdLevelLimit limit(level);
          TRowComposer(params, TPixelLayout::Bgr24)(dest.Data(), pixels, count);
          ASSERT_EQ(std::vector<uint8_t>(dest.Data(), dest.Data() + dest.Size()), expected)
              << SimdLevelName(level) << " count " << count << " offset " << offset << " alpha "
              << int(params.Alpha) << " premultiplied " << params.Premultiplied << " first "
              << params.PremultiplyFirst << " gray " << params.Gray << " key " << params.UseKey;
        }
      }
    }
  }
}
