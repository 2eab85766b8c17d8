#pragma once
// Painting what lies behind a control into a device context: the parent's
// background and own drawing, then the siblings below the control (those a
// later opaque sibling hides are skipped; a framework push button is never
// taken into someone else's background), windowed ones with their windowed
// children. A translucent skinned control captures its background this way.
//
//   TSavedDC saved(dc);                       // dc holds the panel's client coordinates
//   PaintParentBackground(panel, nullptr, dc, 0, 0);

#include "vcl/win_api.h"

#include <cstdint>

#include "vcl/geometry.h"

class TCanvas;
class TControl;
class TWinControl;

// Paints `control`'s parent background and the siblings below it into the
// canvas's DC, or `dc` without a canvas; the DC holds `control`'s client
// coordinates shifted by (x, y). Only the DC's clip box is painted.
void PaintParentBackground(TControl& control, TCanvas* canvas, HDC dc, int32_t x, int32_t y);

// Paints windowed `control` (its frame, erase, own drawing and windowed
// children) into `dc` with its window's top-left at (dx, dy). With `area`
// (coordinates of `coordinate_parent`'s client) children outside it are
// skipped and those hidden under a later opaque sibling too. `stop` is the
// control whose background is being painted (it and what lies above it are
// never painted).
void PaintWindowedInto(TWinControl& control, HDC dc, int32_t dx, int32_t dy, const TControl* stop,
                       const TRect* area, const TWinControl& coordinate_parent);
