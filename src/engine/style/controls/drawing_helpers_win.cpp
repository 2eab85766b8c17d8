/*
 * Drawing helpers for alpha-carrying colours and bitmaps. ColorAlpha reads a colour's top byte as
 * alpha, with zero meaning opaque. GradientFillAlpha picks the cheapest path: a plain fill or
 * blend for one colour, the device's gradient when both ends are opaque, or else a 32-bit picture
 * holding the gradient with its alpha interpolated pixel by pixel. GrayBitmap writes a gray value
 * into every pixel's three colour bytes.
 */
#include "engine/style/controls/drawing_helpers_win.h"

#include <cstdint>

#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/style/redirection/alpha_drawing_win.h"

namespace {

COLORREF RgbOf(TColor color) { return COLORREF(uint32_t(ColorToRGB(color)) & 0xFFFFFF); }

// The device's two-colour gradient over `rect`.
void DeviceGradient(HDC dc, const TRect& rect, COLORREF start, COLORREF end, bool horizontal) {
  // COLORREF holds red, green and blue in its low three bytes, and TRIVERTEX wants 16-bit
  // channels, so each byte moves to the high byte; for example 0x80 becomes 0x8000.
  const auto channel = [](COLORREF c, int shift) { return COLOR16(((c >> shift) & 0xFF) << 8); };
  TRIVERTEX vertices[2] = {
      {rect.Left, rect.Top, channel(start, 0), channel(start, 8), channel(start, 16), 0},
      {rect.Right, rect.Bottom, channel(end, 0), channel(end, 8), channel(end, 16), 0},
  };
  // A single rectangle from vertex 0 to vertex 1.
  GRADIENT_RECT span{0, 1};
  GradientFill(dc, vertices, 2, &span, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

}  // namespace

uint8_t ColorAlpha(TColor color) {
  if (color == clNone) return 0;
  if (color == clDefault) return 255;
  const uint8_t alpha = uint8_t(uint32_t(ColorToRGB(color)) >> 24);
  // Example: a value with 0x80 in its top byte gives alpha 128, while a top byte of 0 gives 255.
  return alpha == 0 ? 255 : alpha;
}

void GrayBitmap(TBitmap* bitmap, bool force) {
  if (!bitmap || bitmap->Empty()) return;
  const TPixelFormat format = bitmap->PixelFormat();
  // Without `force`, only 24-bit and 32-bit bitmaps are grayed; with it, any other format is
  // converted to 24-bit first.
  if (!force && format != pf24bit && format != pf32bit) return;
  if (format != pf32bit && format != pf24bit) bitmap->SetPixelFormat(pf24bit);
  const size_t bytes = bitmap->PixelFormat() == pf32bit ? 4 : 3;
  // Pending GDI drawing is flushed before the scan lines are written directly.
  GdiFlush();
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    auto* p = static_cast<uint8_t*>(bitmap->ScanLine(y));
    // Pixels are stored blue, green, red, so p[2] is red.
    for (int32_t x = 0; x < bitmap->Width(); ++x, p += bytes) p[0] = p[1] = p[2] = GrayValue(p[2], p[1], p[0]);
  }
  bitmap->Changed(bitmap);
}

void GradientFillAlpha(TCanvas& canvas, const TRect& rect, TColor start, bool horizontal, TColor end) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // A clDefault end takes the other end's colour.
  if (start == clDefault) start = end;
  if (end == clDefault) end = start;
  const uint8_t start_alpha = ColorAlpha(start), end_alpha = ColorAlpha(end);
  if (start_alpha == 0 && end_alpha == 0) return;
  HDC dc = canvas.Handle();
  const COLORREF start_rgb = RgbOf(start), end_rgb = RgbOf(end);
  // A single colour: an opaque fill through the brush, which is restored afterwards, or a blend at
  // that alpha.
  if (start_rgb == end_rgb && start_alpha == end_alpha) {
    if (start_alpha == 255) {
      const TColor previous = canvas.Brush().Color();
      canvas.Brush().SetColor(TColor(start_rgb));
      canvas.FillRect(rect);
      canvas.Brush().SetColor(previous);
      return;
    }
    BlendColorOver(dc, {rect.Left, rect.Top, rect.Right, rect.Bottom}, start_rgb, start_alpha);
    canvas.Changed();
    return;
  }
  if (start_alpha == 255 && end_alpha == 255) {
    if (!IsAlphaPreservingSurface(dc)) {
      DeviceGradient(dc, rect, start_rgb, end_rgb, horizontal);
    } else {
      // Inverted around the drawing: the alpha the device writes (0) comes
      // out 255, and the colours come out as asked.
      const RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
      InvertArea(dc, area);
      DeviceGradient(dc, rect, InvertedRgb(start_rgb), InvertedRgb(end_rgb), horizontal);
      InvertArea(dc, area);
    }
    canvas.Changed();
    return;
  }
  // The gradient's colours in a picture of its own, then its alpha along it.
  const int32_t w = rect.Width(), h = rect.Height();
  TPngImagePtr picture(CreateObject<TPngImage>());
  picture->CreateBlank(kPngTrueColorAlpha, 8, true, true, h, w);
  HDC picture_dc = picture->DeviceContext();
  // Without a device context for the picture, nothing is drawn.
  if (!picture_dc) return;
  DeviceGradient(picture_dc, {0, 0, w, h}, start_rgb, end_rgb, horizontal);
  GdiFlush();
  const int32_t length = horizontal ? w : h;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* p = picture->Picture().PixelLine(y);
    for (int32_t x = 0; x < w; ++x, p += 4) {
      const int32_t i = horizontal ? x : y;
      // Linear from the first pixel to the last. Example: alpha from 0 to 255 over 5 pixels gives
      // 0 + 255 * 2 / 4 = 127 at i = 2.
      p[3] = length <= 1 ? start_alpha
                         : uint8_t(start_alpha + (int32_t(end_alpha) - start_alpha) * int64_t(i) / (length - 1));
    }
  }
  picture->DrawWith(canvas.Handle(), {.Dest = {rect.Left, rect.Top, w, h}, .Source = {0, 0, w, h}});
  canvas.Changed();
}
