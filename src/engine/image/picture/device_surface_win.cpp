#include "engine/image/picture/device_surface_win.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/image/pixels/kept_block.h"

namespace {

// The DIB section selected into a memory DC, or null.
HBITMAP SelectedSection(HDC dc, DIBSECTION& section) {
  // Only a memory DC has a section selected: other DCs' bitmap is no section.
  if (!dc) return nullptr;
  auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  const bool is_section =
      bitmap && GetObjectW(bitmap, sizeof section, &section) == int(sizeof section) && section.dsBm.bmBits;
  return is_section ? bitmap : nullptr;
}

// Frees a region handle at the end of a scope.
struct TRegion {
  HRGN Handle;
  explicit TRegion(HRGN handle) : Handle(handle) {}
  ~TRegion() {
    if (Handle) DeleteObject(Handle);
  }
  TRegion(const TRegion&) = delete;
  TRegion& operator=(const TRegion&) = delete;
};

// Rectangles of a region: a simple region (the usual case) held inline, the
// rectangles of a complex one in the region data read from the device.
class TRectList {
 public:
  TRectList() = default;
  TRectList(const TRectList&) = delete;
  TRectList& operator=(const TRectList&) = delete;
  void Clear() { count_ = 0; }
  void AssignOne(const RECT& r) {
    one_ = r;
    data_ = &one_;
    count_ = 1;
  }
  // Reads the rectangles of `region` (COMPLEXREGION); false when they cannot be read.
  bool AssignRegion(HRGN region) {
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size == 0) return false;
    storage_.resize(size);
    auto* region_data = reinterpret_cast<RGNDATA*>(storage_.data());
    if (GetRegionData(region, size, region_data) != size) return false;
    data_ = reinterpret_cast<const RECT*>(region_data->Buffer);
    count_ = region_data->rdh.nCount;
    return true;
  }
  const RECT* begin() const { return data_; }
  const RECT* end() const { return data_ + count_; }

 private:
  RECT one_{};
  std::vector<uint8_t> storage_;
  const RECT* data_ = &one_;
  size_t count_ = 0;
};

// The rectangles of the region the DC lets drawing touch inside `device`.
bool VisibleRects(HDC dc, const TDeviceBits& bits, const RECT& device, TRectList& rects) {
  // The clip box is the visible area itself when that is one rectangle (the
  // usual case, clip and meta regions and the bitmap's bounds taken
  // together); only a complex area needs its region read.
  RECT clip_box = bits.ClipBox;
  const int clip_type = bits.ClipType != ERROR ? bits.ClipType : GetClipBox(dc, &clip_box);
  switch (clip_type) {
    case NULLREGION: rects.Clear(); return true;
    case SIMPLEREGION: {
      const RECT visible{std::max(clip_box.left + bits.Offset.x, device.left),
                         std::max(clip_box.top + bits.Offset.y, device.top),
                         std::min(clip_box.right + bits.Offset.x, device.right),
                         std::min(clip_box.bottom + bits.Offset.y, device.bottom)};
      if (visible.left < visible.right && visible.top < visible.bottom)
        rects.AssignOne(visible);
      else
        rects.Clear();
      return true;
    }
    case COMPLEXREGION: break;
    default: return false;
  }
  TRegion visible(CreateRectRgnIndirect(&device));
  TRegion part(CreateRectRgn(0, 0, 0, 0));
  if (!visible.Handle || !part.Handle) return false;
  // Both regions come in device coordinates; 1 means the DC has one.
  const int clip = GetClipRgn(dc, part.Handle);
  if (clip < 0) return false;
  if (clip == 1 && CombineRgn(visible.Handle, visible.Handle, part.Handle, RGN_AND) == ERROR) return false;
  const int meta = GetMetaRgn(dc, part.Handle);
  if (meta == 1 && CombineRgn(visible.Handle, visible.Handle, part.Handle, RGN_AND) == ERROR) return false;
  RECT box;
  switch (GetRgnBox(visible.Handle, &box)) {
    case NULLREGION: rects.Clear(); return true;
    case SIMPLEREGION: rects.AssignOne(box); return true;
    case COMPLEXREGION: return rects.AssignRegion(visible.Handle);
    default: return false;
  }
}

