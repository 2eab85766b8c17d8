#pragma once
// What the drawing code finds out about a destination DC: whether it is a
// surface whose alpha matters, and whether its pixels can be reached
// directly, so that the engine's own kernels can blend into them with
// results exact to the byte tables instead of leaving that to the device.

#include "vcl/win_api.h"

#include <cstdint>
#include <type_traits>

#include "engine/image/pixels/pixel_view.h"

// A memory DC whose selected bitmap is a 32-bit DIB section.
bool IsAlphaSurface(HDC dc);
// A DC marked as alpha-preserving, or the DC of a 32-bit image whose alpha is
// not to be thrown away (AlphaMode other than Invalid).
bool IsAlphaPreservingSurface(HDC dc);

// The pixels of the 24- or 32-bit DIB section selected into a memory DC
// that maps logical to device coordinates by a plain offset (text mapping
// mode, no world transform).
// The device does not tell whether a section's rows are stored top-down or
// bottom-up (the size it reports is positive either way), so the rows are
// taken top-down until ForEachVisiblePiece has settled it (the sections of
// the engine's own images are known to be top-down, others are asked of the
// device, and the answer for a section is kept for its next draws).
struct TDeviceBits {
  TPixelView View;  // the whole bitmap, top row first (negative stride for bottom-up bitmaps)
  POINT Offset{};   // device position = logical position + Offset
  HBITMAP Bitmap = nullptr;  // the section
  // The DC's clip box (logical) and its GetClipBox result, when the caller
  // has read it for this draw; ClipType 0 (ERROR): read when needed.
  int ClipType = 0;
  RECT ClipBox{};
  bool OrientationKnown = false;
};

// False when the DC's pixels cannot be reached that way.
bool ReachDeviceBits(HDC dc, TDeviceBits& bits);

// A part of a logical rectangle that the DC lets drawing touch, as the
// composition sees it: a view of the part (the bits themselves, or for
// 24-bit bitmaps, unless the work takes them, a 32-bit copy with alpha 255
// whose colours are written back) and the logical position of its top-left
// pixel. The work is referred to, not
// copied (drawing calls pass a lambda that lives through the call), so that
// a draw does not allocate for it.
class TPieceWork {
 public:
  template <class Work>
    requires(!std::is_same_v<std::remove_cvref_t<Work>, TPieceWork>)
  TPieceWork(Work&& work)  // NOLINT: converts from any callable, as std::function does
      : work_(const_cast<void*>(static_cast<const void*>(&work))),
        call_([](void* w, const TPixelView& piece, int32_t left, int32_t top) {
          (*static_cast<std::remove_reference_t<Work>*>(w))(piece, left, top);
        }) {}
  void operator()(const TPixelView& piece, int32_t left, int32_t top) const { call_(work_, piece, left, top); }

 private:
  void* work_;
  void (*call_)(void*, const TPixelView&, int32_t, int32_t);
};

// What the work of ForEachVisiblePiece takes: 32-bit pieces only (24-bit
// bitmaps are worked on through an opaque 32-bit copy), or the pieces of
// 24-bit bitmaps as they are stored.
enum class TPieceLayouts : uint8_t { Bgra32Only, Bgra32OrBgr24 };

// Runs `work` on each visible part of `logical` (inside the bitmap, the
// clip region and the meta region), after flushing the device's pending
// drawing. Returns false, doing nothing, when the visible parts cannot be
// read from the DC.
bool ForEachVisiblePiece(HDC dc, const TDeviceBits& bits, const RECT& logical, const TPieceWork& work,
                         TPieceLayouts layouts = TPieceLayouts::Bgra32Only);
