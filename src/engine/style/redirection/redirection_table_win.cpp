/*
 * Holds a fixed table pairing each redirected drawing function with its DLL, its export name and a
 * type-checked replacement address, plus state for each row while the engine runs. Installing
 * first looks every row up by name in its already-loaded DLL, then patches the executable's import
 * entries one DLL at a time, keeping each entry's previous address in the row's state. Removing
 * writes those kept addresses back and clears them. Rows are found by the enumeration's value,
 * which a compile-time check ties to the table's order. A thread-local flag, set and restored by a
 * scope object, marks text that a replacement draws through the platform.
 */
#include "engine/style/redirection/redirection_table_win.h"

#include "vcl/win_api.h"

#include <commctrl.h>

#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "engine/style/paint/invalidate_window_win.h"
#include "engine/style/patching/import_patch_win.h"
#include "engine/style/redirection/drawing_replacements_win.h"
#include "engine/style/redirection/text_replacements_win.h"

namespace {

// A replacement's address, checked against the platform's declaration.
template <auto Declared, auto Replacement>
void* AddressOf() {
  // Compilation fails when the replacement's type differs from the platform declaration, for
  // example by one parameter of another type.
  static_assert(std::is_same_v<decltype(Declared), decltype(Replacement)>, "a replacement must match its function");
  return reinterpret_cast<void*>(Replacement);
}

// What is fixed about a row.
struct TRow {
  TRedirectedFunction Function;
  const char* Dll;
  const char* Name;
  // This field holds a function that yields the address, not the address itself, because
  // reinterpret_cast cannot appear in a constant expression and kRows is constexpr.
  void* (*Replacement)();
};

using F = TRedirectedFunction;
constexpr TRow kRows[] = {
    {F::FillRect, "user32.dll", "FillRect", &AddressOf<&::FillRect, &RedirectedFillRect>},
    {F::FrameRect, "user32.dll", "FrameRect", &AddressOf<&::FrameRect, &RedirectedFrameRect>},
    {F::DrawEdge, "user32.dll", "DrawEdge", &AddressOf<&::DrawEdge, &RedirectedDrawEdge>},
    {F::DrawFrameControl, "user32.dll", "DrawFrameControl",
     &AddressOf<&::DrawFrameControl, &RedirectedDrawFrameControl>},
    {F::DrawTextW, "user32.dll", "DrawTextW", &AddressOf<&::DrawTextW, &RedirectedDrawTextW>},
    {F::DrawTextExW, "user32.dll", "DrawTextExW", &AddressOf<&::DrawTextExW, &RedirectedDrawTextExW>},
    {F::DrawIconEx, "user32.dll", "DrawIconEx", &AddressOf<&::DrawIconEx, &RedirectedDrawIconEx>},
    {F::StretchBlt, "gdi32.dll", "StretchBlt", &AddressOf<&::StretchBlt, &RedirectedStretchBlt>},
    {F::SetPixel, "gdi32.dll", "SetPixel", &AddressOf<&::SetPixel, &RedirectedSetPixel>},
    {F::BitBlt, "gdi32.dll", "BitBlt", &AddressOf<&::BitBlt, &RedirectedBitBlt>},
    {F::Rectangle, "gdi32.dll", "Rectangle", &AddressOf<&::Rectangle, &RedirectedRectangle>},
    {F::LineTo, "gdi32.dll", "LineTo", &AddressOf<&::LineTo, &RedirectedLineTo>},
    {F::Polyline, "gdi32.dll", "Polyline", &AddressOf<&::Polyline, &RedirectedPolyline>},
    {F::Ellipse, "gdi32.dll", "Ellipse", &AddressOf<&::Ellipse, &RedirectedEllipse>},
    {F::RoundRect, "gdi32.dll", "RoundRect", &AddressOf<&::RoundRect, &RedirectedRoundRect>},
    {F::TextOutW, "gdi32.dll", "TextOutW", &AddressOf<&::TextOutW, &RedirectedTextOutW>},
    {F::ExtTextOutW, "gdi32.dll", "ExtTextOutW", &AddressOf<&::ExtTextOutW, &RedirectedExtTextOutW>},
    {F::ImageList_DrawEx, "comctl32.dll", "ImageList_DrawEx",
     &AddressOf<&::ImageList_DrawEx, &RedirectedImageList_DrawEx>},
    {F::InvalidateRect, "user32.dll", "InvalidateRect", &AddressOf<&::InvalidateRect, &RedirectedInvalidateRect>},
};

// The rows are found by their function's number: they must follow the
// enumeration, one row for each of its functions.
constexpr bool RowsFollowTheEnumeration() {
  // A wrong row count fails the build, and so does a row out of place: swapping the LineTo and
  // Polyline rows puts Polyline at index 11, where LineTo belongs.
  if (std::size(kRows) != size_t(kRedirectedFunctionCount)) return false;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (kRows[i].Function != TRedirectedFunction(i)) return false;
  }
  return true;
}
static_assert(RowsFollowTheEnumeration(), "one row per TRedirectedFunction, in its order");

