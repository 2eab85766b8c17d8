/*
 * Implements TTestSurface, a drawing destination that owns a memory DC with one bitmap selected
 * into it. That bitmap is either a DIB section of 24 or 32 bits, top-down or bottom-up, whose
 * pixels Read and Write copy directly through Row, or a screen-compatible bitmap reached only
 * through GetDIBits and SetDIBits. Whatever the kind, Read and Write exchange top-row-first BGRA
 * with 4 bytes per pixel. SwapBitmaps moves bitmaps between two surfaces of one size, and
 * PixelDifferences turns two such buffers into a test message.
 */
#include "test_surface_win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

const char* SurfaceName(TSurfaceKind kind) {
  switch (kind) {
    case TSurfaceKind::Dib32: return "32-bit DIB";
    case TSurfaceKind::Dib24: return "24-bit DIB";
    case TSurfaceKind::Dib32BottomUp: return "32-bit bottom-up DIB";
    case TSurfaceKind::DeviceBitmap: return "device bitmap";
  }
  return "?";
}

namespace {

// A negative height asks GDI for a top-down layout, so row 0 of the buffer is the top row.
BITMAPINFOHEADER TopDown32(int32_t width, int32_t height) {
  return {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
}

}  // namespace

TTestSurface::TTestSurface(TSurfaceKind kind, int32_t width, int32_t height)
    : kind_(kind), width_(width), height_(height) {
  // The memory DC is compatible with the screen; the device bitmap is made from the screen DC
  // itself, because a bitmap compatible with a fresh memory DC would be monochrome.
  dc_ = CreateCompatibleDC(nullptr);
  if (kind == TSurfaceKind::DeviceBitmap) {
    HDC screen = GetDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
  } else {
    const int bits = kind == TSurfaceKind::Dib24 ? 24 : 32;
    const bool bottom_up = kind == TSurfaceKind::Dib32BottomUp;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, bottom_up ? height : -height, 1, WORD(bits), BI_RGB,
                      0, 0, 0, 0, 0};
    void* pixels = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // DIB rows are padded to a multiple of 4 bytes: at 24 bits and width 5, (5*24 + 31) / 32 * 4 =
    // 151 / 32 * 4 = 16 bytes, not 15.
    stride_ = ((int64_t(width) * bits + 31) / 32) * 4;
    bits_ = static_cast<uint8_t*>(pixels);
  }
  // Checked after both branches, so a failed DC or bitmap throws before anything is selected.
  if (!dc_ || !bitmap_) throw std::runtime_error("no test surface");
  // old_ keeps the DC's original bitmap so it can be selected back before this bitmap is deleted,
  // swapped or passed to GetDIBits.
  old_ = SelectObject(dc_, bitmap_);
}

TTestSurface::~TTestSurface() {
  // The bitmap is deselected first, since GDI does not delete a bitmap that is still selected into
  // a DC.
  SelectObject(dc_, old_);
  DeleteDC(dc_);
  DeleteObject(bitmap_);
}

// Both bitmaps are deselected before the swap so each can then be selected into the other DC, as a
// bitmap can be selected into only one DC at a time. Width and height stay, since they must
// already match.
void TTestSurface::SwapBitmaps(TTestSurface& other) {
  if (width_ != other.width_ || height_ != other.height_) throw std::runtime_error("surfaces of different sizes");
  SelectObject(dc_, old_);
  SelectObject(other.dc_, other.old_);
  std::swap(kind_, other.kind_);
  std::swap(bitmap_, other.bitmap_);
  std::swap(bits_, other.bits_);
  std::swap(stride_, other.stride_);
  old_ = SelectObject(dc_, bitmap_);
  other.old_ = SelectObject(other.dc_, other.bitmap_);
}

uint8_t* TTestSurface::Row(int32_t y) const {
  // Bottom-up DIBs store the bottom row first, so y is mirrored: with height 4, y = 0 maps to
  // stored row 3.
  return bits_ + stride_ * (kind_ == TSurfaceKind::Dib32BottomUp ? height_ - 1 - y : y);
}

