/*
 * Resolves the platform's composition, buffered-paint and alpha calls at run time and exposes them
 * through TComposition, whose default methods call them or report failure when a function is
 * missing. Composition() returns the instance that a ScopedComposition put in force, otherwise a
 * single platform instance created on first use. When BufferedPaintSetAlpha's platform call is
 * absent or fails, SetBufferAlphaInPixels writes the alpha bytes straight into the buffer's 32-bit
 * DIB section.
 */
#include "vcl/composition.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

template <class Fn>
Fn FunctionOf(const wchar_t* library, const char* name) {
  // A module that is already loaded is reused; otherwise it is loaded. The result is null when the
  // module or the export is missing.
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryW(library);
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

TComposition& PlatformComposition() {
  static TComposition platform;
  return platform;
}

TComposition* g_composition = nullptr;

// Sets the alpha of `area` (target coordinates; all of the buffer when null)
// in the 32-bit DIB section the buffer draws into.
bool SetBufferAlphaInPixels(HPAINTBUFFER buffer, const RECT* area, BYTE alpha) {
  using DcFn = HDC(WINAPI*)(HPAINTBUFFER);
  using TargetRectFn = HRESULT(WINAPI*)(HPAINTBUFFER, RECT*);
  // Each lookup runs once, on the first call, and its result is kept for the process.
  static const auto buffer_dc = FunctionOf<DcFn>(L"uxtheme.dll", "GetBufferedPaintDC");
  static const auto target_rect = FunctionOf<TargetRectFn>(L"uxtheme.dll", "GetBufferedPaintTargetRect");
  RECT target{};
  HDC dc = buffer_dc ? buffer_dc(buffer) : nullptr;
  // The target rectangle places the buffer in target coordinates: its top-left corner is buffer
  // pixel (0,0).
  if (!dc || !target_rect || FAILED(target_rect(buffer, &target))) return false;
  DIBSECTION section{};
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  // Only a DIB section fills the whole DIBSECTION, so a shorter result means the bits cannot be
  // reached.
  if (!bitmap || GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || !section.dsBm.bmBits ||
      section.dsBm.bmBitsPixel != 32) {
    return false;
  }
  RECT clipped = target;
  // An empty intersection leaves nothing to change and still counts as success.
  if (area && !IntersectRect(&clipped, &target, area)) return true;
  // Loop ends are in buffer pixels and capped by the bitmap. For target (100,50)-(300,150) and
  // area (150,60)-(400,120), x runs from 50 to 199 and y from 10 to 69.
  const LONG width = std::min<LONG>(clipped.right - target.left, section.dsBm.bmWidth);
  const LONG height = std::min<LONG>(clipped.bottom - target.top, section.dsBm.bmHeight);
  const bool top_down = section.dsBmih.biHeight < 0;
  auto* bits = static_cast<uint8_t*>(section.dsBm.bmBits);
  // Pending GDI drawing must reach the bits before they are written directly.
  GdiFlush();
  for (LONG y = clipped.top - target.top; y < height; ++y) {
    // A bottom-up DIB stores the last row first, so row y is counted from the end.
    const LONG row = top_down ? y : section.dsBm.bmHeight - 1 - y;
    uint8_t* pixel = bits + size_t(row) * size_t(section.dsBm.bmWidthBytes);
    // Each pixel is four bytes, with alpha last.
    for (LONG x = clipped.left - target.left; x < width; ++x) pixel[x * 4 + 3] = alpha;
  }
  return true;
}

}  // namespace

bool TComposition::DesktopComposition() {
  using IsEnabledFn = HRESULT(WINAPI*)(BOOL*);
  static const auto is_enabled = FunctionOf<IsEnabledFn>(L"dwmapi.dll", "DwmIsCompositionEnabled");
  BOOL enabled = FALSE;
  // A missing function or a failing call reads as composition off.
  return is_enabled && SUCCEEDED(is_enabled(&enabled)) && enabled;
}

HPAINTBUFFER TComposition::BeginBufferedPaint(HDC target, const RECT& area, BP_BUFFERFORMAT format,
                                              const BP_PAINTPARAMS* params, HDC& buffer_dc) {
  using BeginFn = HPAINTBUFFER(WINAPI*)(HDC, const RECT*, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC*);
  static const auto begin = FunctionOf<BeginFn>(L"uxtheme.dll", "BeginBufferedPaint");
  // Cleared first, so that every failing path leaves it null.
  buffer_dc = nullptr;
  if (!begin) return nullptr;
  HPAINTBUFFER buffer = begin(target, &area, format, const_cast<BP_PAINTPARAMS*>(params), &buffer_dc);
  if (!buffer) buffer_dc = nullptr;
  return buffer;
}

bool TComposition::EndBufferedPaint(HPAINTBUFFER buffer, bool update_target) {
  using EndFn = HRESULT(WINAPI*)(HPAINTBUFFER, BOOL);
  static const auto end = FunctionOf<EndFn>(L"uxtheme.dll", "EndBufferedPaint");
  return end && buffer && SUCCEEDED(end(buffer, update_target));
}

bool TComposition::BufferedPaintSetAlpha(HPAINTBUFFER buffer, const RECT* area, BYTE alpha) {
  using SetAlphaFn = HRESULT(WINAPI*)(HPAINTBUFFER, const RECT*, BYTE);
  static const auto set_alpha = FunctionOf<SetAlphaFn>(L"uxtheme.dll", "BufferedPaintSetAlpha");
  if (!buffer) return false;
  // The platform call is tried first; a missing function or a failure falls back to writing the
  // pixels.
  if (set_alpha && SUCCEEDED(set_alpha(buffer, area, alpha))) return true;
  // Wine 8 does not implement it; the buffer's pixels are reachable.
  return SetBufferAlphaInPixels(buffer, area, alpha);
}

bool TComposition::UpdateLayeredWindow(HWND window, HDC screen_dc, const POINT* position, const SIZE* size,
                                       HDC source, const POINT* source_origin, COLORREF key,
                                       const BLENDFUNCTION* blend, DWORD flags) {
  return ::UpdateLayeredWindow(window, screen_dc, const_cast<POINT*>(position), const_cast<SIZE*>(size), source,
                               const_cast<POINT*>(source_origin), key, const_cast<BLENDFUNCTION*>(blend),
                               flags) != FALSE;
}

TComposition& Composition() { return g_composition ? *g_composition : PlatformComposition(); }

// Keeping the previous seam lets nested scopes restore in reverse order.
ScopedComposition::ScopedComposition(TComposition& composition) : previous_(g_composition) {
  g_composition = &composition;
}

ScopedComposition::~ScopedComposition() { g_composition = previous_; }
