/*
 * Prepares, for one DC, opacity and grey setting, the source and composition values the pixel
 * kernels need to compose windows of a PNG image the way DrawEx would. The constructor decodes the
 * picture, checks that it has pixels, notes whether the DC is an alpha surface and fills the
 * straight source through KernelSource. For then chooses a draw path for each window's sizes and
 * fills a TWindowComposition from it. When a path needs a premultiplied source the image cannot
 * give, PremultipliedSource builds one copy of the whole picture and reuses it for every later
 * window.
 */
#include "engine/image/picture/png_window_composer_win.h"

#include <new>

#include "engine/image/picture/device_surface_win.h"
#include "engine/image/pixels/convert.h"
#include "engine/image/png/png_errors.h"

TPngImage::TWindowComposer::TWindowComposer(TPngImage& image, HDC dc, uint8_t alpha, bool gray)
    : image_(image), alpha_(alpha), gray_(gray), filter_(image.SmoothFilter()) {
  // Returning here or at the checks below leaves ready_ false, so Ready reports that nothing would
  // be drawn.
  if (alpha == 0 || image.Empty()) return;
  try {
    image.picture_.EnsureDecoded();
  } catch (const EPngError&) {
    // As DrawEx: the zeros an undecodable picture leaves are drawn.
  }
  const TChunkIHDR& header = *image.picture_.Header();
  // A device-bitmap picture needs the image's DC; any other needs decoded pixel data.
  if (header.ColorType == kPngDeviceBitmap ? !image.dc_ : !header.PixelData) return;
  // GdiFlush makes batched GDI drawing into the image's DC reach its bits before the kernels read
  // them.
  if (image.dc_) GdiFlush();
  alpha_surface_ = IsAlphaSurface(dc);
  ready_ = image.KernelSource(holder_, straight_);
}

TWindowComposition TPngImage::TWindowComposer::For(int32_t src_width, int32_t src_height, int32_t dest_width,
                                                   int32_t dest_height) {
  TGraphicDraw draw;
  draw.Dest = {0, 0, dest_width, dest_height};
  draw.Source = {0, 0, src_width, src_height};
  draw.Alpha = alpha_;
  draw.Gray = gray_;
  draw.Filter = filter_;
  const TDrawChoice choice = image_.DrawChoiceOf(draw, alpha_surface_);
  TDrawPath path = ChooseDrawPath(choice, RasterSwitches());
  // The device path is tested once for the whole picture at the origin; if it declines, the window
  // falls back to the software path.
  if (path == TDrawPath::Device &&
      DevicePathDeclines(0, 0, choice, image_.Width(), image_.Height(), RasterSwitches()))
    path = TDrawPath::Software;
  TWindowComposition how;
  how.Source = &straight_;
  switch (path) {
    case TDrawPath::Opaque:
      // A palette's transparent entry is transparent through the palette's
      // alpha; grey and truecolour pictures through their key.
      how.Params.UseKey = image_.TransparencyMode() == 1 && image_.DrawingKey(how.Params.Key);
      break;
    case TDrawPath::OnePixel:
    case TDrawPath::Device: {
      how.Params.Alpha = alpha_;
      how.Params.Premultiplied = true;
      // The copy is made once for all the windows composed: no work per
      // pixel composed beyond the blend.
      if (!image_.OwnPixelsBlend(alpha_, gray_, false, how.Params)) how.Source = &PremultipliedSource();
      break;
    }
    case TDrawPath::Software:
      how.Params.Alpha = alpha_;
      how.Params.Gray = gray_;
      // Tells the kernels whether the source bytes already carry premultiplied alpha.
      how.Params.Premultiplied = image_.picture_.AlphaMode == TPngAlphaMode::Premultiplied;
      how.Params.UseKey = image_.DrawingKey(how.Params.Key);
      how.Filter = filter_;
      break;
  }
  return how;
}

const TPictureSource& TPngImage::TWindowComposer::PremultipliedSource() {
  // A non-null Bits means the copy was already built, so later windows share it.
  if (premultiplied_.Pixels.Bits) return premultiplied_;
  const int32_t w = image_.Width(), h = image_.Height();
  // Taken as the picture buffers are; a draw without it draws nothing.
  premultiplied_pixels_.reset(new (std::nothrow) uint8_t[4 * size_t(w) * size_t(h)]);
  if (!premultiplied_pixels_) throw std::bad_alloc();
  const TPixelView view{premultiplied_pixels_.get(), w, h, 4 * ptrdiff_t(w), TPixelLayout::Bgra32};
  TConvertOptions options;
  // Pixels stored premultiplied are not multiplied again; straight ones are.
  options.Premultiply = image_.picture_.AlphaMode != TPngAlphaMode::Premultiplied;
  options.Gray = gray_;
  options.UseKey = image_.DrawingKey(options.Key);
  ConvertPixels(view, 0, 0, straight_, 0, 0, w, h, options);
  premultiplied_.Pixels = view;
  return premultiplied_;
}
