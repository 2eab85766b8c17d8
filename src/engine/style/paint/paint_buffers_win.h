#pragma once
// What the skinned controls' paint caches share, windowless and windowed:
// the stamps that say a cached image is current, the growth rule of the
// background and paint buffers, and their bound. A stamp is the tick count
// of the moment the image was filled; 0 means "no image".
//
//   if (GrowBuffer(*skin.PaintBuffer(), width, height)) copy = whole;   // nothing kept

#include <cstdint>

#include "vcl/geometry.h"

class TPngImage;

// Beyond this many pixels a control paints directly instead of through its
// buffers and a work image (each 4 bytes a pixel).
inline constexpr int64_t kMaxBufferedPixels = int64_t{4096} * 4096;

// Whether a control of this size may paint through buffers at all.
bool BufferableSize(int32_t width, int32_t height);

// Now as a stamp (never 0).
uint32_t PaintStampNow();

// The smallest rectangle holding both (an empty one adds nothing).
TRect RectUnion(const TRect& a, const TRect& b);
// The common part, or the empty rectangle.
TRect RectIntersection(const TRect& a, const TRect& b);

// Makes `buffer` (a 32-bit premultiplied image) at least width x height,
// with slack (a third, at least 200 pixels an axis) so that growing by
// small steps does not re-create it, never smaller than it was on either
// axis, and the bare size when the slack would pass the bound. True when it
// was made anew: it then holds nothing. Raises what the image raises when
// memory cannot be had.
bool GrowBuffer(TPngImage& buffer, int32_t width, int32_t height);
