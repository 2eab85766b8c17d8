#pragma once
// What the drawing benchmarks draw with: pictures of a rounded panel, DIB
// sections in memory DCs, and the premultiplied copy of a picture that the
// platform's AlphaBlend draws from.

#include "vcl/win_api.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

#include "engine/image/picture/png_image_win.h"
#include "engine/image/pixels/pixel_tables.h"

// A rounded panel: transparent corners, a soft two-pixel edge, opaque inside,
// colours random.
inline TPngImagePtr MakePanel(int32_t width, int32_t height, uint32_t seed) {
  TPngImagePtr image(CreateObject<TPngImage>());
  image->CreateBlank(kPngTrueColorAlpha, 8, true, false, height, width);
  std::mt19937 random(seed);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = image->Picture().PixelLine(y);
    for (int32_t x = 0; x < width; ++x, p += 4) {
      const int32_t edge = std::min({x, y, width - 1 - x, height - 1 - y});
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(random());
      p[3] = uint8_t(edge < 1 ? 0 : edge < 3 ? 100 * edge : 255);
    }
  }
  return image;
}

// A DIB section of `bits` per pixel in a memory DC.
struct TSurface {
  TSurface(int32_t width, int32_t height, int bits) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, WORD(bits), BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    Dc = CreateCompatibleDC(nullptr);
    Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    Old = SelectObject(Dc, Bitmap);
    std::memset(pixels, 0x80, size_t(((width * bits + 31) / 32) * 4) * size_t(height));
    Bits = static_cast<uint8_t*>(pixels);
  }
  ~TSurface() {
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  HDC Dc;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  uint8_t* Bits;
};

// The picture premultiplied in a 32-bit DIB section: what AlphaBlend draws from.
struct TBlendSource : TSurface {
  explicit TBlendSource(TPngImage& image) : TSurface(image.Width(), image.Height(), 32) {
    for (int32_t y = 0; y < image.Height(); ++y) {
      const uint8_t* from = image.Picture().PixelLine(y);
      uint8_t* to = Bits + 4 * size_t(y) * size_t(image.Width());
      for (int32_t x = 0; x < image.Width(); ++x, from += 4, to += 4) {
        for (int c = 0; c < 3; ++c) to[c] = Mul[from[3]][from[c]];
        to[3] = from[3];
      }
    }
  }
};
