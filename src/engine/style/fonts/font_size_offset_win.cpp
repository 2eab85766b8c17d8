/*
 * Keeps a font's recorded default height and a process-wide point offset, held atomically;
 * ApplySizeOffset sizes a font relative to that default.
 */
#include "engine/style/fonts/font_size_offset_win.h"

#include "vcl/win_api.h"

#include <atomic>

#include "vcl/graphics_objects.h"

namespace {

std::atomic<int32_t> g_size_offset{0};

}  // namespace

bool HasDefaultHeight(const TFont& font) { return font.DefaultHeight() != 0; }

int32_t GetDefaultHeight(TFont& font) {
  if (!HasDefaultHeight(font)) font.SetDefaultHeight(font.Height());
  return font.DefaultHeight();
}

int32_t ApplySizeOffset(TFont& font, int32_t offset) {
  const int32_t size_before = font.Size();
  const int32_t default_height = GetDefaultHeight(font);
  // Negative for a character height, as a size is.
  const int32_t default_points = MulDiv(default_height, 72, font.PixelsPerInch());
  if (offset != 0) {
    font.SetSize(offset - default_points);
  } else if (default_height != font.Height()) {
    font.SetHeight(default_height);
  }
  return (offset - default_points) - size_before;
}

int32_t SkinFontSizeOffset() { return g_size_offset.load(std::memory_order_relaxed); }

void SetSkinFontSizeOffset(int32_t points) { g_size_offset.store(points, std::memory_order_relaxed); }
