#include "vcl/composition.h"

namespace {

template <class Fn>
Fn FunctionOf(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryW(library);
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

TComposition& PlatformComposition() {
  static TComposition platform;
  return platform;
}

TComposition* g_composition = nullptr;

}  // namespace

bool TComposition::DesktopComposition() {
  using IsEnabledFn = HRESULT(WINAPI*)(BOOL*);
  static const auto is_enabled = FunctionOf<IsEnabledFn>(L"dwmapi.dll", "DwmIsCompositionEnabled");
  BOOL enabled = FALSE;
  return is_enabled && SUCCEEDED(is_enabled(&enabled)) && enabled;
}

HPAINTBUFFER TComposition::BeginBufferedPaint(HDC target, const RECT& area, BP_BUFFERFORMAT format,
                                              const BP_PAINTPARAMS* params, HDC& buffer_dc) {
  using BeginFn = HPAINTBUFFER(WINAPI*)(HDC, const RECT*, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC*);
  static const auto begin = FunctionOf<BeginFn>(L"uxtheme.dll", "BeginBufferedPaint");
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
  return set_alpha && buffer && SUCCEEDED(set_alpha(buffer, area, alpha));
}

bool TComposition::UpdateLayeredWindow(HWND window, HDC screen_dc, const POINT* position, const SIZE* size,
                                       HDC source, const POINT* source_origin, COLORREF key,
                                       const BLENDFUNCTION* blend, DWORD flags) {
  return ::UpdateLayeredWindow(window, screen_dc, const_cast<POINT*>(position), const_cast<SIZE*>(size), source,
                               const_cast<POINT*>(source_origin), key, const_cast<BLENDFUNCTION*>(blend),
                               flags) != FALSE;
}

TComposition& Composition() { return g_composition ? *g_composition : PlatformComposition(); }

ScopedComposition::ScopedComposition(TComposition& composition) : previous_(g_composition) {
  g_composition = &composition;
}

ScopedComposition::~ScopedComposition() { g_composition = previous_; }
