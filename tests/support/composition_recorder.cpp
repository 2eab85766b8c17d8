/*
 * Wraps the platform's layered-window update so each call is recorded, with a snapshot of its
 * source pixels. It then returns the real call's result.
 */
#include "support/composition_recorder.h"

#include "support/dib_surface.h"

bool TCompositionRecorder::UpdateLayeredWindow(HWND window, HDC screen_dc, const POINT* position, const SIZE* size,
                                               HDC source, const POINT* source_origin, COLORREF key,
                                               const BLENDFUNCTION* blend, DWORD flags) {
  TLayeredPush push;
  push.Window = window;
  if (size) push.Size = *size;
  if (blend) push.Blend = *blend;
  push.Flags = flags;
  // Pixels are copied only when there is a source and a positive size; otherwise Pixels stays
  // empty.
  if (source && size && size->cx > 0 && size->cy > 0) {
    DibSurface copy(size->cx, size->cy, 0);
    const POINT origin = source_origin ? *source_origin : POINT{0, 0};
    BitBlt(copy.dc(), 0, 0, size->cx, size->cy, source, origin.x, origin.y, SRCCOPY);
    push.Pixels = copy.Pixels();
  }
  push.Succeeded =
      TComposition::UpdateLayeredWindow(window, screen_dc, position, size, source, source_origin, key, blend, flags);
  pushes.push_back(std::move(push));
  return pushes.back().Succeeded;
}