// What a row's redirection holds while the engine runs.
struct TRowState {
  void* Replaced = nullptr;  // the import entry's previous address; null while not redirected
  void* Platform = nullptr;  // the function obtained by name
};
// Indexed by the enumeration's value and shared by installation, removal and the address queries
// below.
std::array<TRowState, kRedirectedFunctionCount> g_states;

TRowState& StateOf(TRedirectedFunction f) { return g_states[size_t(f)]; }

constexpr const char* kDlls[] = {"user32.dll", "gdi32.dll", "comctl32.dll"};

// Patches the executable's entries of `dll` for the rows of that DLL, each
// to what `value` gives (a row it gives null for is left alone).
template <class Value>
int32_t PatchRowsOf(const char* dll, Value&& value, bool save) {
  std::vector<TImportPatch> patches;
  for (const TRow& row : kRows) {
    if (std::strcmp(row.Dll, dll) != 0) continue;
    TRowState& state = StateOf(row.Function);
    // A row for which `value` gives null gets no patch. With `save`, the row's Replaced slot goes
    // with the patch as the place for the entry's previous address. On removal no slot is passed,
    // so nothing is overwritten.
    if (void* to = value(row, state)) patches.push_back({row.Name, to, save ? &state.Replaced : nullptr});
  }
  if (patches.empty()) return 0;
  const int32_t patched = PatchImports(nullptr, dll, patches);
  // A negative result is counted as zero, so the totals only add entries that were actually
  // patched.
  return patched > 0 ? patched : 0;
}

// Thread-local, so that one thread's platform text drawing does not make text calls on other
// threads forward unchanged.
thread_local bool t_in_platform_text = false;

}  // namespace

int32_t InstallDrawingRedirection() {
  for (const TRow& row : kRows) {
    // GetModuleHandleA only finds DLLs that are already loaded. A row whose DLL is not loaded
    // keeps a null Platform, and the lambda below then skips it.
    if (HMODULE module = GetModuleHandleA(row.Dll)) {
      StateOf(row.Function).Platform = reinterpret_cast<void*>(GetProcAddress(module, row.Name));
    }
  }
  int32_t total = 0;
  for (const char* dll : kDlls) {
    // Only functions with a platform address to fall back on are redirected.
    total += PatchRowsOf(
        dll, [](const TRow& row, const TRowState& state) { return state.Platform ? row.Replacement() : nullptr; },
        true);
  }
  return total;
}

int32_t RemoveDrawingRedirection() {
  int32_t total = 0;
  for (const char* dll : kDlls) {
    total += PatchRowsOf(dll, [](const TRow&, const TRowState& state) { return state.Replaced; }, false);
  }
  // Cleared after the pass, so ReplacedAddress reports null and a later installation keeps fresh
  // previous addresses.
  for (TRowState& state : g_states) state.Replaced = nullptr;
  return total;
}

void* ReplacedAddress(TRedirectedFunction function) { return StateOf(function).Replaced; }
void* PlatformAddress(TRedirectedFunction function) { return StateOf(function).Platform; }
// Indexing kRows by the enumeration's value relies on the order check above.
void* ReplacementAddress(TRedirectedFunction function) { return kRows[size_t(function)].Replacement(); }

bool InPlatformTextDrawing() { return t_in_platform_text; }

// outer_ keeps the flag's earlier value, so when a nested scope ends, an enclosing scope's true
// stays in place.
TPlatformTextDrawingScope::TPlatformTextDrawingScope() : outer_(t_in_platform_text) { t_in_platform_text = true; }
TPlatformTextDrawingScope::~TPlatformTextDrawingScope() { t_in_platform_text = outer_; }
