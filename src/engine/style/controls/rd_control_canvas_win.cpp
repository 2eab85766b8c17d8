/*
 * Binds the canvas to its control and gives it a skin font that the canvas takes over.
 */
#include "engine/style/controls/rd_control_canvas_win.h"

#include <memory>

#include "vcl/control.h"

RD_DEFINE_CLASS(TRdControlCanvas)

TRdControlCanvas::TRdControlCanvas(TControl* control) {
  SetControl(control);
  auto font = std::make_unique<TRdFont>(control, nullptr);
  // The raw pointer is taken before the move, because the unique_ptr is empty after it.
  font_ = font.get();
  ReplaceFont(std::move(font));
}
