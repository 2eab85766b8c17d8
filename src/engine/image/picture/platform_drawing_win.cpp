/*
 * Calls four GDI and USER drawing functions through the addresses their system modules export, not
 * through the program's import table. Each wrapper instantiates Exported with its declared
 * function, so each gets its own cached address, looked up on its first call. The module is taken
 * if it is already loaded and loaded otherwise. When the module or the export cannot be found, the
 * declared function itself is called.
 */
#include "engine/image/picture/platform_drawing_win.h"

namespace {

// The function `name` of `dll` as the platform exports it, looked up once.
template <auto Declared>
decltype(Declared) Exported(const char* dll, const char* name) {
  // A function-local static per instantiation: the lookup runs on the first call only, and dll and
  // name are not read again after it.
  static const auto address = [&] {
    HMODULE module = GetModuleHandleA(dll);
    if (!module) module = LoadLibraryA(dll);
    FARPROC found = module ? GetProcAddress(module, name) : nullptr;
    // Without an export the program's own import is all there is.
    return found ? reinterpret_cast<decltype(Declared)>(reinterpret_cast<void*>(found)) : Declared;
  }();
  return address;
}

}  // namespace

BOOL PlatformBitBlt(HDC dc, int x, int y, int width, int height, HDC src_dc, int src_x, int src_y, DWORD rop) {
  return Exported<&::BitBlt>("gdi32.dll", "BitBlt")(dc, x, y, width, height, src_dc, src_x, src_y, rop);
}

BOOL PlatformStretchBlt(HDC dc, int x, int y, int width, int height, HDC src_dc, int src_x, int src_y, int src_width,
                        int src_height, DWORD rop) {
  return Exported<&::StretchBlt>("gdi32.dll", "StretchBlt")(dc, x, y, width, height, src_dc, src_x, src_y, src_width,
                                                            src_height, rop);
}

int PlatformFillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  return Exported<&::FillRect>("user32.dll", "FillRect")(dc, rect, brush);
}

BOOL PlatformDrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush,
                        UINT flags) {
  return Exported<&::DrawIconEx>("user32.dll", "DrawIconEx")(dc, x, y, icon, width, height, step, brush, flags);
}
