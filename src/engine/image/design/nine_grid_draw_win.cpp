#include "engine/image/design/nine_grid_draw_win.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "engine/image/design/nine_grid_pixels.h"
#include "engine/image/design/nine_grid_plan.h"
#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/picture/png_window_composer_win.h"
#include "engine/image/png/png_errors.h"
#include "engine/image/pixels/pixel_tables.h"
#include "vcl/bitmap.h"
#include "vcl/colors.h"

namespace {

// Draws one cell: the source rectangle of the picture into the destination
// rectangle of the DC.
using TPieceDrawer = std::function<void(const TCellRect& source, const TCellRect& dest)>;

// Puts the DC's stretch mode back at the end of a scope.
class TStretchModeKeeper {
 public:
  TStretchModeKeeper(HDC dc, int mode) : dc_(dc), previous_(SetStretchBltMode(dc, mode)) {}
  ~TStretchModeKeeper() {
    if (previous_) SetStretchBltMode(dc_, previous_);
  }
  TStretchModeKeeper(const TStretchModeKeeper&) = delete;
  TStretchModeKeeper& operator=(const TStretchModeKeeper&) = delete;

 private:
  HDC dc_;
  int previous_;
};

void DrawCells(const TNineGridPlan& plan, const TPieceDrawer& draw) {
  for (const TNineGridCell& cell : plan) {
    if (cell.Kind == TCellKind::Tile)
      ForEachTile(cell, draw);
    else
      draw(cell.Source, cell.Dest);
  }
}

void DrawBitmapCells(const TNineGridPlan& plan, const TDrawOptions& options, HDC dc, TBitmap& bitmap) {
  // A 32-bit bitmap whose alpha is ignored is blended as one whose alpha is
  // defined, and left as it was.
  const TAlphaFormat format = bitmap.AlphaFormat();
  const bool with_alpha = bitmap.PixelFormat() == pf32bit;
  if (with_alpha && format == afIgnored) bitmap.SetAlphaFormat(afDefined);
  HDC source = bitmap.Canvas().Handle();
  {
    TStretchModeKeeper source_mode(source, COLORONCOLOR);
    TStretchModeKeeper dest_mode(dc, COLORONCOLOR);
    BLENDFUNCTION blend;
    static_assert(sizeof blend == sizeof options);
    std::memcpy(&blend, &options, sizeof blend);
    const COLORREF key = COLORREF(ColorToRGB(bitmap.TransparentColor()) & 0xFFFFFF);
    DrawCells(plan, [&](const TCellRect& s, const TCellRect& d) {
      if (with_alpha) {
        AlphaBlend(dc, d.X, d.Y, d.Width, d.Height, source, s.X, s.Y, s.Width, s.Height, blend);
      } else if (bitmap.Transparent()) {
        TransparentBlt(dc, d.X, d.Y, d.Width, d.Height, source, s.X, s.Y, s.Width, s.Height, key);
      } else {
        StretchBlt(dc, d.X, d.Y, d.Width, d.Height, source, s.X, s.Y, s.Width, s.Height, SRCCOPY);
      }
    });
  }
  if (with_alpha && format == afIgnored) bitmap.SetAlphaFormat(afIgnored);
  bitmap.Canvas().Changed();
}

// One cell of a plan drawn by the kernels on a piece of the DC's pixels
// whose top-left pixel is at (left, top) in the plan's coordinates.
void ComposeCell(const TPixelView& piece, int32_t left, int32_t top, TNineGridCell cell,
                 const TWindowComposition& how) {
  cell.Dest.X -= left;
  cell.Dest.Y -= top;
  TNineGridPlan one;
  one.Cells[0] = cell;
  one.Count = 1;
  DrawNineGridPlan(piece, *how.Source, one, how.Filter, how.Params);
}

// A planned cell and how its windows are composed; a tiled cell whose
// cropped tiles are composed otherwise than its whole ones is drawn tile by
// tile.
struct TComposedCell {
  TNineGridCell Cell;
  TWindowComposition How;
  bool ByTile = false;
};

TComposedCell ComposedCell(const TNineGridCell& cell, TPngImage::TWindowComposer& composer) {
  const TCellRect& s = cell.Source;
  if (cell.Kind != TCellKind::Tile) return {cell, composer.For(s.Width, s.Height, cell.Dest.Width, cell.Dest.Height)};
  TComposedCell result{cell, composer.For(s.Width, s.Height, s.Width, s.Height)};
  const int32_t last_width = cell.Dest.Width % s.Width, last_height = cell.Dest.Height % s.Height;
  const std::pair<int32_t, int32_t> cropped[] = {{last_width, s.Height}, {s.Width, last_height},
                                                 {last_width, last_height}};
  for (const auto& [w, h] : cropped)
    if (w > 0 && h > 0 && !(composer.For(w, h, w, h) == result.How)) result.ByTile = true;
  return result;
}

// The cells of a picture's plan composed in one visit of the DC's visible
// pixels, each window as the picture's DrawEx composes it there. False,
// with nothing drawn, where the pixels cannot be reached.
bool ComposePlanOnBits(HDC dc, TPngImage& png, const TNineGridPlan& plan, uint8_t alpha, bool gray) {
  if (plan.Count == 0) return true;
  TDeviceBits bits;
  if (!ReachDeviceBits(dc, bits)) return false;
  try {
    TPngImage::TWindowComposer composer(png, dc, alpha, gray);
    if (!composer.Ready()) return true;
    std::array<TComposedCell, 9> cells;
    RECT bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t i = 0; i < plan.Count; ++i) {
      const TNineGridCell& cell = plan.Cells[size_t(i)];
      cells[size_t(i)] = ComposedCell(cell, composer);
      bounds.left = std::min<LONG>(bounds.left, cell.Dest.X);
      bounds.top = std::min<LONG>(bounds.top, cell.Dest.Y);
      bounds.right = std::max<LONG>(bounds.right, LONG(std::min<int64_t>(int64_t(cell.Dest.X) + cell.Dest.Width, INT32_MAX)));
      bounds.bottom = std::max<LONG>(bounds.bottom, LONG(std::min<int64_t>(int64_t(cell.Dest.Y) + cell.Dest.Height, INT32_MAX)));
    }
    return ForEachVisiblePiece(dc, bits, bounds, [&](const TPixelView& piece, int32_t left, int32_t top) {
      for (int32_t i = 0; i < plan.Count; ++i) {
        const TComposedCell& part = cells[size_t(i)];
        if (!part.ByTile) {
          ComposeCell(piece, left, top, part.Cell, part.How);
          continue;
        }
        ForEachTile(part.Cell, [&](const TCellRect& s, const TCellRect& d) {
          ComposeCell(piece, left, top, {s, d, TCellKind::Copy}, composer.For(s.Width, s.Height, d.Width, d.Height));
        });
      }
    });
  } catch (const std::bad_alloc&) {
    // As DrawEx: a draw without its working memory draws nothing.
  } catch (const EPngError&) {
  }
  return true;
}

