// The nine-grid drawn in one pass over a DC's reachable pixels against the
// same plan drawn cell by cell (and tile by tile) through DrawWith, byte for
// byte: every mode, every kind of stored picture, opacity, the picture's own
// opacity, grey mode and smoothing filter, margins that leave one-pixel
// tiles, 24- and 32-bit (top-down and bottom-up) DIB sections, and a clip
// region of two rectangles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/design/nine_grid_draw_win.h"
#include "engine/image/design/nine_grid_plan.h"
#include "engine/image/pixels/pixel_tables.h"
#include "test_pictures_win.h"
#include "test_surface_win.h"

namespace {

struct TMargins {
  int32_t Left, Top, Right, Bottom;
};

struct TSettings {
  uint8_t Opacity = 255;
  uint8_t PictureAlpha = 255;  // the picture's AlphaBlendValue
  bool Gray = false;
  TPngSmoothFilter Filter = psfDefault;
};

// What DrawNineGrid drew for a picture before it drew in one pass: each cell
// and each tile through the picture's DrawWith.
void DrawCellByCell(TPngImage& image, HDC dc, const TSettings& settings, TSuperStretchMode mode, const TMargins& m,
                    const TRect& rect) {
  TNineGridRequest request;
  request.PictureWidth = image.Width();
  request.PictureHeight = image.Height();
  request.Mode = mode;
  request.Left = m.Left, request.Top = m.Top, request.Right = m.Right, request.Bottom = m.Bottom;
  request.DestLeft = rect.Left, request.DestTop = rect.Top, request.DestRight = rect.Right,
  request.DestBottom = rect.Bottom;
  const auto draw = [&](const TCellRect& s, const TCellRect& d) {
    image.DrawWith(dc, {.Dest = {d.X, d.Y, d.Width, d.Height},
                        .Source = {s.X, s.Y, s.Width, s.Height},
                        .Alpha = MulTrunc[settings.Opacity][image.AlphaBlendValue()],
                        .Gray = image.GrayMode()});
  };
  for (const TNineGridCell& cell : PlanNineGrid(request)) {
    if (cell.Kind == TCellKind::Tile)
      ForEachTile(cell, draw);
    else
      draw(cell.Source, cell.Dest);
  }
}

// Clips the DC to two rectangles, or lifts the clip.
void ClipToTwoRectangles(HDC dc, bool clip) {
  if (!clip) {
    SelectClipRgn(dc, nullptr);
    return;
  }
  HRGN region = CreateRectRgn(0, 0, 30, 50);
  HRGN second = CreateRectRgn(45, 10, 80, 25);
  CombineRgn(region, region, second, RGN_OR);
  SelectClipRgn(dc, region);
  DeleteObject(second);
  DeleteObject(region);
}

TEST(NineGridOnePass, EqualsTheCellByCellDrawingByteForByte) {
  constexpr int32_t kWidth = 80, kHeight = 50;
  const TRect rect{3, 2, 3 + 71, 2 + 45};
  const TMargins margins[] = {{8, 8, 8, 8}, {1, 8, 3, 13}, {0, 0, 0, 0}};
  const TSettings settings[] = {
      {},
      {.Opacity = 128, .Gray = true},
      {.Filter = psfSmooth},
      {.Opacity = 200, .PictureAlpha = 160, .Filter = psfFastSmooth},
  };
  for (TKind kind : {TKind::Straight32, TKind::Premultiplied32, TKind::Plane24, TKind::Opaque24, TKind::PaletteAlpha,
                     TKind::Grey8, TKind::KeyedFile}) {
    TPngImagePtr image = MakePicture(kind, 30, 30, 17);
    ASSERT_FALSE(image->Empty()) << KindName(kind);
    for (const TSettings& s : settings) {
      image->SetAlphaBlendValue(s.PictureAlpha);
      image->SetGrayMode(s.Gray);
      image->SetSmoothFilter(s.Filter);
      for (TSurfaceKind surface_kind : {TSurfaceKind::Dib32, TSurfaceKind::Dib24, TSurfaceKind::Dib32BottomUp})
        for (TSuperStretchMode mode : {sdmDefault, sdmStretch, sdmFill, sdmFrame, sdmCorner})
          for (const TMargins& m : margins)
            for (bool clip : {false, true}) {
              TTestSurface one_pass(surface_kind, kWidth, kHeight), by_cell(surface_kind, kWidth, kHeight);
              const std::vector<uint8_t> background = RandomBackground(kWidth, kHeight, one_pass.HasAlpha(), 9);
              one_pass.Write(background);
              by_cell.Write(background);
              ClipToTwoRectangles(one_pass.Dc(), clip);
              ClipToTwoRectangles(by_cell.Dc(), clip);
              TDrawOptions options;
              options.Opacity = s.Opacity;
              DrawNineGrid(options, one_pass.Dc(), image.get(), mode, m.Bottom, m.Right, m.Top, m.Left, rect);
              DrawCellByCell(*image, by_cell.Dc(), s, mode, m, rect);
              EXPECT_EQ(PixelDifferences(by_cell.Read(), one_pass.Read(), kWidth, one_pass.HasAlpha()), "")
                  << KindName(kind) << " on " << SurfaceName(surface_kind) << ", mode " << int(mode) << ", margins "
                  << m.Left << "/" << m.Top << "/" << m.Right << "/" << m.Bottom << ", opacity " << int(s.Opacity)
                  << ", picture alpha " << int(s.PictureAlpha) << ", grey " << s.Gray << ", filter "
                  << int(s.Filter) << (clip ? ", clipped" : "");
            }
    }
  }
}

}  // namespace