std::vector<uint8_t> TTestSurface::Read() const {
  // Makes pending GDI drawing reach the DIB bits before they are read directly.
  GdiFlush();
  std::vector<uint8_t> out(4 * size_t(width_) * size_t(height_));
  if (kind_ == TSurfaceKind::DeviceBitmap) {
    BITMAPINFOHEADER header = TopDown32(width_, height_);
    // GetDIBits needs the bitmap out of any DC, so it is deselected around the call and selected
    // back afterwards.
    SelectObject(dc_, old_);
    GetDIBits(dc_, bitmap_, 0, UINT(height_), out.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    SelectObject(dc_, bitmap_);
    // A device bitmap keeps no meaningful alpha, so every fourth byte reads 255, matching HasAlpha
    // being false.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
  }
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* row = Row(y);
    for (int32_t x = 0; x < width_; ++x) {
      uint8_t* p = &out[4 * (size_t(y) * size_t(width_) + size_t(x))];
      // A 24-bit row holds 3 bytes per pixel at offset 3*x, with no alpha to copy.
      if (kind_ == TSurfaceKind::Dib24) {
        std::memcpy(p, row + 3 * size_t(x), 3);
        p[3] = 255;
      } else {
        std::memcpy(p, row + 4 * size_t(x), 4);
      }
    }
  }
  return out;
}

void TTestSurface::Write(const std::vector<uint8_t>& bgra) {
  GdiFlush();
  if (kind_ == TSurfaceKind::DeviceBitmap) {
    BITMAPINFOHEADER header = TopDown32(width_, height_);
    SelectObject(dc_, old_);
    // As in Read, SetDIBits runs with the bitmap deselected from the DC.
    SetDIBits(dc_, bitmap_, 0, UINT(height_), bgra.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    SelectObject(dc_, bitmap_);
    return;
  }
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* row = Row(y);
    for (int32_t x = 0; x < width_; ++x) {
      const uint8_t* p = &bgra[4 * (size_t(y) * size_t(width_) + size_t(x))];
      // On a 24-bit surface only blue, green and red are copied, so the alpha byte written is
      // dropped.
      std::memcpy(row + (kind_ == TSurfaceKind::Dib24 ? 3 : 4) * size_t(x), p, kind_ == TSurfaceKind::Dib24 ? 3 : 4);
    }
  }
}

std::string PixelDifferences(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, int32_t width,
                             bool with_alpha, int tolerance) {
  std::string text;
  int shown = 0, count = 0;
  // Walks both buffers 4 bytes at a time, stopping at the shorter one; a pixel differs when any
  // compared channel, alpha only with with_alpha, is more than tolerance apart.
  for (size_t i = 0; i + 3 < expected.size() && i + 3 < actual.size(); i += 4) {
    bool differs = false;
    for (size_t c = 0; c < (with_alpha ? 4u : 3u); ++c)
      differs |= std::abs(int(expected[i + c]) - int(actual[i + c])) > tolerance;
    if (!differs) continue;
    ++count;
    // Every differing pixel is counted, but only the first six are described.
    if (shown++ < 6) {
      char line[160];
      // Coordinates come from the pixel index: with width 10, byte 48 is pixel 12, at (2,1). Bytes
      // go in reverse so the hex reads as ARGB.
      std::snprintf(line, sizeof line, "\n  (%d,%d) expected %02x%02x%02x%02x got %02x%02x%02x%02x (ARGB)",
                    int(i / 4 % size_t(width)), int(i / 4 / size_t(width)), expected[i + 3], expected[i + 2],
                    expected[i + 1], expected[i], actual[i + 3], actual[i + 2], actual[i + 1], actual[i]);
      text += line;
    }
  }
  // The count is put in front only when something differed, so equal buffers give an empty string.
  if (count) text = std::to_string(count) + " pixels differ:" + text;
  return text;
}