bool HasGrid(TSuperStretchMode mode, int32_t bottom, int32_t right, int32_t top, int32_t left) {
  return left != 0 || top != 0 || right != 0 || bottom != 0 || mode == sdmFill;
}

bool DrawnByCells(const TGraphic* graphic) {
  return ObjectAs<TBitmap>(const_cast<TGraphic*>(graphic)) || ObjectAs<TRdGraphic>(const_cast<TGraphic*>(graphic));
}

}  // namespace

void DrawNineGrid(const TDrawOptions& options, HDC dc, TGraphic* graphic, TSuperStretchMode mode, int32_t bottom,
                  int32_t right, int32_t top, int32_t left, const TRect& rect) {
  if (!dc || !graphic || options.Opacity == 0 || graphic->Empty()) return;
  TNineGridRequest request;
  request.PictureWidth = graphic->Width();
  request.PictureHeight = graphic->Height();
  request.Mode = mode;
  request.Left = left;
  request.Top = top;
  request.Right = right;
  request.Bottom = bottom;
  request.DestLeft = rect.Left;
  request.DestTop = rect.Top;
  request.DestRight = rect.Right;
  request.DestBottom = rect.Bottom;
  const TNineGridPlan plan = PlanNineGrid(request);
  if (auto* png = ObjectAs<TPngImage>(graphic)) {
    const uint8_t alpha = MulTrunc[options.Opacity][png->AlphaBlendValue()];
    if (alpha == 0 || ComposePlanOnBits(dc, *png, plan, alpha, png->GrayMode())) return;
    DrawCells(plan, [&](const TCellRect& s, const TCellRect& d) {
      png->DrawWith(dc, {.Dest = {d.X, d.Y, d.Width, d.Height},
                         .Source = {s.X, s.Y, s.Width, s.Height},
                         .Alpha = alpha,
                         .Gray = png->GrayMode()});
    });
  } else if (auto* bitmap = ObjectAs<TBitmap>(graphic)) {
    DrawBitmapCells(plan, options, dc, *bitmap);
  } else if (auto* engine_graphic = ObjectAs<TRdGraphic>(graphic)) {
    // Pictures that show another one (RDG) apply their own opacity, filter
    // and grey mode to the options' opacity in their DrawEx.
    DrawCells(plan, [&](const TCellRect& s, const TCellRect& d) {
      engine_graphic->DrawWith(dc, {.Dest = {d.X, d.Y, d.Width, d.Height},
                                    .Source = {s.X, s.Y, s.Width, s.Height},
                                    .Alpha = options.Opacity});
    });
  }
}

