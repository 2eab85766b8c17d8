/*
 * Each pass checks that its views are Bgra32, raising Must32Bit otherwise, then rewrites pixels in
 * place. ForEachPixelPair serves the two-view passes: it walks the overlap of both sizes and hands
 * each lambda a pointer to the matching pixel in each view. Load reads a pixel's four bytes as one
 * integer through memcpy, so the comparisons do not depend on the alignment of the pixel memory.
 */
#include "engine/image/pixels/drawing_post_passes.h"

#include <algorithm>
#include <cstring>

#include "engine/image/pixels/pixel_errors.h"
#include "engine/image/pixels/pixel_tables.h"

namespace {

void Require32Bit(const TPixelView& view) {
  if (view.Layout != TPixelLayout::Bgra32) RaisePixelError(TPixelError::Must32Bit);
}

uint32_t Load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Runs `pass(a, b)` on the pixels two views share.
template <class Pass>
void ForEachPixelPair(const TPixelView& a, const TPixelView& b, Pass&& pass) {
  Require32Bit(a);
  Require32Bit(b);
  // Only the top-left overlap is visited; a view larger than the other keeps its extra pixels.
  const int32_t w = std::min(a.Width, b.Width), h = std::min(a.Height, b.Height);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* pa = a.Row(y);
    uint8_t* pb = b.Row(y);
    for (int32_t x = 0; x < w; ++x, pa += 4, pb += 4) pass(pa, pb);
  }
}

}  // namespace

TPremultipliedPixel PremultipliedPixelOf(uint32_t rgb, uint8_t alpha) {
  // Red is the low byte of rgb, so the shift by 16 yields blue, which is the first field.
  return {Mul[alpha][(rgb >> 16) & 0xFF], Mul[alpha][(rgb >> 8) & 0xFF], Mul[alpha][rgb & 0xFF], alpha};
}

void BlendPixelOver(const TPixelView& surface, int32_t x, int32_t y, int32_t width, int32_t height,
                    TPremultipliedPixel pixel) {
  Require32Bit(surface);
  if (pixel.Alpha == 0) return;
  // Bounds are kept in 64 bits so that x + width cannot overflow. An empty or fully outside
  // rectangle gives right <= left or bottom <= top and no pixel is visited.
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t(x) + width, surface.Width);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + height, surface.Height);
  const uint8_t* keep = Mul[255 - pixel.Alpha];
  const uint8_t* cover = Union[pixel.Alpha];  // Union is symmetric: Union[Ad][As] = Union[As][Ad]
  const uint8_t color[3] = {pixel.Blue, pixel.Green, pixel.Red};
  for (int64_t j = top; j < bottom; ++j) {
    uint8_t* p = surface.Row(int32_t(j)) + 4 * left;
    for (int64_t i = left; i < right; ++i, p += 4) {
      // The sum is capped at 255, so a colour above its alpha cannot wrap around.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255, color[c] + keep[p[c]]));
      p[3] = cover[p[3]];
    }
  }
}

void MaskDrawnPixels(const TPixelView& surface, uint32_t untouched, uint32_t compared_bits) {
  Require32Bit(surface);
  // Bits of untouched outside compared_bits are dropped so that they cannot stop a match.
  untouched &= compared_bits;
  for (int32_t y = 0; y < surface.Height; ++y) {
    uint8_t* p = surface.Row(y);
    for (int32_t x = 0; x < surface.Width; ++x, p += 4) {
      if ((Load(p) & compared_bits) == untouched) {
        std::memset(p, 0, 4);
      } else {
        p[3] = 255;
      }
    }
  }
}

void RecoverAlphaFromBlackAndWhite(const TPixelView& on_black, const TPixelView& on_white) {
  ForEachPixelPair(on_black, on_white, [](uint8_t* black, const uint8_t* white) {
    int difference = 0;
    // The largest channel difference sets alpha: black (10, 20, 30) and white (110, 120, 130) give
    // 100, so alpha is 155. Since difference starts at 0, white darker than black yields alpha
    // 255.
    for (int c = 0; c < 3; ++c) difference = std::max(difference, int(white[c]) - int(black[c]));
    const uint8_t alpha = uint8_t(255 - difference);
    // Clamping each colour to alpha keeps the pixel a valid premultiplied one.
    for (int c = 0; c < 3; ++c) black[c] = std::min(black[c], alpha);
    black[3] = alpha;
  });
}

void OpaqueWhereChanged(const TPixelView& drawn, const TPixelView& original) {
  ForEachPixelPair(drawn, original, [](uint8_t* d, const uint8_t* o) {
    // All 32 bits are compared, so a change to alpha alone also counts as drawn.
    if (Load(d) != Load(o)) d[3] = 255;
  });
}

void ClearWhereCovered(const TPixelView& surface, const TPixelView& cover) {
  ForEachPixelPair(surface, cover, [](uint8_t* s, const uint8_t* c) {
    // Any non-zero cover alpha, however faint, clears the whole pixel.
    if (c[3] != 0) std::memset(s, 0, 4);
  });
}
