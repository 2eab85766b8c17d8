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
  // activating anything.
  virtual void ActivateHint(TRect rect, const String& hint);
  // Hidden again; the window stays for the next hint.
  void ReleaseHandle();
  // The window is on screen.
  bool Showing() const { return HandleAllocated() && IsWindowVisible(const_cast<THintWindow*>(this)->Handle()); }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void WMNCHitTest(TMessage& message) override;
};