void DrawDesign(TCanvas* canvas, const TRect& rect, TGraphic* graphic, HDC dc, TSuperStretchMode mode, int32_t bottom,
                int32_t right, int32_t top, int32_t left) {
  if (!graphic || graphic->Width() == 0 || graphic->Height() == 0) return;
  if (!dc && !canvas) return;
  if (HasGrid(mode, bottom, right, top, left)) {
    TBitmap converted;
    TGraphic* drawn = graphic;
    if (!DrawnByCells(graphic)) {
      converted.Assign(graphic);
      drawn = &converted;
    }
    DrawNineGrid(TDrawOptions{}, dc ? dc : canvas->Handle(), drawn, mode, bottom, right, top, left, rect);
    if (!dc) canvas->Changed();
    return;
  }
  if (canvas) {
    canvas->StretchDraw(rect, graphic);
    return;
  }
  // A canvas of the moment on the DC, which gets its state back.
  const int saved = SaveDC(dc);
  {
    TCanvas temporary;
    temporary.SetHandle(dc);
    temporary.StretchDraw(rect, graphic);
    temporary.SetHandle(nullptr);
  }
  if (saved) RestoreDC(dc, saved);
}

void DrawWithDesignRect(TCanvas* canvas, TGraphic* graphic, const TRect& rect, HDC dc, const TDesignRect& design) {
  if ((!dc && !canvas) || !graphic || graphic->Empty()) return;
  DrawDesign(canvas, rect, graphic, dc, design.StretchMode(), design.Bottom(), design.Right(), design.Top(),
             design.Left());
}

void DrawBlended(const TDrawOptions& options, TCanvas* canvas, TGraphic* graphic, HDC dc, const TDesignRect* design,
                 const TRect& rect) {
  if ((!dc && !canvas) || !graphic || options.Opacity == 0) return;
  const bool grid = design && HasGrid(design->StretchMode(), design->Bottom(), design->Right(), design->Top(),
                                      design->Left());
  if (!canvas || grid) {
    DrawNineGrid(options, dc ? dc : canvas->Handle(), graphic, design ? design->StretchMode() : sdmDefault,
                 design ? design->Bottom() : 0, design ? design->Right() : 0, design ? design->Top() : 0,
                 design ? design->Left() : 0, rect);
    if (!dc) canvas->Changed();
    return;
  }
  // Drawn whole, stretched into the rectangle, by the graphic's own blended
  // draw: bitmaps without alpha keep the opacity and RDG pictures their grid.
  canvas->StretchDraw(rect, graphic, options.Opacity);
}
