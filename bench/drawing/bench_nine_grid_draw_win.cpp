// Nine-grid drawing through the product's entry (DrawNineGrid) onto 32-bit
// DIB sections, under Wine, against the platform's AlphaBlend drawing the
// same cells (and each tile of a tiled cell) from the same picture in the
// same run. A third row times the picture's DrawEx called for each cell and
// tile, the way a destination whose pixels cannot be reached is drawn.
//
// Buttons of 75 x 23, 120 x 32 and 200 x 40, a 400 x 300 panel and a
// 1920 x 1080 background stretched from a 30 x 30 picture with 8-pixel
// margins; then the same background with a tiled centre and edges of 4 and
// 12 pixels (sdmFill), whose time is also set against one stretched cell of
// the same area. A ratio below 1.0 means faster than the reference.

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/drawing/drawing_surfaces_win.h"
#include "bench/harness.h"
#include "engine/engine_startup.h"
#include "engine/image/design/nine_grid_draw_win.h"
#include "engine/image/design/nine_grid_plan.h"

namespace {

constexpr int32_t kMargin = 8;

struct TCase {
  const char* Name;
  int32_t Picture;  // side of the square picture
  TSuperStretchMode Mode;
  int32_t Width, Height;
  uint8_t Opacity;
  int Draws;   // draws per timed run
  int Rounds;  // timed runs of each side
};

TNineGridPlan PlanOf(const TCase& c) {
  TNineGridRequest request;
  request.PictureWidth = request.PictureHeight = c.Picture;
  request.Mode = c.Mode;
  request.Left = request.Top = request.Right = request.Bottom = kMargin;
  request.DestRight = c.Width;
  request.DestBottom = c.Height;
  return PlanNineGrid(request);
}

template <class F>
void EachPiece(const TNineGridPlan& plan, F&& draw) {
  for (const TNineGridCell& cell : plan) {
    if (cell.Kind == TCellKind::Tile)
      ForEachTile(cell, draw);
    else
      draw(cell.Source, cell.Dest);
  }
}

double DrawNineGridSeconds(TPngImage& image, TSurface& surface, const TCase& c, int32_t margin, int rounds) {
  TDrawOptions options;
  options.Opacity = c.Opacity;
  const TRect rect{0, 0, c.Width, c.Height};
  return bench::BestSeconds(
      [&] {
        for (int i = 0; i < c.Draws; ++i)
          DrawNineGrid(options, surface.Dc, &image, c.Mode, margin, margin, margin, margin, rect);
        GdiFlush();
      },
      rounds);
}

void Run(const TCase& c) {
  TPngImagePtr image = MakePanel(c.Picture, c.Picture, 11);
  TBlendSource source(*image);
  TSurface surface(c.Width, c.Height, 32);
  const TNineGridPlan plan = PlanOf(c);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, c.Opacity, AC_SRC_ALPHA};
  TDrawOptions options;
  options.Opacity = c.Opacity;
  const TRect rect{0, 0, c.Width, c.Height};
  const auto platform = [&] {
    for (int i = 0; i < c.Draws; ++i)
      EachPiece(plan, [&](const TCellRect& s, const TCellRect& d) {
        AlphaBlend(surface.Dc, d.X, d.Y, d.Width, d.Height, source.Dc, s.X, s.Y, s.Width, s.Height, blend);
      });
    GdiFlush();
  };
  const auto per_cell = [&] {
    for (int i = 0; i < c.Draws; ++i)
      EachPiece(plan, [&](const TCellRect& s, const TCellRect& d) {
        image->DrawWith(surface.Dc, {.Dest = {d.X, d.Y, d.Width, d.Height},
                                     .Source = {s.X, s.Y, s.Width, s.Height},
                                     .Alpha = c.Opacity});
      });
    GdiFlush();
  };
  const auto one_pass = [&] {
    for (int i = 0; i < c.Draws; ++i)
      DrawNineGrid(options, surface.Dc, image.get(), c.Mode, kMargin, kMargin, kMargin, kMargin, rect);
    GdiFlush();
  };
  const auto best = bench::BestSecondsInTurns(c.Rounds, platform, per_cell, one_pass);
  const std::string name = std::string(c.Name) + " opacity " + std::to_string(c.Opacity);
  bench::PrintRow("AlphaBlend per cell  " + name, best[0], best[0]);
  bench::PrintRow("DrawEx per cell      " + name, best[1], best[0]);
  bench::PrintRow("DrawNineGrid         " + name, best[2], best[0]);
  if (c.Mode == sdmFill) {
    // The same area drawn as one stretched cell (no margins).
    TCase whole = c;
    whole.Mode = sdmStretch;
    const double stretched = DrawNineGridSeconds(*image, surface, whole, 0, c.Rounds);
    const double tiled = DrawNineGridSeconds(*image, surface, c, kMargin, c.Rounds);
    bench::PrintRow("  one stretched cell " + name, stretched, stretched);
    bench::PrintRow("  DrawNineGrid tiled " + name, tiled, stretched);
  }
}

}  // namespace

int main() {
  StartEngine();
  bench::PrintHeader("DrawNineGrid against AlphaBlend of the same cells (ratios to AlphaBlend)");
  const TCase cases[] = {
      {"button 75x23", 30, sdmStretch, 75, 23, 255, 200, 25},
      {"button 120x32", 30, sdmStretch, 120, 32, 255, 200, 25},
      {"button 120x32", 30, sdmStretch, 120, 32, 128, 200, 25},
      {"button 200x40", 30, sdmStretch, 200, 40, 255, 200, 25},
      {"panel 400x300", 30, sdmStretch, 400, 300, 255, 20, 15},
      {"panel 400x300", 30, sdmStretch, 400, 300, 128, 20, 15},
      {"background 1920x1080", 30, sdmStretch, 1920, 1080, 255, 2, 10},
      // Centre and edges of 4 and 12 pixels between the margins, tiled.
      {"tiles 4px 1920x1080", 2 * kMargin + 4, sdmFill, 1920, 1080, 255, 1, 5},
      {"tiles 12px 1920x1080", 2 * kMargin + 12, sdmFill, 1920, 1080, 255, 1, 5},
      {"tiles 4px 400x300", 2 * kMargin + 4, sdmFill, 400, 300, 255, 5, 10},
  };
  for (const TCase& c : cases) Run(c);
  StopEngine();
  return 0;
}
