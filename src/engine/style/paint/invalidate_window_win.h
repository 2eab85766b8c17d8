#pragma once
// The engine's invalidation of a window area, the one the engine's own
// code calls (and that stands in for the platform's InvalidateRect of the
// program's imports). The erase argument is the platform's flag (0 or not
// 0) or one of the engine's codes below, which never reach the platform:
// they only ask for the engine's caches of the area to be refreshed. A
// rectangle whose four values are all kInvalidateMoving counts as a code.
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
// Safe from any thread.
BOOL InvalidateWindowArea(HWND window, const RECT* rect, int32_t erase);
