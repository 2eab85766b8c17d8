#pragma once
// The caption layout's text device on a canvas: DrawTextW on the canvas's
// handle with its font selected (through the engine's text redirection when
// it is installed), the clip region saved and narrowed for a band.

#include "engine/button/caption_layout.h"
#include "vcl/canvas.h"

class TCanvasTextDevice final : public TCaptionTextDevice {
 public:
  explicit TCanvasTextDevice(TCanvas& canvas) : canvas_(canvas) {}
  ~TCanvasTextDevice() override;

  int32_t DrawText(String& text, TRect& rect, uint32_t flags) override;
  int32_t TextWidth(StringView text) override;
  // The height of "`ghj_" in the canvas font; else the font's tmHeight;
  // else |Font.Height| + 3.
  int32_t MeasureLineHeight() override;
  void ExcludeClip(const TRect& band) override;
  void RestoreClip() override;

 private:
  TCanvas& canvas_;
  int saved_state_ = 0;
};
