// Save → load through the codec itself, for every colour type and depth it
// writes, both layouts of type 6, both interlace methods and several filter
// sets; and the way a save cuts its image data.

#include <gtest/gtest.h>

#include "engine/image/png/png_errors.h"
#include "engine/image/png/png_io.h"
#include "png_test_support.h"

namespace {

using namespace png_test;

struct TCase {
  uint8_t ColorType, Depth;
  bool Want32Bit;
};
// Covers colour types 0, 2, 3, 4 and 6 at several depths. Type 6 appears with Want32Bit both off
// and on, and depth 2 appears only for indexed images.
constexpr TCase kCases[] = {
    {0, 1, false}, {0, 4, false}, {0, 8, false},  {0, 16, false}, {2, 8, false},  {2, 16, false},
    {3, 1, false}, {3, 2, false}, {3, 4, false}, {3, 8, false},  {4, 8, false},  {4, 16, false},
    {6, 8, false}, {6, 16, false}, {6, 8, true}, {6, 16, true},
};

// 16 cases, 2 interlace settings and 3 filter sets make 96 round trips on a 23 × 11 image. The odd
// sizes leave partial bytes and short Adam7 passes.
TEST(PngRoundTrip, SavedPicturesLoadBackToTheSameLayout) {
  for (const TCase& c : kCases)
    for (bool interlaced : {false, true})
      for (uint8_t filters : {uint8_t(0), kPngDefaultFilters, kPngAllFilters}) {
        SCOPED_TRACE(testing::Message() << int(c.ColorType) << "/" << int(c.Depth) << " 32-bit " << c.Want32Bit
                                        << " interlaced " << interlaced << " filters " << int(filters));
        TPNGList list = RandomImage(c.ColorType, c.Depth, c.Want32Bit, 23, 11, 42);
        TPngSaveOptions options;
        options.Filters = filters;
        options.Interlaced = interlaced;
        TPNGList back = ReadDecoded(Write(list, options), c.Want32Bit);
        const TChunkIHDR& a = *list.Header();
        const TChunkIHDR& b = *back.Header();
        ASSERT_EQ(b.InterlaceMethod, interlaced && c.Depth != 2 ? 1 : 0);  // depth 2 is saved without
        const int channels = PngChannels(c.ColorType);
        // Samples are compared through LayoutSample rather than as raw bytes. The test therefore
        // checks that the read-back image has the same layout, not only equal buffers.
        for (uint32_t y = 0; y < 11; ++y)
          for (uint32_t x = 0; x < 23; ++x)
            for (int ch = 0; ch < channels; ++ch)
              ASSERT_EQ(LayoutSample(b, x, y, ch), LayoutSample(a, x, y, ch)) << x << ", " << y << " ch " << ch;
      }
}

TEST(PngRoundTrip, DepthTwoIsSavedAsFourWithoutInterlace) {
  TPNGList list = RandomImage(kPngGrey, 2, false, 9, 5, 3);
  TPngSaveOptions options;
  options.Interlaced = true;
  TPNGList back = ReadDecoded(Write(list, options));
  const TChunkIHDR& b = *back.Header();
  EXPECT_EQ(b.BitDepth, 4);
  EXPECT_EQ(b.InterlaceMethod, 0);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 9; ++x) ASSERT_EQ(LayoutSample(b, x, y, 0), 5 * LayoutSample(*list.Header(), x, y, 0));
}

TEST(PngRoundTrip, ImageDataAreCutAtTheIdatSizeWithAFloorOf65535) {
  TPNGList list = RandomImage(kPngTrueColorAlpha, 8, false, 300, 300, 5);  // incompressible: ~360 KB
  // 0 and 65535 both give the 65535 floor, while 100000 stays as it is. Level 0 keeps the data
  // about 360 KB, which needs several chunks at either limit.
  for (uint32_t max_size : {0u, 65535u, 100000u}) {
    TPngSaveOptions options;
    options.MaxIdatSize = max_size;
    options.CompressionLevel = 0;
    const Bytes file = Write(list, options);
    // Walk the chunks: every IDAT but the last is exactly the limit.
    std::vector<uint32_t> sizes;
    // Starts after the 8-byte signature. Each chunk takes 4 length bytes, 4 type bytes, its data
    // and 4 CRC bytes, so the walk advances by 12 + n. The length is read big-endian.
    for (size_t p = 8; p + 8 <= file.size();) {
      const uint32_t n = uint32_t(file[p]) << 24 | file[p + 1] << 16 | file[p + 2] << 8 | file[p + 3];
      if (std::equal(file.begin() + p + 4, file.begin() + p + 8, "IDAT")) sizes.push_back(n);
      p += 12 + n;
    }
    const uint32_t limit = std::max(max_size, 65535u);
    ASSERT_GT(sizes.size(), 2u);
    for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], limit);
    EXPECT_LE(sizes.back(), limit);
    TPNGList back = ReadDecoded(file);
    // The last pixel's alpha must survive the cuts between IDAT chunks.
    EXPECT_EQ(LayoutSample(*back.Header(), 299, 299, 3), LayoutSample(*list.Header(), 299, 299, 3));
  }
}

