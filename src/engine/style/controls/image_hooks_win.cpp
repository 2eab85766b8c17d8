/*
 * Puts the engine's own image paint and glass-frame marking into two replaceable framework slots,
 * and takes them out again. The image paint draws the design outline, then the picture into
 * DestRect. On glass, only graphics that are neither engine graphics nor transparent go through
 * DrawOpaqueOnGlass.
 */
#include "engine/style/controls/image_hooks_win.h"

#include "engine/image/picture/rd_graphic_win.h"
#include "vcl/forms.h"
#include "vcl/image.h"
#include "vcl/replaceable.h"

void EngineImagePaint(TImage& image) {
  TCanvas& canvas = image.Canvas();
  if (image.ComponentState().Contains(csDesigning)) DrawDesignOutline(canvas, image.ClientRect());
  TGraphic* graphic = image.Picture().Graphic();
  // The design outline above is drawn even when the image is not drawing or has no graphic.
  if (!image.Drawing() || !graphic) return;
  const TRect dest = image.DestRect();
  if (image.ControlState().Contains(csGlassPaint) && !graphic->Is<TRdGraphic>() && !graphic->Transparent()) {
    DrawOpaqueOnGlass(canvas, dest, [&](TCanvas& on) { on.StretchDraw(dest, graphic); });
  } else {
    canvas.StretchDraw(dest, graphic);
  }
}

void EngineUpdateGlassFrameControls(TCustomForm& form) { MarkGlassPaintControls(form, form.GlassFrame()->Enabled()); }

bool InstallImageAndGlassHooks() {
  if (!ImagePaintSlot.Replace(&EngineImagePaint)) return false;
  // A replacement someone else already put in this slot is kept, and it does not make the install
  // fail.
  if (!UpdateGlassFrameControlsSlot.Replaced()) UpdateGlassFrameControlsSlot.Replace(&EngineUpdateGlassFrameControls);
  return true;
}

void RemoveImageAndGlassHooks() {
  if (ImagePaintSlot.Current() == &EngineImagePaint) ImagePaintSlot.Restore();
  if (UpdateGlassFrameControlsSlot.Current() == &EngineUpdateGlassFrameControls) UpdateGlassFrameControlsSlot.Restore();
}
