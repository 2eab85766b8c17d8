/*
 * Makes the alpha of 32-bit surfaces valid after GDI drawing and provides a stretch copy that uses
 * this repair. StretchCopyKeepAlpha copies with COLORONCOLOR, then decides from the surfaces and
 * `rop` whether the destination's alpha needs repair and which kind. FixAlphaAfterGdi writes the
 * alpha bytes directly when the DC's pixels can be reached as Bgra32. Otherwise it falls back to
 * raster operations driven by a white brush.
 */
#include "engine/image/picture/raster_ops_win.h"

#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/platform_drawing_win.h"
#include "engine/image/pixels/device_copy.h"

namespace {

// Bits per pixel of what a DC draws from: a memory DC's selected bitmap, or
// the device itself.
int SourceBitsPerPixel(HDC dc) {
  // For a memory DC, GetDeviceCaps would report the display rather than the selected bitmap, so
  // the bitmap's own depth is read.
  if (GetObjectType(dc) == OBJ_MEMDC) {
    BITMAP bitmap{};
    if (GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bitmap, &bitmap)) return bitmap.bmBitsPixel;
  }
  return GetDeviceCaps(dc, BITSPIXEL);
}

}  // namespace

void FixAlphaAfterGdi(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, bool brush_selected,
                      bool copy_source) {
  if (width <= 0 || height <= 0) return;
  TDeviceBits bits;
  if (ReachDeviceBits(dc, bits) && bits.View.Layout == TPixelLayout::Bgra32) {
    const RECT rect{x, y, x + width, y + height};
    // If not every visible piece could be handled, control falls through to the raster operations,
    // which cover the whole rectangle.
    const bool done = ForEachVisiblePiece(dc, bits, rect, [&](const TPixelView& piece, int32_t, int32_t) {
      FixAlphaAfterGdiPixels(piece, 0, 0, piece.Width, piece.Height, copy_source);
    });
    if (done) return;
  }
  // With `brush_selected`, previous stays null, so nothing is put back afterwards.
  HGDIOBJ previous = brush_selected ? nullptr : SelectObject(dc, GetStockObject(WHITE_BRUSH));
  if (copy_source) PlatformBitBlt(dc, x, y, width, height, dc, x, y, MERGECOPY);
  PatBlt(dc, x, y, width, height, PATINVERT);
  PatBlt(dc, x, y, width, height, DSTINVERT);
  if (previous) SelectObject(dc, previous);
}

bool StretchCopyKeepAlpha(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC src_dc, int32_t src_x,
                          int32_t src_y, int32_t src_width, int32_t src_height, DWORD rop) {
  const DWORD operation = rop ? rop : SRCCOPY;
  const int previous_mode = SetStretchBltMode(dc, COLORONCOLOR);
  const bool copied =
      PlatformStretchBlt(dc, x, y, width, height, src_dc, src_x, src_y, src_width, src_height, operation) != FALSE;
  // SetStretchBltMode returns 0 on failure, and in that case there is no earlier mode to restore.
  if (previous_mode) SetStretchBltMode(dc, previous_mode);
  if (!copied || rop == WHITENESS || IsAlphaSurface(src_dc)) return copied;
  const bool preserving = IsAlphaPreservingSurface(dc);
  // Example: on a plain alpha surface with rop SRCCOPY there is no repair, but with rop 0 the
  // alpha is repaired.
  if (!preserving && (rop != 0 || !IsAlphaSurface(dc))) return copied;
  const bool from_32bit = SourceBitsPerPixel(src_dc) == 32;
  // Example: rop 0 from a 32-bit memory DC gives copy_source true, so every alpha in the rectangle
  // becomes 255.
  const bool copy_source = (rop != 0 && rop != SRCCOPY) || from_32bit;
  FixAlphaAfterGdi(dc, x, y, width, height, false, copy_source);
  return true;
}
