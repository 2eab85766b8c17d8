#pragma once
// The engine's replacements of the platform's drawing functions (fills,
// frames, blits, shapes, icons and image lists). On a DC that is not an
// alpha-preserving surface each one calls the platform function it
// replaced with the same arguments and returns its result. On an
// alpha-preserving surface each one draws so that the pixels it draws end
// with valid alpha (255, or the alpha a colour carries) and every other
// pixel is left as it was.

#include "vcl/win_api.h"

#include <commctrl.h>

// Fills and frames (redirected_fills_win.cpp).
int WINAPI RedirectedFillRect(HDC dc, const RECT* rect, HBRUSH brush);
int WINAPI RedirectedFrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL WINAPI RedirectedDrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
BOOL WINAPI RedirectedDrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

// Blits and pixels (redirected_blits_win.cpp).
BOOL WINAPI RedirectedStretchBlt(HDC dc, int x, int y, int width, int height, HDC src_dc, int src_x, int src_y,
                                 int src_width, int src_height, DWORD rop);
COLORREF WINAPI RedirectedSetPixel(HDC dc, int x, int y, COLORREF color);
BOOL WINAPI RedirectedBitBlt(HDC dc, int x, int y, int width, int height, HDC src_dc, int src_x, int src_y,
                             DWORD rop);

// Shapes and lines (redirected_shapes_win.cpp).
BOOL WINAPI RedirectedRectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI RedirectedEllipse(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI RedirectedRoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL WINAPI RedirectedLineTo(HDC dc, int x, int y);
BOOL WINAPI RedirectedPolyline(HDC dc, const POINT* points, int count);

// Icons and image lists (redirected_icons_win.cpp).
BOOL WINAPI RedirectedDrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush,
                                 UINT flags);
BOOL WINAPI RedirectedImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int width, int height,
                                       COLORREF background, COLORREF foreground, UINT style);
