#pragma once
// A pooled 32-bit scratch surface standing in for an area of a target DC,
// for drawing the platform does where its result cannot go straight to the
// target. While drawing, the scratch's DC takes the target's logical
// coordinates of the area and the target's drawing state, so that the very
// call meant for the target can be made on it; afterwards its pixels are
// compared, masked or blended and go back to the target.

#include "vcl/win_api.h"

#include <cstdint>
#include <functional>

#include "engine/image/picture/png_image_win.h"
#include "engine/image/pixels/pixel_view.h"

// Drawing the platform does on a scratch's DC; its result.
using TScratchDrawing = std::function<BOOL(HDC)>;

class TDrawingScratch {
 public:
  // `area` is in the target's logical coordinates and not empty.
  TDrawingScratch(HDC target, const RECT& area);
  ~TDrawingScratch();
  TDrawingScratch(const TDrawingScratch&) = delete;
  TDrawingScratch& operator=(const TDrawingScratch&) = delete;

  // False when no scratch DC could be made; nothing else may be called then.
  explicit operator bool() const { return dc_ != nullptr; }
  HDC Dc() const { return dc_; }
  const RECT& Area() const { return area_; }

  // The area's pixels (device drawing flushed first).
  TPixelView View() const;
  // Every pixel of the area set to `pixel` (all four bytes) in memory.
  void Fill(uint32_t pixel);
  // The target's pixels of the area, all 32 bits.
  void CopyFromTarget();

  // From here until EndDrawing the scratch DC draws at the target's logical
  // coordinates with the target's pen, brush, text and background colours,
  // background mode, mix mode, fill mode and brush alignment.
  void BeginDrawing();
  void EndDrawing();

  // The mask pass around a drawing: the area's pixels get all 32 bits set,
  // which device drawing never writes; `draw` runs on the scratch's DC with
  // the target's drawing state; then the pixels it drew become opaque and
  // the others transparent (with `white_too`, also those it drew white).
  // The result of `draw`.
  BOOL DrawMaskedHere(const TScratchDrawing& draw, bool white_too = false);

  // The area back onto the target as it is (all 32 bits, inside the
  // target's clip region).
  void CopyToTarget();
  // The area's premultiplied pixels composed onto the target at `alpha`.
  void DrawOnto(uint8_t alpha);

 private:
  HDC target_;
  RECT area_;
  int32_t width_, height_;
  TPngImagePtr image_;
  HDC dc_ = nullptr;
  int saved_state_ = 0;
};

// Both techniques below work on the part of `rect` inside the target's
// clip box: when none is, nothing is drawn and the result is TRUE. Their
// result is that of `draw`, or FALSE when no scratch can be had.

// The compare technique, for drawing whose pixels cannot be told from the
// area's own: `draw` runs on a copy of the area with the target's drawing
// state, and every pixel it changed in any bit goes back to the target
// with alpha 255; the others stay as they were.
BOOL DrawComparing(HDC target, const RECT& rect, const TScratchDrawing& draw);

// The mask technique: `draw` runs on a scratch of the area through
// TDrawingScratch::DrawMaskedHere, which is then composed onto the target
// at `alpha`.
BOOL DrawMasked(HDC target, const RECT& rect, uint8_t alpha, const TScratchDrawing& draw, bool white_too = false);
