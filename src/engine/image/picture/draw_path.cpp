#include "engine/image/picture/draw_path.h"

#include "engine/image/png/png_format.h"

namespace {

TRasterSwitches g_switches;

bool BelowDeviceLimit(const TDrawChoice& c) { return c.DestWidth < kMaxDeviceSide && c.DestHeight < kMaxDeviceSide; }

bool OpaqueWayTakes(const TDrawChoice& c, const TRasterSwitches& s) {
  if (c.Flags != 0 || c.Alpha != 255 || c.Gray || c.Filter != psfDefault) return false;
  const bool same_size = c.SrcWidth == c.DestWidth && c.SrcHeight == c.DestHeight;
  if (!same_size && c.SrcWidth != 1 && c.SrcHeight != 1) return false;
  // A picture with per-pixel alpha is never put as it is, whatever holds its
  // alpha (a palette's transparency list, or premultiplied device pixels):
  // that would draw it opaque.
  switch (c.TransparencyMode) {
    case 0: return BelowDeviceLimit(c);
    case 1: return !(s.AlphaSurfaceAware && c.DestAlphaSurface);
    default: return false;
  }
}

bool Scaled(int32_t src, int32_t dest) { return src != dest; }

}  // namespace

const TRasterSwitches& RasterSwitches() { return g_switches; }
void SetRasterSwitches(const TRasterSwitches& switches) { g_switches = switches; }

TDrawPath ChooseDrawPath(const TDrawChoice& c, const TRasterSwitches& s) {
  const bool scaled_x = Scaled(c.SrcWidth, c.DestWidth), scaled_y = Scaled(c.SrcHeight, c.DestHeight);
  if (OpaqueWayTakes(c, s)) {
    // A scaled side with more than one source pixel is the software way's,
    // at full opacity (an opaque picture has no colour key).
    const bool handed_over = (scaled_x && c.SrcWidth != 1) || (scaled_y && c.SrcHeight != 1);
    return s.SoftwareScaling && c.TransparencyMode == 0 && handed_over ? TDrawPath::Software : TDrawPath::Opaque;
  }
  const bool wide = c.PixelBits >= 24;
  const bool one_pixel_source =
      (c.SrcWidth == 1 && c.SrcHeight == 1) ||
      ((c.SrcWidth == 1 || c.SrcHeight == 1) && c.Filter == psfDefault) ||
      (c.SrcWidth == 1 && c.SrcHeight == c.DestHeight) || (c.SrcHeight == 1 && c.SrcWidth == c.DestWidth);
  if (wide && BelowDeviceLimit(c) && one_pixel_source) return TDrawPath::OnePixel;
  const bool device_type = c.ColorType == kPngTrueColor || c.ColorType == kPngIndexed ||
                           c.ColorType == kPngTrueColorAlpha || c.ColorType == kPngDeviceBitmap;
  const bool filtered = c.Filter != psfDefault && (scaled_x || scaled_y);
  if (s.DevicePathFirst && device_type && !filtered) return TDrawPath::Device;
  return TDrawPath::Software;
}

bool DevicePathDeclines(int32_t src_x, int32_t src_y, const TDrawChoice& c, int32_t picture_width,
                        int32_t picture_height, const TRasterSwitches& s) {
  const auto leaves = [](int32_t origin, int32_t side, int32_t picture_side) {
    return origin < 0 || int64_t(origin) + side > picture_side;
  };
  const bool scaled_x = Scaled(c.SrcWidth, c.DestWidth), scaled_y = Scaled(c.SrcHeight, c.DestHeight);
  if (scaled_x && leaves(src_x, c.SrcWidth, picture_width)) return true;
  if (scaled_y && leaves(src_y, c.SrcHeight, picture_height)) return true;
  return s.SoftwareScaling && (scaled_x || scaled_y) &&
         int64_t(c.SrcWidth) * c.SrcHeight > kMaxDeviceScaledPixels;
}
