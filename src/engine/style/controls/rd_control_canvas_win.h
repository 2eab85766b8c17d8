#pragma once
// TRdControlCanvas: the canvas of a windowless skinned control, whose font
// is a skin font (TRdFont) of the control, so that text drawn on it takes
// the font's antialiasing, alpha and shadow.

#include "engine/style/fonts/rd_font_win.h"
#include "vcl/canvas.h"

class TRdControlCanvas : public TControlCanvas {
  RD_CLASS(TRdControlCanvas, TControlCanvas)
  // Bound to `control`; its font belongs to the control, with no parent
  // skin class.
  explicit TRdControlCanvas(TControl* control);

  TRdFont& SkinFont() const { return *font_; }

 private:
  TRdFont* font_;
};
