#pragma once
// A canvas whose font object is a skin font (TRdFont), as a skinned
// control's canvas has, for tests and benchmarks that draw with one.

#include <memory>

#include "engine/style/fonts/rd_font_win.h"
#include "vcl/canvas.h"

class TSkinFontCanvas : public TCanvas {
 public:
  TSkinFontCanvas() {
    auto font = std::make_unique<TRdFont>();
    font_ = font.get();
    ReplaceFont(std::move(font));
  }
  TRdFont& SkinFont() { return *font_; }

 private:
  TRdFont* font_;
};
