/*
 * Redirects a fixed set of user32, gdi32 and comctl32 drawing functions by patching the
 * executable's import entries. Each row of g_rows holds one function's DLL and name, its
 * replacement, the platform address found by name, and the entry's previous address while patched.
 * InstallDrawingRedirection resolves the platform addresses, then patches DLL by DLL and saves the
 * previous entries; RemoveDrawingRedirection writes the saved entries back and forgets them. The
 * accessors index rows by TRedirectedFunction. A thread-local flag, set by a nesting scope, tells
 * the replacements when platform text drawing is under way.
 */
#include "engine/style/drawing_redirection_win.h"

#include "vcl/win_api.h"

#include <commctrl.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/style/import_patch_win.h"
#include "engine/style/redirected_drawing_win.h"
#include "engine/style/text_redirection_win.h"

namespace {

struct TRow {
  const char* Dll;
  const char* Name;
  void* Replacement;
  void* Replaced;  // the import entry's previous address; null while not redirected
  void* Platform;  // the function obtained by name
};

// A replacement, checked against the platform's declaration.
template <auto Declared>
void* ReplacementOf(decltype(Declared) replacement) {
  // The parameter has the type of the declared platform function, so a replacement whose signature
  // differs fails to compile here instead of being cast silently.
  return reinterpret_cast<void*>(replacement);
}

// Rows are indexed by the TRedirectedFunction value, so their order has to follow that
// enumeration.
std::array<TRow, kRedirectedFunctionCount> g_rows = {{
    {"user32.dll", "FillRect", ReplacementOf<&::FillRect>(&RedirectedFillRect), nullptr, nullptr},
    {"user32.dll", "FrameRect", ReplacementOf<&::FrameRect>(&RedirectedFrameRect), nullptr, nullptr},
    {"user32.dll", "DrawEdge", ReplacementOf<&::DrawEdge>(&RedirectedDrawEdge), nullptr, nullptr},
    {"user32.dll", "DrawFrameControl", ReplacementOf<&::DrawFrameControl>(&RedirectedDrawFrameControl), nullptr,
     nullptr},
    {"user32.dll", "DrawTextW", ReplacementOf<&::DrawTextW>(&RedirectedDrawTextW), nullptr, nullptr},
    {"user32.dll", "DrawTextExW", ReplacementOf<&::DrawTextExW>(&RedirectedDrawTextExW), nullptr, nullptr},
    {"user32.dll", "DrawIconEx", ReplacementOf<&::DrawIconEx>(&RedirectedDrawIconEx), nullptr, nullptr},
    {"gdi32.dll", "StretchBlt", ReplacementOf<&::StretchBlt>(&RedirectedStretchBlt), nullptr, nullptr},
    {"gdi32.dll", "SetPixel", ReplacementOf<&::SetPixel>(&RedirectedSetPixel), nullptr, nullptr},
    {"gdi32.dll", "BitBlt", ReplacementOf<&::BitBlt>(&RedirectedBitBlt), nullptr, nullptr},
    {"gdi32.dll", "Rectangle", ReplacementOf<&::Rectangle>(&RedirectedRectangle), nullptr, nullptr},
    {"gdi32.dll", "LineTo", ReplacementOf<&::LineTo>(&RedirectedLineTo), nullptr, nullptr},
    {"gdi32.dll", "Polyline", ReplacementOf<&::Polyline>(&RedirectedPolyline), nullptr, nullptr},
    {"gdi32.dll", "Ellipse", ReplacementOf<&::Ellipse>(&RedirectedEllipse), nullptr, nullptr},
    {"gdi32.dll", "RoundRect", ReplacementOf<&::RoundRect>(&RedirectedRoundRect), nullptr, nullptr},
    {"gdi32.dll", "TextOutW", ReplacementOf<&::TextOutW>(&RedirectedTextOutW), nullptr, nullptr},
    {"gdi32.dll", "ExtTextOutW", ReplacementOf<&::ExtTextOutW>(&RedirectedExtTextOutW), nullptr, nullptr},
    {"comctl32.dll", "ImageList_DrawEx", ReplacementOf<&::ImageList_DrawEx>(&RedirectedImageList_DrawEx), nullptr,
     nullptr},
}};

TRow& RowOf(TRedirectedFunction f) { return g_rows[size_t(f)]; }

// Install and removal visit the DLLs in this order, making one PatchImports call per DLL that
// covers all its rows.
constexpr const char* kDlls[] = {"user32.dll", "gdi32.dll", "comctl32.dll"};

// Patches the executable's entries of `dll` for the rows of that DLL, each
// to what `value` gives (a row it gives null for is left alone).
template <class Value>
int32_t PatchRowsOf(const char* dll, Value&& value, bool save) {
  std::vector<TImportPatch> patches;
  for (TRow& row : g_rows) {
    if (std::strcmp(row.Dll, dll) != 0) continue;
    // The save slot lets PatchImports store the entry's previous address in the row. Removal
    // passes none, so the saved addresses stay until they are cleared.
    if (void* to = value(row)) patches.push_back({row.Name, to, save ? &row.Replaced : nullptr});
  }
  if (patches.empty()) return 0;
  // A null module is passed, and a negative result counts as nothing patched.
  const int32_t patched = PatchImports(nullptr, dll, patches);
  return patched > 0 ? patched : 0;
}

thread_local bool t_in_platform_text = false;

}  // namespace

int32_t InstallDrawingRedirection() {
  for (TRow& row : g_rows) {
    // GetModuleHandleA only finds modules already loaded and never loads one, so rows of an
    // unloaded DLL keep a null Platform and are skipped below.
    if (HMODULE module = GetModuleHandleA(row.Dll)) {
      row.Platform = reinterpret_cast<void*>(GetProcAddress(module, row.Name));
    }
  }
  int32_t total = 0;
  for (const char* dll : kDlls) {
    // Only functions with a platform address to fall back on are redirected.
    total += PatchRowsOf(dll, [](const TRow& row) { return row.Platform ? row.Replacement : nullptr; }, true);
  }
  return total;
}

int32_t RemoveDrawingRedirection() {
  int32_t total = 0;
  // Rows never patched have a null Replaced and are left alone; afterwards every saved address is
  // cleared, whether it was written back or not.
  for (const char* dll : kDlls) total += PatchRowsOf(dll, [](const TRow& row) { return row.Replaced; }, false);
  for (TRow& row : g_rows) row.Replaced = nullptr;
  return total;
}

void* ReplacedAddress(TRedirectedFunction function) { return RowOf(function).Replaced; }
void* PlatformAddress(TRedirectedFunction function) { return RowOf(function).Platform; }
void* ReplacementAddress(TRedirectedFunction function) { return RowOf(function).Replacement; }

bool InPlatformTextDrawing() { return t_in_platform_text; }

// Saving the outer value lets scopes nest: the flag, kept per thread, stays true until the
// outermost scope ends.
TPlatformTextDrawingScope::TPlatformTextDrawingScope() : outer_(t_in_platform_text) { t_in_platform_text = true; }
TPlatformTextDrawingScope::~TPlatformTextDrawingScope() { t_in_platform_text = outer_; }
