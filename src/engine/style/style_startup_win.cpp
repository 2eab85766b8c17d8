#include "engine/style/style_startup_win.h"

#include "vcl/win_api.h"

#include <iterator>

#include "engine/startup_steps.h"
#include "engine/style/controls/image_hooks_win.h"
#include "engine/style/controls/window_pos_hook_win.h"
#include "engine/style/controls/windowless_container_hooks_win.h"
#include "engine/style/fonts/font_size_offset_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "engine/style/skin/skin_style_table.h"
#include "rtl/wide_string.h"
#include "vcl/screen.h"

namespace {

struct TSystemCursor {
  TCursor Index;
  uint16_t Id;  // the system cursor's resource number (IDC_...)
};
constexpr uint16_t kIdcArrow = 32512;  // IDC_ARROW
constexpr uint16_t kIdcHand = 32649;   // IDC_HAND
constexpr TSystemCursor kScreenCursors[] = {{crHandPoint, kIdcHand}, {crDefault, kIdcArrow}, {crArrow, kIdcArrow}};
// The copies the screen was given (it owns them); null where a system
// cursor did not load.
HCURSOR g_screen_cursors[std::size(kScreenCursors)] = {};

// The screen shows the system's own hand and arrow. A cursor that does not
// load is simply left as it was.
bool InstallScreenCursors() {
  for (size_t i = 0; i < std::size(kScreenCursors); ++i) {
    const HCURSOR shared = LoadCursorW(nullptr, MAKEINTRESOURCEW(kScreenCursors[i].Id));
    // The screen destroys its cursors, which a shared system cursor must
    // never be: it gets a copy.
    const auto copy = shared ? static_cast<HCURSOR>(CopyImage(shared, IMAGE_CURSOR, 0, 0, 0)) : nullptr;
    g_screen_cursors[i] = copy;
    if (copy) Screen()->SetCursors(kScreenCursors[i].Index, copy);
  }
  return true;
}

// Takes back the cursors still in place, unless the screen is gone already
// (the program's end frees it before the engine stops).
void RemoveScreenCursors() {
  for (size_t i = 0; i < std::size(kScreenCursors); ++i) {
    const HCURSOR ours = g_screen_cursors[i];
    g_screen_cursors[i] = nullptr;
    if (ours && ScreenExists() && Screen()->Cursors(kScreenCursors[i].Index) == ours) {
      Screen()->SetCursors(kScreenCursors[i].Index, nullptr);
    }
  }
}

// Skin fonts are drawn at the size their skin gives until a host says
// otherwise.
bool ResetSkinFontSizeOffset() {
  SetSkinFontSizeOffset(0);
  return true;
}

constexpr TStartupStep kSkinStyleSteps[] = {
    {u"skin font size offset", &ResetSkinFontSizeOffset, nullptr},
    // Read by every skin class that applies its values; a host's skin
    // loader fills it.
    {u"skin style table", &CreateSkinStyleTable, &FreeSkinStyleTable},
    // Every skin class with a name, so that a new skin reaches them all.
    {u"skin class registry", &CreateSkinClassRegistry, &FreeSkinClassRegistry},
    {u"screen cursors", &InstallScreenCursors, &RemoveScreenCursors},
    // The framework image's paint and the marking of controls on glass,
    // for pictures with their own alpha and forms that compose their own.
    {u"image paint and glass frame", &InstallImageAndGlassHooks, &RemoveImageAndGlassHooks},
    // The framework's coordinate, bounds, size-limit, invalidation,
    // alignment and resize operations, extended for windowless containers,
    // skin scales, skinned paint caches and controls that follow others.
    {u"windowless container operations", &InstallWindowlessContainerHooks, &RemoveWindowlessContainerHooks},
    // Moving, sizing, showing or hiding a framework window refreshes the
    // translucent skinned windows that show it behind them.
    {u"window position invalidation", &InstallWindowPosHook, &RemoveWindowPosHook},
};

}  // namespace

bool StartSkinStyle() {
  const TStartupStep* failed = InstallSteps(kSkinStyleSteps);
  if (!failed) return true;
  OutputDebugStringW(WideCStr(String(u"Skin style start-up: ") + failed->Name + u" failed"));
  return false;
}

void StopSkinStyle() { RemoveSteps(kSkinStyleSteps); }