// Image data of more than 4 MB of filtered rows are inflated by zlib in
// blocks rather than whole: rows straddle the blocks, and Adam7 passes too.
TEST(PngRoundTrip, LargePicturesLoadBackToTheSameLayout) {
  // 1100 × 1000 RGBA at 8 bits is 4.4 MB of samples, before the per-row filter bytes.
  TPNGList list = RandomImage(kPngTrueColorAlpha, 8, false, 1100, 1000, 8);
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
    TPngSaveOptions options;
    options.Interlaced = interlaced;
    options.Filters = kPngAllFilters;
    TPNGList back = ReadDecoded(Write(list, options));
    const TChunkIHDR& a = *list.Header();
    const TChunkIHDR& b = *back.Header();
    ASSERT_EQ(b.PixelData.Size, a.PixelData.Size);
    ASSERT_EQ(b.AlphaData.Size, a.AlphaData.Size);
    EXPECT_TRUE(std::equal(a.PixelData.Data(), a.PixelData.Data() + a.PixelData.Size, b.PixelData.Data()));
    EXPECT_TRUE(std::equal(a.AlphaData.Data(), a.AlphaData.Data() + a.AlphaData.Size, b.AlphaData.Data()));
  }
}

TEST(PngRoundTrip, AlphaModesDecideTheSavedAlpha) {
  TPNGList list = RandomImage(kPngTrueColorAlpha, 8, false, 8, 2, 9);
  TPngSaveOptions options;
  // Checks only row 1: every alpha reads back as 255, and the colour samples are unchanged.
  options.AlphaMode = TPngAlphaMode::Invalid;
  TPNGList back = ReadDecoded(Write(list, options));
  for (uint32_t x = 0; x < 8; ++x) {
    EXPECT_EQ(LayoutSample(*back.Header(), x, 1, 3), 255u);
    EXPECT_EQ(LayoutSample(*back.Header(), x, 1, 0), LayoutSample(*list.Header(), x, 1, 0));
  }
}

TEST(PngRoundTrip, TransparencyIsNeverSavedLongerThanThePalette) {
  // A count of 5 exceeds the two palette entries. It is saved as 2, and the stored alpha values
  // are kept.
  TPNGList list = RandomImage(kPngIndexed, 1, false, 4, 4, 1);  // two palette entries
  auto trns = std::make_unique<TChunktRNS>();
  trns->Count = 5;
  trns->Alpha[0] = 0;
  trns->Alpha[1] = 128;
  list.Insert(2, std::move(trns));
  TPNGList back = Read(Write(list, {}));
  ASSERT_NE(back.Find<TChunktRNS>(), nullptr);
  EXPECT_EQ(back.Find<TChunktRNS>()->Count, 2);
  EXPECT_EQ(back.Find<TChunktRNS>()->Alpha[1], 128);

  TPNGList rgba = RandomImage(kPngTrueColorAlpha, 8, false, 2, 2, 1);
  // A tRNS chunk in an RGBA image is not saved at all.
  rgba.Insert(1, std::make_unique<TChunktRNS>());
  EXPECT_EQ(Read(Write(rgba, {})).Find<TChunktRNS>(), nullptr);
}

TEST(PngRoundTrip, DeviceBitmapPicturesAreNotSaved) {
  TPNGList list = RandomImage(kPngTrueColorAlpha, 8, true, 4, 4, 1);
  // Switching the header's colour type after creating the image makes Write throw
  // EPngInvalidColorType.
  list.Header()->ColorType = kPngDeviceBitmap;
  EXPECT_THROW(Write(list, {}), EPngInvalidColorType);
}

}  // namespace
