// TPngImage's drawing onto DCs: the choice of way (draw_path.h) and the
// four ways. Where the destination's pixels can be reached (a DIB section in
// a memory DC, an image's own DC among them) every way blends with the
// engine's kernels, inside the DC's clip region; on other devices the
// device's own calls put the pixels (stretch copies, transparent copies,
// alpha blending) from 32-bit surfaces the kernels prepared.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/draw_path.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/picture/raster_ops_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/pixels/convert.h"
#include "engine/image/pixels/device_copy.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/image/png/png_errors.h"

// One draw: the rectangles and how the pixels are composed.
struct TPngImage::TDrawRequest {
  int32_t DestX, DestY, DestWidth, DestHeight;
  int32_t SrcX, SrcY, SrcWidth, SrcHeight;
  uint8_t Alpha;
  bool Gray;
  TPngSmoothFilter Filter;  // the effective filter
  RECT Clip;                // the DC's clip box, left and top not below 0

  // Ends beyond the coordinate range are held at its edge.
  RECT Dest() const {
    const auto end = [](int32_t origin, int32_t side) {
      return LONG(std::min<int64_t>(int64_t(origin) + side, INT32_MAX));
    };
    return {DestX, DestY, end(DestX, DestWidth), end(DestY, DestHeight)};
  }
};

namespace {

// The 32-bit pixels of a scratch image made with a DC, limited to the part
// asked for (pooled images may be larger).
TPixelView ScratchView(TPngImage& scratch, int32_t width, int32_t height) {
  TPixelView view = PixelViewOf(scratch.Picture());
  view.Width = width;
  view.Height = height;
  return view;
}

TPictureSource SourceOfView(const TPixelView& view) {
  TPictureSource source;
  source.Pixels = view;
  return source;
}

// Composes a window of `source` into the destination rectangle of `request`
// on reachable bits. False when the DC's visible parts could not be read.
bool ComposeOnBits(HDC dc, const TDeviceBits& bits, const TPngImage::TDrawRequest& request, int32_t src_x,
                   int32_t src_y, const TPictureSource& source, TPngSmoothFilter filter,
                   const TComposeParams& params) {
  return ForEachVisiblePiece(dc, bits, request.Dest(), [&](const TPixelView& piece, int32_t left, int32_t top) {
    TDrawWindow window;
    window.SrcX = src_x;
    window.SrcY = src_y;
    window.SrcWidth = request.SrcWidth;
    window.SrcHeight = request.SrcHeight;
    window.DestWidth = request.DestWidth;
    window.DestHeight = request.DestHeight;
    window.ClipLeft = left - request.DestX;
    window.ClipTop = top - request.DestY;
    ComposePicture(piece, source, window, filter, params);
  });
}

// On an axis that is not scaled, the source window is cut back to the
// picture and the destination to the clip box, each moving the other.
void CutUnscaledAxis(int32_t& dest, int32_t& dest_side, int32_t& src, int32_t& src_side, int32_t picture_side,
                     LONG clip_first, LONG clip_end) {
  if (src_side != dest_side) return;
  int64_t first = std::max<int64_t>({0, -int64_t(src), int64_t(clip_first) - dest});
  int64_t end = std::min<int64_t>({int64_t(dest_side), int64_t(picture_side) - src, int64_t(clip_end) - dest});
  if (end <= first) {
    dest_side = src_side = 0;
    return;
  }
  dest += int32_t(first);
  src += int32_t(first);
  dest_side = src_side = int32_t(end - first);
}

}  // namespace

// ---- Entry points -----------------------------------------------------------------

void TPngImage::Draw(TCanvas& canvas, const TRect& rect) {
  DrawEx(canvas, rect.Left, 0, psfDefault, GrayMode(), AlphaBlendValue(), Height(), Width(), 0, 0, rect.Height(),
         rect.Width(), rect.Top);
}

void TPngImage::DrawTransparent(TCanvas& canvas, const TRect& rect, uint8_t opacity) {
  DrawEx(canvas, rect.Left, 0, psfDefault, GrayMode(), MulTrunc[opacity][AlphaBlendValue()], Height(), Width(), 0,
         0, rect.Height(), rect.Width(), rect.Top);
}

