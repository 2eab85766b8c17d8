#pragma once
// Destinations for the drawing tests: DIB sections of 24 and 32 bits (top-down
// or bottom-up) in memory DCs, whose pixels the engine reaches directly, and
// a device-dependent bitmap, whose pixels only the device reaches.

#include "vcl/win_api.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TSurfaceKind { Dib32, Dib24, Dib32BottomUp, DeviceBitmap };

const char* SurfaceName(TSurfaceKind kind);

class TTestSurface {
 public:
  TTestSurface(TSurfaceKind kind, int32_t width, int32_t height);
  ~TTestSurface();
  TTestSurface(const TTestSurface&) = delete;
  TTestSurface& operator=(const TTestSurface&) = delete;

  HDC Dc() const { return dc_; }
  TSurfaceKind Kind() const { return kind_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Whether the surface keeps an alpha byte per pixel.
  bool HasAlpha() const { return kind_ == TSurfaceKind::Dib32 || kind_ == TSurfaceKind::Dib32BottomUp; }

  // All pixels as blue, green, red, alpha, top row first; surfaces without
  // alpha read 255 and ignore the alpha written.
  std::vector<uint8_t> Read() const;
  void Write(const std::vector<uint8_t>& bgra);
  // Exchanges the bitmaps (and kinds) of two surfaces of the same size: each
  // DC then draws on the bitmap the other had.
  void SwapBitmaps(TTestSurface& other);

 private:
  uint8_t* Row(int32_t y) const;
  TSurfaceKind kind_;
  int32_t width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint8_t* bits_ = nullptr;
  ptrdiff_t stride_ = 0;
};

// A readable difference of two BGRA pictures of `width` pixels per row: the
// first few pixels whose colour (and alpha, when `with_alpha`) differ by more
// than `tolerance`, or "" when none.
std::string PixelDifferences(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, int32_t width,
                             bool with_alpha, int tolerance = 0);
