// Nine-grid drawing on DCs under Wine: a 30 x 30 picture of nine one-colour
// cells (margins 10) drawn in each mode by each kind of graphic into a
// 32-bit DIB section, against the planner's cells; opacity 0; the DC's
// state afterwards; blended drawing on a canvas at half opacity.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/dib_surface.h"
#include "engine/image/design/nine_grid_draw_win.h"
#include "engine/image/design/nine_grid_plan.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/rdg/rdg_image_win.h"
#include "rtl/stringlist.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/icon.h"

namespace {

// The picture is 30 x 30 and every margin is 10, so each margin line falls exactly on a colour
// boundary and every source piece the planner gives lies inside one cell, which is what
// ExpectedPicture relies on.
constexpr int32_t kSide = 30, kMargin = 10;

// The colour (0xRRGGBB) of grid cell (column, row), each 10 x 10.
uint32_t CellColour(int32_t column, int32_t row) {
  // The table is indexed [row][column], so all nine cells differ and a piece drawn from the wrong
  // cell shows up as a wrong colour; for example cell (2, 0) is 0x0000FF and cell (0, 2) is
  // 0x800000.
  static const uint32_t colours[3][3] = {{0xFF0000, 0x00FF00, 0x0000FF},
                                         {0xFFFF00, 0x00FFFF, 0xFF00FF},
                                         {0x800000, 0x008000, 0x000080}};
  // Column and row must each be 0 to 2; nothing is checked.
  return colours[row][column];
}

// Maps a source pixel to its cell by integer division, so x and y must lie in 0..29; for example
// (15, 27) gives cell (1, 2), which is 0x008000.
uint32_t ColourAt(int32_t x, int32_t y) { return CellColour(x / kMargin, y / kMargin); }

// 0xRRGGBB as a framework colour (red in the low byte).
TColor AsColor(uint32_t rgb) { return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)); }

// Png and the three bitmap kinds cover the ways DrawNineGrid can receive a picture: alpha-capable
// PNG, 32-bit pixels, a colour-keyed bitmap and a plain 24-bit one.
enum class TGraphicKind { Png, Bitmap32, TransparentBitmap, PlainBitmap };

// Used only to name the graphic in failure messages; "?" is reached only for a value outside the
// four enumerators.
const char* KindName(TGraphicKind kind) {
  switch (kind) {
    case TGraphicKind::Png: return "TPngImage";
    case TGraphicKind::Bitmap32: return "32-bit TBitmap";
    case TGraphicKind::TransparentBitmap: return "transparent TBitmap";
    case TGraphicKind::PlainBitmap: return "24-bit TBitmap";
  }
  return "?";
}

// The transparent bitmap's transparent colour: the centre cell's.
const uint32_t kKey = CellColour(1, 1);

// Builds the same 30 x 30 grid in each kind. The PNG is filled pixel by pixel through SetPixel,
// and the bitmaps are filled by writing bytes into their scan lines.
TGraphicPtr MakeGraphic(TGraphicKind kind) {
  if (kind == TGraphicKind::Png) {
    TGraphicPtr png(CreateObject<TPngImage>());
    auto* image = static_cast<TPngImage*>(png.get());
    // 8-bit true colour without alpha, so every pixel of the PNG is opaque.
    image->CreateBlank(kPngTrueColor, 8, false, false, kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) image->SetPixel(x, y, AsColor(ColourAt(x, y)));
    return png;
  }
  TGraphicPtr graphic(CreateObject<TBitmap>());
  auto* bitmap = static_cast<TBitmap*>(graphic.get());
  // Only Bitmap32 gets 32 bits. The transparent and plain kinds are both 24-bit and differ only in
  // the transparency set below.
  bitmap->SetPixelFormat(kind == TGraphicKind::Bitmap32 ? pf32bit : pf24bit);
  bitmap->SetSize(kSide, kSide);
  for (int32_t y = 0; y < kSide; ++y) {
    // Scan lines hold blue, green, red in that order, so 0xFF0000 (red) is written as p[0] = 0x00,
    // p[1] = 0x00, p[2] = 0xFF.
    auto* row = static_cast<uint8_t*>(bitmap->ScanLine(y));
    for (int32_t x = 0; x < kSide; ++x) {
      const uint32_t c = ColourAt(x, y);
      // Pixels are 4 bytes apart in the 32-bit bitmap and 3 bytes apart in the 24-bit kinds.
      uint8_t* p = row + (kind == TGraphicKind::Bitmap32 ? 4 : 3) * x;
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
      // Full alpha everywhere, so the 32-bit bitmap must draw exactly like the opaque PNG.
      if (kind == TGraphicKind::Bitmap32) p[3] = 255;
    }
  }
  // Only this kind has a key. Its centre cell (0x00FFFF) is the transparent colour, so the surface
  // must keep its background wherever the centre cell lands.
  if (kind == TGraphicKind::TransparentBitmap) {
    bitmap->SetTransparentColor(AsColor(kKey));
    bitmap->SetTransparent(true);
  }
  // Called once after all the direct scan-line writes, before the graphic is handed out.
  bitmap->Changed(bitmap);
  return graphic;
}