void TPngImage::DrawEx(HDC dc, int32_t dest_x, uint32_t flags, TPngSmoothFilter smooth, bool gray, uint8_t alpha,
                       int32_t src_height, int32_t src_width, int32_t src_y, int32_t src_x, int32_t dest_height,
                       int32_t dest_width, int32_t dest_y) {
  if (!dc || alpha == 0 || Empty()) return;
  if (src_width <= 0 || src_height <= 0 || dest_width <= 0 || dest_height <= 0) return;
  try {
    picture_.EnsureDecoded();
  } catch (const EPngError&) {
    // Data that does not decode leaves zeros in the pixels; the picture is
    // drawn as every later draw will find it, and painting goes on.
  }
  const TChunkIHDR& header = *picture_.Header();
  const bool device_bitmap = header.ColorType == kPngDeviceBitmap;
  if (device_bitmap ? !dc_ : !header.PixelData) return;
  TDrawRequest request{dest_x, dest_y, dest_width, dest_height, src_x, src_y, src_width, src_height, alpha, gray,
                       smooth == psfDefault ? SmoothFilter() : smooth, {}};
  const RECT dest = request.Dest();
  if (!RectVisible(dc, &dest)) return;
  const int region = GetClipBox(dc, &request.Clip);
  if (region != SIMPLEREGION && region != COMPLEXREGION) return;
  request.Clip.left = std::max<LONG>(request.Clip.left, 0);
  request.Clip.top = std::max<LONG>(request.Clip.top, 0);
  if (dc_) GdiFlush();
  TDrawChoice choice;
  choice.Flags = flags;
  choice.Alpha = alpha;
  choice.Gray = gray;
  choice.Filter = request.Filter;
  choice.SrcWidth = src_width;
  choice.SrcHeight = src_height;
  choice.DestWidth = dest_width;
  choice.DestHeight = dest_height;
  choice.TransparencyMode = TransparencyMode();
  choice.ColorType = header.ColorType;
  choice.PixelBits = header.LayoutBits();
  choice.DestAlphaSurface = IsAlphaSurface(dc);
  try {
    switch (ChooseDrawPath(choice, RasterSwitches())) {
      case TDrawPath::Opaque: return DrawOpaque(dc, request);
      case TDrawPath::OnePixel: return DrawBlended(dc, request, true);
      case TDrawPath::Device:
        if (DevicePathDeclines(src_x, src_y, choice, Width(), Height(), RasterSwitches()))
          return DrawComposed(dc, request);
        return DrawBlended(dc, request, false);
      case TDrawPath::Software: return DrawComposed(dc, request);
    }
  } catch (const std::bad_alloc&) {
    // A draw that cannot have its working memory draws nothing.
  }
}

// ---- What the ways share ------------------------------------------------------------

bool TPngImage::DrawingKey(uint32_t& key) const {
  const TChunkIHDR& header = *picture_.Header();
  if (header.ColorType != kPngGrey && header.ColorType != kPngTrueColor && header.ColorType != kPngDeviceBitmap)
    return false;
  const TChunktRNS* trns = picture_.Chunks().Find<TChunktRNS>();
  if (!trns || (header.ColorType == kPngDeviceBitmap && !trns->SingleColor)) return false;
  key = trns->TransparentColor;
  return true;
}

TPngImagePtr TPngImage::DeviceBitmapCopy() {
  const int32_t w = Width(), h = Height();
  TPngImagePtr scratch = AcquireScratchImage(kPngTrueColorAlpha, 8, true, true, true, h, w);
  HDC scratch_dc = scratch->DeviceContext();
  if (!scratch_dc) return nullptr;
  BitBlt(scratch_dc, 0, 0, w, h, dc_, 0, 0, SRCCOPY);
  GdiFlush();
  // Only premultiplied device pictures hold alpha; the others are opaque.
  if (picture_.AlphaMode != TPngAlphaMode::Premultiplied)
    FixAlphaAfterGdiPixels(ScratchView(*scratch, w, h), 0, 0, w, h, true);
  return scratch;
}

bool TPngImage::KernelSource(TPngImagePtr& holder, TPictureSource& source) {
  if (picture_.Header()->ColorType != kPngDeviceBitmap) {
    source = PictureSourceOf(picture_);
    return true;
  }
  holder = DeviceBitmapCopy();
  if (!holder) return false;
  source = SourceOfView(ScratchView(*holder, Width(), Height()));
  return true;
}

