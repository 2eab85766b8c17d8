#pragma once
// Device operations that keep the alpha of 32-bit surfaces valid. They draw
// through the platform's own functions (platform_drawing_win.h), so the
// redirected drawing functions can use them.

#include "vcl/win_api.h"

#include <cstdint>

// Makes the alpha of a rectangle of an alpha surface valid after ordinary
// device drawing, colours unchanged. With `copy_source` every alpha becomes
// 255. Without it each alpha becomes 255 - alpha: ordinary drawing writes
// alpha 0 on the pixels it touches, so this is right only when the drawing
// touched every pixel of the rectangle; a pixel it left alone (alpha 255)
// ends at 0, transparent. Pass `copy_source` unless that is known.
// On a surface whose pixels can be reached the alpha bytes are written
// directly (inside the DC's clip region); otherwise a white brush (selected
// here unless `brush_selected`, the previous one put back) drives the raster
// operations: merge copy (pattern AND source clears the alpha byte) when
// `copy_source`, then pattern invert (colour XOR white) and destination
// invert (all 32 bits).
void FixAlphaAfterGdi(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, bool brush_selected,
                      bool copy_source);

// A stretch copy (source copy when `rop` is 0) that leaves a 32-bit
// destination's alpha valid: after the copy, FixAlphaAfterGdi runs on the
// destination rectangle when the destination is alpha-preserving, or is an
// alpha surface and no `rop` is given, unless the source is an alpha
// surface itself (its alpha came along) or `rop` is WHITENESS. The repair
// sets alpha 255 (copy_source) for other operations than source copy, and
// for a source copy only from a 32-bit source device; from narrower sources
// the device wrote alpha 0 everywhere, which the inversion turns to 255.
// False when the copy failed.
bool StretchCopyKeepAlpha(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HDC src_dc, int32_t src_x,
                          int32_t src_y, int32_t src_width, int32_t src_height, DWORD rop);