// The surface the cells should give: each destination pixel of a cell takes
// the colour of its source (every source piece lies in one grid cell).
std::string ExpectedPicture(const TRect& rect, TSuperStretchMode mode, bool keyed, std::vector<uint32_t>& rgb,
                            int32_t width) {
  // Builds the request from the same margins, mode and destination that the test passes to
  // DrawNineGrid. The planner's cells then give the reference picture, painted into `rgb` of row
  // length `width`.
  TNineGridRequest request;
  request.PictureWidth = request.PictureHeight = kSide;
  request.Mode = mode;
  request.Left = request.Top = request.Right = request.Bottom = kMargin;
  request.DestLeft = rect.Left, request.DestTop = rect.Top, request.DestRight = rect.Right,
  request.DestBottom = rect.Bottom;
  // Each source piece lies in one cell, so the colour of its top-left pixel is the colour of the
  // whole piece. With `keyed`, pieces of the key colour are skipped and the background stays, as
  // for the transparent bitmap.
  const auto fill = [&](const TCellRect& s, const TCellRect& d) {
    const uint32_t colour = ColourAt(s.X, s.Y);
    if (keyed && colour == kKey) return;
    for (int32_t y = d.Y; y < d.Y + d.Height; ++y)
      for (int32_t x = d.X; x < d.X + d.Width; ++x) rgb[size_t(y * width + x)] = colour;
  };
  // A Tile cell stands for several source and destination pairs, which ForEachTile hands to `fill`
  // one by one; every other cell kind is one pair.
  for (const TNineGridCell& cell : PlanNineGrid(request)) {
    if (cell.Kind == TCellKind::Tile)
      ForEachTile(cell, fill);
    else
      fill(cell.Source, cell.Dest);
  }
  // The return value is always empty and callers ignore it; the result is the filled `rgb`.
  return {};
}

TEST(NineGridDrawing, EachModeByEachKindOfGraphic) {
  // 71 x 45 is not a multiple of 30, so every mode must stretch or tile unevenly. The rectangle
  // ends at (73, 48), which leaves a background border on the 80 x 50 surface to catch drawing
  // outside it.
  const TRect rect{2, 3, 2 + 71, 3 + 45};
  for (TGraphicKind kind : {TGraphicKind::Png, TGraphicKind::Bitmap32, TGraphicKind::TransparentBitmap,
                            TGraphicKind::PlainBitmap}) {
    TGraphicPtr graphic = MakeGraphic(kind);
    for (TSuperStretchMode mode : {sdmDefault, sdmStretch, sdmFill, sdmFrame, sdmCorner}) {
      // Each mode gets a fresh surface, so a stray pixel from the previous mode cannot hide or
      // cause a failure.
      DibSurface surface(80, 50, 0xFF777777);
      // A mode different from the default is set before drawing, so the check after the draw shows
      // the drawing code restored the DC's own stretch mode.
      SetStretchBltMode(surface.dc(), HALFTONE);
      DrawNineGrid(TDrawOptions{}, surface.dc(), graphic.get(), mode, kMargin, kMargin, kMargin, kMargin, rect);
      EXPECT_EQ(GetStretchBltMode(surface.dc()), HALFTONE) << "the DC's stretch mode is put back";
      // Starts at the background colour, so only the planner's destination cells differ from the
      // untouched surface.
      std::vector<uint32_t> expected(80 * 50, 0x777777);
      ExpectedPicture(rect, mode, kind == TGraphicKind::TransparentBitmap, expected, 80);
      int wrong = 0;
      std::string first;
      for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 80; ++x)
          if (surface.Rgb(x, y) != expected[size_t(y * 80 + x)]) {
            // Counts every mismatch but records only the first one, to keep the message short.
            if (!wrong++) first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
          }
      // The mode is printed as its integer value.
      EXPECT_EQ(wrong, 0) << KindName(kind) << ", mode " << int(mode) << ", first at " << first;
    }
  }
}