TPngImagePtr TPngImage::PremultipliedWindow(const TDrawRequest& request) {
  const int32_t w = request.SrcWidth, h = request.SrcHeight;
  TPngImagePtr scratch = AcquireScratchImage(kPngTrueColorAlpha, 8, true, true, true, h, w);
  if (!scratch->DeviceContext()) return nullptr;
  GdiFlush();
  const TPixelView view = ScratchView(*scratch, w, h);
  // Black and transparent where the window leaves the picture.
  for (int32_t y = 0; y < h; ++y) std::memset(view.Row(y), 0, 4 * size_t(w));
  TPngImagePtr holder;
  TPictureSource source;
  if (!KernelSource(holder, source)) return nullptr;
  TConvertOptions options;
  options.Premultiply = picture_.AlphaMode != TPngAlphaMode::Premultiplied;
  options.Gray = request.Gray;
  options.UseKey = DrawingKey(options.Key);
  ConvertPixels(view, 0, 0, source, request.SrcX, request.SrcY, w, h, options);
  return scratch;
}

// ---- The opaque way ------------------------------------------------------------------

void TPngImage::DrawOpaque(HDC dc, const TDrawRequest& request) {
  const TChunkIHDR& header = *picture_.Header();
  uint32_t key = 0;
  const bool keyed = TransparencyMode() == 1;
  if (keyed && !DrawingKey(key)) key = picture_.Chunks().Find<TChunktRNS>()->TransparentColor;
  TDeviceBits bits;
  if (ReachDeviceBits(dc, bits)) {
    TPngImagePtr holder;
    TPictureSource source;
    if (!KernelSource(holder, source)) return;
    // A palette's transparent entry is transparent through the palette's
    // alpha; grey and truecolour pictures through their key.
    TComposeParams params;
    params.UseKey = keyed && DrawingKey(params.Key);
    if (ComposeOnBits(dc, bits, request, request.SrcX, request.SrcY, source, psfDefault, params)) return;
  }
  const int previous_mode = SetStretchBltMode(dc, COLORONCOLOR);
  if (header.ColorType == kPngDeviceBitmap) {
    // Pixels only the device holds are drawn from the image's own DC.
    if (keyed) {
      TransparentBlt(dc, request.DestX, request.DestY, request.DestWidth, request.DestHeight, dc_, request.SrcX,
                     request.SrcY, request.SrcWidth, request.SrcHeight, key);
    } else {
      StretchBlt(dc, request.DestX, request.DestY, request.DestWidth, request.DestHeight, dc_, request.SrcX,
                 request.SrcY, request.SrcWidth, request.SrcHeight, SRCCOPY);
    }
  } else if (keyed) {
    // The window's colours on a surface of the key colour, copied without it.
    const int32_t w = request.SrcWidth, h = request.SrcHeight;
    TPngImagePtr scratch = AcquireScratchImage(kPngTrueColorAlpha, 8, true, true, true, h, w);
    if (HDC scratch_dc = scratch->DeviceContext()) {
      GdiFlush();
      const TPixelView view = ScratchView(*scratch, w, h);
      const uint32_t fill = ColorToPixelBits(key);
      for (int32_t y = 0; y < h; ++y) std::fill_n(reinterpret_cast<uint32_t*>(view.Row(y)), w, fill);
      ConvertPixels(view, 0, 0, PictureSourceOf(picture_), request.SrcX, request.SrcY, w, h, {});
      TransparentBlt(dc, request.DestX, request.DestY, request.DestWidth, request.DestHeight, scratch_dc, 0, 0, w,
                     h, key);
    }
  } else {
    // Devices count a top-down source's rows in more than one way: the
    // device gets exactly the window's rows, as a picture of their own.
    TDrawRequest rows = request;
    CutUnscaledAxis(rows.DestY, rows.DestHeight, rows.SrcY, rows.SrcHeight, Height(), request.Clip.top,
                    request.Clip.bottom);
    if (rows.SrcY >= 0 && rows.SrcHeight > 0 && int64_t(rows.SrcY) + rows.SrcHeight <= Height()) {
      TPngPixelInfo info = header.PixelInfo;
      info.Header.biHeight = -rows.SrcHeight;
      StretchDIBits(dc, rows.DestX, rows.DestY, rows.DestWidth, rows.DestHeight, rows.SrcX, 0, rows.SrcWidth,
                    rows.SrcHeight, header.PixelData.Data() + size_t(rows.SrcY) * header.BytesPerRow(),
                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    }
  }
  if (previous_mode) SetStretchBltMode(dc, previous_mode);
}

// ---- The device and one-pixel ways -------------------------------------------------

void TPngImage::DrawBlended(HDC dc, const TDrawRequest& original, bool one_pixel) {
  TDrawRequest request = original;
  if (!one_pixel) {
    CutUnscaledAxis(request.DestX, request.DestWidth, request.SrcX, request.SrcWidth, Width(), request.Clip.left,
                    request.Clip.right);
    CutUnscaledAxis(request.DestY, request.DestHeight, request.SrcY, request.SrcHeight, Height(), request.Clip.top,
                    request.Clip.bottom);
    if (request.DestWidth <= 0 || request.DestHeight <= 0) return;
  }
  uint32_t key = 0;
  const bool keyed = DrawingKey(key);
  const bool premultiplied = picture_.AlphaMode == TPngAlphaMode::Premultiplied;
  // The picture's own pixels serve as they are when they are what the
  // blend wants: 32-bit, premultiplied, no grey, no key.
  const bool own_pixels = premultiplied && !request.Gray && !keyed &&
                          (picture_.Is32Bit() || picture_.Header()->ColorType == kPngDeviceBitmap);
  TDeviceBits bits;
  if (ReachDeviceBits(dc, bits)) {
    TComposeParams params;
    params.Alpha = request.Alpha;
    params.Premultiplied = true;
    if (own_pixels && picture_.Is32Bit()) {
      if (ComposeOnBits(dc, bits, request, request.SrcX, request.SrcY, PictureSourceOf(picture_), psfDefault, params))
        return;
    } else {
      TPngImagePtr window = PremultipliedWindow(request);
      if (!window) return;
      const TPictureSource source = SourceOfView(ScratchView(*window, request.SrcWidth, request.SrcHeight));
      if (ComposeOnBits(dc, bits, request, 0, 0, source, psfDefault, params)) return;
    }
  }
  HDC from = nullptr;
  int32_t from_x = 0, from_y = 0;
  TPngImagePtr window;
  if (own_pixels && dc_) {
    from = dc_;
    from_x = request.SrcX;
    from_y = request.SrcY;
  } else {
    window = PremultipliedWindow(request);
    if (!window) return;
    from = window->DeviceContext();
  }
  const TChunkIHDR& header = *picture_.Header();
  const bool counts_as_32bit = picture_.Is32Bit() || header.ColorType == kPngDeviceBitmap ||
                               bool(header.AlphaData) || request.Alpha < 255 || keyed ||
                               TransparencyMode() == 2;
  if (one_pixel || counts_as_32bit) {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, request.Alpha, AC_SRC_ALPHA};
    AlphaBlend(dc, request.DestX, request.DestY, request.DestWidth, request.DestHeight, from, from_x, from_y,
               request.SrcWidth, request.SrcHeight, blend);
  } else {
    StretchCopyKeepAlpha(dc, request.DestX, request.DestY, request.DestWidth, request.DestHeight, from, from_x,
                         from_y, request.SrcWidth, request.SrcHeight, RasterSwitches().AlphaSurfaceAware ? 0 : SRCCOPY);
  }
}

