#pragma once
// Pieces the redirected drawing functions share to draw on alpha-preserving
// surfaces: reading the alpha a GDI colour carries, the invert technique,
// laying a colour with alpha over a rectangle, the alpha repair after a
// platform drawing, and the system colour brushes given as small numbers.

#include "vcl/win_api.h"

#include <cstdint>

// A colour of a brush, pen or DC split into its RGB and its alpha: clNone
// has alpha 0; a high byte from 0x01 to 0xFE is the alpha; anything else
// is opaque. The RGB never carries a high byte, which GDI would read as a
// palette selector.
struct TColorAlpha {
  COLORREF Rgb = 0;
  uint8_t Alpha = 255;
};
TColorAlpha ColorAlphaOf(COLORREF color);
inline COLORREF InvertedRgb(COLORREF rgb) { return ~rgb & 0xFFFFFF; }

inline bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// The part of `rect` inside the DC's clip box; empty when nothing shows.
RECT VisiblePart(HDC dc, const RECT& rect);

// Inverts all 32 bits of the rectangle's pixels, inside the clip region.
// Drawing between two inversions with inverted colours leaves the drawn
// pixels in the wanted colours with alpha 255 (the device writes alpha 0,
// which the second inversion makes 255) and every other pixel as it was.
void InvertArea(HDC dc, const RECT& rect);

// Lays `rgb` at `alpha` over the rectangle (inside the clip region), as a
// 1 x 1 premultiplied picture stretched over it would be: alpha 255 paints
// the colour opaque, alpha 0 leaves everything.
void BlendColorOver(HDC dc, const RECT& rect, COLORREF rgb, uint8_t alpha);

// After the platform drew into the rectangle: every pixel of it (inside the
// clip region) gets alpha 255, colours unchanged.
void RepairAlpha(HDC dc, const RECT& rect);

// The brush a user32 fill takes: a small number 1 ... 31 stands for the
// system colour brush of number - 1.
HBRUSH BrushOfFillArgument(HBRUSH brush);

// A copy of a solid or hatched brush in another colour (RGB only); null
// for other brushes. The caller deletes it.
HBRUSH CreateBrushInColor(const LOGBRUSH& brush, COLORREF rgb);

// While it lives, the DC's background colour (what hatched brushes and
// styled pens put between their lines in opaque mode) is inverted, for
// drawing between two inversions.
class TInvertedBackground {
 public:
  explicit TInvertedBackground(HDC dc);
  ~TInvertedBackground();
  TInvertedBackground(const TInvertedBackground&) = delete;
  TInvertedBackground& operator=(const TInvertedBackground&) = delete;

 private:
  HDC dc_;
  COLORREF previous_;
};
