/*
 * Brings the image engine's shared state up and down, guarded by a flag so that a second start or
 * a stop without a start does nothing. Stop frees the pool, the registries, the debug output and
 * the data list in reverse order of their creation.
 */
#include "engine/image/picture/image_engine_startup_win.h"

#include "vcl/win_api.h"

#include "engine/image/picture/draw_path.h"
#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/shared/image_diagnostics.h"
#include "engine/image/shared/png_image_data_list.h"
#include "rtl/wide_string.h"

namespace {

bool g_started = false;

void WriteDebuggerLine(const String& line) { OutputDebugStringW(WideCStr(line + u"\r\n")); }

}  // namespace

bool StartImageEngine() {
  if (g_started) return false;
  // The shared decoded image data first: every picture made from here on can share.
  CreatePngImageDataList();
  SetImageDebugOutput(&WriteDebuggerLine);
  CreateScratchImagePool(GetCurrentThreadId());
  CreateImageDcRegistries();
  SetRasterSwitches(TRasterSwitches{});
  // Set last, so the engine counts as started only once every step has run.
  g_started = true;
  return true;
}

void StopImageEngine() {
  if (!g_started) return;
  FreeScratchImagePool();
  FreeImageDcRegistries();
  SetImageDebugOutput(nullptr);
  FreePngImageDataList();
  g_started = false;
}

bool ImageEngineStarted() { return g_started; }
