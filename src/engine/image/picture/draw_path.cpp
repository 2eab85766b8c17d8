/*
 * Decides which of the four drawing ways draws a picture, and cuts source windows back to the
 * picture first. ClipWindowToPicture runs before the choice, WindowLeavesPicture then gives the
 * LeavesPicture flag that ChooseDrawPath checks before anything else, and DevicePathDeclines lets
 * the device way hand a window back to the software way. Each takes the switches as an argument,
 * normally those of RasterSwitches.
 */
#include "engine/image/picture/draw_path.h"

#include <algorithm>

#include "engine/image/png/png_format.h"

namespace {

// Read by every draw and written by SetRasterSwitches without a lock, so it may change only while
// nothing draws.
TRasterSwitches g_switches;

bool BelowDeviceLimit(const TDrawChoice& c) { return c.DestWidth < kMaxDeviceSide && c.DestHeight < kMaxDeviceSide; }

bool OpaqueWayTakes(const TDrawChoice& c, const TRasterSwitches& s) {
  if (c.Flags != 0 || c.Alpha != 255 || c.Gray || c.Filter != psfDefault) return false;
  const bool same_size = c.SrcWidth == c.DestWidth && c.SrcHeight == c.DestHeight;
  // A picture drawn at another size qualifies only when one of its source sides is a single pixel.
  if (!same_size && c.SrcWidth != 1 && c.SrcHeight != 1) return false;
  // A picture with per-pixel alpha is never put as it is, whatever holds its
  // alpha (a palette's transparency list, or premultiplied device pixels):
  // that would draw it opaque.
  switch (c.TransparencyMode) {
    case 0: return BelowDeviceLimit(c);
    // A one-colour key stays on the opaque way unless the destination is a 32-bit surface whose
    // alpha counts.
    case 1: return !(s.AlphaSurfaceAware && c.DestAlphaSurface);
    default: return false;
  }
}

bool Scaled(int32_t src, int32_t dest) { return src != dest; }

bool Leaves(int64_t origin, int64_t side, int32_t picture_side) { return origin < 0 || origin + side > picture_side; }

// One axis of ClipWindowToPicture.
bool ClipAxis(int32_t& dest, int32_t& dest_side, int32_t& src, int32_t& src_side, int32_t picture_side) {
  if (src_side <= 0 || dest_side <= 0) return false;
  // A scaled axis is left untouched, except that a one-pixel source lying outside the picture
  // drops the draw.
  if (Scaled(src_side, dest_side)) return src_side != 1 || (src >= 0 && src < picture_side);
  // Example: src -3, side 10, picture 5 gives first 3 and end 8, so src becomes 0, both sides
  // become 5 and dest moves 3 to the right.
  const int64_t first = std::max<int64_t>(0, -int64_t(src));
  const int64_t end = std::min<int64_t>(src_side, int64_t(picture_side) - src);
  if (end <= first) return false;
  dest = int32_t(std::clamp<int64_t>(int64_t(dest) + first, INT32_MIN, INT32_MAX));
  src = int32_t(src + first);
  dest_side = src_side = int32_t(end - first);
  return true;
}

}  // namespace

bool ClipWindowToPicture(TDrawArea& dest, TDrawArea& source, int32_t picture_width, int32_t picture_height) {
  return ClipAxis(dest.X, dest.Width, source.X, source.Width, picture_width) &&
         ClipAxis(dest.Y, dest.Height, source.Y, source.Height, picture_height);
}

bool WindowLeavesPicture(const TDrawArea& source, int32_t picture_width, int32_t picture_height) {
  return Leaves(source.X, source.Width, picture_width) || Leaves(source.Y, source.Height, picture_height);
}

const TRasterSwitches& RasterSwitches() { return g_switches; }
void SetRasterSwitches(const TRasterSwitches& switches) { g_switches = switches; }

TDrawPath ChooseDrawPath(const TDrawChoice& c, const TRasterSwitches& s) {
  if (c.LeavesPicture) return TDrawPath::Software;
  const bool scaled_x = Scaled(c.SrcWidth, c.DestWidth), scaled_y = Scaled(c.SrcHeight, c.DestHeight);
  if (OpaqueWayTakes(c, s)) {
    // A scaled side with more than one source pixel is the software way's,
    // at full opacity (an opaque picture has no colour key).
    const bool handed_over = (scaled_x && c.SrcWidth != 1) || (scaled_y && c.SrcHeight != 1);
    // Only a picture without a colour key is handed over; a keyed one stays on the opaque way even
    // when scaled.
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
  // Scaling with a smoothing filter needs the software composition, since the device way samples
  // nearest only.
  if (s.DevicePathFirst && device_type && !filtered) return TDrawPath::Device;
  return TDrawPath::Software;
}

bool DevicePathDeclines(int32_t src_x, int32_t src_y, const TDrawChoice& c, int32_t picture_width,
                        int32_t picture_height, const TRasterSwitches& s) {
  const bool scaled_x = Scaled(c.SrcWidth, c.DestWidth), scaled_y = Scaled(c.SrcHeight, c.DestHeight);
  if (scaled_x && Leaves(src_x, c.SrcWidth, picture_width)) return true;
  if (scaled_y && Leaves(src_y, c.SrcHeight, picture_height)) return true;
  // The product is taken in 64 bits so that a large window cannot overflow it.
  return s.SoftwareScaling && (scaled_x || scaled_y) &&
         int64_t(c.SrcWidth) * c.SrcHeight > kMaxDeviceScaledPixels;
}
