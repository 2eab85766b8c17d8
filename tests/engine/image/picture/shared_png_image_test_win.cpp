// TPngImage with shared decoded data under the engine's start-up: images of
// one file drawn from one decoded copy, detached when a canvas is made or
// their pixels are written, copies of an image drawing on its canvas not
// shared, and images freed in any order.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "support/dib_surface.h"
#include "engine/image/picture/image_pixel_ops_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/shared/png_image_data_list.h"
#include "vcl/canvas.h"

namespace {

// A 12 x 8 picture with alpha, as PNG file bytes.
std::vector<uint8_t> FileBytes() {
  TPngPicture picture;
  picture.ShareAllowed = false;
  picture.CreateBlank(kPngTrueColorAlpha, 8, false, 8, 12);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 12; ++x) picture.SetPixel(x, y, uint32_t(x * 20) | uint32_t(y * 30) << 8 | 0x800000u);
  uint8_t* alpha = picture.AlphaLine(0);
  for (int i = 0; i < 96; ++i) alpha[i] = uint8_t(i < 48 ? 255 : 128);
  TMemoryStream stream;
  picture.SaveToStream(stream);
  const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
  return std::vector<uint8_t>(bytes, bytes + stream.Size());
}

TPngImagePtr Loaded(const std::vector<uint8_t>& file) {
  TPngImagePtr image(CreateObject<TPngImage>());
  TMemoryStream stream;
  stream.Write(file.data(), int32_t(file.size()));
  stream.SetPosition(0);
  image->LoadFromStream(stream);
  return image;
}

// The image drawn on white, as its surface's pixels.
std::string Drawn(TPngImage& image) {
  DibSurface surface(12, 8, 0xFFFFFFFF);
  TCanvas canvas;
  canvas.SetHandle(surface.dc());
  canvas.Draw(0, 0, &image);
  canvas.SetHandle(nullptr);
  std::string pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) pixels += std::to_string(surface.Pixel(x, y)) + ",";
  return pixels;
}

size_t Entries() { return PngImageDataList()->Count(); }

// Drawing fills the scratch pool; the pool's own tests expect to find it empty.
class SharedPngImage : public testing::Test {
 protected:
  void TearDown() override {
    FreeScratchImagePool();
    CreateScratchImagePool(GetCurrentThreadId());
  }
};

TEST_F(SharedPngImage, ImagesOfOneFileDrawFromOneCopyAndDetachWhenACanvasIsMade) {
  ASSERT_NE(PngImageDataList(), nullptr) << "the engine's start-up makes the list";
  const size_t entries_before = Entries();
  const std::vector<uint8_t> file = FileBytes();
  TPngImagePtr a = Loaded(file), b = Loaded(file), c = Loaded(file);
  ASSERT_NE(a->Picture().SharedData(), nullptr);
  EXPECT_EQ(a->Picture().SharedData(), c->Picture().SharedData());
  const std::string expected = Drawn(*a);
  EXPECT_EQ(Drawn(*b), expected);
  EXPECT_EQ(b->Picture().Header()->PixelData.Data(), a->Picture().Header()->PixelData.Data());

  // b draws on its own canvas: it detaches first, the others keep the file's pixels.
  HDC dc = b->Canvas().Handle();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(b->Picture().SharedData(), nullptr);
  PatBlt(dc, 0, 0, 12, 8, BLACKNESS);
  GdiFlush();
  EXPECT_NE(Drawn(*b), expected);
  EXPECT_EQ(Drawn(*a), expected);
  EXPECT_EQ(Drawn(*c), expected);

  // A copy of an image whose canvas is live takes the pixels, not the section.
  TPngImagePtr copy_of_b(CreateObject<TPngImage>());
  copy_of_b->Assign(b.get());
  EXPECT_EQ(copy_of_b->Picture().SharedData(), nullptr);
  EXPECT_EQ(copy_of_b->GetPixel(3, 3), 0u) << "black, alpha 0";
  PatBlt(dc, 0, 0, 12, 8, WHITENESS);
  GdiFlush();
  EXPECT_NE(b->GetPixel(3, 3), 0u);
  EXPECT_EQ(copy_of_b->GetPixel(3, 3), 0u) << "the canvas does not draw into the copy";

  // A copy of a shared image shares; writing to it (SetPixel, CopyImage) detaches.
  TPngImagePtr copy_of_a(CreateObject<TPngImage>());
  copy_of_a->Assign(a.get());
  EXPECT_EQ(copy_of_a->Picture().SharedData(), a->Picture().SharedData());
  copy_of_a->SetPixel(0, 0, 0x00FF00);
  EXPECT_EQ(copy_of_a->Picture().SharedData(), nullptr);
  TPngImagePtr target = Loaded(file);
  ASSERT_TRUE(CopyImage(*target, *copy_of_a, 1, 1, 0, 0, 0, 0));
  EXPECT_EQ(target->Picture().SharedData(), nullptr);
  EXPECT_EQ(Drawn(*a), expected);
  EXPECT_EQ(Drawn(*c), expected);
  EXPECT_EQ(Entries(), entries_before + 1);
}

TEST_F(SharedPngImage, ImagesAreFreedInAnyOrder) {
  const size_t entries_before = Entries();
  const std::vector<uint8_t> file = FileBytes();
  std::vector<int> order(5);
  std::iota(order.begin(), order.end(), 0);
  do {
    std::vector<TPngImagePtr> images;
    for (int i = 0; i < 5; ++i) {
      images.push_back(i % 2 ? TPngImagePtr(CreateObject<TPngImage>()) : Loaded(file));
      if (i % 2) images.back()->Assign(images[size_t(i - 1)].get());
    }
    const std::string expected = Drawn(*images[0]);
    for (int i : order) {
      images[size_t(i)].reset();
      for (const TPngImagePtr& left : images) {
        if (left) {
          ASSERT_EQ(Drawn(*left), expected);
        }
      }
    }
    ASSERT_EQ(Entries(), entries_before);
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
