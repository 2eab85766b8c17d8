#include "engine/image/picture/image_pixel_ops_win.h"

#include "engine/image/pixels/blur.h"

namespace {

// Decoded pixels both sides can be read and written through; pending device
// drawing done first.
bool PixelsReady(TPngImage& image) {
  if (!image.Picture().Header()) return false;
  image.Picture().EnsureDecoded();
  GdiFlush();
  return image.Picture().HasPixels() && image.Picture().Header()->ColorType != kPngDeviceBitmap;
}

// The same for a picture about to be written: it stops sharing its decoded
// data with other pictures first.
bool PixelsWritable(TPngImage& image) {
  if (!PixelsReady(image)) return false;
  image.Picture().Unshare();
  return true;
}

TAlphaPlane AlphaPlaneOf(const TPngPicture& picture) {
  const TChunkIHDR& header = *picture.Header();
  if (!header.AlphaData) return {};
  return {header.AlphaData.Data(), header.Width};
}

}  // namespace

bool CopyImage(TPngImage& dest, TPngImage& source, int32_t width, int32_t height, int32_t dest_x, int32_t dest_y,
               int32_t src_x, int32_t src_y) {
  if (!PixelsReady(source) || !PixelsWritable(dest)) return false;
  const TPixelView to = PixelViewOf(dest.Picture());
  const TPixelView from = PixelViewOf(source.Picture());
  if (to.Layout != from.Layout && BitsPerPixel(to.Layout) < 24) return false;
  CopyPixels(to, AlphaPlaneOf(dest.Picture()), dest_x, dest_y, PictureSourceOf(source.Picture()), src_x, src_y,
             width, height);
  dest.SetAlphaMode(source.AlphaMode());
  dest.Changed(&dest);
  return true;
}

bool ConvertPixels(TPngImage& dest, int32_t dest_x, int32_t dest_y, TPngImage& source, int32_t src_x, int32_t src_y,
                   int32_t width, int32_t height, const TConvertOptions& options) {
  if (!PixelsReady(source) || !PixelsWritable(dest)) return false;
  ConvertPixels(PixelViewOf(dest.Picture()), dest_x, dest_y, PictureSourceOf(source.Picture()), src_x, src_y,
                width, height, options);
  dest.SetAlphaMode(options.Premultiply ? TPngAlphaMode::Premultiplied : source.AlphaMode());
  dest.Changed(&dest);
  return true;
}

void TPngImage::Blur(int32_t passes, int32_t width, int32_t top, int32_t left, int32_t height) {
  if (Empty()) return;
  picture_.EnsureDecoded();
  const bool gaussian = passes != 0 && ProcessorBlurKernel() == TBlurKernel::Gaussian;
  // The Gaussian works on 32-bit pixels, the 3 x 3 kernel on 24 or 32, both
  // in memory (a device bitmap's are converted too).
  const int bits = picture_.Header()->LayoutBits();
  if ((IsDeviceBitmap() || (gaussian ? bits != 32 : bits < 24)) && !ConvertTo32Bit()) return;
  GdiFlush();
  picture_.Unshare();
  BlurPixels(PixelViewOf(picture_), AlphaPlaneOf(picture_), left, top, width, height, passes,
             gaussian ? TBlurKernel::Gaussian : TBlurKernel::Box3x3);
  Changed(this);
}
