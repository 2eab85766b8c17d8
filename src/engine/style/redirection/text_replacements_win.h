#pragma once
// The engine's replacements of the platform's four text functions.
//
// On a surface whose alpha matters (IsAlphaPreservingSurface) the text is
// drawn so that the surface's alpha stays valid and colours with an alpha
// byte are honoured: the platform draws the text in black on a white copy of
// the area it can touch, and the coverage it leaves becomes a premultiplied
// picture of the text in its colour, composed over the area (or, when
// nothing there is translucent and the text is opaque and not antialiased,
// the platform draws directly and the alpha is repaired). Backgrounds of the
// opaque mode and of ETO_OPAQUE are laid with their alpha. With the shadow
// flag a blurred copy of the text is composed one pixel lower first.
//
// Where the area lies whole in the visible part of a 32-bit DIB section
// (mapped by a plain offset, the clip region one rectangle) the pixels are
// reached directly, saved and put back in memory, and one platform draw
// serves the text and its shadow; elsewhere scratch images and device copies
// do the same work. Both give the same pixels.
//
// Everywhere else, for measuring (DT_CALCRECT), for empty text or a
// rectangle that is not visible, and for calls the platform makes while a
// replacement is drawing text through it, the platform's function is called
// with the same arguments, less the shadow flag.

#include "vcl/win_api.h"

#include <cstdint>

// In a DrawText format or in ExtTextOut's options: draw the text's shadow.
// The platform never receives it.
inline constexpr uint32_t kTextShadowFlag = 0x1000000;

// Whether the reached pixels are used where they can be (the default);
// without, every text takes the scratch images, for comparing the two.
void SetTextOnReachedPixels(bool allowed);
// How many texts the calling thread drew on reached pixels (diagnostics).
uint64_t TextsOnReachedPixels();

int WINAPI RedirectedDrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
int WINAPI RedirectedDrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
BOOL WINAPI RedirectedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL WINAPI RedirectedExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                  const INT* dx);
