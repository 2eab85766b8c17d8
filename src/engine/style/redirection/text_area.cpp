/*
 * Computes text rectangles with plain integer arithmetic: intersecting, placing a measured box
 * inside bounds by its alignment or around an anchor point, and widening it by a font-based margin
 * clipped to a limit.
 */
#include "engine/style/redirection/text_area.h"

#include <algorithm>

TTextRect Intersect(const TTextRect& a, const TTextRect& b) {
  // The result is not normalized: {0,0,10,10} and {20,0,30,10} give {20,0,10,10}, which counts as
  // empty.
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

namespace {

// Where a span of `size` starts inside [low, high) for an alignment of
// 0 (start), 1 (middle) or 2 (end).
int32_t SpanStart(int32_t low, int32_t high, int32_t size, int alignment) {
  switch (alignment) {
    // Division truncates: [0,11) with size 4 starts at 3, leaving 3 pixels on the left and 4 on
    // the right. A size of 14 in [0,10) starts at -2.
    case 1: return low + (high - low - size) / 2;
    case 2: return high - size;
    default: return low;
  }
}

}  // namespace

TTextRect PlaceFormattedText(const TTextRect& bounds, int32_t width, int32_t height, TTextHorizontal horizontal,
                             TTextVertical vertical) {
  const int32_t left = SpanStart(bounds.Left, bounds.Right, width, int(horizontal));
  const int32_t top = SpanStart(bounds.Top, bounds.Bottom, height, int(vertical));
  return {left, top, left + width, top + height};
}

TTextRect PlaceTextLine(int32_t x, int32_t y, int32_t width, int32_t height, int32_t ascent, TTextAnchorX anchor_x,
                        TTextAnchorY anchor_y) {
  int32_t left = x;
  // A width of 7 centred on x = 10 gives left 7 and right 14.
  if (anchor_x == TTextAnchorX::Center) left = x - width / 2;
  if (anchor_x == TTextAnchorX::Right) left = x - width;
  int32_t top = y;
  if (anchor_y == TTextAnchorY::Baseline) top = y - ascent;
  if (anchor_y == TTextAnchorY::Bottom) top = y - height;
  return {left, top, left + width, top + height};
}

TTextRect WidenTextArea(const TTextRect& text, int32_t average_char_width, int32_t external_leading,
                        const TTextRect& clip) {
  // A negative average width counts as 0, and a leading below 1 counts as 1. A width of 7 with
  // leading 0 widens by 8 across and 6 down.
  const int32_t across = std::max(average_char_width, 0) / 2 + 5;
  const int32_t down = std::max(external_leading, 1) + 5;
  return Intersect({text.Left - across, text.Top - down, text.Right + across, text.Bottom + down}, clip);
}
