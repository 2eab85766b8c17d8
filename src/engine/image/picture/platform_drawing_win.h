#pragma once
// The platform's own drawing functions that the engine redirects, called by
// the addresses the platform exports them under. Code that the redirected
// functions use (the alpha repair, the stretch copy, icon conversion) draws
// through these, so that it never re-enters a replacement of itself through
// the program's redirected imports.

#include "vcl/win_api.h"

BOOL PlatformBitBlt(HDC dc, int x, int y, int width, int height, HDC src_dc, int src_x, int src_y, DWORD rop);
BOOL PlatformStretchBlt(HDC dc, int x, int y, int width, int height, HDC src_dc, int src_x, int src_y, int src_width,
                        int src_height, DWORD rop);
int PlatformFillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL PlatformDrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush,
                        UINT flags);
