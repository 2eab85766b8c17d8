// TPngImage's drawing onto DCs: the choice of way (draw_path.h) and the
// four ways. Where the destination's pixels can be reached (a DIB section in
// a memory DC, an image's own DC among them) every way blends with the
// engine's kernels, inside the DC's clip region; on other devices the
// device's own calls put the pixels (stretch copies, transparent copies,
// alpha blending) from 32-bit surfaces the kernels prepared.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "engine/image/picture/device_surface_win.h"
#include "engine/image/picture/draw_path.h"
#include "engine/image/picture/platform_drawing_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/picture/raster_ops_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/pixels/convert.h"
#include "engine/image/pixels/device_copy.h"
#include "engine/image/pixels/kept_block.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/image/png/png_errors.h"

// One draw: the rectangles and how the pixels are composed (Filter is the
// effective filter, the picture's own when none was asked for).
struct TPngImage::TDrawRequest : TGraphicDraw {
  RECT Clip{};  // the DC's clip box, left and top not below 0
  // The destination's pixels, read once per draw; Reachable false where
  // the device's own calls must draw.
  TDeviceBits Bits;
  bool Reachable = false;

  // Ends beyond the coordinate range are held at its edge.
  RECT DestRect() const {
    const auto end = [](int32_t origin, int32_t side) {
      return LONG(std::min<int64_t>(int64_t(origin) + side, INT32_MAX));
    };
    return {Dest.X, Dest.Y, end(Dest.X, Dest.Width), end(Dest.Y, Dest.Height)};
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

// Working memory for a converted source window: the thread's own block
// for windows of up to kKeptBytes, kept between draws so that small
// pictures draw without allocating, else memory of its own. Taken as the
// picture buffers are, without raising: Data() is null when the memory
// cannot be had.
class TWindowBuffer {
 public:
  explicit TWindowBuffer(size_t bytes) : lease_(Kept(), bytes, kKeptBytes) {}
  uint8_t* Data() const { return lease_.Data(); }

 private:
  static constexpr size_t kKeptBytes = 256 * 1024;
  static TKeptBlock& Kept() {
    thread_local TKeptBlock kept;
    return kept;
  }
  TBlockLease lease_;
};

TPictureSource SourceOfView(const TPixelView& view) {
  TPictureSource source;
  source.Pixels = view;
  return source;
}

// The composition's window for the part of the request's destination that
// starts at (left, top) on the device, the source read from (src_x, src_y).
TDrawWindow ComposeWindow(const TPngImage::TDrawRequest& request, int32_t src_x, int32_t src_y, int32_t left,
                          int32_t top) {
  TDrawWindow window;
  window.SrcX = src_x;
  window.SrcY = src_y;
  window.SrcWidth = request.Source.Width;
  window.SrcHeight = request.Source.Height;
  window.DestWidth = request.Dest.Width;
  window.DestHeight = request.Dest.Height;
  window.ClipLeft = left - request.Dest.X;
  window.ClipTop = top - request.Dest.Y;
  return window;
}

// Composes a window of `source` into the destination rectangle of `request`
// on reachable bits. False when the DC's visible parts could not be read.
bool ComposeOnBits(HDC dc, const TDeviceBits& bits, const TPngImage::TDrawRequest& request, int32_t src_x,
                   int32_t src_y, const TPictureSource& source, TPngSmoothFilter filter,
                   const TComposeParams& params) {
  return ForEachVisiblePiece(
      dc, bits, request.DestRect(),
      [&](const TPixelView& piece, int32_t left, int32_t top) {
        ComposePictureOnPixels(piece, source, ComposeWindow(request, src_x, src_y, left, top), filter, params);
      },
      TPieceLayouts::Bgra32OrBgr24);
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

namespace {

TGraphicDraw WholePicture(const TPngImage& image, const TRect& rect, uint8_t alpha) {
  TGraphicDraw draw;
  draw.Dest = {rect.Left, rect.Top, rect.Width(), rect.Height()};
  draw.Source = {0, 0, image.Width(), image.Height()};
  draw.Alpha = alpha;
  draw.Gray = image.GrayMode();
  return draw;
}

}  // namespace

void TPngImage::Draw(TCanvas& canvas, const TRect& rect) {
  DrawWith(canvas.Handle(), WholePicture(*this, rect, AlphaBlendValue()));
  canvas.Changed();
}

void TPngImage::DrawTransparent(TCanvas& canvas, const TRect& rect, uint8_t opacity) {
  DrawWith(canvas.Handle(), WholePicture(*this, rect, MulTrunc[opacity][AlphaBlendValue()]));
  canvas.Changed();
}

void TPngImage::DrawEx(HDC dc, int32_t dest_x, uint32_t flags, TPngSmoothFilter smooth, bool gray, uint8_t alpha,
                       int32_t src_height, int32_t src_width, int32_t src_y, int32_t src_x, int32_t dest_height,
                       int32_t dest_width, int32_t dest_y) {
  if (!dc || alpha == 0 || Empty()) return;
  TDrawRequest request;
  request.Dest = {dest_x, dest_y, dest_width, dest_height};
  request.Source = {src_x, src_y, src_width, src_height};
  request.Alpha = alpha;
  request.Gray = gray;
  request.Filter = smooth == psfDefault ? SmoothFilter() : smooth;
  request.Flags = flags;
  try {
    Paint(dc, request);
  } catch (const std::bad_alloc&) {
    // Painting never raises: a draw that cannot have its working memory
    // (or a scratch image of the size it needs) draws nothing.
  } catch (const EPngError&) {
  }
}

void TPngImage::Paint(HDC dc, TDrawRequest& request) {
  if (request.Source.Width <= 0 || request.Source.Height <= 0 || request.Dest.Width <= 0 ||
      request.Dest.Height <= 0)
    return;
  try {
    picture_.EnsureDecoded();
  } catch (const EPngError&) {
    // Data that does not decode leaves zeros in the pixels; the picture is
    // drawn as every later draw will find it, and painting goes on.
  }
  const TChunkIHDR& header = *picture_.Header();
  const bool device_bitmap = header.ColorType == kPngDeviceBitmap;
  if (device_bitmap ? !dc_ : !header.PixelData) return;
  // Nothing outside the picture is read, so every window is first cut back
  // to it where that is exact; a scratch sized by the window then never
  // exceeds the picture.
  if (!ClipWindowToPicture(request.Dest, request.Source, Width(), Height())) return;
  const RECT dest = request.DestRect();
  RECT clip_box;
  const int region = GetClipBox(dc, &clip_box);
  if (region != SIMPLEREGION && region != COMPLEXREGION) return;
  // A simple visible area is its box; only a complex one needs the device
  // to tell whether the rectangle meets it.
  if (region == SIMPLEREGION ? std::max(dest.left, clip_box.left) >= std::min(dest.right, clip_box.right) ||
                                   std::max(dest.top, clip_box.top) >= std::min(dest.bottom, clip_box.bottom)
                             : !RectVisible(dc, &dest))
    return;
  request.Clip = clip_box;
  request.Clip.left = std::max<LONG>(request.Clip.left, 0);
  request.Clip.top = std::max<LONG>(request.Clip.top, 0);
  if (dc_) GdiFlush();
  request.Reachable = ReachDeviceBits(dc, request.Bits);
  request.Bits.ClipType = region;
  request.Bits.ClipBox = clip_box;
  const bool alpha_surface =
      request.Reachable ? request.Bits.View.Layout == TPixelLayout::Bgra32 : IsAlphaSurface(dc);
  const TDrawChoice choice = DrawChoiceOf(request, alpha_surface);
  switch (ChooseDrawPath(choice, RasterSwitches())) {
    case TDrawPath::Opaque: return DrawOpaque(dc, request);
    case TDrawPath::OnePixel: return DrawBlended(dc, request, true);
    case TDrawPath::Device:
      if (DevicePathDeclines(request.Source.X, request.Source.Y, choice, Width(), Height(), RasterSwitches()))
        return DrawComposed(dc, request);
      return DrawBlended(dc, request, false);
    case TDrawPath::Software: return DrawComposed(dc, request);
  }
}

TDrawChoice TPngImage::DrawChoiceOf(const TGraphicDraw& draw, bool dest_alpha_surface) const {
  const TChunkIHDR& header = *picture_.Header();
  TDrawChoice choice;
  choice.Flags = draw.Flags;
  choice.Alpha = draw.Alpha;
  choice.Gray = draw.Gray;
  choice.Filter = draw.Filter;
  choice.SrcWidth = draw.Source.Width;
  choice.SrcHeight = draw.Source.Height;
  choice.DestWidth = draw.Dest.Width;
  choice.DestHeight = draw.Dest.Height;
  choice.TransparencyMode = TransparencyMode();
  choice.ColorType = header.ColorType;
  choice.PixelBits = header.LayoutBits();
  choice.DestAlphaSurface = dest_alpha_surface;
  choice.LeavesPicture = WindowLeavesPicture(draw.Source, Width(), Height());
  return choice;
}

// ---- What the ways share ------------------------------------------------------------

bool TPngImage::DrawingKey(uint32_t& key) const {
  const TChunkIHDR& header = *picture_.Header();
  if (header.ColorType != kPngGrey && header.ColorType != kPngTrueColor && header.ColorType != kPngDeviceBitmap)
    return false;
  const TChunktRNS* trns = picture_.Chunks().Find<TChunktRNS>();
  if (!trns || (header.ColorType == kPngDeviceBitmap && !trns->SingleColor)) return false;
  key = KeyColour(*trns);
  return true;
}

bool TPngImage::OwnPixelsBlend(uint8_t alpha, bool gray, bool work_per_pixel, TComposeParams& params) const {
  if (!picture_.Is32Bit()) return false;
  const bool premultiplied = picture_.AlphaMode == TPngAlphaMode::Premultiplied;
  if (!work_per_pixel && (gray || (!premultiplied && alpha < 255))) return false;
  uint32_t key = 0;
  const bool keyed = DrawingKey(key);  // looked up only when it can matter
  if (!work_per_pixel && keyed) return false;
  params.Alpha = alpha;
  params.Gray = gray;
  params.UseKey = keyed;
  params.Key = key;
  params.Premultiplied = premultiplied;
  params.PremultiplyFirst = !premultiplied;
  return true;
}

uint32_t TPngImage::KeyColour(const TChunktRNS& trns) const {
  const uint8_t type = picture_.Header()->ColorType;
  const uint32_t key = trns.TransparentColor;
  if (type != kPngGrey && type != kPngIndexed) return key;
  // Grey levels and palette entries are read through the gamma table: so
  // is their key, or it would match other pixels than its own.
  const uint8_t* gamma = picture_.GammaTable;
  return uint32_t(gamma[key & 0xFF]) | uint32_t(gamma[key >> 8 & 0xFF]) << 8 | uint32_t(gamma[key >> 16 & 0xFF]) << 16;
}

TPngImagePtr TPngImage::DeviceBitmapCopy() {
  const int32_t w = Width(), h = Height();
  TPngImagePtr scratch = AcquireScratch32({.Width = w, .Height = h});
  HDC scratch_dc = scratch->DeviceContext();
  if (!scratch_dc) return nullptr;
  // The platform's own copy: the engine's, for alpha-keeping surfaces,
  // would make the pixels opaque.
  PlatformBitBlt(scratch_dc, 0, 0, w, h, dc_, 0, 0, SRCCOPY);
  GdiFlush();
  // Only premultiplied device pictures hold alpha; the others are opaque.
  if (picture_.AlphaMode != TPngAlphaMode::Premultiplied)
    FixAlphaAfterGdiPixels(ScratchView(*scratch, w, h), 0, 0, w, h, true);
  return scratch;
}

bool TPngImage::ReadDevicePixels(TPngPicture& into) {
  const int32_t w = Width(), h = Height();
  into.CreateBlank(kPngTrueColorAlpha, 8, true, h, w);
  if (!dc_) return true;  // a device bitmap never made holds zeros
  TPngImagePtr copy = DeviceBitmapCopy();
  if (!copy) return false;
  CopyPixels(PixelViewOf(into), {}, 0, 0, SourceOfView(ScratchView(*copy, w, h)), 0, 0, w, h);
  return true;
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

bool TPngImage::ConvertWindow(const TDrawRequest& request, const TPixelView& view) {
  const int32_t w = request.Source.Width, h = request.Source.Height;
  // Black and transparent where the window leaves the picture.
  if (WindowLeavesPicture(request.Source, Width(), Height()))
    for (int32_t y = 0; y < h; ++y) std::memset(view.Row(y), 0, 4 * size_t(w));
  TPngImagePtr holder;
  TPictureSource source;
  if (!KernelSource(holder, source)) return false;
  TConvertOptions options;
  options.Premultiply = picture_.AlphaMode != TPngAlphaMode::Premultiplied;
  options.Gray = request.Gray;
  options.UseKey = DrawingKey(options.Key);
  ConvertPixels(view, 0, 0, source, request.Source.X, request.Source.Y, w, h, options);
  return true;
}

TPngImagePtr TPngImage::PremultipliedWindow(const TDrawRequest& request) {
  const int32_t w = request.Source.Width, h = request.Source.Height;
  TPngImagePtr scratch = AcquireScratch32({.Width = w, .Height = h});
  if (!scratch->DeviceContext()) return nullptr;
  GdiFlush();
  if (!ConvertWindow(request, ScratchView(*scratch, w, h))) return nullptr;
  return scratch;
}

// ---- The opaque way ------------------------------------------------------------------

void TPngImage::DrawOpaque(HDC dc, const TDrawRequest& request) {
  const TChunkIHDR& header = *picture_.Header();
  uint32_t key = 0;
  const bool keyed = TransparencyMode() == 1;
  if (keyed && !DrawingKey(key)) key = KeyColour(*picture_.Chunks().Find<TChunktRNS>());
  if (request.Reachable) {
    TPngImagePtr holder;
    TPictureSource source;
    if (!KernelSource(holder, source)) return;
    // A palette's transparent entry is transparent through the palette's
    // alpha; grey and truecolour pictures through their key.
    TComposeParams params;
    params.UseKey = keyed && DrawingKey(params.Key);
    if (ComposeOnBits(dc, request.Bits, request, request.Source.X, request.Source.Y, source, psfDefault, params))
      return;
  }
  const int previous_mode = SetStretchBltMode(dc, COLORONCOLOR);
  if (header.ColorType == kPngDeviceBitmap) {
    // Pixels only the device holds are drawn from the image's own DC.
    if (keyed) {
      TransparentBlt(dc, request.Dest.X, request.Dest.Y, request.Dest.Width, request.Dest.Height, dc_, request.Source.X,
                     request.Source.Y, request.Source.Width, request.Source.Height, key);
    } else {
      StretchBlt(dc, request.Dest.X, request.Dest.Y, request.Dest.Width, request.Dest.Height, dc_, request.Source.X,
                 request.Source.Y, request.Source.Width, request.Source.Height, SRCCOPY);
    }
  } else if (keyed) {
    // The window's colours on a surface of the key colour, copied without it.
    const int32_t w = request.Source.Width, h = request.Source.Height;
    TPngImagePtr scratch = AcquireScratch32({.Width = w, .Height = h});
    if (HDC scratch_dc = scratch->DeviceContext()) {
      GdiFlush();
      const TPixelView view = ScratchView(*scratch, w, h);
      const uint32_t fill = ColorToPixelBits(key);
      for (int32_t y = 0; y < h; ++y) std::fill_n(reinterpret_cast<uint32_t*>(view.Row(y)), w, fill);
      ConvertPixels(view, 0, 0, PictureSourceOf(picture_), request.Source.X, request.Source.Y, w, h, {});
      TransparentBlt(dc, request.Dest.X, request.Dest.Y, request.Dest.Width, request.Dest.Height, scratch_dc, 0, 0, w,
                     h, key);
    }
  } else {
    // Devices count a top-down source's rows in more than one way: the
    // device gets exactly the window's rows, as a picture of their own.
    TDrawRequest rows = request;
    CutUnscaledAxis(rows.Dest.Y, rows.Dest.Height, rows.Source.Y, rows.Source.Height, Height(), request.Clip.top,
                    request.Clip.bottom);
    if (rows.Source.Y >= 0 && rows.Source.Height > 0 && int64_t(rows.Source.Y) + rows.Source.Height <= Height()) {
      TPngPixelInfo info = header.PixelInfo;
      info.Header.biHeight = -rows.Source.Height;
      StretchDIBits(dc, rows.Dest.X, rows.Dest.Y, rows.Dest.Width, rows.Dest.Height, rows.Source.X, 0, rows.Source.Width,
                    rows.Source.Height, header.PixelData.Data() + size_t(rows.Source.Y) * header.BytesPerRow(),
                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    }
  }
  if (previous_mode) SetStretchBltMode(dc, previous_mode);
}

// ---- The device and one-pixel ways -------------------------------------------------

void TPngImage::DrawBlended(HDC dc, const TDrawRequest& original, bool one_pixel) {
  TDrawRequest request = original;
  if (!one_pixel) {
    CutUnscaledAxis(request.Dest.X, request.Dest.Width, request.Source.X, request.Source.Width, Width(), request.Clip.left,
                    request.Clip.right);
    CutUnscaledAxis(request.Dest.Y, request.Dest.Height, request.Source.Y, request.Source.Height, Height(), request.Clip.top,
                    request.Clip.bottom);
    if (request.Dest.Width <= 0 || request.Dest.Height <= 0) return;
  }
  uint32_t key = 0;
  const bool keyed = DrawingKey(key);
  const bool premultiplied = picture_.AlphaMode == TPngAlphaMode::Premultiplied;
  // The picture's own pixels serve as they are when they are what the
  // blend wants: 32-bit, premultiplied, no grey, no key.
  const bool own_pixels = premultiplied && !request.Gray && !keyed &&
                          (picture_.Is32Bit() || picture_.Header()->ColorType == kPngDeviceBitmap);
  if (request.Reachable) {
    TComposeParams params;
    params.Alpha = request.Alpha;
    params.Premultiplied = true;
    const bool enlarged =
        int64_t(request.Dest.Width) * request.Dest.Height > int64_t(request.Source.Width) * request.Source.Height;
    if (OwnPixelsBlend(request.Alpha, request.Gray, !enlarged, params)) {
      if (ComposeOnBits(dc, request.Bits, request, request.Source.X, request.Source.Y, PictureSourceOf(picture_),
                        psfDefault, params))
        return;
    } else {
      // In plain memory: the kernels need no device for it.
      const int32_t w = request.Source.Width, h = request.Source.Height;
      TWindowBuffer buffer(4 * size_t(w) * size_t(h));
      if (!buffer.Data()) return;
      const TPixelView view{buffer.Data(), w, h, 4 * ptrdiff_t(w), TPixelLayout::Bgra32};
      if (!ConvertWindow(request, view)) return;
      if (ComposeOnBits(dc, request.Bits, request, 0, 0, SourceOfView(view), psfDefault, params)) return;
    }
  }
  HDC from = nullptr;
  int32_t from_x = 0, from_y = 0;
  TPngImagePtr window;
  if (own_pixels && dc_) {
    from = dc_;
    from_x = request.Source.X;
    from_y = request.Source.Y;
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
    AlphaBlend(dc, request.Dest.X, request.Dest.Y, request.Dest.Width, request.Dest.Height, from, from_x, from_y,
               request.Source.Width, request.Source.Height, blend);
  } else {
    StretchCopyKeepAlpha(dc, request.Dest.X, request.Dest.Y, request.Dest.Width, request.Dest.Height, from, from_x,
                         from_y, request.Source.Width, request.Source.Height, RasterSwitches().AlphaSurfaceAware ? 0 : SRCCOPY);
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
  if (request.Reachable &&
      ComposeOnBits(dc, request.Bits, request, request.Source.X, request.Source.Y, source, request.Filter, params))
    return;
  // Other devices: the composition over a copy of the visible part, in
  // tiles so that no scratch exceeds what one image can hold.
  RECT visible;
  const RECT dest = request.DestRect();
  if (!IntersectRect(&visible, &dest, &request.Clip)) return;
  constexpr LONG kTile = 4096;
  for (LONG top = visible.top; top < visible.bottom; top += kTile)
    for (LONG left = visible.left; left < visible.right; left += kTile) {
      const int32_t w = std::min(kTile, visible.right - left), h = std::min(kTile, visible.bottom - top);
      TPngImagePtr scratch = AcquireScratch32({.Width = w, .Height = h});
      HDC scratch_dc = scratch->DeviceContext();
      if (!scratch_dc) return;
      BitBlt(scratch_dc, 0, 0, w, h, dc, left, top, SRCCOPY);
      GdiFlush();
      ComposePicture(ScratchView(*scratch, w, h), source,
                     ComposeWindow(request, request.Source.X, request.Source.Y, left, top), request.Filter, params);
      BitBlt(dc, left, top, w, h, scratch_dc, 0, 0, SRCCOPY);
    }
}
