/*
 * Shared rules for the skinned paint caches: a pixel bound, tick-count stamps with 0 kept for "no
 * image", rectangle union and intersection that treat empty rectangles as nothing, and buffer
 * growth with slack.
 */
#include "engine/style/paint/paint_buffers_win.h"

#include "vcl/win_api.h"

#include <algorithm>

#include "engine/image/picture/png_image_win.h"

bool BufferableSize(int32_t width, int32_t height) {
  // The 64-bit product cannot overflow: 4096x4096 is allowed, 4097x4096 is not.
  return width > 0 && height > 0 && int64_t{width} * height <= kMaxBufferedPixels;
}

uint32_t PaintStampNow() {
  const uint32_t now = GetTickCount();
  // When the tick count wraps to 0, it becomes 1, so a filled image never reads as missing.
  return now != 0 ? now : 1;
}

TRect RectUnion(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

TRect RectIntersection(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

bool GrowBuffer(TPngImage& buffer, int32_t width, int32_t height) {
  if (buffer.Width() >= width && buffer.Height() >= height) return false;
  constexpr int32_t kMaxSide = 65535;
  // Width 300 grows to 300 + max(100, 200) = 500, and width 900 to 1200, never below the current
  // width.
  int32_t grown_width = std::min(kMaxSide, std::max(buffer.Width(), width + std::max(width / 3, 200)));
  int32_t grown_height = std::min(kMaxSide, std::max(buffer.Height(), height + std::max(height / 3, 200)));
  // If the slack passes the bound, the exact size is used instead.
  if (int64_t{grown_width} * grown_height > kMaxBufferedPixels) {
    grown_width = width;
    grown_height = height;
  }
  buffer.CreateBlank(6, 8, true, false, grown_height, grown_width);
  buffer.SetAlphaMode(TPngAlphaMode::Premultiplied);
  return true;
}
