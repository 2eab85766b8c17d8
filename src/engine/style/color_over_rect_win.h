#pragma once
// A colour laid over a rectangle of a DC at an alpha, keeping a 32-bit
// destination's alpha valid: one premultiplied pixel stretched over the
// rectangle by the picture composition (alpha 255 covers it opaquely).

#include "vcl/win_api.h"

#include <cstdint>

// `rgb` is red | green << 8 | blue << 16 (any high byte is ignored). Nothing
// for an empty rectangle or alpha 0. The pixel comes from the scratch pool.
void BlendColorOverRect(HDC dc, const RECT& rect, COLORREF rgb, uint8_t alpha);
