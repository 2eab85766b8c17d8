#include "engine/style/style_startup_win.h"

#include "vcl/win_api.h"

#include "engine/startup_steps.h"
#include "engine/style/controls/auto_align_hooks_win.h"
#include "engine/style/skin/skin_style_table.h"
#include "rtl/wide_string.h"

namespace {

constexpr TStartupStep kSkinStyleSteps[] = {
    // Read by every skin class that applies its values; a host's skin
    // loader fills it.
    {u"skin style table", &CreateSkinStyleTable, &FreeSkinStyleTable},
    // The framework's bounds, resize, size-limit and alignment operations
    // that carry a control's moves to the controls following it.
    {u"auto-align bounds operations", &InstallAutoAlignHooks, &RemoveAutoAlignHooks},
};

}  // namespace

bool StartSkinStyle() {
  const TStartupStep* failed = InstallSteps(kSkinStyleSteps);
  if (!failed) return true;
  OutputDebugStringW(WideCStr(String(u"Skin style start-up: ") + failed->Name + u" failed"));
  return false;
}

void StopSkinStyle() { RemoveSteps(kSkinStyleSteps); }
