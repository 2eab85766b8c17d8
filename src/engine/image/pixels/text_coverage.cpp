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

// Most of a text's area is left untouched: runs of four untouched pixels
// of `from` are cleared at once in `to` (which may be `from`). Returns how
// many pixels were (a multiple of four, at most `count`).
int32_t ClearUntouchedRun(const uint8_t* from, uint8_t* to, int32_t count) {
  int32_t n = 0;
  for (; n + 4 <= count; n += 4, from += 16, to += 16) {
    uint64_t low, high;
    std::memcpy(&low, from, 8);
    std::memcpy(&high, from + 8, 8);
    if ((low & high) != ~uint64_t(0)) break;
    std::memset(to, 0, 16);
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



// Without a shape plane the shape is not recorded.
struct TNoShape {
  void StartRow(int32_t) {}
  void Touched(int32_t) {}
  void EndRow() {}
};

// The shape in a plane: 255 on touched pixels, 0 elsewhere, and its bounds.
class TShapeRecorder {
 public:
  TShapeRecorder(const TAlphaPlane& plane, int32_t width) : plane_(plane), width_(width) {}
  void StartRow(int32_t y) {
    row_ = plane_.Row(y);
    y_ = y;
    std::memset(row_, 0, size_t(width_));
  }
  void Touched(int32_t x) {
    row_[x] = 255;
    bounds_.Take(x, y_);
  }
  void EndRow() { bounds_.EndRow(); }
  TPixelBounds Bounds() const { return bounds_.Bounds(); }

 private:
  TAlphaPlane plane_;
  int32_t width_;
  uint8_t* row_ = nullptr;
  int32_t y_ = 0;
  TBoundsGrower bounds_;
};

template <class Shape>
TPixelBounds BlackTextToPremultipliedWith(const TPixelView& drawn, const TPixelView& into, uint32_t text_color,
                                          uint8_t text_alpha, bool antialiased, Shape& shape) {
  const uint8_t red = uint8_t(text_color), green = uint8_t(text_color >> 8), blue = uint8_t(text_color >> 16);
  TBoundsGrower bounds;
  for (int32_t y = 0; y < drawn.Height; ++y, bounds.EndRow(), shape.EndRow()) {
    const uint8_t* p = drawn.Row(y);
    uint8_t* q = into.Row(y);
    shape.StartRow(y);
    for (int32_t x = 0; x < drawn.Width; ++x, p += 4, q += 4) {
      const int32_t cleared = ClearUntouchedRun(p, q, drawn.Width - x);
      x += cleared;
      p += 4 * size_t(cleared);
      q += 4 * size_t(cleared);
      if (x == drawn.Width) break;
      if (LoadPixel(p) == kUntouched) {
        std::memset(q, 0, 4);
        continue;
      }
      shape.Touched(x);
      const uint8_t grey = antialiased ? MulTrunc[p[2]][p[2]] : GrayValue(p[2], p[1], p[0]);
      const uint8_t alpha = MulTrunc[text_alpha][255 - grey];
      q[0] = MulTrunc[alpha][blue];
      q[1] = MulTrunc[alpha][green];
      q[2] = MulTrunc[alpha][red];
      q[3] = alpha;
      if (alpha) bounds.Take(x, y);
    }
  }
  return bounds.Bounds();
}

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
  TNoShape shape;
  return BlackTextToPremultipliedWith(pixels, pixels, text_color, text_alpha, antialiased, shape);
}

TTextAndShapeBounds BlackTextToPremultiplied(const TPixelView& drawn, const TPixelView& into, uint32_t text_color,
                                             uint8_t text_alpha, bool antialiased, const TAlphaPlane& shape) {
  TShapeRecorder recorder(shape, drawn.Width);
  const TPixelBounds text = BlackTextToPremultipliedWith(drawn, into, text_color, text_alpha, antialiased, recorder);
  return {text, recorder.Bounds()};
}

TPixelBounds DrawnTextToOpaque(const TPixelView& pixels) {
  TBoundsGrower bounds;
  for (int32_t y = 0; y < pixels.Height; ++y, bounds.EndRow()) {
    uint8_t* p = pixels.Row(y);
    for (int32_t x = 0; x < pixels.Width; ++x, p += 4) {
      const int32_t cleared = ClearUntouchedRun(p, p, pixels.Width - x);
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
