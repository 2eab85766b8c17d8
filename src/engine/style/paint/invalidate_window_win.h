#pragma once
// The engine's invalidation of a window area: the replacement of the
// platform's InvalidateRect in the program's imports (a row of the drawing
// redirection table), and the function the engine's own code calls, so
// that the engine's codes never depend on that redirection. The erase
// argument is the platform's flag (0 or not 0) or one of the engine's
// codes below, which never reach the platform: they only ask for the
// engine's caches of the area to be refreshed. A rectangle whose four
// values are all kInvalidateMoving counts as a code (the client rectangle
// is meant).
//
// Besides passing the call on (the platform sees erase 0 or 1 only), it
// keeps the skinned windowed controls' caches in step: a skinned control's
// area is widened by its blur and scale and marked dirty, and every
// translucent skinned window showing the area behind it (its windowed
// children, and later siblings up the parent chain) captures its
// background again.
//
//   InvalidateWindowArea(parent->Handle(), &rect, kInvalidateErase);

#include "vcl/win_api.h"

#include <cstdint>

inline constexpr int32_t kInvalidateErase = -1;
// A windowed control moves: what depends on its area is refreshed.
inline constexpr int32_t kInvalidateMoving = -999;
// Refreshed without telling the window's children.
inline constexpr int32_t kInvalidateNoChildren = -998;
// A windowed control grows: refreshed, later siblings left alone.
inline constexpr int32_t kInvalidateGrowing = -997;
// Shown, hidden or re-aligned: the area including overlapping siblings.
inline constexpr int32_t kInvalidateShowHide = -996;

bool IsInvalidateCode(int32_t erase);

// Non-zero on success; a failure of the platform is returned unchanged.
// Safe from any thread (off the window's own thread it only passes the
// call on).
BOOL InvalidateWindowArea(HWND window, const RECT* rect, int32_t erase);

// The platform's own invalidation (the import's previous entry), with the
// platform's erase flag: for the engine's code that must add to a window's
// update region without any of the above.
BOOL PlatformInvalidateRect(HWND window, const RECT* rect, bool erase);

// The import's replacement (the same, with the platform's signature).
BOOL WINAPI RedirectedInvalidateRect(HWND window, const RECT* rect, BOOL erase);