// Whether the rows are stored bottom-up, asked of the device at device row
// `y` (not the middle row, where both orders meet) of a visible column `x`:
// a colour that differs from the bottom-up candidate is written where a
// top-down row would be, read back through the device, and put back.
bool StoredBottomUp(HDC dc, const TDeviceBits& bits, int32_t x, int32_t y) {
  const size_t bytes = bits.View.Layout == TPixelLayout::Bgra32 ? 4 : 3;
  uint8_t* top_down = bits.View.Row(y) + bytes * size_t(x);
  const uint8_t* bottom_up = bits.View.Row(bits.View.Height - 1 - y) + bytes * size_t(x);
  uint8_t saved[4];
  std::memcpy(saved, top_down, bytes);
  const uint8_t marker[3] = {uint8_t(~bottom_up[0]), bottom_up[1], bottom_up[2]};
  std::memcpy(top_down, marker, 3);
  const COLORREF read = GetPixel(dc, x - bits.Offset.x, y - bits.Offset.y);
  std::memcpy(top_down, saved, bytes);
  return read != RGB(marker[2], marker[1], marker[0]);
}

// The order of rows of the sections asked last on this thread: asking the
// device reads a pixel through it, which would otherwise cost every draw
// that much again. A section is known by its handle, bits and size
// together, so that a handle freed and given to another section is asked
// anew.
struct TKnownOrder {
  HBITMAP Bitmap = nullptr;
  const uint8_t* Bits = nullptr;
  int32_t Width = 0, Height = 0;
  bool BottomUp = false;
};
constexpr size_t kKnownOrders = 8;
thread_local std::array<TKnownOrder, kKnownOrders> t_known_orders;
thread_local size_t t_next_known_order = 0;

bool SameSection(const TKnownOrder& known, const TDeviceBits& bits) {
  return known.Bitmap == bits.Bitmap && known.Bits == bits.View.Bits && known.Width == bits.View.Width &&
         known.Height == bits.View.Height;
}

void TurnBottomUp(TDeviceBits& bits) {
  bits.View.Bits += bits.View.Stride * (bits.View.Height - 1);
  bits.View.Stride = -bits.View.Stride;
}

void RememberOrder(const TDeviceBits& bits, bool bottom_up) {
  t_known_orders[t_next_known_order] = {bits.Bitmap, bits.View.Bits, bits.View.Width, bits.View.Height, bottom_up};
  t_next_known_order = (t_next_known_order + 1) % kKnownOrders;
}

// Settles the order of the rows from a visible pixel off the middle row;
// when every visible row is the middle one, the order does not matter. The
// sections of the engine's own images are top-down; their DCs are looked up
// (under the registry's lock) only when the section is not known yet.
void SettleOrientation(HDC dc, TDeviceBits& bits, const TRectList& rects) {
  if (bits.OrientationKnown) return;
  for (const TKnownOrder& known : t_known_orders)
    if (SameSection(known, bits)) {
      if (known.BottomUp) TurnBottomUp(bits);
      bits.OrientationKnown = true;
      return;
    }
  if (ImageOfDc(dc)) {
    RememberOrder(bits, false);
    bits.OrientationKnown = true;
    return;
  }
  for (const RECT& r : rects)
    for (LONG y = r.top; y < r.bottom; ++y) {
      if (y == bits.View.Height - 1 - y || r.left >= r.right) continue;
      const bool bottom_up = StoredBottomUp(dc, bits, r.left, y);
      RememberOrder(bits, bottom_up);
      if (bottom_up) TurnBottomUp(bits);
      bits.OrientationKnown = true;
      return;
    }
}

}  // namespace

bool IsAlphaSurface(HDC dc) {
  DIBSECTION section{};
  return SelectedSection(dc, section) && section.dsBm.bmBitsPixel == 32;
}

bool IsAlphaPreservingSurface(HDC dc) {
  if (IsAlphaPreservingDc(dc)) return true;
  const TPngImage* image = ImageOfDc(dc);
  return image && image->Picture().Is32Bit() && image->AlphaMode() != TPngAlphaMode::Invalid;
}

