/*
 * Runs the engine's start-up as one table of steps handed to InstallSteps and its shut-down
 * through RemoveSteps over the same table. The small wrappers turn functions that return nothing
 * into steps that report success. A file-local flag makes a second start, or a stop without a
 * successful start, do nothing.
 */
#include "engine/engine_startup.h"

#include "vcl/win_api.h"

#include "engine/image/picture/image_engine_startup_win.h"
#include "engine/image/resources/picture_formats_win.h"
#include "engine/image/resources/picture_resolver_win.h"
#include "engine/image/resources/picture_streaming_win.h"
#include "engine/startup_steps.h"
#include "engine/style/colors/skin_color_slots.h"
#include "engine/style/colors/skin_colors.h"
#include "engine/style/redirection/redirection_table_win.h"
#include "engine/style/style_startup_win.h"
#include "rtl/wide_string.h"

namespace {

// A function the redirection cannot redirect keeps the platform's own, so
// the step itself never fails.
bool RedirectDrawing() {
  InstallDrawingRedirection();
  return true;
}
void RestoreDrawing() { RemoveDrawingRedirection(); }

bool RegisterFormats() {
  RegisterEnginePictureFormats();
  return true;
}

bool MergeColors() {
  SkinColors()->MergeVclColor();
  return true;
}

// The order of the entries is the order of start-up; a null undo function marks a step with
// nothing to undo.
constexpr TStartupStep kEngineSteps[] = {
    {u"image engine", &StartImageEngine, &StopImageEngine},
    {u"colour model", &InstallSkinColors, &UninstallSkinColors},
    {u"picture streaming", &InstallPictureStreaming, &RemovePictureStreaming},
    {u"drawing redirection", &RedirectDrawing, &RestoreDrawing},
    {u"picture formats", &RegisterFormats, &UnregisterEnginePictureFormats},
    {u"colour merge", &MergeColors, nullptr},
    {u"image resources", &StartImageResources, &StopImageResources},
    {u"skin style", &StartSkinStyle, &StopSkinStyle},
};

bool g_engine_started = false;

}  // namespace

bool StartEngine() {
  if (g_engine_started) return false;
  // The flag stays false on failure, so a later StartEngine may try the whole sequence again.
  if (const TStartupStep* failed = InstallSteps(kEngineSteps)) {
    OutputDebugStringW(WideCStr(String(u"Engine start-up: ") + failed->Name + u" failed"));
    return false;
  }
  g_engine_started = true;
  return true;
}

void StopEngine() {
  // A stop without a successful start, or a second stop, changes nothing.
  if (!g_engine_started) return;
  RemoveSteps(kEngineSteps);
  g_engine_started = false;
}
