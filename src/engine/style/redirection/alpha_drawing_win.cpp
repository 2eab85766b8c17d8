/*
 * Helpers the redirected drawing functions build on: splitting a GDI colour into RGB and alpha,
 * clipping a rectangle to the DC, inversion, blending a colour over an area, alpha repair,
 * resolving system-colour brush numbers, and recolouring brushes. TInvertedBackground swaps the
 * DC's background colour for its lifetime and puts the old one back when destroyed.
 */
#include "engine/style/redirection/alpha_drawing_win.h"

#include "engine/image/picture/scratch_images_win.h"

#include <cstring>

#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/picture/raster_ops_win.h"
#include "engine/image/pixels/drawing_post_passes.h"
#include "vcl/colors.h"

TColorAlpha ColorAlphaOf(COLORREF color) {
  if (color == COLORREF(clNone)) return {0, 0};
  // For example, 0x80FF0000 gives RGB 0xFF0000 at alpha 0x80, while a high byte of 0x00 or 0xFF
  // gives alpha 255.
  const uint32_t high = color >> 24;
  return {color & 0xFFFFFF, uint8_t(high >= 0x01 && high <= 0xFE ? high : 255)};
}

RECT VisiblePart(HDC dc, const RECT& rect) {
  RECT clip{}, visible{};
  const int kind = GetClipBox(dc, &clip);
  // An error, an empty clip region and no overlap all give the all-zero rectangle, which
  // IsEmptyRect reports as empty.
  if (kind == ERROR || kind == NULLREGION || !IntersectRect(&visible, &rect, &clip)) return {};
  return visible;
}

void InvertArea(HDC dc, const RECT& rect) {
  PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, DSTINVERT);
}

void BlendColorOver(HDC dc, const RECT& rect, COLORREF rgb, uint8_t alpha) {
  if (alpha == 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
  const TPremultipliedPixel pixel = PremultipliedPixelOf(rgb, alpha);
  TDeviceBits bits;
  // The direct blend needs the device's bits, a 32-bit BGRA layout and a successful visit of the
  // visible pieces. If any of these fails, the 1 x 1 picture below is drawn instead.
  if (ReachDeviceBits(dc, bits) && bits.View.Layout == TPixelLayout::Bgra32 &&
      ForEachVisiblePiece(dc, bits, rect, [&](const TPixelView& piece, int32_t, int32_t) {
        BlendPixelOver(piece, 0, 0, piece.Width, piece.Height, pixel);
      }))
    return;
  // Surfaces whose pixels cannot be reached: the pixel as a picture from the
  // scratch pool, drawn.
  TPngImagePtr picture = AcquireScratch32({.Width = 1, .Height = 1, .WithDc = false});
  uint8_t* bytes = picture->Picture().PixelLine(0);
  if (!bytes) return;
  std::memcpy(bytes, &pixel, 4);
  picture->SetAlphaMode(TPngAlphaMode::Premultiplied);
  picture->DrawWith(dc, {.Dest = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top},
                         .Source = {0, 0, 1, 1}});
}

void RepairAlpha(HDC dc, const RECT& rect) {
  FixAlphaAfterGdi(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, false, true);
}

HBRUSH BrushOfFillArgument(HBRUSH brush) {
  const auto number = reinterpret_cast<uintptr_t>(brush);
  // For example, argument 6 means system colour 5. Values outside 1 ... 31 are used as real brush
  // handles.
  return number >= 1 && number <= 31 ? GetSysColorBrush(int(number - 1)) : brush;
}

HBRUSH CreateBrushInColor(const LOGBRUSH& brush, COLORREF rgb) {
  if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_HATCHED) return nullptr;
  LOGBRUSH recolored = brush;
  recolored.lbColor = rgb;
  return CreateBrushIndirect(&recolored);
}

TInvertedBackground::TInvertedBackground(HDC dc) : dc_(dc), previous_(GetBkColor(dc)) {
  // Only the RGB is inverted, so an alpha carried in the old colour's high byte is not part of the
  // new background.
  SetBkColor(dc, InvertedRgb(ColorAlphaOf(previous_).Rgb));
}
TInvertedBackground::~TInvertedBackground() { SetBkColor(dc_, previous_); }