// Both draws go onto the same black surface. Opacity 0 must leave it black. At opacity 128 the red
// cell over black should give red about 255 * 128 / 255 = 128 at pixel (1, 1).
TEST(NineGridDrawing, OpacityZeroDrawsNothingAndHalfOpacityBlends) {
  for (TGraphicKind kind : {TGraphicKind::Png, TGraphicKind::Bitmap32}) {
    TGraphicPtr graphic = MakeGraphic(kind);
    DibSurface surface(40, 40, 0xFF000000);
    TDrawOptions options;
    options.Opacity = 0;
    // Zero margins and a 30 x 30 destination draw the picture unscaled, so only opacity is being
    // tested.
    DrawNineGrid(options, surface.dc(), graphic.get(), sdmStretch, 0, 0, 0, 0, {0, 0, 30, 30});
    // Expects nothing in the 40 x 40 area to differ from the black background after the opacity-0
    // draw.
    EXPECT_EQ(surface.CountOther(0, 0, 40, 40, 0), 0) << KindName(kind);
    options.Opacity = 128;
    DrawNineGrid(options, surface.dc(), graphic.get(), sdmStretch, 0, 0, 0, 0, {0, 0, 30, 30});
    // Bits 16 to 23 of Rgb are red. Pixel (1, 1) lies in cell (0, 0), which is pure red.
    EXPECT_NEAR(int(surface.Rgb(1, 1) >> 16), 128, 1) << KindName(kind) << ": red at half opacity";
  }
}

// Drawn whole on a canvas below full opacity, every kind of graphic blends
// as it draws at full opacity: bitmaps without alpha keep the opacity and an
// RDG picture with margins keeps its grid.
TEST(NineGridDrawing, DrawBlendedOnACanvasBlendsEveryKindOfGraphicAsItDrawsWhole) {
  // The same PNG object is both tested on its own and served to the RDG picture through the
  // resolver below.
  TGraphicPtr png = MakeGraphic(TGraphicKind::Png);
  // Only "grid.png" resolves; any other name gives nullptr. The previous resolver is kept and put
  // back at the end of the test.
  const TRdgNameResolver previous = SetRdgNameResolver(
      [&](const String& name) -> TRdGraphic* { return name == u"grid.png" ? static_cast<TRdGraphic*>(png.get()) : nullptr; });
  TRdgImage rdg;
  TStringList lines;
  lines.Add(u"imgname=grid.png");
  lines.Add(u"imgopt=10,10,10,10,1");
  // The RDG picture takes its picture name and options from these lines before it is drawn.
  rdg.ApplyValues(&lines, false, true);

  // Pairs a label with a plain pointer, because `rdg` lives on the stack while the other graphics
  // are owned by TGraphicPtr.
  struct Kind {
    const char* name;
    TGraphic* graphic;
  };
  TGraphicPtr bitmap32 = MakeGraphic(TGraphicKind::Bitmap32), keyed = MakeGraphic(TGraphicKind::TransparentBitmap),
              plain = MakeGraphic(TGraphicKind::PlainBitmap);
  const Kind kinds[] = {{"TPngImage", png.get()},
                        {"32-bit TBitmap", bitmap32.get()},
                        {"transparent TBitmap", keyed.get()},
                        {"24-bit TBitmap", plain.get()},
                        {"RDG picture with margins", &rdg}};
  const TRect rect{2, 3, 2 + 71, 3 + 45};
  constexpr uint32_t kBackground = 0x204060;
  // Wraps the surface's DC in a temporary canvas. The handle is detached before the canvas goes
  // out of scope, so the canvas never keeps or releases the surface's DC.
  const auto draw = [&](TGraphic* graphic, uint8_t opacity, DibSurface& surface) {
    TCanvas canvas;
    canvas.SetHandle(surface.dc());
    TDrawOptions options;
    options.Opacity = opacity;
    DrawBlended(options, &canvas, graphic, nullptr, nullptr, rect);
    canvas.SetHandle(nullptr);
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Both surfaces start from the same background, so the only thing that differs between them is
    // the opacity.
    DibSurface whole(80, 50, 0xFF000000 | kBackground), half(80, 50, 0xFF000000 | kBackground);
    draw(kind.graphic, 255, whole);
    draw(kind.graphic, 128, half);
    int wrong = 0;
    std::string first;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 80; ++x)
        for (int shift : {0, 8, 16}) {
          // Checks each of the blue, green and red bytes. The half-opacity result should be the
          // background moved 128/255 of the way toward the full-opacity result; for example, under
          // 32 and over 255 give 32 + 223 * 128 / 255 = 143.
          const int under = int(kBackground >> shift & 0xFF), over = int(whole.Rgb(x, y) >> shift & 0xFF);
          const int expected = under + (over - under) * 128 / 255, got = int(half.Rgb(x, y) >> shift & 0xFF);
          // Allows 2 steps of rounding either way. Only the first pixel outside that tolerance is
          // described.
          if (std::abs(got - expected) > 2 && !wrong++)
            first = "(" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(got) + " for " +
                    std::to_string(expected);
        }
    EXPECT_EQ(wrong, 0) << "first at " << first;
  }
  // The full-opacity RDG picture kept its grid: corners of 10 x 10.
  DibSurface surface(80, 50, 0xFF000000 | kBackground);
  // Besides blending like itself, the RDG picture at full opacity must match the planner exactly
  // in stretch mode with no key, which shows its 10-pixel corners were kept.
  draw(&rdg, 255, surface);
  std::vector<uint32_t> expected(80 * 50, kBackground);
  ExpectedPicture(rect, sdmStretch, false, expected, 80);
  int differing = 0;
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 80; ++x) differing += surface.Rgb(x, y) != expected[size_t(y * 80 + x)];
  EXPECT_EQ(differing, 0);
  // Put back so that later tests do not resolve "grid.png" to this test's PNG, which is destroyed
  // when the test ends.
  SetRdgNameResolver(previous);
}

