/*
 * Replacements for StretchBlt, SetPixel and BitBlt. Each one forwards to the pre-redirection
 * function when the target is not alpha-preserving. On such a target, SetPixel blends or draws
 * between two inversions, and BitBlt paints BLACKNESS opaque and otherwise repairs alpha after the
 * platform's blit. StretchBlt is handed to StretchCopyKeepAlpha.
 */
#include <algorithm>

#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/platform_drawing_win.h"
#include "engine/image/picture/raster_ops_win.h"
#include "engine/style/redirection/alpha_drawing_win.h"
#include "engine/style/redirection/platform_forward_win.h"
#include "engine/style/redirection/drawing_replacements_win.h"

namespace {

using TF = TRedirectedFunction;

RECT RectOfBlock(int x, int y, int width, int height) {
  // A negative width or height extends the block the other way. For example, x 10 with width -4
  // gives left 6 and right 10.
  return {std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
}

}  // namespace

BOOL WINAPI RedirectedStretchBlt(HDC dc, int x, int y, int width, int height, HDC src_dc, int src_x, int src_y,
                                 int src_width, int src_height, DWORD rop) {
  if (!IsAlphaPreservingSurface(dc))
    return Forward<&::StretchBlt>(TF::StretchBlt)(dc, x, y, width, height, src_dc, src_x, src_y, src_width,
                                                   src_height, rop);
  return StretchCopyKeepAlpha(dc, x, y, width, height, src_dc, src_x, src_y, src_width, src_height, rop);
}

COLORREF WINAPI RedirectedSetPixel(HDC dc, int x, int y, COLORREF color) {
  const auto platform = Forward<&::SetPixel>(TF::SetPixel);
  if (!IsAlphaPreservingSurface(dc)) return platform(dc, x, y, color);
  const TColorAlpha wanted = ColorAlphaOf(color);
  if (wanted.Alpha == 0) return CLR_INVALID;  // clNone sets nothing
  const RECT pixel{x, y, x + 1, y + 1};
  if (wanted.Alpha < 255) {
    // A pixel outside the clip box reports CLR_INVALID without anything being drawn.
    if (IsEmptyRect(VisiblePart(dc, pixel))) return CLR_INVALID;
    BlendColorOver(dc, pixel, wanted.Rgb, wanted.Alpha);
    return wanted.Rgb;
  }
  InvertArea(dc, pixel);
  // For example, a wanted 0x0000FF is set as 0xFFFF00, and the second inversion turns it back to
  // 0x0000FF with alpha 255.
  const COLORREF set = platform(dc, x, y, InvertedRgb(wanted.Rgb));
  InvertArea(dc, pixel);
  // The colour the pixel got, as the platform reports it: the inverse of
  // the colour it was asked to set.
  return set == CLR_INVALID ? set : InvertedRgb(set);
}

BOOL WINAPI RedirectedBitBlt(HDC dc, int x, int y, int width, int height, HDC src_dc, int src_x, int src_y,
                             DWORD rop) {
  const auto platform = Forward<&::BitBlt>(TF::BitBlt);
  // WHITENESS, a source DC that is an alpha surface, and a target that is not alpha-preserving all
  // go to the platform with the original arguments.
  if (rop == WHITENESS || (src_dc && IsAlphaSurface(src_dc)) || !IsAlphaPreservingSurface(dc))
    return platform(dc, x, y, width, height, src_dc, src_x, src_y, rop);
  const RECT block = RectOfBlock(x, y, width, height);
  if (rop == BLACKNESS) {
    // Opaque black, where the platform would leave alpha 0: white (alpha 0)
    // inverted.
    PlatformFillRect(dc, &block, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    InvertArea(dc, block);
    return TRUE;
  }
  const BOOL result = platform(dc, x, y, width, height, src_dc, src_x, src_y, rop);
  // Only a successful blit gets its block made opaque; after a failed blit the alpha is not
  // touched.
  if (result) RepairAlpha(dc, block);
  return result;
}
