#pragma once
// Drawing helpers of the skinned controls: the alpha a colour asks for,
// greying a bitmap (disabled icons) and a two-colour gradient whose colours
// may carry alpha (panels).

#include "vcl/win_api.h"

#include <cstdint>

#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/colors.h"
#include "vcl/geometry.h"

// The alpha a colour asks for: clNone 0, clDefault 255, else the high byte
// of its ColorToRGB with 0 read as 255. A control is opaque only with 255.
uint8_t ColorAlpha(TColor color);

// Every pixel's colour becomes its grey value (77 R + 151 G + 28 B) >> 8; a
// 32-bit bitmap keeps its alpha, any other becomes 24-bit first. Without
// `force`, a bitmap of neither 24 nor 32 bits is left alone. Nothing for a
// missing or empty bitmap.
void GrayBitmap(TBitmap* bitmap, bool force);

// Fills `rect` of the canvas with a gradient from `start` to `end`, left to
// right when `horizontal`, else top to bottom. Colours carry their alpha in
// the high byte (0 reads as opaque); clNone is transparent, and clDefault
// takes the other colour. Opaque gradients go straight to the device (kept
// valid on alpha-preserving surfaces); others are made in a 32-bit picture,
// their alpha running linearly from the start's to the end's, and composed
// onto the canvas.
void GradientFillAlpha(TCanvas& canvas, const TRect& rect, TColor start, bool horizontal, TColor end);
