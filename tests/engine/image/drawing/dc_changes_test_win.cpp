// Drawing onto a DC after its selected bitmap, its clip region or its
// mapping changed, or after a DC was freed and its handle went to another
// one: what the drawing code learnt of the DC before (the order of the
// bitmap's rows, the visible area, the offset) must not carry over. Each
// second draw is compared with the same draw onto a fresh DC.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/image/picture/png_image_win.h"
#include "test_pictures_win.h"
#include "test_surface_win.h"

namespace {

constexpr int32_t kWidth = 40, kHeight = 30;

// A picture that is not the same upside down, drawn at (x, y) at its size,
// and once enlarged.
void DrawPicture(TPngImage& image, HDC dc, int32_t x, int32_t y) {
  image.DrawWith(dc, {.Dest = {x, y, 12, 9}, .Source = {0, 0, 12, 9}});
  image.DrawWith(dc, {.Dest = {x + 14, y, 20, 15}, .Source = {0, 0, 12, 9}, .Alpha = 160});
}

std::vector<uint8_t> Background(const TTestSurface& surface) {
  return RandomBackground(kWidth, kHeight, surface.HasAlpha(), 21);
}

// The picture drawn at (x, y) onto a fresh surface of `kind`, inside `clip`
// when one is given.
std::vector<uint8_t> FreshDraw(TPngImage& image, TSurfaceKind kind, int32_t x, int32_t y, const RECT* clip = nullptr) {
  TTestSurface fresh(kind, kWidth, kHeight);
  fresh.Write(Background(fresh));
  if (clip) IntersectClipRect(fresh.Dc(), clip->left, clip->top, clip->right, clip->bottom);
  DrawPicture(image, fresh.Dc(), x, y);
  return fresh.Read();
}

TEST(DrawingAfterDcChanges, AnotherBitmapSelectedIsDrawnInItsOwnRowOrder) {
  TPngImagePtr image = MakePicture(TKind::Straight32, 12, 9, 4);
  const std::pair<TSurfaceKind, TSurfaceKind> swaps[] = {{TSurfaceKind::Dib32, TSurfaceKind::Dib32BottomUp},
                                                         {TSurfaceKind::Dib32BottomUp, TSurfaceKind::Dib32},
                                                         {TSurfaceKind::Dib32, TSurfaceKind::Dib24}};
  for (const auto& [first, second] : swaps) {
    TTestSurface drawn(first, kWidth, kHeight), other(second, kWidth, kHeight);
    drawn.Write(Background(drawn));
    DrawPicture(*image, drawn.Dc(), 3, 2);
    drawn.SwapBitmaps(other);
    drawn.Write(Background(drawn));
    DrawPicture(*image, drawn.Dc(), 3, 2);
    EXPECT_EQ(PixelDifferences(FreshDraw(*image, second, 3, 2), drawn.Read(), kWidth, drawn.HasAlpha()), "")
        << SurfaceName(first) << " then " << SurfaceName(second);
  }
}

TEST(DrawingAfterDcChanges, ADcHandleFreedAndReusedIsAskedAnew) {
  TPngImagePtr image = MakePicture(TKind::Straight32, 12, 9, 4);
  for (const auto& [first, second] : {std::pair{TSurfaceKind::Dib32, TSurfaceKind::Dib32BottomUp},
                                      std::pair{TSurfaceKind::Dib32BottomUp, TSurfaceKind::Dib32}}) {
    auto old_surface = std::make_unique<TTestSurface>(first, kWidth, kHeight);
    old_surface->Write(Background(*old_surface));
    DrawPicture(*image, old_surface->Dc(), 3, 2);
    old_surface.reset();
    TTestSurface surface(second, kWidth, kHeight);
    surface.Write(Background(surface));
    DrawPicture(*image, surface.Dc(), 3, 2);
    EXPECT_EQ(PixelDifferences(FreshDraw(*image, second, 3, 2), surface.Read(), kWidth, true), "")
        << SurfaceName(first) << " freed, then " << SurfaceName(second);
  }
}

TEST(DrawingAfterDcChanges, ANewClipOrMappingHoldsForTheNextDraw) {
  TPngImagePtr image = MakePicture(TKind::Straight32, 12, 9, 4);
  for (TSurfaceKind kind : {TSurfaceKind::Dib32, TSurfaceKind::Dib32BottomUp}) {
    TTestSurface surface(kind, kWidth, kHeight);
    // A clip, then another one.
    const RECT first{0, 0, 10, 30}, second{8, 4, 30, 9};
    IntersectClipRect(surface.Dc(), first.left, first.top, first.right, first.bottom);
    DrawPicture(*image, surface.Dc(), 3, 2);
    SelectClipRgn(surface.Dc(), nullptr);
    IntersectClipRect(surface.Dc(), second.left, second.top, second.right, second.bottom);
    surface.Write(Background(surface));
    DrawPicture(*image, surface.Dc(), 3, 2);
    EXPECT_EQ(PixelDifferences(FreshDraw(*image, kind, 3, 2, &second), surface.Read(), kWidth, true), "")
        << SurfaceName(kind) << ", clip changed";
    // No clip, and the origin moved.
    SelectClipRgn(surface.Dc(), nullptr);
    SetViewportOrgEx(surface.Dc(), 5, 4, nullptr);
    surface.Write(Background(surface));
    DrawPicture(*image, surface.Dc(), 3, 2);
    EXPECT_EQ(PixelDifferences(FreshDraw(*image, kind, 8, 6), surface.Read(), kWidth, true), "")
        << SurfaceName(kind) << ", viewport origin moved";
    // The viewport back, the window origin moved the other way.
    SetViewportOrgEx(surface.Dc(), 0, 0, nullptr);
    SetWindowOrgEx(surface.Dc(), 2, -3, nullptr);
    surface.Write(Background(surface));
    DrawPicture(*image, surface.Dc(), 3, 2);
    EXPECT_EQ(PixelDifferences(FreshDraw(*image, kind, 1, 5), surface.Read(), kWidth, true), "")
        << SurfaceName(kind) << ", window origin moved";
  }
}

}  // namespace
