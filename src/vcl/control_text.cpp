/*
 * Draws the caption over whatever lies behind it; disabled text is drawn twice in system colours,
 * then the font's own colour is restored.
 */
#include "vcl/control_text.h"

void DrawControlText(TCanvas& canvas, const TRect& rect, const String& text, uint32_t flags, bool enabled) {
  canvas.Brush().SetStyle(bsClear);
  TRect r = rect;
  if (enabled) {
    canvas.TextRect(r, text, flags);
    return;
  }
  // Saved because both engraved passes overwrite the font colour.
  const TColor color = canvas.Font().Color();
  TRect light = Rect(rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1);
  canvas.Font().SetColor(clBtnHighlight);
  canvas.TextRect(light, text, flags);
  canvas.Font().SetColor(clBtnShadow);
  canvas.TextRect(r, text, flags);
  canvas.Font().SetColor(color);
}
