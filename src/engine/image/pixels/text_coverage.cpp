#include "engine/image/pixels/text_coverage.h"

#include <cstring>

#include "engine/image/pixels/pixel_tables.h"

namespace {

constexpr uint32_t kUntouched = 0xFFFFFFFFu;

uint32_t LoadPixel(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

}  // namespace

void BlackTextToPremultiplied(const TPixelView& pixels, uint32_t text_color, uint8_t text_alpha, bool antialiased) {
  const uint8_t red = uint8_t(text_color), green = uint8_t(text_color >> 8), blue = uint8_t(text_color >> 16);
  for (int32_t y = 0; y < pixels.Height; ++y) {
    uint8_t* p = pixels.Row(y);
    for (int32_t x = 0; x < pixels.Width; ++x, p += 4) {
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
    }
  }
}

void DrawnTextToOpaque(const TPixelView& pixels) {
  for (int32_t y = 0; y < pixels.Height; ++y) {
    uint8_t* p = pixels.Row(y);
    for (int32_t x = 0; x < pixels.Width; ++x, p += 4) {
      if (LoadPixel(p) == kUntouched) {
        std::memset(p, 0, 4);
      } else {
        p[3] = 255;
      }
    }
  }
}
