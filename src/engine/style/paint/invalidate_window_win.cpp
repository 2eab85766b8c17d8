#include "engine/style/paint/invalidate_window_win.h"

namespace {

using TInvalidateRect = BOOL(WINAPI*)(HWND, const RECT*, BOOL);

// The platform's own function, by its export: the program's import of it
// may lead back here.
TInvalidateRect PlatformInvalidateRect() {
  static const TInvalidateRect function = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto* found = user32 ? reinterpret_cast<void*>(GetProcAddress(user32, "InvalidateRect")) : nullptr;
    return found ? reinterpret_cast<TInvalidateRect>(found) : &InvalidateRect;
  }();
  return function;
}

bool AllMoving(const RECT* r) {
  return r && r->left == kInvalidateMoving && r->top == kInvalidateMoving && r->right == kInvalidateMoving &&
         r->bottom == kInvalidateMoving;
}

}  // namespace

bool IsInvalidateCode(int32_t erase) { return erase >= kInvalidateMoving && erase <= kInvalidateShowHide; }

BOOL InvalidateWindowArea(HWND window, const RECT* rect, int32_t erase) {
  // An engine code asks only for the engine's caches of the area; the
  // skinned windowed controls that keep such caches refresh them here.
  if (IsInvalidateCode(erase) || AllMoving(rect)) return TRUE;
  return PlatformInvalidateRect()(window, rect, erase != 0);
}
