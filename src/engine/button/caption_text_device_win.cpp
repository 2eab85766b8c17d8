/*
 * Implements the caption text device on a canvas: drawing and measuring go through DrawTextW on
 * the canvas handle, and clipping saves the device context once, before the first excluded band,
 * so that RestoreClip (which the destructor also runs) undoes every band at once.
 */
#include "engine/button/caption_text_device_win.h"

#include <cstdlib>

#include "vcl/win_api.h"
#include "vcl/win_geometry.h"

TCanvasTextDevice::~TCanvasTextDevice() { RestoreClip(); }

int32_t TCanvasTextDevice::DrawText(String& text, TRect& rect, uint32_t flags) {
  canvas_.RequiredState({csHandleValid, csFontValid});
  RECT r = ToWinRect(rect);
  const int height = DrawTextW(canvas_.Handle(), reinterpret_cast<wchar_t*>(text.data()),
                               static_cast<int>(text.size()), &r, flags);
  // Only a measuring call copies the extent back, so a drawing call leaves the caller's rect
  // untouched.
  if (flags & DT_CALCRECT) rect = FromWinRect(r);
  return height;
}

int32_t TCanvasTextDevice::TextWidth(StringView text) { return canvas_.TextWidth(text); }

int32_t TCanvasTextDevice::MeasureLineHeight() {
  // A zero probe height falls back to the font metrics, then to the font height.
  const int32_t probe = canvas_.TextHeight(u"`ghj_");
  if (probe != 0) return probe;
  TEXTMETRICW metrics{};
  canvas_.RequiredState({csHandleValid, csFontValid});
  if (GetTextMetricsW(canvas_.Handle(), &metrics)) return metrics.tmHeight;
  return std::abs(canvas_.Font().Height()) + 3;
}

void TCanvasTextDevice::ExcludeClip(const TRect& band) {
  HDC dc = canvas_.Handle();
  // Saving only when nothing is saved lets bands accumulate under one RestoreDC.
  if (saved_state_ == 0) saved_state_ = SaveDC(dc);
  ExcludeClipRect(dc, band.Left, band.Top, band.Right, band.Bottom);
}

void TCanvasTextDevice::RestoreClip() {
  if (saved_state_ == 0) return;
  RestoreDC(canvas_.Handle(), saved_state_);
  saved_state_ = 0;
}
