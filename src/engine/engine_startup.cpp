#include "engine/engine_startup.h"

#include "engine/image/picture/image_engine_startup_win.h"
#include "engine/image/resources/picture_formats_win.h"
#include "engine/image/resources/picture_resolver_win.h"
#include "engine/image/resources/picture_streaming_win.h"
#include "engine/style/drawing_redirection_win.h"
#include "engine/style/skin_color_slots.h"
#include "engine/style/skin_colors.h"

namespace {
bool g_engine_started = false;
}  // namespace

bool StartEngine() {
  if (g_engine_started) return false;
  StartImageEngine();
  InstallSkinColors();
  InstallPictureStreaming();
  InstallDrawingRedirection();
  RegisterEnginePictureFormats();
  SkinColors()->MergeVclColor();
  StartImageResources();
  g_engine_started = true;
  return true;
}

void StopEngine() {
  if (!g_engine_started) return;
  StopImageResources();
  UnregisterEnginePictureFormats();
  RemoveDrawingRedirection();
  RemovePictureStreaming();
  UninstallSkinColors();
  StopImageEngine();
  g_engine_started = false;
}
