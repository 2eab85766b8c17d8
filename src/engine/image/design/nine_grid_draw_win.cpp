#include "engine/image/design/nine_grid_draw_win.h"

#include <cstring>
#include <functional>

#include "engine/image/design/nine_grid_plan.h"
#include "engine/image/picture/png_image_win.h"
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
