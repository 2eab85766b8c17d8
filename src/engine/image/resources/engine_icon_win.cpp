/*
 * Copies an icon into a 32-bit bitmap with alpha. The icon is drawn with DrawIconEx onto zeroed
 * pixels, and the pixels are then checked for any non-zero alpha byte. If none has one, the icon's
 * mask is read with GetDIBits (ReadRows), and it makes masked pixels fully transparent and the
 * rest opaque. StaticClass registers the class under the name "TIcon", with TIcon as its parent.
 */
#include "engine/image/resources/engine_icon_win.h"

#include <cstring>
#include <vector>

#include "rtl/rtti.h"
#include "vcl/bitmap.h"

namespace {

// The rows of `bitmap` (its first `height` rows from the top) as 32-bit
// pixels, top-down.
std::vector<uint32_t> ReadRows(HBITMAP bitmap, int32_t width, int32_t height, int32_t total_height) {
  // A negative height in the header asks GetDIBits for top-down rows. All `total_height` rows are
  // read, then cut to the first `height`. A 32x64 monochrome mask keeps its top 32 rows, the AND
  // half. A short read gives an empty vector.
  std::vector<uint32_t> pixels(size_t(width) * size_t(total_height));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -total_height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  const HDC screen = GetDC(nullptr);
  const int lines = GetDIBits(screen, bitmap, 0, UINT(total_height), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (lines != total_height) return {};
  pixels.resize(size_t(width) * size_t(height));
  return pixels;
}

}  // namespace

const TClassInfo& TEngineIcon::StaticClass() {
  static const TClassInfo info(u"TIcon", &TIcon::StaticClass(), rtl_detail::FactoryFor<TEngineIcon>(),
                               [] { return rtl_detail::MakeMembers<TEngineIcon>(); });
  return info;
}

void TEngineIcon::AssignTo(TPersistent* dest) const {
  auto* bitmap = ObjectAs<TBitmap>(dest);
  if (!bitmap) {
    TGraphic::AssignTo(dest);
    return;
  }
  const int32_t width = Width();
  const int32_t height = Height();
  // The bitmap is cleared before its format and size are set. An empty icon still leaves a sized,
  // blank bitmap.
  bitmap->Assign(nullptr);
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetAlphaFormat(afDefined);
  bitmap->SetSize(width, height);
  if (Empty() || width <= 0 || height <= 0) return;
  // Zeroed rows leave alpha 0 where the icon draws nothing.
  for (int32_t row = 0; row < height; ++row) std::memset(bitmap->ScanLine(row), 0, size_t(width) * 4);
  DrawIconEx(bitmap->Canvas().Handle(), 0, 0, Handle(), width, height, 0, nullptr, DI_NORMAL);
  // Pending GDI drawing is flushed so the scan lines hold the drawn pixels before they are read.
  GdiFlush();

  bool has_alpha = false;
  for (int32_t row = 0; row < height && !has_alpha; ++row) {
    const auto* line = static_cast<const uint32_t*>(bitmap->ScanLine(row));
    for (int32_t x = 0; x < width && !has_alpha; ++x) has_alpha = (line[x] >> 24) != 0;
  }
  ICONINFO parts{};
  // `parts` stays zeroed when GetIconInfo is skipped or fails, so the DeleteObject calls below do
  // nothing.
  if (!has_alpha && GetIconInfo(Handle(), &parts)) {
    // A monochrome icon's mask is twice as tall: the AND half on top, then
    // the XOR half; a colour icon's mask is the AND mask alone.
    const int32_t mask_height = parts.hbmColor ? height : height * 2;
    const std::vector<uint32_t> mask = ReadRows(parts.hbmMask, width, height, mask_height);
    if (!mask.empty()) {
      for (int32_t row = 0; row < height; ++row) {
        auto* line = static_cast<uint32_t*>(bitmap->ScanLine(row));
        for (int32_t x = 0; x < width; ++x) {
          // A set (white) AND-mask pixel marks transparency; only the colour bytes are tested.
          const bool transparent = (mask[size_t(row) * size_t(width) + size_t(x)] & 0xFFFFFF) != 0;
          line[x] = transparent ? 0 : (line[x] | 0xFF000000u);
        }
      }
    }
  }
  // GetIconInfo hands out new bitmaps, which are deleted here.
  if (parts.hbmMask) DeleteObject(parts.hbmMask);
  if (parts.hbmColor) DeleteObject(parts.hbmColor);
  bitmap->Changed(bitmap);
}
