#pragma once
// Pixel passes that make ordinary device drawing usable on 32-bit surfaces
// whose alpha matters. The device writes alpha 0 on every pixel it draws;
// these passes run on surfaces the drawing went to and turn what it did into
// valid alpha (premultiplied colours throughout).
//
// Views are 32-bit (blue, green, red, alpha); passes that take two views
// work on the pixels both cover.

#include <cstdint>

#include "engine/image/pixels/pixel_view.h"

// A colour premultiplied by an alpha, as a pixel stores it.
struct TPremultipliedPixel {
  uint8_t Blue = 0, Green = 0, Red = 0, Alpha = 0;
};
// `rgb` is red | green << 8 | blue << 16; each channel becomes Mul[alpha][channel].
TPremultipliedPixel PremultipliedPixelOf(uint32_t rgb, uint8_t alpha);

// Lays one premultiplied colour over a rectangle of the surface (clipped to
// it), as composing a 1 x 1 premultiplied picture stretched over the
// rectangle does: C = Cs + Mul[Cd][255 - As] for each channel,
// A = Union[Ad][As]. Alpha 0 leaves the pixels; alpha 255 overwrites them.
void BlendPixelOver(const TPixelView& surface, int32_t x, int32_t y, int32_t width, int32_t height,
                    TPremultipliedPixel pixel);

// The mask pass: a surface filled with `untouched` (all four bytes, as the
// pixel reads as a little-endian value) before drawing. Pixels that equal
// it in `compared_bits` become transparent black (0); every other pixel was
// drawn and gets alpha 255, its colour kept. Comparing the colour bits only
// (0x00FFFFFF) also clears what was drawn in the untouched colour.
void MaskDrawnPixels(const TPixelView& surface, uint32_t untouched, uint32_t compared_bits = 0xFFFFFFFF);

// The same picture drawn by the device once over black and once over
// white: where the two agree the picture was opaque; where they differ by d
// its alpha is 255 - d (a blend over black leaves the premultiplied colour,
// the blend over white adds 255 - alpha to it). `on_black` receives the
// premultiplied colour (never above the alpha) and the alpha.
void RecoverAlphaFromBlackAndWhite(const TPixelView& on_black, const TPixelView& on_white);

// The compare pass: `drawn` is a copy of `original` the device drew on.
// Every pixel that differs from the original in any of its 32 bits was
// drawn and gets alpha 255; the others keep what they were.
void OpaqueWhereChanged(const TPixelView& drawn, const TPixelView& original);

// Clears (to 0) each pixel of `surface` whose pixel in `cover` has a
// non-zero alpha: takes what another drawing covers out of this one.
void ClearWhereCovered(const TPixelView& surface, const TPixelView& cover);
