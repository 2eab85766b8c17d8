/*
 * Tints a rectangle of a DC by building one premultiplied RGBA pixel from the colour and alpha,
 * then letting the picture composition stretch that single pixel over the whole rectangle.
 */
#include "engine/style/color_over_rect_win.h"

#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/pixels/pixel_tables.h"

void BlendColorOverRect(HDC dc, const RECT& rect, COLORREF rgb, uint8_t alpha) {
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0 || alpha == 0) return;
  TPngImagePtr pixel = AcquireScratchImage(kPngTrueColorAlpha, 8, true, true, false, 1, 1);
  uint8_t* p = pixel->Picture().PixelLine(0);
  if (!p) return;
  // COLORREF keeps blue in its third byte, so the pixel is filled from blue down to red, each
  // channel scaled through Mul[alpha].
  p[0] = Mul[alpha][(rgb >> 16) & 0xFF];
  p[1] = Mul[alpha][(rgb >> 8) & 0xFF];
  p[2] = Mul[alpha][rgb & 0xFF];
  p[3] = alpha;
  pixel->SetAlphaMode(TPngAlphaMode::Premultiplied);
  pixel->DrawEx(dc, rect.left, 0, psfDefault, false, 255, 1, 1, 0, 0, height, width, rect.top);
}