TEST(NineGridDrawing, DrawDesignStretchesWholeOrByCellsAndGivesTheDcItsStateBack) {
  TGraphicPtr graphic = MakeGraphic(TGraphicKind::Png);
  DibSurface surface(60, 60, 0xFF000000);
  // A brush and a text colour are chosen so that DrawDesign, had it changed either one, would be
  // caught by the checks after the draw.
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ previous = SelectObject(surface.dc(), brush);
  SetTextColor(surface.dc(), RGB(9, 9, 9));
  // No margins: the picture stretched whole, 30 -> 60, so cell (0,0) covers 20 x 20.
  DrawDesign(nullptr, {0, 0, 60, 60}, graphic.get(), surface.dc(), sdmDefault, 0, 0, 0, 0);
  // Stretching 30 to 60 doubles every cell, so cell (0, 0) covers pixels 0 to 19: pixel 19 is its
  // last, and pixel 20 is the first of cell (1, 1).
  EXPECT_EQ(surface.Rgb(19, 19), CellColour(0, 0));
  EXPECT_EQ(surface.Rgb(20, 20), CellColour(1, 1));
  // The brush this test selected is still the current one.
  EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_BRUSH), brush);
  EXPECT_EQ(GetTextColor(surface.dc()), RGB(9, 9, 9));
  // Margins: corners stay 10 x 10.
  DrawDesign(nullptr, {0, 0, 60, 60}, graphic.get(), surface.dc(), sdmStretch, 10, 10, 10, 10);
  // With margins of 10, the corner keeps pixels 0 to 9, the centre stretches over 10 to 49, and
  // the far corner takes 50 to 59.
  EXPECT_EQ(surface.Rgb(9, 9), CellColour(0, 0));
  EXPECT_EQ(surface.Rgb(10, 10), CellColour(1, 1));
  EXPECT_EQ(surface.Rgb(50, 50), CellColour(2, 2));
  // The old brush is selected back first, because a GDI object should not be deleted while it is
  // selected into a DC.
  SelectObject(surface.dc(), previous);
  DeleteObject(brush);

  // An icon goes through a temporary bitmap.
  TBitmap colour(16, 16, pf32bit);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) static_cast<uint32_t*>(colour.ScanLine(y))[x] = 0xFF00FF00;
  TBitmap mask(16, 16, pf1bit);
  // An icon (TRUE) with hotspot (0, 0), built from the mask and the green colour bitmap.
  ICONINFO info{TRUE, 0, 0, mask.Handle(), colour.Handle()};
  TIcon icon;
  icon.SetHandle(CreateIconIndirect(&info));
  DibSurface target(40, 40, 0xFF000000);
  TDesignRect design;
  // Two margins of 4. The other two are given as kSameMargin.
  design.SetMargins(4, 4, TDesignRect::kSameMargin, TDesignRect::kSameMargin);
  DrawWithDesignRect(nullptr, &icon, {0, 0, 40, 40}, target.dc(), design);
  // (20, 20) is the middle of the 40 x 40 target, well inside the stretched centre, where only
  // green can land.
  EXPECT_EQ(target.Rgb(20, 20), 0x00FF00u) << "the icon's centre stretched";
}

}  // namespace
