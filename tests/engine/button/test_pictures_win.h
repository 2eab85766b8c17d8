#pragma once
// Small PNG pictures for the button's tests: solid colours, and pictures
// painted pixel by pixel (masks with black or clear columns).

#include <cstdint>
#include <memory>

#include "engine/image/picture/png_image_win.h"
#include "vcl/picture.h"

// A pixel as the DIB surfaces read it (0xRRGGBB) with its alpha.
struct TTestPixel {
  uint32_t rgb;
  uint8_t alpha = 255;
};

// A width x height PNG with alpha whose pixel (x, y) is paint(x, y): kept
// as a loaded PNG is (colours and an alpha plane), or in 32-bit pixels
// (the alpha inside each pixel), as pictures made in memory are.
template <class Paint>
std::unique_ptr<TPicture> PaintedPicture(int32_t width, int32_t height, Paint paint, bool in_32_bits = false) {
  TPngImagePtr png(new TPngImage());
  png->CreateBlank(6, 8, in_32_bits, false, height, width);
  png->SetAllAlpha(255);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* alpha = png->GetAlphaLine(y);
    for (int32_t x = 0; x < width; ++x) {
      const TTestPixel p = paint(x, y);
      // TColor is red in the low byte.
      png->SetPixel(x, y, static_cast<TColor>(((p.rgb >> 16) & 0xFF) | (p.rgb & 0xFF00) | ((p.rgb & 0xFF) << 16)));
      if (alpha) alpha[x] = p.alpha;
      if (in_32_bits) png->GetPixelLine(y)[4 * x + 3] = p.alpha;
    }
  }
  auto picture = std::make_unique<TPicture>();
  picture->Assign(png.get());
  return picture;
}

// A 4 x 4 opaque 32-bit PNG of one colour (0xRRGGBB), optionally with a
// black left column (for masks).
inline std::unique_ptr<TPicture> SolidPicture(uint32_t rgb, bool black_left_column = false) {
  return PaintedPicture(
      4, 4, [&](int32_t x, int32_t) { return TTestPixel{black_left_column && x == 0 ? 0 : rgb}; }, true);
}