// ---- The software way ------------------------------------------------------------------

void TPngImage::DrawComposed(HDC dc, const TDrawRequest& request) {
  TPngImagePtr holder;
  TPictureSource source;
  if (!KernelSource(holder, source)) return;
  TComposeParams params;
  params.Alpha = request.Alpha;
  params.Gray = request.Gray;
  params.Premultiplied = picture_.AlphaMode == TPngAlphaMode::Premultiplied;
  params.UseKey = DrawingKey(params.Key);
  TDeviceBits bits;
  if (ReachDeviceBits(dc, bits) &&
      ComposeOnBits(dc, bits, request, request.SrcX, request.SrcY, source, request.Filter, params))
    return;
  // Other devices: the composition over a copy of the visible part.
  RECT visible;
  const RECT dest = request.Dest();
  if (!IntersectRect(&visible, &dest, &request.Clip)) return;
  const int32_t w = visible.right - visible.left, h = visible.bottom - visible.top;
  TPngImagePtr scratch = AcquireScratchImage(kPngTrueColorAlpha, 8, true, true, true, h, w);
  HDC scratch_dc = scratch->DeviceContext();
  if (!scratch_dc) return;
  BitBlt(scratch_dc, 0, 0, w, h, dc, visible.left, visible.top, SRCCOPY);
  GdiFlush();
  TDrawWindow window;
  window.SrcX = request.SrcX;
  window.SrcY = request.SrcY;
  window.SrcWidth = request.SrcWidth;
  window.SrcHeight = request.SrcHeight;
  window.DestWidth = request.DestWidth;
  window.DestHeight = request.DestHeight;
  window.ClipLeft = visible.left - request.DestX;
  window.ClipTop = visible.top - request.DestY;
  ComposePicture(ScratchView(*scratch, w, h), source, window, request.Filter, params);
  BitBlt(dc, visible.left, visible.top, w, h, scratch_dc, 0, 0, SRCCOPY);
}
