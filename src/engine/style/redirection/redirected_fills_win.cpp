#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/platform_drawing_win.h"
#include "engine/image/pixels/device_copy.h"
#include "engine/style/redirection/alpha_drawing_win.h"
#include "engine/style/redirection/drawing_scratch_win.h"
#include "engine/style/redirection/platform_forward_win.h"
#include "engine/style/redirection/drawing_replacements_win.h"

namespace {

using TF = TRedirectedFunction;

// Fills with a brush that is neither solid, hatched nor hollow (patterns):
// the platform fills a scratch of the visible part, which is made opaque
// and composed onto the target at the brush's alpha.
int FillWithPattern(HDC dc, const RECT& rect, HBRUSH brush, uint8_t alpha) {
  const RECT area = VisiblePart(dc, rect);
  if (IsEmptyRect(area)) return TRUE;
  TDrawingScratch scratch(dc, area);
  if (!scratch) return FALSE;
  scratch.BeginDrawing();  // brush alignment and the colours of monochrome patterns
  const int result = PlatformFillRect(scratch.Dc(), &rect, brush);
  scratch.EndDrawing();
  const TPixelView view = scratch.View();
  FixAlphaAfterGdiPixels(view, 0, 0, view.Width, view.Height, true);
  scratch.DrawOnto(alpha);
  return result;
}

}  // namespace

int WINAPI RedirectedFillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  const auto platform = Forward<&::FillRect>(TF::FillRect);
  LOGBRUSH lb{};
  const HBRUSH actual = BrushOfFillArgument(brush);
  if (!rect || IsEmptyRect(*rect) || !IsAlphaPreservingSurface(dc) ||
      GetObjectW(actual, sizeof lb, &lb) != int(sizeof lb))
    return platform(dc, rect, brush);
  const RECT& r = *rect;
  if (lb.lbStyle == BS_NULL) {
    // A hollow brush clears to transparent black.
    return PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, BLACKNESS);
  }
  const TColorAlpha color = ColorAlphaOf(lb.lbColor);
  if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED) return FillWithPattern(dc, r, actual, color.Alpha);
  if (color.Alpha == 0) return TRUE;
  if (color.Alpha < 255 && lb.lbStyle == BS_SOLID) {
    BlendColorOver(dc, r, color.Rgb, color.Alpha);
    return TRUE;
  }
  if (color.Alpha < 255) {
    // A hatch keeps its lines: they (and the background between them in
    // opaque mode) are composed at the colour's alpha.
    HBRUSH recolored = CreateBrushInColor(lb, color.Rgb);
    const BOOL result = DrawMasked(dc, r, color.Alpha, [&](HDC d) { return BOOL(platform(d, rect, recolored)); });
    DeleteObject(recolored);
    return result;
  }
  HBRUSH inverted = CreateBrushInColor(lb, InvertedRgb(color.Rgb));
  if (!inverted) return platform(dc, rect, brush);
  int result;
  if (lb.lbStyle == BS_SOLID) {
    // A solid fill overwrites every pixel: no inversion is needed before it.
    result = platform(dc, rect, inverted);
  } else {
    InvertArea(dc, r);
    TInvertedBackground background(dc);  // between the lines in opaque mode
    result = platform(dc, rect, inverted);
  }
  InvertArea(dc, r);
  DeleteObject(inverted);
  return result;
}

int WINAPI RedirectedFrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  const auto platform = Forward<&::FrameRect>(TF::FrameRect);
  LOGBRUSH lb{};
  const HBRUSH actual = BrushOfFillArgument(brush);
  if (!rect || IsEmptyRect(*rect) || !IsAlphaPreservingSurface(dc) ||
      GetObjectW(actual, sizeof lb, &lb) != int(sizeof lb) || lb.lbStyle == BS_NULL)
    return platform(dc, rect, brush);
  const RECT& r = *rect;
  const TColorAlpha color = ColorAlphaOf(lb.lbColor);
  const bool plain = lb.lbStyle == BS_SOLID || lb.lbStyle == BS_HATCHED;
  if (plain && color.Alpha == 0) return TRUE;
  if (plain && color.Alpha == 255) {
    // The inversions limited to the one-pixel frame.
    HBRUSH inverted = CreateBrushInColor(lb, InvertedRgb(color.Rgb));
    const int saved = SaveDC(dc);
    // (A frame too small to have an inside is all frame.)
    if (r.right - r.left > 2 && r.bottom - r.top > 2)
      ExcludeClipRect(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    InvertArea(dc, r);
    int result;
    {
      TInvertedBackground background(dc);
      result = platform(dc, rect, inverted);
    }
    InvertArea(dc, r);
    RestoreDC(dc, saved);
    DeleteObject(inverted);
    return result;
  }
  // Alpha colours and patterns: the frame drawn apart and composed.
  HBRUSH recolored = plain ? CreateBrushInColor(lb, color.Rgb) : nullptr;
  const BOOL result = DrawMasked(dc, r, plain ? color.Alpha : 255,
                                 [&](HDC d) { return BOOL(platform(d, rect, recolored ? recolored : actual)); });
  if (recolored) DeleteObject(recolored);
  return result;
}

BOOL WINAPI RedirectedDrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  const auto platform = Forward<&::DrawEdge>(TF::DrawEdge);
  if (!rect || !IsAlphaPreservingSurface(dc)) return platform(dc, rect, edge, flags);
  const RECT r = *rect;  // BF_ADJUST changes *rect
  if (flags & BF_DIAGONAL) {
    // Diagonal lines cover no rectangle: the pixels the platform changed
    // on a copy of the area go back opaque.
    if (IsEmptyRect(VisiblePart(dc, r))) return platform(dc, rect, edge, flags);  // still adjusts *rect
    return DrawComparing(dc, r, [&](HDC d) { return platform(d, rect, edge, flags); });
  }
  const BOOL result = platform(dc, rect, edge, flags);
  if (!result) return result;
  if (flags & BF_MIDDLE) {
    RepairAlpha(dc, r);
    return result;
  }
  // Each drawn side is as wide as the layers drawn: one for the outer and
  // one for the inner edge.
  const int layers = ((edge & BDR_OUTER) ? 1 : 0) + ((edge & BDR_INNER) ? 1 : 0);
  if (layers == 0) return result;
  if (flags & BF_LEFT) RepairAlpha(dc, {r.left, r.top, r.left + layers, r.bottom});
  if (flags & BF_TOP) RepairAlpha(dc, {r.left, r.top, r.right, r.top + layers});
  if (flags & BF_RIGHT) RepairAlpha(dc, {r.right - layers, r.top, r.right, r.bottom});
  if (flags & BF_BOTTOM) RepairAlpha(dc, {r.left, r.bottom - layers, r.right, r.bottom});
  return result;
}

BOOL WINAPI RedirectedDrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  const auto platform = Forward<&::DrawFrameControl>(TF::DrawFrameControl);
  if (!rect || !IsAlphaPreservingSurface(dc)) return platform(dc, rect, type, state);
  const RECT r = *rect;
  if (type == DFC_BUTTON && (state & 0xFF) == DFCS_BUTTONRADIO) {
    // A radio button is round and its white is the surface's: only what the
    // platform draws in other colours shows, opaque.
    return DrawMasked(dc, r, 255, [&](HDC d) { return platform(d, rect, type, state); }, true);
  }
  const BOOL result = platform(dc, rect, type, state);
  if (result) RepairAlpha(dc, r);
  return result;
}
