/*
 * Replacements for DrawIconEx and ImageList_DrawEx on alpha-preserving surfaces. DrawIconEx
 * converts the icon to a picture and draws that itself. ImageList_DrawEx has the platform draw the
 * item onto a scratch cleared to transparent black. If the item brings no alpha, it is drawn again
 * onto a scratch filled white, and the alpha is recovered from the two before composing onto the
 * target.
 */
#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/pixels/drawing_post_passes.h"
#include "engine/style/redirection/alpha_drawing_win.h"
#include "engine/style/redirection/drawing_scratch_win.h"
#include "engine/style/redirection/platform_forward_win.h"
#include "engine/style/redirection/drawing_replacements_win.h"

namespace {

using TF = TRedirectedFunction;

// True at the first pixel with a nonzero alpha byte. A scratch filled with 0 stays all zero
// wherever nothing was drawn.
bool AnyAlpha(const TPixelView& view) {
  for (int32_t y = 0; y < view.Height; ++y) {
    const uint8_t* p = view.Row(y);
    for (int32_t x = 0; x < view.Width; ++x, p += 4)
      if (p[3] != 0) return true;
  }
  return false;
}

}  // namespace

BOOL WINAPI RedirectedDrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush,
                                 UINT flags) {
  const auto platform = Forward<&::DrawIconEx>(TF::DrawIconEx);
  // Only a full DI_NORMAL draw, with both mask and image, is taken over; a mask-only or image-only
  // draw goes to the platform.
  if ((flags & DI_NORMAL) != DI_NORMAL || !IsAlphaPreservingSurface(dc))
    return platform(dc, x, y, icon, width, height, step, brush, flags);
  TPngImagePtr picture(CreateObject<TPngImage>());
  // An icon that cannot be converted is the platform's to draw (or refuse).
  if (!picture->LoadFromIcon(icon, true) || picture->Empty())
    return platform(dc, x, y, icon, width, height, step, brush, flags);
  const bool system_size = (flags & DI_DEFAULTSIZE) != 0;
  // A zero size takes the system icon metrics under DI_DEFAULTSIZE, and otherwise the picture's
  // own size.
  if (width == 0) width = system_size ? GetSystemMetrics(SM_CXICON) : picture->Width();
  if (height == 0) height = system_size ? GetSystemMetrics(SM_CYICON) : picture->Height();
  picture->DrawWith(dc, {.Dest = {x, y, width, height}, .Source = {0, 0, picture->Width(), picture->Height()}});
  return TRUE;
}

BOOL WINAPI RedirectedImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int width, int height,
                                       COLORREF background, COLORREF foreground, UINT style) {
  const auto platform = Forward<&::ImageList_DrawEx>(TF::ImageList_DrawEx);
  int icon_width = 0, icon_height = 0;
  if (!IsAlphaPreservingSurface(dc) || !ImageList_GetIconSize(list, &icon_width, &icon_height))
    return platform(list, index, dc, x, y, width, height, background, foreground, style);
  // A zero width or height means the list's icon size. For example, width 0 with 16-pixel icons
  // gives right = x + 16.
  const RECT rect{x, y, x + (width ? width : icon_width), y + (height ? height : icon_height)};
  if (IsEmptyRect(rect) || IsEmptyRect(VisiblePart(dc, rect))) return TRUE;
  // The item over transparent black: an item with alpha of its own brings
  // it (premultiplied, as a blend over black leaves it).
  TDrawingScratch on_black(dc, rect);
  if (!on_black) return FALSE;
  on_black.Fill(0);
  // BeginDrawing is not called, so the scratch's own (0, 0) stands for the rectangle's top-left
  // corner, and width and height are passed on unchanged.
  const BOOL result = platform(list, index, on_black.Dc(), 0, 0, width, height, background, foreground, style);
  if (!result) return result;
  if (!AnyAlpha(on_black.View())) {
    // Drawn without alpha: over white as well, and the alpha is what the
    // two drawings differ by.
    TDrawingScratch on_white(dc, rect);
    if (!on_white) return FALSE;
    on_white.Fill(0xFFFFFFFF);
    // Its result is not checked, since the drawing over black has already succeeded.
    platform(list, index, on_white.Dc(), 0, 0, width, height, background, foreground, style);
    // A channel of 0 over black and 255 over white means the item did not cover that pixel (alpha
    // 0). Equal values mean the item covered it fully (alpha 255).
    RecoverAlphaFromBlackAndWhite(on_black.View(), on_white.View());
  }
  // The black scratch holds the item's pixels and is composed onto the target at full alpha.
  on_black.DrawOnto(255);
  return result;
}
