#include "engine/image/pixels/text_coverage.h"

#include <algorithm>
#include <cstring>

#include "engine/image/pixels/pixel_tables.h"

namespace {

constexpr uint32_t kUntouched = 0xFFFFFFFFu;

uint32_t LoadPixel(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

// Most of a text's area is left untouched: runs of four untouched pixels are
// cleared at once. Returns how many pixels were (a multiple of four, at most
// `count`).
int32_t ClearUntouchedRun(uint8_t* p, int32_t count) {
  int32_t n = 0;
  for (; n + 4 <= count; n += 4, p += 16) {
    uint64_t low, high;
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + 8, 8);
    if ((low & high) != ~uint64_t(0)) break;
    std::memset(p, 0, 16);
  }
  return n;
}

// Grows to take in the pixels found with alpha, row by row.
class TBoundsGrower {
 public:
  void Take(int32_t x, int32_t y) {
    if (row_first_ < 0) row_first_ = x;
    row_last_ = x;
    row_ = y;
  }
  void EndRow() {
    if (row_first_ < 0) return;
    if (bounds_.Empty()) {
      bounds_ = {row_first_, row_, row_last_ + 1, row_ + 1};
    } else {
      bounds_.Left = std::min(bounds_.Left, row_first_);
      bounds_.Right = std::max(bounds_.Right, row_last_ + 1);
      bounds_.Bottom = row_ + 1;
    }
    row_first_ = -1;
  }
  TPixelBounds Bounds() const { return bounds_; }

 private:
  TPixelBounds bounds_;
  int32_t row_first_ = -1, row_last_ = -1, row_ = 0;
};

}  // namespace

TPixelBounds AlphaBounds(const TPixelView& pixels) {
  TBoundsGrower bounds;
  for (int32_t y = 0; y < pixels.Height; ++y) {
    const uint8_t* p = pixels.Row(y);
    for (int32_t x = 0; x < pixels.Width; ++x, p += 4)
      if (p[3]) bounds.Take(x, y);
    bounds.EndRow();
  }
  return bounds.Bounds();
}

TPixelBounds BlackTextToPremultiplied(const TPixelView& pixels, uint32_t text_color, uint8_t text_alpha,
                                      bool antialiased) {
  const uint8_t red = uint8_t(text_color), green = uint8_t(text_color >> 8), blue = uint8_t(text_color >> 16);
  TBoundsGrower bounds;
  for (int32_t y = 0; y < pixels.Height; ++y, bounds.EndRow()) {
    uint8_t* p = pixels.Row(y);
    for (int32_t x = 0; x < pixels.Width; ++x, p += 4) {
      const int32_t cleared = ClearUntouchedRun(p, pixels.Width - x);
      x += cleared;
      p += 4 * size_t(cleared);
      if (x == pixels.Width) break;
      if (LoadPixel(p) == kUntouched) {
        std::memset(p, 0, 4);
        continue;
      }
      const uint8_t grey = antialiased ? MulTrunc[p[2]][p[2]] : GrayValue(p[2], p[1], p[0]);
      const uint8_t alpha = MulTrunc[text_alpha][255 - grey];
      p[0] = MulTrunc[alpha][blue];
      p[1] = MulTrunc[alpha][green];
      p[2] = MulTrunc[alpha][red];
      p[3] = alpha;
      if (alpha) bounds.Take(x, y);
    }
  }
  return bounds.Bounds();
}

TPixelBounds DrawnTextToOpaque(const TPixelView& pixels) {
  TBoundsGrower bounds;
  for (int32_t y = 0; y < pixels.Height; ++y, bounds.EndRow()) {
    uint8_t* p = pixels.Row(y);
    for (int32_t x = 0; x < pixels.Width; ++x, p += 4) {
      const int32_t cleared = ClearUntouchedRun(p, pixels.Width - x);
      x += cleared;
      p += 4 * size_t(cleared);
      if (x == pixels.Width) break;
      if (LoadPixel(p) == kUntouched) {
        std::memset(p, 0, 4);
      } else {
        p[3] = 255;
        bounds.Take(x, y);
      }
    }
  }
  return bounds.Bounds();
}
