#pragma once
// THintWindow: the small pop-up window that shows a hint text beside the
// mouse: a topmost tool window that never takes the focus, painted with the
// system's tooltip colours.

#include "vcl/custom_controls.h"

class THintWindow : public TCustomControl {
  RD_CLASS(THintWindow, TCustomControl)
  explicit THintWindow(TComponent* owner);

  // The window's bounds (screen) for `hint` at most `max_width` wide, placed
  // at (0, 0).
  virtual TRect CalcHintRect(int32_t max_width, const String& hint);
  // Shows `hint` in `rect` (screen coordinates, kept on the monitor) without
  // activating anything; Hide hides it again.
  virtual void ActivateHint(TRect rect, const String& hint);

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void WMNCHitTest(TMessage& message) override;
};