bool ReachDeviceBits(HDC dc, TDeviceBits& bits) {
  DIBSECTION section{};
  const HBITMAP bitmap = SelectedSection(dc, section);
  if (!bitmap) return false;
  const int depth = section.dsBm.bmBitsPixel;
  if ((depth != 24 && depth != 32) || section.dsBmih.biCompression != BI_RGB) return false;
  if (GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) != GM_COMPATIBLE) return false;
  POINT viewport{}, window{};
  if (!GetViewportOrgEx(dc, &viewport) || !GetWindowOrgEx(dc, &window)) return false;
  bits.View = {static_cast<uint8_t*>(section.dsBm.bmBits), section.dsBm.bmWidth, std::abs(section.dsBm.bmHeight),
               section.dsBm.bmWidthBytes, depth == 32 ? TPixelLayout::Bgra32 : TPixelLayout::Bgr24};
  bits.Offset = {viewport.x - window.x, viewport.y - window.y};
  bits.Bitmap = bitmap;
  bits.OrientationKnown = false;
  return true;
}

bool ForEachVisiblePiece(HDC dc, const TDeviceBits& reached, const RECT& logical, const TPieceWork& work,
                         TPieceLayouts layouts) {
  TDeviceBits bits = reached;
  RECT device{logical.left + bits.Offset.x, logical.top + bits.Offset.y, logical.right + bits.Offset.x,
              logical.bottom + bits.Offset.y};
  const RECT bounds{0, 0, bits.View.Width, bits.View.Height};
  if (!IntersectRect(&device, &device, &bounds)) return true;
  TRectList rects;
  if (!VisibleRects(dc, bits, device, rects)) return false;
  GdiFlush();
  SettleOrientation(dc, bits, rects);
  for (const RECT& r : rects) {
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) continue;
    const int32_t left = r.left - bits.Offset.x, top = r.top - bits.Offset.y;
    if (bits.View.Layout == TPixelLayout::Bgra32 || layouts == TPieceLayouts::Bgra32OrBgr24) {
      const size_t bytes = bits.View.Layout == TPixelLayout::Bgra32 ? 4 : 3;
      const TPixelView piece{bits.View.Row(r.top) + bytes * size_t(r.left), w, h, bits.View.Stride, bits.View.Layout};
      work(piece, left, top);
      continue;
    }
    // 24-bit bitmaps, for work that takes 32-bit pieces only: it works on an
    // opaque 32-bit copy whose colours go back. Small copies use the
    // thread's kept block, so that icons draw without allocating (declared
    // here: every pass by a thread-local costs a look-up).
    constexpr size_t kKeptCopyBytes = 256 * 1024;
    thread_local TKeptBlock kept_copy;
    const TBlockLease copy(kept_copy, 4 * size_t(w) * size_t(h), kKeptCopyBytes);
    if (!copy.Data()) throw std::bad_alloc();
    const TPixelView piece{copy.Data(), w, h, 4 * ptrdiff_t(w), TPixelLayout::Bgra32};
    // Whole 4-byte moves but for each row's last pixel, which may end the
    // bitmap: on the way back the byte a move puts past a pixel is written
    // over by the next pixel's.
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* from = bits.View.Row(r.top + y) + 3 * size_t(r.left);
      uint8_t* to = piece.Row(y);
      for (int32_t x = 0; x < w - 1; ++x, from += 3, to += 4) {
        uint32_t pixel;
        std::memcpy(&pixel, from, 4);
        pixel |= 0xFF000000u;
        std::memcpy(to, &pixel, 4);
      }
      std::memcpy(to, from, 3);
      to[3] = 255;
    }
    work(piece, left, top);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* from = piece.Row(y);
      uint8_t* to = bits.View.Row(r.top + y) + 3 * size_t(r.left);
      for (int32_t x = 0; x < w - 1; ++x, from += 4, to += 3) std::memcpy(to, from, 4);
      std::memcpy(to, from, 3);
    }
  }
  return true;
}
