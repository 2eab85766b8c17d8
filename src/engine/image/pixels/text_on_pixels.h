#pragma once
// The pixel work of drawing text with a device onto pixels whose alpha the
// device would destroy, done in memory on the pixels themselves: the area
// is saved and made white, the device draws the text in black, and what it
// drew becomes the text premultiplied in its colour, composed over the
// saved pixels as the area gets them back. A shadow's shape (every pixel
// the device touched) is taken first and, blurred, composed onto the saved
// pixels before the text.

#include <cstdint>

#include "engine/image/pixels/kept_block.h"
#include "engine/image/pixels/pixel_view.h"
#include "engine/image/pixels/text_coverage.h"

// The shadow's blur (passes) and how far it spreads a shape: the Gaussian's
// radius is its passes, and the 3 x 3 fallback spreads one pixel per pass;
// one pixel more keeps the blurred rectangle's edge transparent.
inline constexpr int32_t kShadowBlur = 2;
inline constexpr int32_t kShadowSpread = kShadowBlur + 1;

// The part of an area (width x height) the shadow of `shape` is blurred and
// composed in.
TPixelBounds ShadowSpread(const TPixelBounds& shape, int32_t width, int32_t height);

// The working memory of one text over an area of width x height: its saved
// pixels, the drawn text and the shadow's shape, in the thread's kept block
// (memory of its own for a text drawn while another holds it).
class TTextPixelWork {
 public:
  TTextPixelWork(int32_t width, int32_t height);
  TTextPixelWork(const TTextPixelWork&) = delete;
  TTextPixelWork& operator=(const TTextPixelWork&) = delete;
  // False when the memory could not be had.
  bool Valid() const { return lease_.Data() != nullptr; }

  // Saves the area's pixels (32-bit, of the work's size) and makes them
  // white, all bits set, as the device leaves none it draws on.
  void SaveAndWhiten(const TPixelView& area);
  // The saved pixels.
  TPixelView Saved() const { return View(0); }
  // Puts the saved pixels back.
  void PutBack(const TPixelView& area) const;
  // The shape of the text the device drew (TouchedShape) into the work's
  // plane; the area is left as drawn. Returns the shape's bounds.
  TPixelBounds TakeShape(const TPixelView& area) const;
  // Takes the text the device drew in its own colours over an opaque
  // background of its own (DrawnTextToOpaque) and puts the saved pixels
  // back; ComposeText composes it. Returns its bounds.
  TPixelBounds TakeOwnColours(const TPixelView& area) const;
  // Composes that text's `part` over the area.
  void ComposeText(const TPixelView& area, const TPixelBounds& part) const;
  // Takes the text the device drew in black and composes it over the saved
  // pixels, the area getting the result row by row: every pixel of the area
  // is written, those without text get their saved pixels back.
  void TakeDrawnAndCompose(const TPixelView& area, uint32_t text_color, uint8_t text_alpha, bool antialiased);
  // Blurs the taken shape and composes it, black at `alpha`, one pixel
  // lower, where `area` reaches `rows` rows (the area's or one more): onto
  // the saved pixels (while the area still holds the drawn text, which
  // TakeDrawnAndCompose then composes over them), or onto the area itself.
  // The row below the area is always the area's.
  void ComposeShadow(const TPixelView& area, int32_t rows, const TPixelBounds& shape, uint8_t alpha, bool onto_saved);

 private:
  TPixelView View(size_t offset) const;
  TAlphaPlane Shape() const;

  int32_t width_, height_;
  TBlockLease lease_;
};
